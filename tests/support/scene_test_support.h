#pragma once
// The scene service with scene files held in memory, for the node tests.
#include <memory>
#include <string>

#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/xml/object.h"
#include "tests/support/xml_test_support.h"

namespace scenetest {

// Brings the scene service up (most derived: the whole chain) and serves
// files from memory by exact name. One at a time per process.
class SceneFiles {
public:
    void Add(const std::string& name, const std::string& bytes) { m_files.Add(name, bytes); }

    // CreateFromResource of a file made from the bytes, parentless, owned.
    std::unique_ptr<vexo::lib3d::node::Node> Load(const std::string& bytes, const std::string& name = "test.scene");

private:
    vexo::lib3d::Creator m_service;
    xmltest::MemoryResources m_files;
};

// The node (and its subtree) saved into an element "Scene", as XML.
std::string SaveScene(vexo::lib3d::node::Node& node);

// A reader position for calling XML hooks directly: reads nothing.
class NoProvider : public vexo::xml::Provider {
public:
    bool ParseObject(vexo::xml::Object&) override { return false; }
};

} // namespace scenetest
