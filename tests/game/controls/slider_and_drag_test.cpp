// Sliders, touch areas, gesture areas, drag-and-drop buttons and drag areas:
// values, signals and events, the drag threshold and answers, picking and
// dropping nodes, and their elements.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls_support.h"
#include "game/src/controls/area.h"
#include "game/src/controls/drag_and_drop.h"
#include "game/src/controls/gestures/gesture_recognizer.h"
#include "game/src/controls/slider.h"

namespace {

using controls_test::AddBox;
using controls_test::BoxNode;
using controls_test::ControlsFixture;
using controls_test::EventLog;
using controls_test::MakeRoot;
using controls_test::Touch;
using controls_test::Vec2;
using game::controls::Control;
using game::controls::DragAndDrop;
using game::controls::DragArea;
using game::controls::Slider;
using vexo::Atom;
using vexo::lib3d::node::Node;

// Drives position-based controls by calling their touch methods directly, with no dispatcher
// deciding who gets a touch. Controls come either from an XML element through LoadOne or straight
// from a constructor on a fixture node. Results are checked on two sides: the C++ signals
// collected by handlers, and the events the nodes receive, gathered as text in the shared log.
// Touch points are in world coordinates, so expected values depend on where the fixture places its
// nodes.
class PositionControls : public testing::Test, public ControlsFixture {
protected:
    void SetUp() override
    {
        roots.push_back(MakeRoot("Layer"));
        // Global x 100, 200 wide, local bounds 0..200 wide.
        bar = new BoxNode("Bar", roots[0].get(), vexo::math::Rect<float>(0.0f, -10.0f, 200.0f, 20.0f));
        // The bar now covers x 100 to 300 and y 40 to 60 in the world; a touch at x 150 is (150 -
        // 100) / 200 = 0.25 along it.
        bar->Position.Set(Vec2(100.0f, 50.0f));
        pad = AddBox(roots[0].get(), "Pad", Vec2(0.0f, 0.0f));
        log.Watch(bar, {"Down", "Up", "Move"});
        log.Watch(pad, {"Down", "Up", "Click"});
    }

    // Loading replaces the previous collection, while the returned pointer keeps its control
    // alive. The checks here do not end the test, because the fatal ones need a function returning
    // void, so the caller must test for null before using the result. An element of another type
    // than T also gives null.
    template <class T>
    std::shared_ptr<T> LoadOne(const std::string& element)
    {
        collection = Load("<Controls>" + element + "</Controls>");
        EXPECT_NE(collection, nullptr) << element;
        auto control = collection ? std::dynamic_pointer_cast<T>(collection->GetControls().at(0)) : nullptr;
        EXPECT_NE(control, nullptr) << element;
        return control;
    }

    static void Begin(Control& c, Vec2 at, int id = 0)
    {
        auto t = Touch(at, id);
        c.TouchBegin(t);
    }
    // Returns the event after the control has seen it, so a test can read the answer left in its
    // abort field.
    static game::input::TouchEvent Move(Control& c, Vec2 at, int id = 0)
    {
        auto t = Touch(at, id);
        c.TouchMove(t);
        return t;
    }
    static void End(Control& c, Vec2 at, int id = 0)
    {
        auto t = Touch(at, id);
        c.TouchEnd(t);
    }

    BoxNode* bar = nullptr;
    BoxNode* pad = nullptr;
    EventLog log;
    std::unique_ptr<game::controls::DefaultControlCollection> collection;
};

TEST_F(PositionControls, SliderReportsTheOffsetAlongItsNodeAndKeepsTheLastInside)
{
    auto slider = LoadOne<Slider>(R"(<Slider Name="Volume" Node="Bar"/>)");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(collection->FindSlider(Atom("Volume")), slider);
    std::vector<std::string> values;
    slider->valueSignal.Connect([&](Control*, float v) { values.push_back(std::to_string(v)); });
    slider->changeSignal.Connect([&](Control*) { values.push_back("change"); });
    int ends = 0;
    slider->endSignal.Connect([&](Control*) { ++ends; });

    Begin(*slider, Vec2(150.0f, 50.0f));
    EXPECT_EQ(values, (std::vector<std::string>{"0.250000", "change"}));
    EXPECT_TRUE(slider->IsPressed());
    Move(*slider, Vec2(299.0f, 50.0f));
    Move(*slider, Vec2(350.0f, 50.0f)); // past the right end along the track: full
    // The list alternates value and "change", so values sit at even indexes: (299 - 100) / 200 =
    // 0.995 is the second and 1.0 the third.
    EXPECT_EQ(values[2], "0.995000");
    EXPECT_EQ(values[4], "1.000000");
    Begin(*slider, Vec2(150.0f, 50.0f), 1); // a second touch presses no more
    End(*slider, Vec2(350.0f, 50.0f));
    // Touch 1 never ended, yet the slider is free again: only touch 0 held it.
    EXPECT_FALSE(slider->IsPressed());
    EXPECT_EQ(ends, 1);
    // Move is watched too, so this also shows that a slider sends its node no Move event while
    // dragged.
    EXPECT_EQ(log.Take(), "Bar:Down Bar:Up");
}

// A fast drag: the pointer leaves the track between two events. Past an
// end along the track (its band 40..60, reaching a track's height, 20,
// above and below) the value is that end; above or below the track the
// last value stays.
TEST_F(PositionControls, SliderPointerPastAnEndGivesThatEndAndOffTheTrackKeepsTheLast)
{
    auto slider = LoadOne<Slider>(R"(<Slider Node="Bar"/>)");
    ASSERT_NE(slider, nullptr);
    float value = -1.0f;
    slider->valueSignal.Connect([&](Control*, float v) { value = v; });
    // With 20 units of reach, y 20 to 80 still counts as along the track: 75 and 25 give the end,
    // 120 and -40 keep the 0.25 pressed at x 150. The starting points lie away from both ends, so
    // a value of 0 or 1 can only come from the move.
    const struct {
        float fromX, toX, toY, expected;
        const char* what;
    } cases[] = {
        {200.0f, 20.0f, 50.0f, 0.0f, "far past the left end"},
        {200.0f, 100.0f, 50.0f, 0.0f, "exactly at the left edge"},
        {120.0f, 900.0f, 55.0f, 1.0f, "far past the right end"},
        {150.0f, 5.0f, 75.0f, 0.0f, "past the left end, a little above the track"},
        {150.0f, 350.0f, 25.0f, 1.0f, "past the right end, a little below the track"},
        {150.0f, 20.0f, 120.0f, 0.25f, "past the left end, far above the track"},
        {150.0f, 350.0f, -40.0f, 0.25f, "past the right end, far below the track"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Begin(*slider, Vec2(c.fromX, 50.0f));
        Move(*slider, Vec2(c.toX, c.toY));
        EXPECT_FLOAT_EQ(value, c.expected);
        End(*slider, Vec2(c.toX, c.toY));
        // The release happens at the same outside point and must leave the value as the last move
        // set it.
        EXPECT_FLOAT_EQ(slider->GetValue(), c.expected);
    }
}

TEST_F(PositionControls, SliderEdgeIsOutsideAndAZeroWidthNodeReportsZero)
{
    auto slider = LoadOne<Slider>(R"(<Slider Node="Bar"/>)");
    ASSERT_NE(slider, nullptr);
    // -1 lies outside the slider's 0 to 1, so it shows whether the signal came at all.
    float value = -1.0f;
    slider->valueSignal.Connect([&](Control*, float v) { value = v; });
    // Exactly at the left edge: not inside, so the offset stays at 0.
    Begin(*slider, Vec2(100.0f, 50.0f));
    Move(*slider, Vec2(100.0f, 50.0f));
    EXPECT_EQ(value, 0.0f);
    value = -1.0f;

    auto* flat = new BoxNode("Flat", roots[0].get(), vexo::math::Rect<float>(0.0f, 0.0f, 0.0f, 0.0f));
    Slider zero(Atom("Zero"), flat);
    zero.valueSignal.Connect([&](Control*, float v) { value = v; });
    // No touch was begun, yet the move is reported. The width of 0 must not be divided by, as 0 /
    // 0 is not a number.
    Move(zero, Vec2(0.0f, 0.0f));
    EXPECT_EQ(value, 0.0f);
}

TEST_F(PositionControls, ElementsRefuseAttributesTheyDoNotTake)
{
    // One bad attribute refuses the whole document. Enabled is turned down even with the value
    // "true", and the abort names are case-sensitive, so "abort_under" is no match for
    // ABORT_UNDER.
    for (const char* text : {R"(<Slider Node="Bar" Enabled="false"/>)", R"(<GesturesArea Node="Bar" ModalLevel="1"/>)",
                             R"(<DragAndDrop Node="Pad" Enabled="true"/>)", R"(<DragArea Node="Pad" Speed="1"/>)",
                             R"(<DragAndDrop Node="Pad"><Threshold Value="far"/></DragAndDrop>)",
                             R"(<DragAndDrop Node="Pad"><AbortOnThreshold Value="abort_under"/></DragAndDrop>)",
                             R"(<DragAndDrop Node="Pad"><Threshold Value="1" Other="2"/></DragAndDrop>)"})
        EXPECT_EQ(Load(std::string("<Controls>") + text + "</Controls>"), nullptr) << text;
    // The same two attributes that a slider and a gestures area refuse above are taken by a plain
    // area.
    auto area = LoadOne<game::controls::Area>(R"(<Area Node="Bar" Enabled="false" ModalLevel="2"/>)");
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->IsEnabled());
    auto drag = LoadOne<DragAndDrop>(R"(<DragAndDrop Node="Pad"><Threshold Value="10"/>)"
                                     R"(<AbortOnThreshold Value="ABORT_EXCLUSIVE"/><InputSharing Value="EXCLUSIVE"/>)"
                                     R"(</DragAndDrop>)");
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetThreshold(), 10.0f);
    EXPECT_EQ(drag->GetAbortOnThreshold(), game::input::ABORT_EXCLUSIVE);
}

TEST_F(PositionControls, AreaReportsEveryTouchAndGesturesAreaForwardsInOrder)
{
    auto area = LoadOne<game::controls::Area>(R"(<Area Node="Bar"/>)");
    ASSERT_NE(area, nullptr);
    int moves = 0;
    // Counts a move only if the handler is also given the event.
    area->moveSignal.Connect([&](Control*, game::input::TouchEvent* e) { moves += e != nullptr; });
    Begin(*area, Vec2(150.0f, 50.0f));
    Move(*area, Vec2(900.0f, 900.0f)); // outside too
    End(*area, Vec2(900.0f, 900.0f));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(log.Take(), "Bar:Down Bar:Move Bar:Up");

    // Appends its name and a letter for the call to a string owned by the test, so two recorders
    // sharing that string show their order. It keeps a plain pointer, so no touch may reach it
    // once the string is gone.
    struct Recorder : game::controls::gestures::GestureRecognizer {
        Recorder(std::string n, std::string& l) : name(std::move(n)), out(&l) {}
        void TouchBegin(game::input::TouchEvent&) override { *out += name + "b "; }
        void TouchMove(game::input::TouchEvent&) override { *out += name + "m "; }
        void TouchEnd(game::input::TouchEvent&) override { *out += name + "e "; }
        std::string name;
        std::string* out;
    };
    std::string seen;
    auto gestures = LoadOne<game::controls::GesturesArea>(R"(<GesturesArea Node="Bar"/>)");
    ASSERT_NE(gestures, nullptr);
    gestures->AddRecognizer(std::make_shared<Recorder>("1", seen));
    gestures->AddRecognizer(std::make_shared<Recorder>("2", seen));
    Begin(*gestures, Vec2(150.0f, 50.0f));
    Move(*gestures, Vec2(160.0f, 50.0f));
    End(*gestures, Vec2(160.0f, 50.0f));
    // Recognizers are called in the order they were added, and both see a touch phase before the
    // next one begins.
    EXPECT_EQ(seen, "1b 2b 1m 2m 1e 2e ");
}

TEST_F(PositionControls, DragStartsAtTheThresholdAndAnswersOnTheCrossingMoveOnly)
{
    // (6, 8) is exactly 10 away and starts the drag, unlike in DragRecognizer, where the threshold
    // itself is not enough. (6, 7.9) is about 9.92 away and does not.
    struct Case {
        Vec2 to;
        bool starts;
    } cases[] = {{{6.0f, 8.0f}, true}, {{6.0f, 7.9f}, false}};
    for (const Case& c : cases) {
        DragAndDrop drag(Atom("D"), pad);
        drag.SetThreshold(10.0f);
        drag.SetAbortOnThreshold(game::input::ABORT_EXCLUSIVE);
        std::string seen;
        drag.dragStartSignal.Connect([&](game::input::TouchEvent*) { seen += "start "; });
        drag.dragSignal.Connect([&](game::input::TouchEvent*) { seen += "drag "; });
        drag.dropSignal.Connect([&](game::input::TouchEvent*) { seen += "drop "; });
        Begin(drag, Vec2(0.0f, 0.0f));
        const game::input::TouchEvent crossing = Move(drag, c.to);
        EXPECT_EQ(drag.IsDragging(), c.starts);
        EXPECT_EQ(crossing.abort, c.starts ? game::input::ABORT_EXCLUSIVE : game::input::DONT_ABORT);
        // This case leaves its press in the log without taking it. It has to stay last: a starting
        // case after it would find that press in front of its own events.
        if (!c.starts)
            continue;
        // (1, 1) is well inside the threshold again, but a drag once started goes on, and the
        // exclusive answer is not repeated.
        EXPECT_EQ(Move(drag, Vec2(1.0f, 1.0f)).abort, game::input::DONT_ABORT);
        // A second touch changes nothing.
        Begin(drag, Vec2(3.0f, 0.0f), 5);
        Move(drag, Vec2(30.0f, 0.0f), 5);
        End(drag, Vec2(30.0f, 0.0f), 5);
        drag.TouchCancel(5);
        // Even the cancel of touch 5 leaves touch 0 in charge of the drag.
        EXPECT_EQ(drag.GetActiveTouch(), 0);
        End(drag, Vec2(1.0f, 1.0f)); // back over the node
        // The crossing move raises both the start and a first drag, the move to (1, 1) the second.
        EXPECT_EQ(seen, "start drag drag drop ");
        // A drag does not suppress the click: letting go over the node still counts as one.
        EXPECT_EQ(log.Take(), "Pad:Down Pad:Up Pad:Click");
    }
}

TEST_F(PositionControls, DragAreaPicksMovesAndDropsNodes)
{
    // The two pieces overlap at (21, 21), so one touch can pick both. The lower Z of the second
    // matters only once a single pick is asked for.
    auto* piece = AddBox(roots[0].get(), "Piece", Vec2(20.0f, 20.0f));
    auto* other = AddBox(roots[0].get(), "Other", Vec2(22.0f, 20.0f));
    other->Z.Set(-1.0f);
    auto* slot = AddBox(roots[0].get(), "Slot", Vec2(100.0f, 20.0f));
    DragArea area(Atom("A"), pad);
    area.SetCandidates({piece, other});
    area.SetTargets({slot});
    area.SetKeepSharing(false);
    std::string seen;
    area.pickSignal.Connect([&](Node* n, Vec2*) { seen += "pick " + n->Name.Get().GetName() + " "; });
    area.dropOnTargetSignal.Connect(
        [&](Node* n, Node* t) { seen += n->Name.Get().GetName() + " on " + t->Name.Get().GetName() + " "; });
    area.dropNowhereSignal.Connect([&](Node* n) { seen += n->Name.Get().GetName() + " nowhere "; });

    // Threshold 0: the first move starts the drag and picks under it.
    Begin(area, Vec2(21.0f, 21.0f));
    Move(area, Vec2(21.0f, 21.0f));
    EXPECT_EQ(Move(area, Vec2(101.0f, 21.0f)).abort, game::input::ABORT_UNDER);
    // The finger went 80 to the right, from 21 to 101, so the pieces go from 20 to 100 and from 22
    // to 102.
    EXPECT_EQ(piece->get_global_position(), Vec2(100.0f, 20.0f)); // keeps its offset from the finger
    EXPECT_EQ(other->get_global_position(), Vec2(102.0f, 20.0f));
    End(area, Vec2(101.0f, 21.0f));
    EXPECT_EQ(seen, "pick Piece pick Other Piece on Slot Other on Slot ");

    seen.clear();
    area.SetPickOne(true);
    area.SetRelative(false);
    // Both pieces still lie under this point after the first drop, so picking one is a real choice
    // between them.
    Begin(area, Vec2(101.0f, 21.0f));
    Move(area, Vec2(101.0f, 21.0f));
    Move(area, Vec2(300.0f, 300.0f));
    EXPECT_EQ(other->get_global_position(), Vec2(300.0f, 300.0f)); // the smaller Z alone, at the finger
    // A cancelled drag still reports a drop, so a listener that reacted to the pick hears that the
    // node was let go.
    area.TouchCancel(0);
    EXPECT_EQ(seen, "pick Other Other nowhere ");
}

} // namespace
