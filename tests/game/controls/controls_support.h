#pragma once
// Scenes, controls files and event logs for the control tests.
#include <memory>
#include <string>
#include <vector>

#include "game/src/controls/control_collection.h"
#include "game/src/controls/control_collection_loader.h"
#include "game/src/controls/control_factory.h"
#include "tests/support/xml_test_support.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/math/rect.h"
#include "vexo/xml/stream.h"

namespace controls_test {

using Vec2 = vexo::math::Vector2<float>;

// A node with fixed local bounds (x, y, width, height).
class BoxNode : public vexo::lib3d::node::Node {
public:
    BoxNode(const std::string& name, Node* parent, const vexo::math::Rect<float>& bounds)
        : Node(vexo::Atom(name), parent), m_bounds(bounds)
    {}
    vexo::math::Rect<float> GetBounds() override { return m_bounds; }

private:
    vexo::math::Rect<float> m_bounds;
};

// A shown scene root (no parent, a visibility root) with its children made
// by the test.
std::unique_ptr<vexo::lib3d::node::Node> MakeRoot(const std::string& name);
// A 10 x 10 box centred on its position.
BoxNode* AddBox(vexo::lib3d::node::Node* parent, const std::string& name, Vec2 position = Vec2(0.0f, 0.0f));

// Records broadcasts: "<node>:<event>" for every subscribed (node, event).
class EventLog {
public:
    void Watch(vexo::lib3d::node::Node* node, const std::vector<std::string>& events);
    // The entries so far, joined by blanks; then forgets them.
    std::string Take();

    std::vector<std::string> entries;
};

// The XML and resource services with files in memory, the scene roots and a
// factory of the built-in types.
class ControlsFixture {
public:
    ControlsFixture();
    ~ControlsFixture();

    // The text read as a controls file named name; null when it does not
    // parse. Control errors are thrown.
    std::unique_ptr<game::controls::DefaultControlCollection> Load(const std::string& text,
                                                                   const std::string& name = "test.controls");
    // A checked-in file of tests/data/game/controls (all of whose files can
    // be included).
    std::unique_ptr<game::controls::DefaultControlCollection> LoadFile(const std::string& file);
    // The vexo::Gluck text ("place: description") that loading the file
    // throws, or "".
    std::string LoadError(const std::string& file);

    vexo::xml::Creator xml;
    xmltest::MemoryResources files;
    game::controls::ControlFactory factory;
    std::vector<std::unique_ptr<vexo::lib3d::node::Node>> roots;
    game::controls::SceneRoots RootPointers() const;
};

// A touch at the point, its local position left at 0.
game::input::TouchEvent Touch(Vec2 position, int id = 0);

} // namespace controls_test
