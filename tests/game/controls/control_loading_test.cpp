// Controls files: includes, groups, the attribute order, roots, the minimum
// size, each error, and the registry of types.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls_support.h"
#include "game/src/controls/button.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/control_collection_loader.h"
#include "game/src/controls/group.h"
#include "game/src/properties.h"
#include "tests/support/xml_test_support.h"
#include "vexo/gluck.h"

namespace {

using controls_test::AddBox;
using controls_test::ControlsFixture;
using controls_test::MakeRoot;
using controls_test::Vec2;
using game::controls::Control;
using vexo::Atom;

// Loads controls against two scene roots. "Both" exists in each of them and "OnlySecond" in the
// second alone, so a test can tell which root a control's node came from.
class ControlLoading : public testing::Test, public ControlsFixture {
protected:
    void SetUp() override
    {
        roots.push_back(MakeRoot("First"));
        roots.push_back(MakeRoot("Second"));
        for (const char* name : {"A", "B", "C", "D", "Both"})
            AddBox(roots[0].get(), name);
        AddBox(roots[1].get(), "OnlySecond");
        AddBox(roots[1].get(), "Both");
    }

    // The names ForEach reaches, joined by blanks.
    static std::string Walk(game::controls::ControlCollection& collection)
    {
        std::string names;
        collection.ForEach([&](const std::shared_ptr<Control>& control) {
            names += (names.empty() ? "" : " ") + control->GetName().GetName();
        });
        return names;
    }
};

TEST_F(ControlLoading, AnIncludeLandsBetweenTheControlsAroundIt)
{
    auto collection = LoadFile("include.controls");
    ASSERT_NE(collection, nullptr);
    // The expected order is that of the elements, with an include's controls standing where the
    // include element stands, not at the end.
    EXPECT_EQ(Walk(*collection), "First Second Third Last");
    auto third = collection->FindCheckButton(Atom("Third"));
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(third->IsChecked());
    // A control made through the include finds its node in the same roots as the others.
    EXPECT_EQ(third->GetNode(), roots[0]->find_child(Atom("C"), true));
    EXPECT_NE(collection->FindButton(Atom("Third")), nullptr); // a check button is a button
    // A control of that name exists, but it is not a check button, so the typed lookup gives null.
    EXPECT_EQ(collection->FindCheckButton(Atom("First")), nullptr);
    EXPECT_EQ(collection->FindButton(Atom("Nobody")), nullptr);
}

// Lookups by name see only what a collection holds directly. To reach a nested control, find its
// group first and ask that group's own collection.
TEST_F(ControlLoading, GroupsHoldTheirChildrenWhichOnlyForEachReaches)
{
    auto collection = LoadFile("group.controls");
    ASSERT_NE(collection, nullptr);
    // The control outside the group comes first, then those inside, down through the subgroup.
    EXPECT_EQ(Walk(*collection), "Outside Inside Included Deep");
    EXPECT_EQ(collection->FindControl(Atom("Inside")), nullptr);
    // Sub lies inside Panel, so it is found through Panel below but not from the top.
    EXPECT_EQ(collection->FindGroup(Atom("Sub")), nullptr);
    auto panel = collection->FindGroup(Atom("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetModalLevel(), 2);
    EXPECT_EQ(panel->GetProperties().GetValue(Atom("Title")), L"Options");
    EXPECT_NE(panel->GetControls().FindControl(Atom("Inside")), nullptr);
    EXPECT_NE(panel->GetControls().FindGroup(Atom("Sub")), nullptr);
    // Only Outside is held directly; the other three names of the walk belong to groups.
    EXPECT_EQ(collection->GetControls().size(), 1u);
}

TEST_F(ControlLoading, NameNodeAndMinSizeCountOnlyBeforeTheFirstOtherAttribute)
{
    // A Node that comes after another attribute is not seen in time, so making the control fails
    // as if none had been given.
    EXPECT_EQ(LoadError("attribute_order.controls"),
              "game::controls::ControlLoader::createObject: Node is not set for control");
    auto collection = LoadFile("min_size.controls");
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->FindControl(Atom("Default"))->GetMinSize(), Vec2(0.0f, 0.0f));
    EXPECT_EQ(collection->FindControl(Atom("Given"))->GetMinSize(), Vec2(80.0f, 40.0f));
    // A late MinSize, unlike a late Node, is no error: the load succeeds and the size stays at the
    // default of 0 by 0.
    EXPECT_EQ(collection->FindControl(Atom("TooLate"))->GetMinSize(), Vec2(0.0f, 0.0f));
}

TEST_F(ControlLoading, TheFirstRootHoldingTheNodeWins)
{
    auto collection = LoadFile("second_root.controls");
    ASSERT_NE(collection, nullptr);
    // The first root has no such node, so the search goes on to the second.
    EXPECT_EQ(collection->FindControl(Atom("FromSecond"))->GetNode(), roots[1]->find_child(Atom("OnlySecond"), true));
    // Taken from the first root explicitly, since the second holds another node of the same name.
    auto* both = roots[0]->find_child(Atom("Both"), true);
    EXPECT_EQ(collection->FindControl(Atom("FromFirst"))->GetNode(), both);
    EXPECT_EQ(collection->FindControl(Atom("SameNode"))->GetNode(), both); // two controls, one node
}

// Loads fail in two ways: by an exception with a message, or by a null collection when the parse
// refuses an element at the top level. An include turns the refusal of its file into an exception.
TEST_F(ControlLoading, Errors)
{
    struct Case {
        const char* file;
        const char* error; // "" for a parse that fails without an exception
    };
    const Case cases[] = {
        {"attribute_order.controls", "game::controls::ControlLoader::createObject: Node is not set for control"},
        {"missing_node.controls",
         "game::controls::ControlLoader::createObject: Failed to find node \"NoSuchNode\" for control \"Play\""},
        {"missing_include.controls", "game::controls::ControlCollectionLoaderPrivates::OnNode: load() failed"},
        // The included file's refusal, with its line and what was not taken.
        {"broken_include.controls",
         "game::controls::ControlCollectionLoaderPrivates::OnNode: unknown_type.controls:2: element <Knob> is not "
         "taken here"},
        {"self_include.controls", "game::controls::ControlCollectionLoaderPrivates::OnNode: load() failed"},
        {"unknown_type.controls", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoadError(c.file), c.error) << c.file;
        // An empty message could also mean that the load succeeded, so these cases are loaded once
        // more to see the null result.
        if (!*c.error) {
            EXPECT_EQ(LoadFile(c.file), nullptr) << c.file;
        }
    }
    // The include's path travels with the error.
    try {
        // The message for this case does not name the missing file. The path is found in the
        // exception's resource instead.
        LoadFile("missing_include.controls");
        ADD_FAILURE() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.resource.str(), "no_such.controls");
    }
    // A control element without any scene root.
    roots.clear();
    // The same file loads in the first test, so the missing roots are the only cause of this
    // error.
    EXPECT_EQ(LoadError("include.controls"),
              "game::controls::ControlLoader::ControlLoader: Root node undefined while creating control loader");
}

// Covers both ways to fail, the null result and the exception. Each time, a control made before
// the bad element must be destroyed.
TEST_F(ControlLoading, AFailedLoadLeavesNoControlBehind)
{
    std::weak_ptr<Control> first;
    // If this replaced the built-in creator, the Button elements below would have a null creator.
    factory.RegisterControl("Button", nullptr); // already there: ignored
    // Keeps only a weak pointer to the control, so the test sees it expire as soon as the loader
    // lets go of it.
    factory.RegisterControl("Spy", [&](const Atom& name, vexo::lib3d::node::Node* node) -> std::shared_ptr<Control> {
        auto button = std::make_shared<game::controls::Button>(name, node);
        first = button;
        return button;
    });
    // The Spy is created first, then the unknown attribute on the Button stops the parse.
    EXPECT_EQ(Load("<Controls><Spy Node=\"A\"/><Button Node=\"A\" Broken=\"1\"/></Controls>"), nullptr);
    EXPECT_TRUE(first.expired());
    // The Spy runs again and first now watches the new control. Node Z does not exist, so this
    // time an exception ends the load.
    EXPECT_THROW(Load("<Controls><Spy Node=\"A\"/><Button Node=\"Z\"/></Controls>"), vexo::Gluck);
    EXPECT_TRUE(first.expired());
}

// Drives the loader by hand. The roots and the factory are set before parsing, because controls
// are made while the elements are read.
TEST_F(ControlLoading, TheLoaderHandsItsCollectionOver)
{
    game::controls::ControlCollectionLoader loader;
    loader.SetRoots(RootPointers());
    loader.SetControlFactory(&factory);
    vexo::xml::Root root(loader.GetLoader(), std::string("Controls"));
    vexo::xml::StreamResource stream(
        xmltest::MemoryResource("<Controls><RadioButton Name=\"r\" Node=\"A\"/></Controls>"));
    ASSERT_TRUE(stream.Parse(root));
    auto collection = loader.ReleaseCollection();
    ASSERT_NE(collection, nullptr);
    EXPECT_NE(collection->FindCheckButton(Atom("r")), nullptr);
    // A second release gives a new empty collection, not null, as the first one took the controls
    // with it.
    EXPECT_TRUE(loader.ReleaseCollection()->GetControls().empty());
}

TEST(ControlFactory, RegistersTheBuiltInTypesAndKeepsTheFirstCreatorOfAName)
{
    game::controls::ControlFactory factory;
    // Control types and group types are separate sets: each name is known to one and refused by
    // the other.
    for (const char* type : {"AlphaButton", "CheckBox", "Button", "CheckButton", "RadioButton", "EditLine", "Slider",
                             "Area", "GesturesArea", "DragAndDrop", "DragArea", "Scroll", "PageScroll", "Zoom"}) {
        EXPECT_TRUE(factory.IsControlType(type)) << type;
        EXPECT_FALSE(factory.IsGroupType(type)) << type;
    }
    for (const char* type : {"Group", "RadioGroup"}) {
        EXPECT_TRUE(factory.IsGroupType(type)) << type;
        EXPECT_FALSE(factory.IsControlType(type)) << type;
    }
    // Type names are case-sensitive.
    EXPECT_FALSE(factory.IsControlType("button"));
    // An unknown type gives null rather than an exception, and so does a control type passed to
    // CreateGroup.
    EXPECT_EQ(factory.CreateControl("Knob", Atom("k"), nullptr), nullptr);
    EXPECT_EQ(factory.CreateGroup("Button", Atom("g")), nullptr);

    // Registers a creator with a visibly different result under a name already taken. The cast
    // below would succeed if it had replaced the built-in one.
    factory.RegisterGroup("Group", [](const Atom& name) -> std::shared_ptr<game::controls::Group> {
        return std::make_shared<game::controls::RadioGroup>(name);
    });
    auto group = factory.CreateGroup("Group", Atom("g"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<game::controls::RadioGroup>(group), nullptr);
    EXPECT_EQ(group->GetName(), Atom("g"));
    auto check = factory.CreateControl("CheckButton", Atom("c"), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<game::controls::CheckButton>(check), nullptr);
}

} // namespace
