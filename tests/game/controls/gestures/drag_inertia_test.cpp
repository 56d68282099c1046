// Drag inertia: following the finger along the direction, the glide after
// release, cancel, and a destroyed target, on a virtual frame clock.
#include <gtest/gtest.h>

#include <memory>

#include "game/src/controls/gestures/drag_inertia.h"
#include "game/src/controls/gestures/drag_recognizer.h"
#include "gestures_support.h"
#include "vexo/lib3d/node/node.h"

namespace {

using game::controls::gestures::DragInertia;
using game::controls::gestures::DragInfo;
using game::controls::gestures::VelocityDragInfo;
using gestures_test::VirtualFrames;
using Vec2 = vexo::math::Vector2<float>;
using vexo::lib3d::node::Node;

// Feeds hand-made drag reports straight into a DragInertia and checks where its target node ends
// up. No recognizer takes part, so the release velocity is whatever the test passes to EndDrag.
// The node starts at (100, 50), and a glide advances only when a test runs a frame. Two counters
// fed by the signals tell a glide step (moved) from the end of the motion (stopped).
class Inertia : public testing::Test {
protected:
    Inertia()
    {
        target->Position.Set(Vec2(100.0f, 50.0f));
        inertia.SetTarget(target.get());
        inertia.stoppedSignal.Connect([this] { ++stopped; });
        inertia.movedSignal.Connect([this] { ++moved; });
    }
    static VelocityDragInfo Report(Vec2 local, Vec2 velocity = Vec2(0.0f, 0.0f))
    {
        VelocityDragInfo r;
        r.localPosition = local;
        r.position = local;
        r.velocity = velocity;
        return r;
    }
    // Drag from (0, 0) to the point and release there with the velocity.
    void DragAndRelease(Vec2 to, Vec2 velocity)
    {
        inertia.BeginDrag(Report(Vec2(0.0f, 0.0f)));
        // Drag writes the corrected position back into its report, so it needs a named variable
        // rather than a temporary.
        auto r = Report(to);
        inertia.Drag(r);
        auto end = Report(to, velocity);
        inertia.EndDrag(end);
    }

    // Declared first and so destroyed last: the per-frame lists outlive an inertia that is still
    // registered with them.
    VirtualFrames frames;
    std::unique_ptr<Node> target = std::make_unique<Node>(vexo::Atom("Content"), nullptr);
    DragInertia inertia;
    int stopped = 0;
    int moved = 0;
};

TEST_F(Inertia, DirectionIsNormalisedAndZeroKept)
{
    // (3, 4) has length 5 and becomes (0.6, 0.8); the zero vector has no length to divide by and
    // must stay zero.
    struct Case {
        Vec2 in, out;
    } cases[] = {{{3, 4}, {0.6f, 0.8f}}, {{0, 0}, {0, 0}}, {{0, -2}, {0, -1}}};
    for (const Case& c : cases) {
        inertia.SetDirection(c.in);
        EXPECT_FLOAT_EQ(inertia.GetDirection().x, c.out.x);
        EXPECT_FLOAT_EQ(inertia.GetDirection().y, c.out.y);
    }
}

TEST_F(Inertia, FollowsTheFingerAlongTheDirectionOnly)
{
    inertia.SetDirection(Vec2(1.0f, 0.0f));
    inertia.BeginDrag(Report(Vec2(10.0f, 10.0f)));
    auto r = Report(Vec2(40.0f, 70.0f));
    inertia.Drag(r);
    // The finger went (30, 60) from its start, but only the 30 along x counts: 100 + 30 = 130.
    EXPECT_EQ(target->Position.Get(), Vec2(130.0f, 50.0f));
    EXPECT_EQ(r.localPosition, Vec2(40.0f, 10.0f)); // the report is rewritten
}

TEST_F(Inertia, WithoutMassStopsWhereTheFingerLeftIt)
{
    DragAndRelease(Vec2(30.0f, 0.0f), Vec2(1000.0f, 0.0f));
    // The stop is signalled inside EndDrag, before a frame has run, and the dragging itself never
    // raises movedSignal.
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(inertia.GetState(), DragInertia::IDLE);
    frames.Frames(10);
    EXPECT_EQ(target->Position.Get(), Vec2(130.0f, 50.0f));
    EXPECT_EQ(moved, 0);
}

TEST_F(Inertia, GlidesWithDecayingSpeedForAtMostMassSeconds)
{
    inertia.SetMass(0.5f);
    DragAndRelease(Vec2(30.0f, 0.0f), Vec2(1000.0f, 0.0f));
    // Speed falling evenly from 1000 to 0 over 0.5 s covers 1000 * 0.5 / 2 = 250.
    EXPECT_FLOAT_EQ(inertia.GetPredictedDisplacement().x, 250.0f);
    EXPECT_EQ(inertia.GetState(), DragInertia::GLIDING);
    // Each step moves by the previous step's velocity: the first by the
    // release velocity.
    frames.Frame(0.01f);
    EXPECT_FLOAT_EQ(target->Position.Get().x, 140.0f);
    int frame = 1;
    // The limit of 100 frames ends the loop even if the glide never stops.
    while (stopped == 0 && frame < 100) {
        frames.Frame(0.01f);
        ++frame;
    }
    EXPECT_EQ(stopped, 1);
    // 0.5 s of mass in steps of 0.01 s is 50 frames at most.
    EXPECT_LE(frame, 50);
    EXPECT_EQ(moved, frame);
    const float x = target->Position.Get().x;
    // Left Riemann sum of the linear decay: a little over 250.
    EXPECT_GT(x - 130.0f, 245.0f);
    // Steps of 10, 9.8, 9.6 and so on down to 0.2 add up to 255.
    EXPECT_LT(x - 130.0f, 256.0f);
    frames.Frames(5, 0.01f);
    EXPECT_EQ(target->Position.Get().x, x);
    EXPECT_FALSE(inertia.IsRegistered());
}

TEST_F(Inertia, SlowReleaseStopsAtTheFirstStep)
{
    inertia.SetMass(1.0f);
    DragAndRelease(Vec2(30.0f, 0.0f), Vec2(5.0f, 4.0f));
    frames.Frame(0.1f);
    EXPECT_EQ(stopped, 1);
    // The step that finds the speed too low still moves the node once before it stops.
    EXPECT_EQ(moved, 1);
}

TEST_F(Inertia, CancelRestoresTheDragStart)
{
    inertia.BeginDrag(Report(Vec2(0.0f, 0.0f)));
    auto r = Report(Vec2(30.0f, 20.0f));
    inertia.Drag(r);
    inertia.CancelDrag();
    EXPECT_EQ(target->Position.Get(), Vec2(100.0f, 50.0f));
    EXPECT_EQ(inertia.GetState(), DragInertia::IDLE);
    inertia.CancelDrag(); // not dragging: nothing
    EXPECT_EQ(target->Position.Get(), Vec2(100.0f, 50.0f));
}

TEST_F(Inertia, ADestroyedTargetStopsTheGlide)
{
    inertia.SetMass(1.0f);
    DragAndRelease(Vec2(30.0f, 0.0f), Vec2(1000.0f, 0.0f));
    EXPECT_TRUE(inertia.IsRegistered());
    // The node dies in mid-glide. The inertia has to forget it and leave the frame lists at once,
    // or the next frame would write to a freed node.
    target.reset();
    EXPECT_FALSE(inertia.IsRegistered());
    frames.Frames(3);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(inertia.GetTarget(), nullptr);
}

} // namespace
