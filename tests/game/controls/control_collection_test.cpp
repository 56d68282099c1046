// Default and aggregate control collections.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls_support.h"
#include "game/src/controls/button.h"
#include "game/src/controls/group.h"
#include "vexo/gluck.h"

namespace {

using game::controls::AggregateControlCollection;
using game::controls::Control;
using game::controls::DefaultControlCollection;
using vexo::Atom;

// A button that counts its deactivations.
class Counted : public game::controls::Button {
public:
    // Made without a node, which is enough here: the collections deal only with names, order and
    // deactivation.
    explicit Counted(const std::string& name) : Button(Atom(name), nullptr) {}
    // Does not call the base method, so the count is the only effect.
    void Deactivate() override { ++deactivations; }
    int deactivations = 0;
};

// Names in the order ForEach reaches them, joined by blanks. The result is empty when there are no
// controls.
std::string Walk(game::controls::ControlCollection& collection)
{
    std::string names;
    collection.ForEach([&](const std::shared_ptr<Control>& control) {
        names += (names.empty() ? "" : " ") + control->GetName().GetName();
    });
    return names;
}

TEST(DefaultControlCollection, RemovesTheFirstHolderDeactivatingItAndKeepsTheOrder)
{
    DefaultControlCollection collection;
    auto a = std::make_shared<Counted>("a");
    auto b = std::make_shared<Counted>("b");
    auto c = std::make_shared<Counted>("c");
    for (const auto& control : {a, b, c})
        collection.AddControl(control);
    // Removal hands back the shared pointer, so the control can be used again, as it is in the
    // group below.
    EXPECT_EQ(collection.RemoveControl(b.get()), b);
    EXPECT_EQ(b->deactivations, 1);
    EXPECT_EQ(Walk(collection), "a c");
    // No longer held: the result is null and the control is not deactivated a second time.
    EXPECT_EQ(collection.RemoveControl(b.get()), nullptr);
    EXPECT_EQ(b->deactivations, 1);

    auto group = std::make_shared<game::controls::Group>(Atom("g"));
    group->GetControls().AddControl(b);
    collection.AddGroup(group);
    // Controls held directly come first and the members of groups after them, though b was once
    // between a and c.
    EXPECT_EQ(Walk(collection), "a c b");
    collection.DeactivateAll();
    // b counts 2, once from its removal and once from DeactivateAll, which reaches it through the
    // group. a and c count 1 each.
    EXPECT_EQ(a->deactivations + b->deactivations + c->deactivations, 1 + 2 + 1);
    EXPECT_EQ(collection.RemoveGroup(group.get()), group);
    EXPECT_EQ(collection.FindGroup(Atom("g")), nullptr);

    DefaultControlCollection other;
    other.AddControl(std::make_shared<Counted>("d"));
    other.AddGroup(group);
    collection.Merge(other);
    // Merging appends d to the direct controls and the group to the groups, so d comes before b.
    // The source is left empty.
    EXPECT_EQ(Walk(collection), "a c d b");
    EXPECT_EQ(Walk(other), "");
}

TEST(AggregateControlCollection, FindsInMemberOrderAndAddsToTheLastMember)
{
    // The aggregate is given plain pointers to these two, so they are declared before it and
    // outlive it.
    DefaultControlCollection screen, window;
    auto onScreen = std::make_shared<Counted>("same");
    auto inWindow = std::make_shared<Counted>("same");
    screen.AddControl(onScreen);
    window.AddControl(inWindow);
    window.AddControl(std::make_shared<Counted>("only"));
    screen.AddGroup(std::make_shared<game::controls::Group>(Atom("g")));

    AggregateControlCollection aggregate;
    aggregate.AddCollection(&screen);
    aggregate.AddCollection(&window);
    // Both members hold a control of this name. The collection added first wins.
    EXPECT_EQ(aggregate.FindControl(Atom("same")), onScreen);
    EXPECT_NE(aggregate.FindControl(Atom("only")), nullptr);
    EXPECT_EQ(aggregate.FindGroup(Atom("g")), nullptr); // never a group
    // Unlike a lookup, the walk does not drop a repeated name: it visits every control of each
    // member in turn.
    EXPECT_EQ(Walk(aggregate), "same same only");

    aggregate.AddControl(std::make_shared<Counted>("added"));
    // The window was added last, so it receives new controls and groups. The screen is searched
    // first but gets none.
    EXPECT_NE(window.FindControl(Atom("added")), nullptr);
    EXPECT_EQ(screen.FindControl(Atom("added")), nullptr);
    auto group = std::make_shared<game::controls::Group>(Atom("h"));
    aggregate.AddGroup(group);
    EXPECT_EQ(window.FindGroup(Atom("h")), group);
}

TEST(AggregateControlCollection, RemovingDeactivatesTwiceAndAnAbsentControlNotAtAll)
{
    DefaultControlCollection screen, window;
    auto control = std::make_shared<Counted>("c");
    window.AddControl(control);
    AggregateControlCollection aggregate;
    aggregate.AddCollection(&screen);
    aggregate.AddCollection(&window);
    EXPECT_EQ(aggregate.RemoveControl(control.get()), control);
    // One deactivation comes from the window's own removal, as in the test of the default
    // collection, and the aggregate adds another. An absent control adds none, so the count stays
    // at 2.
    EXPECT_EQ(control->deactivations, 2);
    EXPECT_EQ(aggregate.RemoveControl(control.get()), nullptr);
    EXPECT_EQ(control->deactivations, 2);

    auto group = std::make_shared<game::controls::Group>(Atom("g"));
    screen.AddGroup(group);
    // Groups are never found through the aggregate but can be removed through it, even from a
    // member that is not the last.
    EXPECT_EQ(aggregate.RemoveGroup(group.get()), group);
    EXPECT_EQ(aggregate.RemoveGroup(group.get()), nullptr);

    window.AddControl(control);
    aggregate.DeactivateAll();
    // DeactivateAll adds just one to the 2 from the removal, since only the window holds the
    // control.
    EXPECT_EQ(control->deactivations, 3);
}

TEST(AggregateControlCollection, AddingWithoutAMemberFailsItsAssertion)
{
    AggregateControlCollection aggregate;
    // Two rounds, one for each way of adding, as each must fail by itself.
    for (int kind = 0; kind < 2; ++kind) {
        try {
            if (kind == 0)
                aggregate.AddControl(std::make_shared<Counted>("c"));
            else
                aggregate.AddGroup(std::make_shared<game::controls::Group>(Atom("g")));
            ADD_FAILURE() << "no assertion";
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, "game/src/controls/control_collection.cpp");
            // The description is the text of the asserted expression, so renaming that variable
            // changes this string.
            EXPECT_EQ(error.description, "primaryCollection");
        }
    }
    // Finding and walking need no member: they give null and an empty text instead of failing.
    EXPECT_EQ(aggregate.FindControl(Atom("c")), nullptr);
    EXPECT_EQ(Walk(aggregate), "");
}

} // namespace
