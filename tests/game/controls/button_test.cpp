// Buttons, check buttons, check boxes, radio buttons and groups: sequences of
// control events (broadcast on the nodes) and signals, and the state nodes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls_support.h"
#include "game/src/controls/button.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/group.h"

namespace {

using controls_test::AddBox;
using controls_test::BoxNode;
using controls_test::ControlsFixture;
using controls_test::EventLog;
using controls_test::MakeRoot;
using controls_test::Touch;
using controls_test::Vec2;
using game::controls::Button;
using game::controls::CheckButton;
using game::controls::Control;
using vexo::Atom;
using vexo::lib3d::node::Node;

const Vec2 kOn(100.0f, 100.0f);  // on the buttons' node
const Vec2 kOff(300.0f, 100.0f); // far from it

// Runs controls on one root node and checks two things after each step: the text in the log and
// the visible state nodes. Node events and the button's signals go into the same log, so one
// expected string also fixes their order relative to each other.
class Buttons : public testing::Test, public ControlsFixture {
protected:
    void SetUp() override
    {
        // The root comes first because every box below is made under it, and loaded controls find
        // their nodes by name there.
        roots.push_back(MakeRoot("Layer"));
        play = AddBox(roots[0].get(), "Play", kOn);
        for (const char* state : {"Up", "Pressed", "Off"})
            new Node(Atom(state), play);
        // The radio nodes lie at the same place as Play, so a touch at kOn is on each of them.
        // They are watched for three events only, which is why Down and Up are missing from the
        // radio button logs below.
        for (const char* name : {"R1", "R2", "R3"})
            log.Watch(AddBox(roots[0].get(), name, kOn), {"Check", "Uncheck", "Click"});
        log.Watch(play, {"Down", "Up", "Click", "Enable", "Disable", "Check", "Uncheck"});
    }

    // The first control of the controls text, which must load.
    template <class T>
    std::shared_ptr<T> LoadOne(const std::string& element)
    {
        // Each load replaces the fixture's collection. A control loaded earlier in the same test
        // then lives on only through the shared pointer the test still holds.
        collection = Load("<Controls>" + element + "</Controls>");
        EXPECT_NE(collection, nullptr) << element;
        // A control of another type comes back as null. The checks here don't leave the function,
        // so callers must assert on the result before using it.
        auto control = collection ? std::dynamic_pointer_cast<T>(collection->GetControls().at(0)) : nullptr;
        EXPECT_NE(control, nullptr) << element;
        return control;
    }

    // Logs the button's signals as "press", "release", "click" (with "()"
    // when no touch caused them) and check changes as "checked=<0|1>".
    void Listen(Button& button)
    {
        // Makes a slot that writes a fixed word. The touch pointer is null when code rather than a
        // finger caused the change, and the "()" suffix records that.
        const auto entry = [this](const char* what) {
            return [this, what](Control*, game::input::TouchEvent* touch) {
                log.entries.push_back(std::string(what) + (touch ? "" : "()"));
            };
        };
        button.pressSignal.Connect(entry("press"));
        button.releaseSignal.Connect(entry("release"));
        button.clickSignal.Connect(entry("click"));
        // Check changes are a signal of check buttons alone. A plain button or a check box that is
        // passed in gets just the three slots above.
        if (auto* check = dynamic_cast<CheckButton*>(&button))
            check->checkChangedSignal.Connect(
                [this](Control*, bool checked) { log.entries.push_back("checked=" + std::to_string(checked)); });
    }

    // Which state nodes show: "U" (Up), "P" (Pressed), "O" (Off), or "-".
    std::string Shown()
    {
        // Always three characters in the order Up, Pressed, Off. "-P-" therefore means that
        // Pressed shows and the other two are hidden.
        std::string shown;
        for (const char* state : {"Up", "Pressed", "Off"})
            shown += play->find_child(Atom(state), false)->Visibility.Get() ? state[0] : '-';
        return shown;
    }

    // The three touch helpers call the control directly, with no search for the control under the
    // point. Where several controls share a node, only the one passed in gets the touch.
    void Begin(Control& c, Vec2 at)
    {
        auto touch = Touch(at);
        c.TouchBegin(touch);
    }
    void Move(Control& c, Vec2 at)
    {
        auto touch = Touch(at);
        c.TouchMove(touch);
    }
    void End(Control& c, Vec2 at)
    {
        auto touch = Touch(at);
        c.TouchEnd(touch);
    }

    // Element names and node names differ: Down shows the node Pressed and Disabled the node Off.
    // Shown reports the nodes.
    static constexpr const char* kStates = "<Regular Node=\"Up\"/><Down Node=\"Pressed\"/><Disabled Node=\"Off\"/>";

    BoxNode* play = nullptr;
    EventLog log;
    // A member of the derived class, so it is destroyed before the roots in the base: the controls
    // go before the nodes they point to.
    std::unique_ptr<game::controls::DefaultControlCollection> collection;
};

// A press follows the finger: sliding off releases the button, sliding back presses it again, and
// only an end over the node counts as a click.
TEST_F(Buttons, PressSlideOffSlideBackAndEnd)
{
    auto button = LoadOne<Button>(std::string("<Button Name=\"b\" Node=\"Play\">") + kStates + "</Button>");
    ASSERT_NE(button, nullptr);
    Listen(*button);

    Begin(*button, kOn);
    EXPECT_EQ(Shown(), "-P-");
    Move(*button, kOff);
    EXPECT_EQ(Shown(), "U--");
    // The slide off has already released the button, so ending there adds neither a second release
    // nor a click.
    End(*button, kOff);
    EXPECT_EQ(log.Take(), "Play:Down press Play:Up release");

    Begin(*button, kOn);
    Move(*button, kOff);
    Move(*button, kOff); // still off: nothing
    Move(*button, kOn);
    Move(*button, kOn);
    End(*button, kOn);
    // Six calls, four changes: the begin presses, the first move off releases, the first move back
    // presses, and the end releases and then clicks. The repeated moves leave no trace. Each node
    // event comes before its signal.
    EXPECT_EQ(log.Take(), "Play:Down press Play:Up release Play:Down press Play:Up release Play:Click click");
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(Shown(), "U--");

    // A cancel releases silently: the event, no signal.
    Begin(*button, kOn);
    // The second cancel finds the button already released and does nothing, so the log holds a
    // single Play:Up.
    button->TouchCancel(0);
    button->TouchCancel(0);
    EXPECT_EQ(log.Take(), "Play:Down press Play:Up");
    EXPECT_EQ(Shown(), "U--");
    End(*button, kOn); // not pressed: nothing
    EXPECT_EQ(log.Take(), "");
}

// Disabling keeps the pressed flag. Enabling raises the event and signal that match the flag at
// that moment, whatever happened in between.
TEST_F(Buttons, DisablingAndEnablingAPressedButton)
{
    auto button = LoadOne<Button>(std::string("<Button Name=\"b\" Node=\"Play\">") + kStates + "</Button>");
    ASSERT_NE(button, nullptr);
    Listen(*button);
    Begin(*button, kOn);
    // Throws away the entries of the press, so that the next check sees only what disabling does.
    log.Take();
    button->SetEnabled(false);
    EXPECT_EQ(log.Take(), "Play:Disable");
    EXPECT_EQ(Shown(), "--O");
    EXPECT_TRUE(button->IsPressed());

    // Disabled: the flag changes, the state nodes do not.
    button->SetPressed(false);
    button->SetPressed(true);
    EXPECT_EQ(Shown(), "--O");
    EXPECT_EQ(log.Take(), "");

    button->SetEnabled(true);
    // The flag was last set to true while disabled, so enabling replays a press. No touch is
    // involved, hence "press()".
    EXPECT_EQ(log.Take(), "Play:Enable Play:Down press()");
    EXPECT_EQ(Shown(), "-P-");
    button->SetPressed(false);
    button->SetEnabled(false);
    button->SetEnabled(true);
    // SetPressed(false) on the enabled button logs nothing itself, as Play:Disable is the first
    // entry. The Up and release() come from the enabling at the end, which reports the current
    // state.
    EXPECT_EQ(log.Take(), "Play:Disable Play:Enable Play:Up release()");
    EXPECT_EQ(Shown(), "U--");
}

TEST_F(Buttons, StateNodesAreWrittenOnlyWhenTheyChangeAndMayBeAbsent)
{
    // Counts the notifications of the Up node's Visibility, which shows whether the button writes
    // to a node that is already in the wanted state.
    struct Counter {
        void Hit() { ++count; }
        int count = 0;
    } regularWrites;
    Node* up = play->find_child(Atom("Up"), false);
    up->Visibility.ConnectPlain(&regularWrites, &Counter::Hit);

    // No Disabled element, and a Down element naming no node.
    auto button = LoadOne<Button>("<Button Node=\"Play\"><Regular Node=\"Up\"/><Down Node=\"Nowhere\"/></Button>");
    ASSERT_NE(button, nullptr);
    // A node name that isn't found leaves the state without a node, and the load still succeeds.
    EXPECT_EQ(button->GetDownNode(), nullptr);
    button->SetPressed(false); // Up is already shown
    EXPECT_EQ(regularWrites.count, 0);
    button->SetPressed(true);
    button->SetPressed(true);
    // Two presses make one write. Up is hidden even though there is no Down node to show in its
    // place.
    EXPECT_EQ(regularWrites.count, 1);
    button->SetEnabled(false); // hides Regular (already hidden) without a Disabled node
    EXPECT_EQ(regularWrites.count, 1);
    button->SetEnabled(true);
    EXPECT_FALSE(up->Visibility.Get()); // pressed again
    // The button is still pressed when it is enabled, so Up stays hidden and the count stays at 1.
    EXPECT_EQ(regularWrites.count, 1);

    // An unknown attribute and an unknown element each refuse the whole file with a null result,
    // not an exception. The element for the pressed state is Down, so Pressed is not accepted.
    for (const char* refused : {"<Button Node=\"Play\"><Regular Node=\"Up\" Kind=\"x\"/></Button>",
                                "<Button Node=\"Play\"><Pressed Node=\"Up\"/></Button>"})
        EXPECT_EQ(Load(std::string("<Controls>") + refused + "</Controls>"), nullptr) << refused;
}

TEST_F(Buttons, CheckButtons)
{
    auto check = LoadOne<CheckButton>("<CheckButton Node=\"Play\" Checked=\"true\"/>");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->IsChecked());
    EXPECT_EQ(log.Take(), ""); // the attribute raises nothing
    Listen(*check);
    Begin(*check, kOn);
    End(*check, kOn);
    // The button is released first, then Click is raised on the node, then the check toggles, and
    // the click signal comes last. A slot on clickSignal therefore already sees the new checked
    // state.
    EXPECT_EQ(log.Take(), "Play:Down press Play:Up release Play:Click Play:Uncheck checked=0 click");
    EXPECT_FALSE(check->IsChecked());

    // SetChecked raises even when unchanged, and emits no signal.
    check->SetChecked(false);
    check->SetChecked(true);
    // The first call sets the value the button already has and still raises Uncheck. Listen is
    // connected by now, so a checkChangedSignal would have shown as "checked=".
    EXPECT_EQ(log.Take(), "Play:Uncheck Play:Check");

    // Without CheckOnClick a click is reported as usual but leaves the check alone, so neither
    // Check nor a "checked=" entry appears.
    auto still = LoadOne<CheckButton>("<CheckButton Node=\"Play\" CheckOnClick=\"false\"/>");
    ASSERT_NE(still, nullptr);
    Listen(*still);
    Begin(*still, kOn);
    End(*still, kOn);
    EXPECT_EQ(log.Take(), "Play:Down press Play:Up release Play:Click click");
    EXPECT_FALSE(still->IsChecked());
    // "yes" is not accepted as a value of Checked, and a plain Button does not take the attribute
    // at all. Both refuse the load.
    EXPECT_EQ(Load("<Controls><CheckButton Node=\"Play\" Checked=\"yes\"/></Controls>"), nullptr);
    EXPECT_EQ(Load("<Controls><Button Node=\"Play\" Checked=\"true\"/></Controls>"), nullptr);
}

// A check box is loaded as a Button whose pressed state serves as its check. It changes on the end
// of a touch, not on the begin.
TEST_F(Buttons, CheckBoxesLatchFromOneClickToTheNext)
{
    auto box = LoadOne<Button>(std::string("<CheckBox Node=\"Play\">") + kStates + "</CheckBox>");
    ASSERT_NE(box, nullptr);
    Listen(*box);
    Begin(*box, kOn); // nothing on a begin
    EXPECT_EQ(log.Take(), "");
    End(*box, kOn);
    // The end alone presses the box and clicks. No Up follows, as the box stays down until the
    // next click.
    EXPECT_EQ(log.Take(), "Play:Down press Play:Click click");
    EXPECT_TRUE(box->IsPressed());
    EXPECT_EQ(Shown(), "-P-");

    End(*box, kOff); // released outside: nothing changes
    EXPECT_EQ(log.Take(), "");
    EXPECT_TRUE(box->IsPressed());

    Begin(*box, kOn);
    End(*box, kOn);
    EXPECT_EQ(log.Take(), "Play:Up release Play:Click click");
    EXPECT_FALSE(box->IsPressed());
    EXPECT_EQ(Shown(), "U--");
}

// The group decides the selection itself: after loading, the first enabled radio button is
// checked, whatever the Checked attributes say.
TEST_F(Buttons, RadioGroupsCheckTheirFirstEnabledButtonAndSelectOnClick)
{
    collection = Load("<Controls><RadioGroup Name=\"Speed\">"
                      "<RadioButton Name=\"r1\" Node=\"R1\" Enabled=\"false\" Checked=\"true\"/>"
                      "<RadioButton Name=\"r2\" Node=\"R2\"/>"
                      "<Button Name=\"plain\" Node=\"Play\"/>"
                      "<RadioButton Name=\"r3\" Node=\"R3\" Checked=\"true\"/>"
                      "</RadioGroup></Controls>");
    ASSERT_NE(collection, nullptr);
    auto group = std::dynamic_pointer_cast<game::controls::RadioGroup>(collection->FindGroup(Atom("Speed")));
    ASSERT_NE(group, nullptr);
    // The plain button is a member of the group too, but GetButtons lists radio buttons only, so
    // indexes count r1, r2 and r3 as 0, 1 and 2.
    ASSERT_EQ(group->GetButtons().size(), 3u);
    auto r1 = group->GetButtons()[0], r2 = group->GetButtons()[1], r3 = group->GetButtons()[2];
    // r1 at index 0 asks to be checked but is disabled, so the choice falls on r2 at index 1, and
    // r3 loses its Checked="true".
    EXPECT_EQ(group->GetSelectedIndex(), 1);
    EXPECT_FALSE(r1->IsChecked());
    EXPECT_TRUE(r2->IsChecked());
    EXPECT_FALSE(r3->IsChecked());
    EXPECT_EQ(r2->GetGroup(), group.get());
    EXPECT_EQ(log.Take(), "R2:Check R3:Uncheck"); // r1 disabled: unchecked without an event

    group->selectionSignal.Connect([this](std::shared_ptr<Control> control) {
        log.entries.push_back("selected " + control->GetName().GetName());
    });
    // Another button: checks it, then unchecks the previous one.
    Begin(*r3, kOn);
    End(*r3, kOn);
    EXPECT_EQ(log.Take(), "R3:Click R3:Check R2:Uncheck selected r3");
    EXPECT_EQ(group->GetSelectedIndex(), 2);
    // The checked one: toggled off, then checked again.
    Begin(*r3, kOn);
    End(*r3, kOn);
    // The click toggles r3 like any check button, and the group checks it again so that one button
    // stays selected. The selection signal fires even though the selection is the same.
    EXPECT_EQ(log.Take(), "R3:Click R3:Uncheck R3:Check selected r3");
    EXPECT_TRUE(r3->IsChecked());

    // Enabled again, the disabled button raises the event matching its state.
    r1->SetEnabled(true);
    EXPECT_EQ(log.Take(), "R1:Uncheck");
}

// A slot that held its button by a shared pointer would keep it alive through the group's own
// connections. The weak pointer shows whether anything still owns the button.
TEST_F(Buttons, RadioButtonsAreNotKeptAliveByTheirGroupsSlots)
{
    std::weak_ptr<Control> button;
    {
        // Kept in a local, not in the fixture's collection, so that the end of the block destroys
        // the collection and its group.
        auto loaded = Load("<Controls><RadioGroup><RadioButton Node=\"R1\"/></RadioGroup></Controls>");
        ASSERT_NE(loaded, nullptr);
        button = loaded->GetGroups().at(0)->GetControls().GetControls().at(0);
    }
    EXPECT_TRUE(button.expired());
}

TEST_F(Buttons, GroupsEnableAndDisableEveryMemberAndSubgroupMember)
{
    collection = Load("<Controls><Group Name=\"G\"><Button Name=\"a\" Node=\"R1\"/>"
                      "<Group Name=\"Sub\"><Button Name=\"b\" Node=\"R2\"/></Group></Group>"
                      "<Button Name=\"outside\" Node=\"R3\"/></Controls>");
    ASSERT_NE(collection, nullptr);
    auto group = collection->FindGroup(Atom("G"));
    auto a = group->GetControls().FindControl(Atom("a"));
    auto b = group->GetControls().FindGroup(Atom("Sub"))->GetControls().FindControl(Atom("b"));
    // Disabled on its own before the group is. Enabling the group later enables it as well: the
    // group does not remember which members were disabled before.
    a->SetEnabled(false);
    group->SetEnabled(false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_TRUE(collection->FindControl(Atom("outside"))->IsEnabled());
    EXPECT_TRUE(group->GetControls().FindGroup(Atom("Sub"))->IsEnabled()); // groups are not visited
    group->SetEnabled(true);
    EXPECT_TRUE(a->IsEnabled());
    EXPECT_TRUE(b->IsEnabled());
}

} // namespace
