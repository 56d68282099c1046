#pragma once
// World files held in memory for the physics tests, and small helpers to
// read Box2D's side of a world.
#include <memory>
#include <string>

#include "tests/support/xml_test_support.h"
#include "vexo/gluck.h"
#include "vexo/physics/world.h"
#include "vexo/xml/stream.h"

class b2Body;

namespace physicstest {

// The resource and XML services, world files served from memory, and the
// category registry reset for each test.
class WorldFiles {
public:
    WorldFiles();

    // CreateFromResource of a file holding the text, owned.
    std::unique_ptr<physics::World> Load(const std::string& xml, const std::string& name = "test.world");
    // Wraps the elements in <World ...attributes>...</World> first.
    std::unique_ptr<physics::World> LoadBody(const std::string& elements, const std::string& attributes = "");
    // The description of the vexo::Gluck that loading raises ("" when the
    // file loads); a GluckBadResource must carry the place and file name.
    std::string Error(const std::string& xml, const std::string& name = "test.world");

private:
    xmltest::MemoryResources m_files;
    vexo::xml::Creator m_xml;
};

// The body of the first node of that name in the world (must exist).
b2Body& BodyOf(physics::World& world, const char* name);

} // namespace physicstest
