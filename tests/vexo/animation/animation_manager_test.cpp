// Free-running animations: the manager's walk (newest first, finished ones
// deleted in the same update, paused ones kept), tokens, clearing, changes
// made from inside a running animation, and the dependents that keep tokens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/support/animation_test_support.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/animation/composite.h"

namespace {

using animationtest::Log;
using animationtest::Probe;
using vexo::animation::AbstractAnimation;
using vexo::animation::AnimationDependent;
using vexo::animation::AnimationManager;
using vexo::animation::AnimationToken;
using vexo::animation::ExecuteAction;
using vexo::animation::Null;
using Token = std::shared_ptr<AnimationToken>;

// Drives an AnimationManager by hand and compares what its animations write to a shared log: a
// name for an update, "~name" for a destructor. Add hands a probe to the manager and gives back
// its token, and Frame runs one update and returns what that update logged, so the order of the
// entries shows the path of the walk. The second fixture goes through AnimationDependent instead,
// which plays into the manager's single instance, so that instance is deleted after each test.
class AnimationManagerWalk : public ::testing::Test {
protected:
    // Adds a probe and keeps a pointer to it (valid while its token lives).
    Token Add(const std::string& name, float duration, Probe** probe = nullptr)
    {
        auto animation = std::make_unique<Probe>(name, duration, log);
        // Taken before the move below, which leaves the unique_ptr empty; from then on the manager
        // owns the probe.
        if (probe)
            *probe = animation.get();
        return manager.Add(std::move(animation));
    }
    // The log is cleared first, so the result holds this update alone. Entries written between
    // frames, such as a "~A" from Stop, are lost here, so tests that need them read log directly.
    Log Frame(float dt)
    {
        log.clear();
        manager.Update(dt);
        return log;
    }

    // Declared before the manager, so it is destroyed after it: probes that die with the manager
    // still write "~name" into a living log.
    Log log;
    AnimationManager manager;
};

TEST_F(AnimationManagerWalk, UpdatesNewestFirstAndDeletesWhatFinishesInThatUpdate)
{
    Token a = Add("A", 0.5f);
    Token b = Add("B", 1.0f);
    EXPECT_TRUE(a->IsLive());
    EXPECT_EQ(a->GetManager(), &manager);
    EXPECT_EQ(Frame(0.25f), Log({"B", "A"}));
    // A has run 0.25 + 0.3 = 0.55, past its 0.5, so it is updated and deleted in the same walk. B
    // stands at 0.55 of 1.0 and ends in the frame of 0.5 below.
    EXPECT_EQ(Frame(0.3f), Log({"B", "A", "~A"}));
    EXPECT_FALSE(a->IsLive());
    EXPECT_TRUE(b->IsLive());
    EXPECT_EQ(manager.GetCount(), 1u);
    a->Stop(); // dead: nothing
    EXPECT_EQ(Frame(0.5f), Log({"B", "~B"}));
    EXPECT_EQ(manager.GetCount(), 0u);
}

TEST_F(AnimationManagerWalk, AnAnimationThatEndsAtItsFirstUpdateIsGoneInThatFrame)
{
    // Null answers the whole step as left-over time, which the manager takes as finished.
    Token t = manager.Add(std::make_unique<Null>());
    manager.Update(0.016f);
    EXPECT_FALSE(t->IsLive());
    EXPECT_EQ(manager.GetCount(), 0u);
    t->Stop();
}

TEST_F(AnimationManagerWalk, StopDeletesAtOnceAndOnlyOnce)
{
    Token a = Add("A", 1.0f);
    a->Stop();
    EXPECT_EQ(log, Log({"~A"}));
    EXPECT_FALSE(a->IsLive());
    a->Stop();
    EXPECT_EQ(log, Log({"~A"}));
    // An empty log shows that the stopped entry has left the list as well and is not visited
    // again.
    EXPECT_EQ(Frame(0.1f), Log());
}

TEST_F(AnimationManagerWalk, ClearDeletesInListOrderAndKillsEveryToken)
{
    Token a = Add("A", 1.0f);
    Token b = Add("B", 1.0f);
    manager.Clear();
    // List order is the order of the walk, newest first, so B goes before A although A was added
    // first.
    EXPECT_EQ(log, Log({"~B", "~A"}));
    EXPECT_FALSE(a->IsLive());
    EXPECT_FALSE(b->IsLive());
    EXPECT_EQ(manager.GetCount(), 0u);
}

TEST_F(AnimationManagerWalk, DestroyingTheManagerKillsItsTokens)
{
    auto own = std::make_unique<AnimationManager>();
    // The token is shared, so it outlives the manager that made it and has to learn of the
    // manager's end to answer IsLive and Stop afterwards.
    Token t = own->Add(std::make_unique<Probe>("A", 1.0f, log));
    own.reset();
    EXPECT_EQ(log, Log({"~A"}));
    EXPECT_FALSE(t->IsLive());
    t->Stop(); // safe after the manager is gone
}

TEST_F(AnimationManagerWalk, APausedAnimationStaysUntouchedUntilResumed)
{
    Probe* a = nullptr;
    Token t = Add("A", 0.1f, &a);
    a->paused = true;
    // Five seconds would finish A many times over. The paused time is not made up later either:
    // after resuming, 0.05 leaves A running and the next 0.1 takes it to 0.15, past its 0.1.
    EXPECT_EQ(Frame(5.0f), Log());
    EXPECT_TRUE(t->IsLive());
    a->paused = false;
    EXPECT_EQ(Frame(0.05f), Log({"A"}));
    EXPECT_EQ(Frame(0.1f), Log({"A", "~A"}));
}

TEST_F(AnimationManagerWalk, AStepOfNoTimeFinishesNothing)
{
    int calls = 0;
    Token action = manager.Add(std::make_unique<ExecuteAction>([&calls] { ++calls; }));
    Token null = manager.Add(std::make_unique<Null>());
    // A step of 0 can only leave 0 over, and that reads the same as "still running", so neither
    // animation is removed here.
    manager.Update(0.0f);
    EXPECT_EQ(calls, 1); // the action runs at once...
    EXPECT_TRUE(action->IsLive());
    EXPECT_TRUE(null->IsLive());
    manager.Update(0.016f); // ...and ends at the next step with time in it
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(action->IsLive());
    EXPECT_FALSE(null->IsLive());
}

TEST_F(AnimationManagerWalk, AnimationsAddedDuringTheWalkRunFromTheNextFrame)
{
    Probe* a = nullptr;
    // The token is dropped at once. That does not stop the animation: A runs in both frames below.
    Add("A", 1.0f, &a);
    Token added;
    a->onUpdate = [&] {
        // Cleared so that A adds one animation only; the second frame would otherwise add another.
        a->onUpdate = nullptr;
        added = Add("New", 1.0f);
    };
    // "New" goes in at the front while the walk is already at A and moves towards older entries,
    // so it is first reached in the next frame, ahead of A.
    EXPECT_EQ(Frame(0.1f), Log({"A"}));
    EXPECT_EQ(Frame(0.1f), Log({"New", "A"}));
}

TEST_F(AnimationManagerWalk, AnAnimationMayStopTheNextEntryWhichIsThenNotVisited)
{
    Token a = Add("A", 1.0f);
    Probe* b = nullptr;
    Add("B", 1.0f, &b);
    // B is newer and runs first, so A is the entry the walk would go to next. It is deleted during
    // B's call, so the walk must not go on to an entry it picked before that call.
    b->onUpdate = [&] { a->Stop(); };
    EXPECT_EQ(Frame(0.1f), Log({"B", "~A"}));
}

TEST_F(AnimationManagerWalk, AnErrorLeavesTheWalkAtOnce)
{
    Add("A", 1.0f);
    Probe* b = nullptr;
    Add("B", 1.0f, &b);
    b->onUpdate = [] { throw std::runtime_error("broken"); };
    log.clear();
    // Update is called directly, since Frame would return no log when it throws.
    EXPECT_THROW(manager.Update(0.1f), std::runtime_error);
    EXPECT_EQ(log, Log({"B"}));
    // An error alone removes nothing: B, which threw, and A, which was not reached, both stay in
    // the list.
    EXPECT_EQ(manager.GetCount(), 2u);
}

// Stopping or clearing from inside the running animation: the running one is
// never deleted under its own call, its token dies at once, and the walk
// visits no stopped entry.
TEST_F(AnimationManagerWalk, AnAnimationThatStopsItsOwnTokenGoesWhenItsUpdateReturns)
{
    Add("A", 1.0f);
    Probe* b = nullptr;
    Token tb = Add("B", 1.0f, &b);
    bool liveInside = true;
    b->onUpdate = [&] {
        tb->Stop();
        liveInside = tb->IsLive();
        log.push_back("after stop");
    };
    // "after stop" comes before "~B": Stop kills the token at once, but the deletion waits until
    // B's update has returned. The walk then still reaches A.
    EXPECT_EQ(Frame(0.1f), Log({"B", "after stop", "~B", "A"}));
    EXPECT_FALSE(liveInside);
    EXPECT_EQ(manager.GetCount(), 1u);
    EXPECT_EQ(Frame(0.1f), Log({"A"}));
}

TEST_F(AnimationManagerWalk, ClearFromInsideAnUpdateEndsEverythingSafely)
{
    Token a = Add("A", 1.0f);
    Probe* b = nullptr;
    Token tb = Add("B", 1.0f, &b);
    Token c = Add("C", 1.0f);
    Token added;
    b->onUpdate = [&] {
        manager.Clear();
        log.push_back(tb->IsLive() ? "B live" : "B dead");
        added = Add("New", 1.0f);
    };
    // C ran before B, so it is logged first. Clear deletes C and A on the spot and leaves B, whose
    // update is still on the stack, until that update returns.
    EXPECT_EQ(Frame(0.1f), Log({"C", "B", "~C", "~A", "B dead", "~B"}));
    EXPECT_FALSE(a->IsLive());
    EXPECT_FALSE(c->IsLive());
    EXPECT_TRUE(added->IsLive()); // added after the clear: it stays
    EXPECT_EQ(Frame(0.1f), Log({"New"}));
}

TEST_F(AnimationManagerWalk, AStoppedRunningAnimationThatThrowsIsStillDeleted)
{
    Probe* a = nullptr;
    Token t = Add("A", 1.0f, &a);
    a->onUpdate = [&] {
        t->Stop();
        throw std::runtime_error("broken");
    };
    EXPECT_THROW(manager.Update(0.1f), std::runtime_error);
    // The deletion put off by Stop has to happen on the way out through the exception too, or the
    // dead entry would stay in the list.
    EXPECT_EQ(manager.GetCount(), 0u);
    EXPECT_EQ(log.back(), "~A");
}

TEST_F(AnimationManagerWalk, ANullAnimationGetsADeadToken)
{
    // The answer is a real token object that is dead, not a null pointer, so the caller can ask
    // IsLive without a check.
    Token t = manager.Add(nullptr);
    EXPECT_FALSE(t->IsLive());
    EXPECT_EQ(manager.GetCount(), 0u);
    manager.Update(0.1f);
}

// ---- Dependents ----

class AnimationDependentPlay : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so probes deleted with the instance can
    // still write to log.
    void TearDown() override { AnimationManager::DeleteInstance(); }
    std::unique_ptr<Probe> Make(const std::string& name, float duration = 1.0f)
    {
        return std::make_unique<Probe>(name, duration, log);
    }
    Log log;
};

TEST_F(AnimationDependentPlay, PlayMakesTheManagerOnFirstUse)
{
    AnimationManager::DeleteInstance();
    EXPECT_FALSE(AnimationManager::HasInstance());
    AnimationDependent dependent;
    Token t = dependent.Play(Make("A"));
    EXPECT_TRUE(AnimationManager::HasInstance());
    EXPECT_TRUE(t->IsLive());
    EXPECT_EQ(t->GetManager(), &AnimationManager::Instance());
    AnimationManager::DeleteInstance(); // the framework application's end
    EXPECT_FALSE(t->IsLive());
}

TEST_F(AnimationDependentPlay, ANewPlayUnderANameAddsFirstThenStopsTheOldOne)
{
    AnimationDependent dependent;
    auto first = Make("first");
    std::size_t countAtStop = 0;
    // Runs inside the destructor of "first", so it records the list as it is at the moment the old
    // animation is stopped. The 2 expected below counts "first" itself and the new one.
    first->onDestroy = [&] { countAtStop = AnimationManager::Instance().GetCount(); };
    Token t1 = dependent.Play(std::move(first), "move");
    Token t2 = dependent.Play(Make("second"), "move");
    EXPECT_FALSE(t1->IsLive());
    EXPECT_TRUE(t2->IsLive());
    EXPECT_EQ(countAtStop, 2u); // the new one was in the list already
    // Unnamed plays keep each other running.
    Token u1 = dependent.Play(Make("u1"));
    // An empty name counts as no name, so u2 does not replace u1 the way a second "move" replaced
    // the first.
    Token u2 = dependent.Play(Make("u2"), "");
    EXPECT_TRUE(u1->IsLive());
    EXPECT_TRUE(u2->IsLive());
}

TEST_F(AnimationDependentPlay, ANameWhoseAnimationEndedIsReplacedQuietly)
{
    AnimationDependent dependent;
    Token t1 = dependent.Play(Make("short", 0.1f), "x");
    // 0.2 takes the animation past its 0.1, so the name "x" now refers to a dead token, which the
    // next Play has to replace without harm.
    AnimationManager::Instance().Update(0.2f);
    EXPECT_FALSE(t1->IsLive());
    Token t2 = dependent.Play(Make("next"), "x");
    EXPECT_TRUE(t2->IsLive());
}

TEST_F(AnimationDependentPlay, DestroyingItStopsUnnamedAnimationsAndLeavesNamedOnesRunning)
{
    // Declared outside the block so that the tokens can be asked after the dependent is gone.
    Token unnamed1, unnamed2, named;
    {
        AnimationDependent dependent;
        unnamed1 = dependent.Play(Make("u1"));
        named = dependent.Play(Make("n"), "label");
        unnamed2 = dependent.Play(Make("u2"));
    }
    EXPECT_EQ(log, Log({"~u1", "~u2"}));
    EXPECT_FALSE(unnamed1->IsLive());
    EXPECT_FALSE(unnamed2->IsLive());
    EXPECT_TRUE(named->IsLive());
    AnimationManager::Instance().Clear();
    EXPECT_FALSE(named->IsLive());
}

TEST_F(AnimationDependentPlay, ManyShortUnnamedPlaysStillStopTheRunningOnes)
{
    Token running;
    {
        AnimationDependent dependent;
        running = dependent.Play(Make("long", 100.0f));
        for (int i = 0; i < 100; ++i) {
            // Each Null ends in the update that follows, so the dependent is given a hundred
            // tokens that die while "long" has run about 1 of its 100 seconds. Whatever becomes of
            // the dead ones, the live one must still be stopped at the end of the block.
            dependent.Play(std::make_unique<Null>());
            AnimationManager::Instance().Update(0.01f);
        }
        EXPECT_TRUE(running->IsLive());
    }
    EXPECT_FALSE(running->IsLive());
}

} // namespace
