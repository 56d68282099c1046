// Pinch recognition and the zoom control: two touch ids pushed on the
// engine's touch bus through the real dispatcher; scale limits, pan limits,
// panning and the loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls_support.h"
#include "game/src/controls/gestures/pinch_recognizer.h"
#include "game/src/controls/zoom.h"
#include "gestures/dispatch_support.h"
#include "gestures/gestures_support.h"
#include "vexo/input/event_bus.h"

namespace {

using controls_test::AddBox;
using controls_test::BoxNode;
using controls_test::ControlsFixture;
using controls_test::MakeRoot;
using controls_test::Vec2;
using game::controls::Zoom;
using vexo::Atom;
using vexo::math::Rect;
using Phase = vexo::input::TouchEvent;

// Drives the zoom control with scripted fingers and checks what becomes of the target node's scale
// and position. In the Zooms cases touches pass through the scene's dispatcher to the control,
// apart from the cancel steps, which call the control directly. ZoomFiles builds the control from
// XML instead, and the last two cases hand events straight to a recognizer or a control.
// StartPinch puts both fingers back where they went down, so the cases that use it begin at ratio
// 1, and the finished counter records how often a pinch has ended.
class Zooms : public testing::Test {
protected:
    Zooms()
    {
        auto* area = new BoxNode("Area", scene.Root(), Rect<float>(-100.0f, -100.0f, 200.0f, 200.0f));
        map = new BoxNode("Map", scene.Root(), Rect<float>(-50.0f, -50.0f, 100.0f, 100.0f));
        zoom = std::make_shared<Zoom>(Atom("Zoom"), area);
        zoom->SetTarget(map);
        zoom->pinchFinishedSignal.Connect([this] { ++finished; });
        scene.controls.AddControl(zoom);
    }
    void Touch(int phase, float x, float y, int id) { scene.Touch(phase, x, y, id); }
    // Two fingers down at (-d, 0) and (d, 0), the first moved out by 10 to
    // start the pinch (which does not scale yet).
    void StartPinch(float d)
    {
        Touch(Phase::Began, -d, 0.0f, 0);
        Touch(Phase::Began, d, 0.0f, 1);
        Touch(Phase::Moved, -d - 10.0f, 0.0f, 0);
        // ASSERT_TRUE needs a void function and returns from this helper only, so the calling test
        // carries on after a pinch that did not start.
        ASSERT_TRUE(zoom->IsPinching());
        // Going back to -d restores the touch-down distance 2d, which the ratio is measured
        // against. For d = 50 the distance was 110 when the pinch was recognised and is 100 again
        // here.
        Touch(Phase::Moved, -d, 0.0f, 0);
    }
    float ScaleX() { return map->Scale.Get().x; }

    gestures_test::DispatchScene scene;
    gestures_test::VirtualFrames frames{false};
    BoxNode* map = nullptr;
    std::shared_ptr<Zoom> zoom;
    int finished = 0;
};

TEST_F(Zooms, SpreadingTwoFingersScalesAboutTheirCentre)
{
    StartPinch(50.0f);
    Touch(Phase::Moved, -75.0f, 0.0f, 0);
    Touch(Phase::Moved, 75.0f, 0.0f, 1);
    // The distance is 150 against 100 at touch-down, hence 1.5. Measured from the 110 at which the
    // pinch was recognised it would be about 1.36.
    EXPECT_NEAR(ScaleX(), 1.5f, 1e-4f);
    EXPECT_NEAR(map->Scale.Get().y, 1.5f, 1e-4f);
    // The content point under the fingers' centre at the pinch start (-5, 0)
    // is under their centre now.
    EXPECT_NEAR(map->local_to_world(Vec2(-5.0f, 0.0f)).x, 0.0f, 1e-3f);
}

TEST_F(Zooms, ScaleIsClampedAndPinchingGoesOnFromTheClampedScale)
{
    // A starting scale other than 1 shows that the ratio multiplies the scale the target already
    // had.
    map->Scale.Set(Vec2(1.5f, 1.5f));
    zoom->SetMaxZoom(2.0f);
    StartPinch(25.0f);
    Touch(Phase::Moved, 50.0f, 0.0f, 1);  // distance 75: ratio 1.5 -> 2.25 -> 2
    Touch(Phase::Moved, -50.0f, 0.0f, 0); // ratio 2
    EXPECT_FLOAT_EQ(ScaleX(), 2.0f);
    // Ratio 2 on the starting scale 1.5 asks for 3, but the limit allows 2, so the factor is 2 /
    // 3.
    EXPECT_NEAR(zoom->GetFactor(), 2.0f / (2.0f * 1.5f), 1e-5f);
    Touch(Phase::Moved, 75.0f, 0.0f, 1); // further: stays at 2
    EXPECT_FLOAT_EQ(ScaleX(), 2.0f);
    // The distance is 90 now, ratio 1.8. On the starting scale alone that gives 2.7, which would
    // still be cut to 2; the factor is what lets the scale drop at once.
    Touch(Phase::Moved, 40.0f, 0.0f, 1); // narrower: smaller at once
    EXPECT_LT(ScaleX(), 2.0f);
}

TEST_F(Zooms, AThirdFingerIsIgnoredAndLiftingOneEndsThePinch)
{
    StartPinch(50.0f);
    Touch(Phase::Began, 0.0f, 50.0f, 2);
    // 40 units is far more than the 10 that started the pinch, so the scale stays at 1 because of
    // the finger's id, not because it moved too little.
    Touch(Phase::Moved, 0.0f, 90.0f, 2);
    EXPECT_FLOAT_EQ(ScaleX(), 1.0f);
    Touch(Phase::Ended, 50.0f, 0.0f, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(zoom->IsPinching());
    // The third finger was never part of the pinch, so lifting it must not report a second end.
    Touch(Phase::Ended, 0.0f, 90.0f, 2);
    EXPECT_EQ(finished, 1);
}

TEST_F(Zooms, ASecondFingerThatBarelyMovesStartsNoPinch)
{
    Touch(Phase::Began, -50.0f, 0.0f, 0);
    Touch(Phase::Began, 50.0f, 0.0f, 1);
    // 4 units stay below the pinch threshold, while the 10 units in StartPinch pass it.
    Touch(Phase::Moved, 54.0f, 0.0f, 1);
    EXPECT_FALSE(zoom->IsPinching());
}

TEST_F(Zooms, LimitsGrowTheTargetBackAndHoldItsEdges)
{
    auto* big = new BoxNode("Big", scene.Root(), Rect<float>(-400.0f, -300.0f, 800.0f, 600.0f));
    zoom->SetTarget(big);
    zoom->UpdateLimits();
    // The limit rectangle has the width of the new target, 800, and not the 200 of the area.
    EXPECT_EQ(zoom->GetLimitRect().width, 800.0f);
    StartPinch(50.0f);
    Touch(Phase::Moved, -25.0f, 0.0f, 0);
    // Half scale would leave the target 400 wide in a limit of 800, so it is grown back to 1.
    Touch(Phase::Moved, 25.0f, 0.0f, 1); // ratio 0.5
    EXPECT_FLOAT_EQ(big->Scale.Get().x, 1.0f);
    Touch(Phase::Ended, 25.0f, 0.0f, 1);
    Touch(Phase::Ended, -25.0f, 0.0f, 0);
    // A pan cannot bring an edge inside the rectangle.
    Touch(Phase::Began, 0.0f, 0.0f, 3);
    Touch(Phase::Moved, 10.0f, 0.0f, 3);
    // Counted from the pan's start at (10, 0) this asks for a shift of (50, 30), which would pull
    // the left edge from -400 to -350, inside the limit.
    Touch(Phase::Moved, 60.0f, 30.0f, 3);
    EXPECT_NEAR(big->get_global_position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(big->get_global_position().y, 0.0f, 1e-3f);
}

TEST_F(Zooms, PanFollowsTheFingerOrGlidesWithMassAndCancelRestores)
{
    Touch(Phase::Began, 0.0f, 0.0f, 0);
    Touch(Phase::Moved, 10.0f, 0.0f, 0); // the start
    Touch(Phase::Moved, 40.0f, -20.0f, 0);
    // The pan counts from where it started, not from touch-down: 40 - 10 = 30.
    EXPECT_NEAR(map->Position.Get().x, 30.0f, 1e-3f);
    EXPECT_NEAR(map->Position.Get().y, -20.0f, 1e-3f);
    Touch(Phase::Ended, 40.0f, -20.0f, 0);

    zoom->SetMass(0.5f);
    Touch(Phase::Began, 0.0f, 0.0f, 1);
    Touch(Phase::Moved, 10.0f, 0.0f, 1);
    for (float x : {20.0f, 30.0f, 40.0f}) {
        Touch(Phase::Moved, x, 0.0f, 1);
        frames.Frame();
    }
    Touch(Phase::Ended, 40.0f, 0.0f, 1);
    const float released = map->Position.Get().x;
    frames.Frames(5);
    // No finger is down during these five frames, so the further travel comes from the glide
    // alone.
    EXPECT_GT(map->Position.Get().x, released + 5.0f);

    const Vec2 before = map->Position.Get();
    zoom->TouchCancel(1); // not the panning touch any more: nothing
    auto e = gestures_test::At(0.0f, 0.0f, 4);
    zoom->TouchBegin(e);
    e = gestures_test::At(50.0f, 0.0f, 4);
    zoom->TouchMove(e);
    zoom->SetMass(0.0f);
    zoom->TouchCancel(4);
    // Exact equality: the cancel has to leave the map where the earlier glide had brought it
    // before touch 4 went down.
    EXPECT_EQ(map->Position.Get(), before);
}

class ZoomFiles : public testing::Test, public ControlsFixture {};

TEST_F(ZoomFiles, ElementsSetTheLimitsAndAttributesAreRefused)
{
    roots.push_back(MakeRoot("Layer"));
    AddBox(roots[0].get(), "Area");
    auto* map = AddBox(roots[0].get(), "Map");
    map->Scale.Set(Vec2(0.25f, 0.25f));
    auto collection = Load(R"(<Controls><Zoom Node="Area"><Target Value="Map"/><MaxZoom Value="4"/>)"
                           R"(<MinZoom Value="0.5"/><PanThreshold Value="8"/><LimitPanFromNode Value="Area"/>)"
                           R"(<AbortOnThreshold Value="ABORT_EXCLUSIVE"/></Zoom></Controls>)");
    ASSERT_NE(collection, nullptr);
    auto zoom = std::dynamic_pointer_cast<Zoom>(collection->GetControls().at(0));
    ASSERT_NE(zoom, nullptr);
    // Loading alone applies the limits: the map's 0.25 lies below MinZoom and is raised to 0.5
    // without a touch.
    EXPECT_EQ(map->Scale.Get(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(zoom->GetTarget(), map);
    EXPECT_EQ(zoom->GetLimitRect().width, 10.0f);
    // Settings are child elements, so an attribute other than Node makes the whole load give null,
    // as does a value that is no number in the next line.
    EXPECT_EQ(Load(R"(<Controls><Zoom Node="Area" Enabled="true"/></Controls>)"), nullptr);
    EXPECT_EQ(Load(R"(<Controls><Zoom Node="Area"><MaxZoom Value="big"/></Zoom></Controls>)"), nullptr);
}

TEST(PinchRecognizer, CoincidingStartsGiveRatioOne)
{
    game::controls::gestures::PinchRecognizer pinch;
    // No valid ratio is negative, so a signal that never fires fails the check below.
    float ratio = -1.0f;
    pinch.pinchStartedSignal.Connect([&](game::controls::gestures::PinchData& d) { ratio = d.distanceRatio; });
    auto a = gestures_test::At(10.0f, 10.0f, 0);
    auto b = gestures_test::At(10.0f, 10.0f, 1);
    pinch.TouchBegin(a);
    pinch.TouchBegin(b);
    // The touch-down distance is 0, so 20 / 0 has no usable value and the ratio is held at 1.
    b = gestures_test::At(30.0f, 10.0f, 1);
    pinch.TouchMove(b);
    EXPECT_EQ(ratio, 1.0f);
    EXPECT_EQ(pinch.GetData().scale.x, 1.0f);
}

} // namespace

namespace {

// The zoom's answer to a pinch wins over what the pan's listeners wrote.
TEST(ZoomAnswer, ThePinchAnswerWinsOverThePan)
{
    gestures_test::VirtualFrames frames;
    auto root = controls_test::MakeRoot("Layer");
    auto* map = controls_test::AddBox(root.get(), "Map");
    // Declared after root, so it is destroyed first, while the map node still exists.
    Zoom zoom(Atom("Zoom"), map);
    zoom.SetAbortOnThreshold(game::input::ABORT_UNDER);
    auto a = gestures_test::At(-50.0f, 0.0f, 0);
    auto b = gestures_test::At(50.0f, 0.0f, 1);
    zoom.TouchBegin(a);
    zoom.TouchBegin(b);
    a = gestures_test::At(-60.0f, 0.0f, 0); // starts the pinch (and would start a pan of touch 1 only)
    zoom.TouchMove(a);
    // The control answers through the event it was given, so the test reads the answer from the
    // same object.
    EXPECT_EQ(a.abort, game::input::ABORT_UNDER);
    EXPECT_TRUE(zoom.IsPinching());
    b = gestures_test::At(70.0f, 0.0f, 1);
    b.abort = game::input::ABORT_EXCLUSIVE; // what an earlier control answered
    zoom.TouchMove(b);
    EXPECT_EQ(b.abort, game::input::ABORT_UNDER);
}

} // namespace
