// The control model: word tables, the common attributes, the hit test,
// control events and the node's lifetime.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls_support.h"
#include "game/src/controls/button.h"
#include "game/src/controls/control.h"

namespace {

using controls_test::AddBox;
using controls_test::BoxNode;
using controls_test::ControlsFixture;
using controls_test::EventLog;
using controls_test::MakeRoot;
using controls_test::Touch;
using controls_test::Vec2;
using game::controls::Button;
using game::controls::Control;
using vexo::Atom;

TEST(ControlWords, TablesMatchWholeWordsCaseIncluded)
{
    using namespace game::input;
    struct Case {
        const char* word;
        bool found;
        InputSharing value;
    };
    // Each value has a long and a short word. The misses are near ones: wrong case, a trailing
    // blank, a prefix, the empty word, and GRAB, which belongs to the multitouch table. Their
    // value column is INPUT_SHARE_CONTINUE because that is what value starts as in the loop.
    const Case cases[] = {
        {"INPUT_SHARE_CONTINUE", true, INPUT_SHARE_CONTINUE},
        {"CONTINUE", true, INPUT_SHARE_CONTINUE},
        {"STOP_DIGGING", true, INPUT_SHARE_STOP_DIGGING},
        {"INPUT_SHARE_STOP_DIGGING", true, INPUT_SHARE_STOP_DIGGING},
        {"EXCLUSIVE", true, INPUT_SHARE_EXCLUSIVE},
        {"INPUT_SHARE_EXCLUSIVE", true, INPUT_SHARE_EXCLUSIVE},
        {"stop_digging", false, INPUT_SHARE_CONTINUE},
        {"STOP_DIGGING ", false, INPUT_SHARE_CONTINUE},
        {"STOP", false, INPUT_SHARE_CONTINUE},
        {"", false, INPUT_SHARE_CONTINUE},
        {"GRAB", false, INPUT_SHARE_CONTINUE},
    };
    for (const Case& c : cases) {
        InputSharing value = INPUT_SHARE_CONTINUE;
        EXPECT_EQ(FindWord(kInputSharingWords, c.word, value), c.found) << c.word;
        EXPECT_EQ(value, c.value) << c.word;
    }
    // Starts at a value the first lookup must change, so both lookups have to write mode: SHARE,
    // then GRAB, then SHARE again.
    MultitouchMode mode = MULTITOUCH_SHARE;
    EXPECT_TRUE(FindWord(kMultitouchWords, "GRAB", mode));
    EXPECT_EQ(mode, MULTITOUCH_GRAB);
    EXPECT_TRUE(FindWord(kMultitouchWords, "MULTITOUCH_SHARE", mode));
    EXPECT_EQ(mode, MULTITOUCH_SHARE);
    AbortMode abort = DONT_ABORT;
    EXPECT_TRUE(FindWord(kAbortWords, "ABORT_EXCLUSIVE", abort));
    EXPECT_EQ(abort, ABORT_EXCLUSIVE);
    EXPECT_FALSE(FindWord(kAbortWords, "EXCLUSIVE", abort)); // no short words
}

class ControlModel : public testing::Test, public ControlsFixture {
protected:
    void SetUp() override
    {
        // The root has to be in roots before a file is loaded, since Load hands the loader the
        // pointers found there at that moment.
        roots.push_back(MakeRoot("Layer"));
        // Bounds of -5 to 5 about (100, 100): the box covers 95 to 105 on both axes. The root owns
        // it; this pointer only gives access.
        box = AddBox(roots[0].get(), "Box", Vec2(100.0f, 100.0f));
    }
    // The one control of a one-control file.
    std::shared_ptr<Control> LoadOne(const std::string& element)
    {
        // The collection ends with this function, and the returned shared pointer keeps the
        // control alive for the test. Null stands both for a refused text and for a wrong number
        // of controls.
        auto collection = Load("<Controls>" + element + "</Controls>");
        if (!collection || collection->GetControls().size() != 1)
            return nullptr;
        return collection->GetControls()[0];
    }

    BoxNode* box = nullptr;
};

TEST_F(ControlModel, CommonAttributesAndElements)
{
    auto control = LoadOne("<Button Name=\"b\" Node=\"Box\" MultitouchMode=\"GRAB\" InputSharing=\"STOP_DIGGING\""
                           " Enabled=\"false\" ModalLevel=\"3\"/>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetMultitouchMode(), game::input::MULTITOUCH_GRAB);
    EXPECT_EQ(control->GetInputSharing(), game::input::INPUT_SHARE_STOP_DIGGING);
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_EQ(control->GetModalLevel(), 3);
    control = LoadOne("<Button Name=\"b\" Node=\"Box\"><InputSharing Value=\"INPUT_SHARE_EXCLUSIVE\"/></Button>");
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetInputSharing(), game::input::INPUT_SHARE_EXCLUSIVE);

    // Each text breaks the format in one place: a word in the wrong case or unknown, a bad boolean
    // or number, an unknown attribute or element. The refusal is a null result, not an exception.
    for (const char* refused :
         {"<Button Node=\"Box\" InputSharing=\"stop_digging\"/>", "<Button Node=\"Box\" MultitouchMode=\"grab\"/>",
          "<Button Node=\"Box\" Enabled=\"no\"/>", "<Button Node=\"Box\" ModalLevel=\"high\"/>",
          "<Button Node=\"Box\" Colour=\"red\"/>", "<Button Node=\"Box\"><InputSharing Value=\"SHARE\"/></Button>",
          "<Button Node=\"Box\"><InputSharing Mode=\"EXCLUSIVE\"/></Button>",
          "<Button Node=\"Box\"><Events Kind=\"x\"/></Button>",
          "<Button Node=\"Box\"><Events><Broadcast Name=\"x\"/></Events></Button>",
          "<Button Node=\"Box\"><Events><Event Name=\"x\" FromRoot=\"maybe\"/></Events></Button>",
          "<Button Node=\"Box\"><Events><Event Name=\"x\" Target=\"y\"/></Events></Button>",
          "<Button Node=\"Box\"><Extra/></Button>"})
        EXPECT_EQ(Load(std::string("<Controls>") + refused + "</Controls>"), nullptr) << refused;
}

// A button that counts OnEnabledChanged.
class CountingButton : public Button {
public:
    using Button::Button;
    void OnEnabledChanged() override
    {
        ++changes;
        Button::OnEnabledChanged();
    }
    int changes = 0;
};

TEST_F(ControlModel, SetEnabledCallsOnEnabledChangedOnlyOnAChangeAndTheAttributeNever)
{
    // Must come before the load: the factory makes controls by element name, and CountingButton is
    // not one of the built-in types.
    factory.RegisterControl<CountingButton>("CountingButton");
    auto control =
        std::dynamic_pointer_cast<CountingButton>(LoadOne("<CountingButton Node=\"Box\" Enabled=\"false\"/>"));
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_EQ(control->changes, 0);
    // The control is already disabled, so this changes nothing. Of the two calls with true below
    // only the first is a change, which gives the count of 1.
    control->SetEnabled(false);
    EXPECT_EQ(control->changes, 0);
    control->SetEnabled(true);
    control->SetEnabled(true);
    EXPECT_EQ(control->changes, 1);
}

TEST_F(ControlModel, HitTestGrowsTheBoundsToMinSizeAboutTheirCentreAndIsStrict)
{
    Button button(Atom("b"), box); // MinSize 60 x 60 by construction
    struct Case {
        Vec2 point;
        bool hit;
    };
    // The 10 x 10 box grows to 60 x 60 about (100, 100), so the hit area runs from 70 to 130 with
    // the edges outside. The last point is about 42 from the centre: the area is a rectangle, not
    // a circle of radius 30.
    const Case cases[] = {
        {{129.9f, 100.0f}, true}, {{130.0f, 100.0f}, false}, {{70.1f, 100.0f}, true},  {{70.0f, 100.0f}, false},
        {{100.0f, 129.9f}, true}, {{100.0f, 130.0f}, false}, {{100.0f, 100.0f}, true}, {{129.9f, 129.9f}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(button.HitTest(c.point), c.hit) << c.point.x << " " << c.point.y;

    // Smaller than the bounds: the bounds stand.
    button.SetMinSize(Vec2(0.0f, 0.0f));
    // With no minimum the box's own 95 to 105 decides, its edge again excluded.
    EXPECT_TRUE(button.HitTest(Vec2(104.9f, 100.0f)));
    EXPECT_FALSE(button.HitTest(Vec2(105.0f, 100.0f)));

    // MinSize is in world units whatever the node's scale.
    roots[0]->Scale.Set(Vec2(2.0f, 2.0f)); // the box is now 20 x 20 at (200, 200)
    button.SetMinSize(Vec2(60.0f, 60.0f));
    // The box covers 190 to 210 and grows to 170 to 230. Were MinSize scaled with the node, the
    // edge would lie at 260 and the point at 230 would hit.
    EXPECT_TRUE(button.HitTest(Vec2(229.9f, 200.0f)));
    EXPECT_FALSE(button.HitTest(Vec2(230.0f, 200.0f)));
}

TEST_F(ControlModel, ZeroSizeBoundsWithoutMinSizeAreNeverHit)
{
    auto* dot = new BoxNode("Dot", roots[0].get(), vexo::math::Rect<float>(0.0f, 0.0f, 0.0f, 0.0f));
    Button button(Atom("b"), dot);
    button.SetMinSize(Vec2(0.0f, 0.0f));
    EXPECT_FALSE(button.HitTest(Vec2(0.0f, 0.0f)));
}

TEST_F(ControlModel, HiddenNodesAndAncestorsAndClippingAncestorsStopHits)
{
    // Layer > Clip (20 x 20 at 100, 100, clipping) > Holder > Inner (10 x 10 at 100, 100).
    auto* clip = new BoxNode("Clip", roots[0].get(), vexo::math::Rect<float>(-10.0f, -10.0f, 20.0f, 20.0f));
    clip->Position.Set(Vec2(100.0f, 100.0f));
    auto* holder = new vexo::lib3d::node::Node(Atom("Holder"), clip);
    BoxNode* inner = AddBox(holder, "Inner");
    Button button(Atom("b"), inner);
    EXPECT_TRUE(button.HitTest(Vec2(125.0f, 100.0f))); // no clipping yet
    clip->ClipChildren.Set(true);
    // The hit area is now what the grown rectangle and the clip share, 90 to 110, with the clip's
    // edge excluded as well.
    EXPECT_TRUE(button.HitTest(Vec2(109.9f, 100.0f)));
    EXPECT_FALSE(button.HitTest(Vec2(110.0f, 100.0f)));
    EXPECT_FALSE(button.HitTest(Vec2(125.0f, 100.0f)));
    // Scrolled out of the clipping ancestor: never hit, even where the grown
    // rectangle would reach.
    holder->Position.Set(Vec2(200.0f, 0.0f));
    // Inner now sits at (300, 100), grown to 270 to 330, while the clip stays at 90 to 110. The
    // point tested is Inner's own centre, and it still misses.
    EXPECT_FALSE(button.HitTest(Vec2(300.0f, 100.0f)));
    EXPECT_FALSE(button.HitTest(Vec2(110.0f, 100.0f)));
    holder->Position.Set(Vec2(0.0f, 0.0f));

    EXPECT_TRUE(button.IsVisible());
    // Holder sits between the clip and the node: hiding it must count although Inner's own flag is
    // still set.
    holder->Visibility.Set(false);
    EXPECT_FALSE(button.IsVisible());
    EXPECT_FALSE(button.HitTest(Vec2(100.0f, 100.0f)));
    holder->Visibility.Set(true);
    inner->Visibility.Set(false);
    EXPECT_FALSE(button.HitTest(Vec2(100.0f, 100.0f)));
}

TEST_F(ControlModel, EventsBroadcastOnTheNodeOrFromTheRootWithOrWithoutChildren)
{
    auto* child = AddBox(box, "Child");
    EventLog log;
    for (auto* node : {static_cast<vexo::lib3d::node::Node*>(roots[0].get()),
                       static_cast<vexo::lib3d::node::Node*>(box), static_cast<vexo::lib3d::node::Node*>(child)})
        log.Watch(node, {"Click", "Down", "Pressed", "Up", "Check"});

    struct Case {
        const char* events; // the Events element's content
        const char* raise;
        const char* logged;
    };
    // Without an entry in the file Click reaches Box alone, although Child listens too, and an
    // unknown name logs nothing. With FromRoot the broadcast starts at Layer and the log runs from
    // parent to child. The Down row names its event twice: the later entry wins, so Pressed is
    // logged and Check, though watched, is not.
    const Case cases[] = {
        {"", "Click", "Box:Click"}, // AddEvent: the node alone
        {"", "Nothing", ""},
        {"<Event Name=\"Click\" Broadcast=\"Pressed\"/>", "Click", "Box:Pressed Child:Pressed"},
        {"<Event Name=\"Click\" Broadcast=\"Pressed\" IncludeChildren=\"false\"/>", "Click", "Box:Pressed"},
        {"<Event Name=\"Up\" Broadcast=\"Up\" FromRoot=\"true\"/>", "Up", "Layer:Up Box:Up Child:Up"},
        {"<Event Name=\"Up\" Broadcast=\"Up\" FromRoot=\"true\" IncludeChildren=\"false\"/>", "Up", "Layer:Up"},
        {"<Event Name=\"Down\" Broadcast=\"Check\"/><Event Name=\"Down\" Broadcast=\"Pressed\" IncludeChildren=\"0\"/>",
         "Down", "Box:Pressed"},
        {"<Event Name=\"Tap\" Broadcast=\"Click\"/>", "Tap", "Box:Click Child:Click"},
    };
    for (const Case& c : cases) {
        // A fresh control for every row, so that the events set by one row do not carry over into
        // the next.
        auto control = LoadOne(std::string("<Button Node=\"Box\"><Events>") + c.events + "</Events></Button>");
        ASSERT_NE(control, nullptr) << c.events;
        control->GetEvents().Raise(c.raise);
        EXPECT_EQ(log.Take(), c.logged) << c.events;
    }

    // A node without a parent is its own root.
    auto lone = MakeRoot("Lone");
    log.Watch(lone.get(), {"Up"});
    Button button(Atom("b"), lone.get());
    button.GetEvents().SetEvent("Up", game::controls::EventInfo{"Up", true, false});
    button.GetEvents().Raise("Up");
    EXPECT_EQ(log.Take(), "Lone:Up");
}

TEST_F(ControlModel, AControlWhoseNodeIsDestroyedNeverTouchesItAgain)
{
    auto* child = AddBox(box, "Child");
    Button button(Atom("b"), box);
    // The state node is a child of the box, so one delete takes away both nodes the button refers
    // to.
    button.SetRegularNode(child);
    int emitted = 0;
    button.GetNodeDestroyedSignal().Connect([&] { ++emitted; });
    EXPECT_FALSE(button.IsNodeDestroyed());
    EXPECT_EQ(button.GetNode(), box);

    // The fixture's box pointer dangles from here on, so the rest of the test goes through the
    // button only.
    delete box;
    EXPECT_TRUE(button.IsNodeDestroyed());
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(button.GetNode(), nullptr);
    EXPECT_EQ(button.GetRegularNode(), nullptr); // a weak state node
    EXPECT_FALSE(button.IsVisible());
    EXPECT_FALSE(button.HitTest(Vec2(100.0f, 100.0f)));
    auto touch = Touch(Vec2(100.0f, 100.0f));
    button.TouchBegin(touch); // events and state nodes: nothing to reach
    button.TouchEnd(touch);
    button.SetEnabled(false);
    EXPECT_EQ(emitted, 1);

    // A control made without a node starts destroyed.
    Button none(Atom("none"), nullptr);
    EXPECT_TRUE(none.IsNodeDestroyed());
    EXPECT_FALSE(none.HitTest(Vec2(0.0f, 0.0f)));
}

TEST_F(ControlModel, AControlDestroyedBeforeItsNodeLeavesTheNodeAlone)
{
    int emitted = 0;
    {
        Button button(Atom("b"), box);
        button.GetNodeDestroyedSignal().Connect([&] { ++emitted; });
    }
    // If the button had left its link to the node behind, this would call into a control that is
    // gone.
    roots.clear(); // destroys the box after the button
    EXPECT_EQ(emitted, 0);
}

} // namespace
