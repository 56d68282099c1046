// The structural animations: left-over time passed on through sequences,
// combines and loops, actions, pauses, resets, and the bounds on speeds and
// endless loops.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "vexo/animation/composite.h"

namespace {

using animationtest::Log;
using animationtest::Probe;
using vexo::animation::AbstractAnimation;
using vexo::animation::Combine;
using vexo::animation::ExecuteAction;
using vexo::animation::Loop;
using vexo::animation::Null;
using vexo::animation::Pause;
using vexo::animation::Sequence;

// Steps the structural animations by hand and checks what Update answers: 0 while an animation
// still runs, and the unused part of the step once it has ended. Composites pass that left-over on
// to the next child or the next round, so the answers show whether time is lost or counted twice
// on the way. Where the answer alone is not enough, a test keeps a raw pointer to a child before
// moving it into its owner and reads how far it has run, or counts the calls of an action.
std::unique_ptr<Pause> MakePause(float duration)
{
    return std::make_unique<Pause>(duration);
}

// The action keeps a reference to the caller's counter, so the counter must be declared before the
// animation that holds the action and outlive it.
std::unique_ptr<ExecuteAction> Counter(int& calls)
{
    return std::make_unique<ExecuteAction>([&calls] { ++calls; });
}

TEST(PauseAnimation, EndsOnlyStrictlyPastItsDuration)
{
    Pause pause(0.5f);
    EXPECT_EQ(pause.Update(0.25f), 0.0f);
    EXPECT_EQ(pause.Update(0.25f), 0.0f); // exactly on the duration: not yet
    // The pause stood at 0.5 exactly, so the whole 0.125 lies past its end. The steps are sums of
    // powers of two, which floats hold exactly, so the test can compare without a tolerance.
    EXPECT_EQ(pause.Update(0.125f), 0.125f);
    EXPECT_EQ(pause.Update(0.5f), 0.5f); // ended: all of dt
    pause.Reset();
    EXPECT_EQ(pause.elapsed, 0.0f);
    EXPECT_EQ(pause.Update(0.75f), 0.25f);
}

TEST(ExecuteActionAnimation, RunsOnceUntilResetAndAnswersDt)
{
    int calls = 0;
    ExecuteAction action([&calls] { ++calls; });
    EXPECT_EQ(action.Update(0.0f), 0.0f); // runs, but a step of no time ends nothing
    EXPECT_EQ(calls, 1);
    // Already run, the action is not called again but still answers the whole step, so an owner
    // sees it as ended.
    EXPECT_EQ(action.Update(0.1f), 0.1f);
    EXPECT_EQ(calls, 1);
    action.Reset();
    EXPECT_EQ(action.Update(0.1f), 0.1f);
    EXPECT_EQ(calls, 2);
}

TEST(ExecuteActionAnimation, AnEmptyActionFailsWithTheFunctionWrappersError)
{
    // The braces matter: with parentheses this line would declare a function named action instead
    // of an object.
    ExecuteAction action{ExecuteAction::Action()};
    EXPECT_THROW(action.Update(0.1f), std::bad_function_call);
}

TEST(NullAnimation, EndsAtOnce)
{
    Null null;
    EXPECT_EQ(null.Update(0.2f), 0.2f);
    // With no time in the step the left-over is 0 even for an animation that has ended, so an
    // owner cannot tell it from one still running.
    EXPECT_EQ(null.Update(0.0f), 0.0f);
}

// The left-over time of composites, step by step.
struct Steps {
    // Becomes part of the test's name, so it must be unique among the cases and made of characters
    // an identifier may have.
    const char* name;
    // A function that builds the animation, not the animation itself: test parameters are copied
    // and a unique_ptr cannot be.
    std::function<std::unique_ptr<AbstractAnimation>()> make;
    std::vector<float> dts;
    // One answer for each entry of dts, in the same order; the test runs over dts and reads this
    // list at the same index.
    std::vector<float> expected;
};

class CompositeSteps : public ::testing::TestWithParam<Steps> {};

TEST_P(CompositeSteps, PassesLeftOverTimeOn)
{
    const Steps& steps = GetParam();
    auto animation = steps.make();
    for (std::size_t i = 0; i < steps.dts.size(); ++i)
        EXPECT_NEAR(animation->Update(steps.dts[i]), steps.expected[i], 1e-6f) << "step " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompositeSteps,
    ::testing::Values(Steps{"SequenceOfTwoPauses",
                            [] {
                                // The first 0.5 ends the first pause with 0.2 over, which goes
                                // into the second. The next 0.5 takes that one to 0.7, so 0.4 is
                                // left. After that the sequence has ended and answers the whole
                                // step.
                                auto s = std::make_unique<Sequence>();
                                s->Add(MakePause(0.3f));
                                s->Add(MakePause(0.3f));
                                return s;
                            },
                            {0.5f, 0.5f, 0.5f},
                            {0.0f, 0.4f, 0.5f}},
                      Steps{"SequenceAtDoubleSpeed",
                            [] {
                                auto s = std::make_unique<Sequence>();
                                // The children see the step times 2 and the left-over is divided
                                // by 2 again. 0.4 counts as 0.8; 0.2 more makes 1.2, which is 0.2
                                // too much in the children's time and 0.1 in the caller's.
                                s->speed = 2.0f;
                                s->Add(MakePause(1.0f));
                                return s;
                            },
                            {0.4f, 0.2f},
                            {0.0f, 0.1f}},
                      Steps{"CombineEndsWithTheSmallestLeftOver",
                            [] {
                                // After 0.6 the short pause has ended, but the long one still
                                // runs, so the answer is 0. After 1.2 the long one has 0.2 over
                                // and the short one the whole 0.6, and the smaller counts.
                                auto c = std::make_unique<Combine>();
                                c->Add(MakePause(1.0f));
                                c->Add(MakePause(0.5f));
                                return c;
                            },
                            {0.6f, 0.6f, 0.3f},
                            {0.0f, 0.2f, 0.3f}},
                      Steps{"CombineWaitsForItsLongestChildAfterACountedLoop",
                            [] {
                                // The loop needs 2 x 0.25 = 0.5 and so ends in the second step,
                                // but the pause of 1.0 holds the answer at 0 until the fourth,
                                // where 1.2 has passed and 0.2 is left.
                                auto loop = std::make_unique<Loop>(MakePause(0.25f));
                                loop->SetRepeats(2);
                                auto c = std::make_unique<Combine>();
                                c->Add(std::move(loop));
                                c->Add(MakePause(1.0f));
                                return c;
                            },
                            {0.3f, 0.3f, 0.3f, 0.3f},
                            {0.0f, 0.0f, 0.0f, 0.2f}},
                      Steps{"CountedLoopRunsItsChildThreeTimesInOneUpdate",
                            [] {
                                // Three rounds of 0.4 use 1.2 of the 1.3 in a single update and
                                // leave 0.1, so the time over from one round must start the next.
                                auto loop = std::make_unique<Loop>(MakePause(0.4f));
                                loop->SetRepeats(3);
                                return loop;
                            },
                            {1.3f, 0.5f},
                            {0.1f, 0.5f}},
                      Steps{"EmptySequence", [] { return std::make_unique<Sequence>(); }, {0.2f, 0.3f}, {0.2f, 0.3f}},
                      Steps{"EmptyCombine", [] { return std::make_unique<Combine>(); }, {0.2f}, {0.2f}},
                      Steps{"NullChildrenAreIgnored",
                            [] {
                                auto s = std::make_unique<Sequence>();
                                s->Add(nullptr);
                                s->Add(MakePause(0.5f));
                                s->Add(nullptr);
                                return s;
                            },
                            {0.25f, 0.5f},
                            {0.0f, 0.25f}},
                      Steps{"StepsOfNoTimeFinishNothing",
                            [] {
                                auto s = std::make_unique<Sequence>();
                                s->Add(std::make_unique<Null>());
                                s->Add(std::make_unique<Null>());
                                return s;
                            },
                            {0.0f, 0.0f, 0.1f},
                            {0.0f, 0.0f, 0.1f}}),
    [](const ::testing::TestParamInfo<Steps>& info) { return std::string(info.param.name); });

TEST(SequenceAnimation, AnActionCostsNoTime)
{
    int calls = 0;
    Sequence s;
    s.Add(Counter(calls));
    auto pause = MakePause(1.0f);
    Pause* p = pause.get();
    s.Add(std::move(pause));
    EXPECT_EQ(s.Update(0.25f), 0.0f);
    EXPECT_EQ(calls, 1);
    // The action gave back all of the 0.25, so the pause got the full step within the same update.
    EXPECT_EQ(p->elapsed, 0.25f);
    EXPECT_EQ(s.GetChildCount(), 2u);
}

TEST(SequenceAnimation, ResetRunsEveryChildAgain)
{
    int calls = 0;
    Sequence s;
    s.Add(Counter(calls));
    s.Add(MakePause(0.1f));
    EXPECT_NEAR(s.Update(0.3f), 0.2f, 1e-6f);
    // The sequence has ended, so it answers the whole step without running the action again; the
    // count of 2 below comes from the reset.
    EXPECT_EQ(s.Update(0.3f), 0.3f);
    s.Reset();
    EXPECT_EQ(s.Update(0.05f), 0.0f);
    EXPECT_EQ(calls, 2);
}

TEST(CombineAnimation, ResetRunsEveryChildAgain)
{
    Combine c;
    c.Add(MakePause(0.1f));
    EXPECT_NEAR(c.Update(0.3f), 0.2f, 1e-6f);
    c.Reset();
    // 0.05 is less than the 0.1 of the pause. Had Reset not reached the child, it would still
    // count as ended and the answer would be 0.05.
    EXPECT_EQ(c.Update(0.05f), 0.0f);
}

TEST(LoopAnimation, ResetRestoresTheCountAndTheChild)
{
    Log log;
    auto probe = std::make_unique<Probe>("P", 0.1f, log);
    Loop loop(std::move(probe));
    loop.SetRepeats(2);
    loop.SetRepeats(-1); // ignored
    EXPECT_EQ(loop.repeats, 2);
    // Two rounds of 0.1 are taken from 0.5, which leaves 0.3.
    EXPECT_NEAR(loop.Update(0.5f), 0.3f, 1e-6f);
    EXPECT_EQ(loop.Update(0.5f), 0.5f);
    loop.Reset();
    EXPECT_EQ(loop.remaining, 2);
    EXPECT_EQ(loop.Update(0.05f), 0.0f);
    // Two updates of the child in the first step and one after the reset. The step in between
    // added none, so a loop that has ended leaves its child alone.
    EXPECT_EQ(log.size(), 3u);
}

TEST(LoopAnimation, AnEndlessLoopOfTimedChildrenRunsThroughTheStep)
{
    auto pause = MakePause(0.4f);
    Pause* p = pause.get();
    Loop loop(std::move(pause));
    EXPECT_EQ(loop.Update(1.0f), 0.0f);
    EXPECT_NEAR(p->elapsed, 0.2f, 1e-6f); // two runs of 0.4, then 0.2 into the third
}

// An endless loop whose child takes no time repeats once a step instead of
// hanging; a counted one still runs its count within the step.
TEST(LoopAnimation, ChildrenThatTakeNoTimeRunOncePerStepWhenEndless)
{
    int calls = 0;
    // Without SetRepeats a loop has no end.
    Loop endless(Counter(calls));
    EXPECT_EQ(endless.Update(0.016f), 0.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(endless.Update(0.016f), 0.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(endless.Update(0.0f), 0.0f); // no time: nothing runs
    EXPECT_EQ(calls, 2);

    int inSequence = 0;
    auto s = std::make_unique<Sequence>();
    s->Add(Counter(inSequence));
    // A pause of 0 also hands back the whole step, so a round of this sequence takes no time
    // although it has two children.
    s->Add(MakePause(0.0f));
    Loop endlessSequence(std::move(s));
    EXPECT_EQ(endlessSequence.Update(0.016f), 0.0f);
    EXPECT_EQ(inSequence, 1);

    Loop nothing(std::make_unique<Null>());
    EXPECT_EQ(nothing.Update(0.016f), 0.0f);

    int counted = 0;
    Loop five(Counter(counted));
    five.SetRepeats(5);
    // The action uses nothing, so all five rounds run in this one step and the whole step is left
    // over.
    EXPECT_EQ(five.Update(0.016f), 0.016f);
    EXPECT_EQ(counted, 5);
}

// Nested counts or huge steps would multiply rounds into a step that never
// ends: the loops of one update share 10,000 repetitions, and a loop whose
// share ran out goes on in the next update.
TEST(LoopAnimation, TheLoopsOfOneUpdateShareABoundOnRepetitions)
{
    int calls = 0;
    Loop many(Counter(calls));
    many.SetRepeats(25000);
    EXPECT_EQ(many.Update(0.016f), 0.0f);
    // The first round is not a repetition, so the bound of 10,000 lets 10,001 calls through. The
    // second update brings 20,002 and the third the remaining 4,998, which completes the 25,000.
    EXPECT_EQ(calls, 10001);
    EXPECT_EQ(many.Update(0.016f), 0.0f);
    EXPECT_EQ(many.Update(0.016f), 0.016f); // the count is complete
    EXPECT_EQ(calls, 25000);

    int nested = 0;
    auto inner = std::make_unique<Loop>(Counter(nested));
    // The inner loop alone uses up the shared bound. If each loop had a bound of its own, the
    // outer one would start the inner one again and again and the calls would multiply.
    inner->SetRepeats(2000000000);
    Loop outer(std::move(inner));
    outer.SetRepeats(2000000000);
    EXPECT_EQ(outer.Update(0.016f), 0.0f);
    EXPECT_EQ(nested, 10001);
    EXPECT_EQ(outer.Update(0.016f), 0.0f);
    EXPECT_EQ(nested, 20002);

    // Rounds that take time count too: a step of a million rounds.
    auto pause = std::make_unique<Pause>(1.0f);
    Pause* p = pause.get();
    Loop endless(std::move(pause));
    // The step holds a million rounds of 1.0 but stops at the bound. The rest of the time is
    // dropped, not saved up: the next step of 0.5 leaves the pause at exactly 0.5.
    EXPECT_EQ(endless.Update(1.0e6f + 0.5f), 0.0f);
    EXPECT_EQ(p->elapsed, 0.0f); // reset after its 10,001st round, to go on next time
    EXPECT_NEAR(endless.Update(0.5f), 0.0f, 0.0f);
    EXPECT_EQ(p->elapsed, 0.5f);
}

TEST(LoopAnimation, WithoutAChildItEndsAtOnce)
{
    Loop loop(nullptr);
    EXPECT_EQ(loop.Update(0.3f), 0.3f);
    EXPECT_EQ(loop.Update(0.0f), 0.0f);
    // Reset has to cope with the missing child as well.
    loop.Reset();
}

// A speed that is not a positive finite number runs at 1: no division by
// zero and no NaN left-over.
class CompositeBadSpeed : public ::testing::TestWithParam<float> {};

TEST_P(CompositeBadSpeed, RunsAtOne)
{
    Sequence s;
    s.speed = GetParam();
    auto pause = MakePause(1.0f);
    Pause* p = pause.get();
    s.Add(std::move(pause));
    EXPECT_EQ(s.Update(0.5f), 0.0f);
    // The answer 0 alone would not show the speed in use: at speed 0 the pause would still be
    // running too. Its elapsed time proves that the step went in at 1.
    EXPECT_EQ(p->elapsed, 0.5f);
    EXPECT_EQ(s.Update(0.75f), 0.25f);

    // Combine is checked with the same numbers, since each composite has a speed of its own: 0.5 +
    // 0.75 is 0.25 past the pause of 1.0.
    Combine c;
    c.speed = GetParam();
    c.Add(MakePause(1.0f));
    EXPECT_EQ(c.Update(0.5f), 0.0f);
    EXPECT_EQ(c.Update(0.75f), 0.25f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CompositeBadSpeed,
                         ::testing::Values(0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity()));

TEST(CompositeErrors, AnErrorInAChildLeavesTheCompositeWhereItStood)
{
    Sequence s;
    s.Add(MakePause(0.1f));
    // Stays true to the end, so the action would throw again if the sequence ran it a second time.
    bool fail = true;
    s.Add(std::make_unique<ExecuteAction>([&fail] {
        if (fail)
            throw std::runtime_error("broken");
    }));
    s.Add(MakePause(1.0f));
    // The pause ends with 0.1 over and the sequence moves on to the action in the same update,
    // which is where the error comes from.
    EXPECT_THROW(s.Update(0.2f), std::runtime_error);
    // The action is spent; the sequence goes on from it.
    EXPECT_EQ(s.Update(0.2f), 0.0f);
}

} // namespace
