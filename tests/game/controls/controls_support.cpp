// Scenes, controls files and event logs for the control tests.
#include "controls_support.h"

#include <filesystem>

#include "tests/support/tree_paths.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node_broadcast.h"

namespace controls_test {

std::unique_ptr<vexo::lib3d::node::Node> MakeRoot(const std::string& name)
{
    auto root = std::make_unique<vexo::lib3d::node::Node>(vexo::Atom(name), nullptr);
    // The root has no parent to take visibility from; as a visibility root it counts as shown,
    // which the hit tests rely on.
    root->set_visibility_root(true);
    return root;
}

BoxNode* AddBox(vexo::lib3d::node::Node* parent, const std::string& name, Vec2 position)
{
    // The bounds start at -5 and are 10 wide, which puts the position at the centre. The parent
    // owns the box and destroys it with itself.
    auto* box = new BoxNode(name, parent, vexo::math::Rect<float>(-5.0f, -5.0f, 10.0f, 10.0f));
    box->Position.Set(position);
    return box;
}

void EventLog::Watch(vexo::lib3d::node::Node* node, const std::vector<std::string>& events)
{
    // Name and event are copied into the subscription, but the log itself is held by address, so
    // it must neither move nor end before the last broadcast.
    const std::string name = node->Name.Get().GetName();
    for (const std::string& event : events)
        node->get_broadcast().subscribe(vexo::Atom(event),
                                        [this, name, event] { entries.push_back(name + ":" + event); });
}

std::string EventLog::Take()
{
    std::string joined;
    for (const std::string& entry : entries)
        joined += (joined.empty() ? "" : " ") + entry;
    entries.clear();
    return joined;
}

ControlsFixture::ControlsFixture() = default;
ControlsFixture::~ControlsFixture() = default;

game::controls::SceneRoots ControlsFixture::RootPointers() const
{
    game::controls::SceneRoots pointers;
    for (const auto& root : roots)
        pointers.push_back(root.get());
    return pointers;
}

std::unique_ptr<game::controls::DefaultControlCollection> ControlsFixture::Load(const std::string& text,
                                                                                const std::string& name)
{
    // The text has to be in the memory files before the loader asks for it by name. Repeated loads
    // under the default name count on the newer text replacing the older.
    files.Add(name, text);
    return game::controls::LoadControlsFile(vexo::filesystem::String(name), RootPointers(), factory);
}

std::unique_ptr<game::controls::DefaultControlCollection> ControlsFixture::LoadFile(const std::string& file)
{
    // Every file of the folder, for the includes.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(test_support::TestDataFolder()) + "/game/controls")) {
        const std::string name = entry.path().filename().string();
        files.Add(name, xmltest::ReadTestData("game/controls/" + name));
    }
    return game::controls::LoadControlsFile(vexo::filesystem::String(file), RootPointers(), factory);
}

std::string ControlsFixture::LoadError(const std::string& file)
{
    // Only a thrown vexo::Gluck gives text. A null collection from a file that does not parse
    // yields the empty string, just as success does.
    try {
        LoadFile(file);
    } catch (const vexo::Gluck& error) {
        return error.place + ": " + error.description;
    }
    return "";
}

game::input::TouchEvent Touch(Vec2 position, int id)
{
    game::input::TouchEvent event;
    event.position = position;
    event.touchId = id;
    return event;
}

} // namespace controls_test
