// Follow animations: the numbers of the duration and the speed mode, vectors,
// Reset, and the "FollowValue" element with its node link, weak nodes and
// the cases that make no animation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/composite.h"
#include "vexo/animation/follow_value.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"

namespace {

using vexo::Atom;
using vexo::animation::FollowValue;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;
using Vec2 = vexo::math::Vector2<float>;

TEST(FollowValue, DurationAndSpeedModeNumbers)
{
    struct Case {
        const char* name;
        float duration, speed, dt;
        std::vector<float> values;  // after each update
        // The answer is the time beyond the duration. A step of 1.5 against duration 1 leaves 0.5,
        // and after the end the whole step comes back. The speed mode answers 0 even once the
        // value has arrived, so it never reports an end.
        std::vector<float> answers; // of each update
    };
    const std::vector<Case> cases = {
        {"duration 1 in quarters", 1, 1, 0.25f, {2.5f, 6.25f, 9.0625f, 10, 10, 10}, {0, 0, 0, 0, 0.25f, 0.25f}},
        {"duration 1, one long step", 1, 1, 1.5f, {10, 10}, {0.5f, 1.5f}},
        {"speed 0.5 in tenths", 0, 0.5f, 0.1f, {2, 3.6f, 4.88f, 5.904f}, {0, 0, 0, 0}},
        {"speed 0.5, a step beyond it snaps", 0, 0.5f, 0.6f, {10, 10}, {0, 0}},
        {"speed 1 (the default) in halves", 0, 1, 0.5f, {5, 7.5f}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0;
        // The three callbacks set the value, read it and read the target. The first two share one
        // local variable, so each update starts from what the last one wrote.
        FollowValue<float> follow([&value](const float& v) { value = v; }, [&value] { return value; },
                                  [] { return 10.0f; });
        follow.duration = c.duration;
        follow.speed = c.speed;
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_NEAR(follow.Update(c.dt), c.answers[i], 1e-5) << i;
            EXPECT_NEAR(value, c.values[i], 1e-4) << i;
        }
    }
}

// The fraction depends on the elapsed time alone and applies to both components, whatever their
// distance or sign.
TEST(FollowValue, StepsStartFromTheCurrentValueVectorsShareOneFractionAndResetTimesAgain)
{
    Vec2 value(0, 0);
    FollowValue<Vec2> follow([&value](const Vec2& v) { value = v; }, [&value] { return value; },
                             [] { return Vec2(10, -20); });
    follow.duration = 1;
    follow.Update(0.25f);
    EXPECT_EQ(value, Vec2(2.5f, -5));
    value = Vec2(0, 0); // someone else moves it: the follow goes on from there
    follow.Update(0.25f);
    EXPECT_EQ(value, Vec2(5, -10));
    // Reset clears the elapsed time but leaves the value. The next half second is therefore
    // fraction 0.5 from (5, -10), giving (7.5, -15); without the Reset the elapsed time would be 1
    // and the value would land on the target at once.
    follow.Reset();
    follow.Update(0.5f);
    EXPECT_EQ(value, Vec2(7.5f, -15));
    follow.Update(0.5f);
    EXPECT_EQ(value, Vec2(10, -20));
}

class FollowElement : public ::testing::Test {
protected:
    // Each call loads a file under a fresh name, and StartOnLoad starts animation "a" without a
    // separate play call. The returned set belongs to the node, so it must not be used after that
    // node is deleted.
    NodeAnimations& Play(Node& node, const std::string& element)
    {
        const std::string file = animationtest::FreshName("follow");
        files.Add(file,
                  "<Animations><XmlAnimation Name=\"a\" StartOnLoad=\"1\">" + element + "</XmlAnimation></Animations>");
        node.get_animations().load(file);
        return node.get_animations();
    }
    // This steps the global updater, which drives the running animations of every node in the
    // test, not those of one set.
    static void Frames(int count, float dt = 0.25f)
    {
        for (int i = 0; i < count; ++i)
            vexo::animate::Soul::Creator::Update(dt);
    }

    scenetest::SceneFiles files;
    // The root must be declared before the two nodes below, because members are initialised in
    // this order and both take its address as parent.
    Node root{Atom("root"), nullptr};
    Node* mover = new Node(Atom("Mover"), &root);
    Node* leader = new Node(Atom("Leader"), &root);
};

TEST_F(FollowElement, FollowsTheLinkedNodesPropertyOfTheSameName)
{
    mover->set_link("Boss", leader);
    leader->Position.Set(Vec2(10, 20));
    leader->Z.Set(10);
    // The follow looks up the same property name on both nodes, so each needs its own "Double".
    leader->AddUserProperty(Atom("Double"), 10.0);
    mover->AddUserProperty(Atom("Double"), 0.0);
    NodeAnimations& set = Play(*mover, R"(<Combine><FollowValue Property="Position" Target="Boss" Duration="1"/>
                                  <FollowValue Property="Z" Target="Boss" Speed="0.5"/>
                                  <FollowValue Property="Double" Target="Boss" Duration="1"/></Combine>)");
    Frames(1);
    EXPECT_EQ(mover->Position.Get(), Vec2(2.5f, 5));
    EXPECT_FLOAT_EQ(mover->Z.Get(), 5);
    EXPECT_DOUBLE_EQ(mover->FindPropertyAs<double>(Atom("Double"))->Get(), 2.5);
    // The second frame has fraction 0.5 and aims at the new target: 2.5 + 17.5 x 0.5 = 11.25 and 5
    // + 35 x 0.5 = 22.5.
    leader->Position.Set(Vec2(20, 40)); // the target moves: read afresh
    Frames(1);
    EXPECT_EQ(mover->Position.Get(), Vec2(11.25f, 22.5f));
    delete leader; // the follow goes on towards the last value read
    // Two more quarters bring the elapsed time to 1, so Position and Double finish here, while Z
    // only halves its distance again each frame.
    Frames(2);
    EXPECT_EQ(mover->Position.Get(), Vec2(20, 40));
    EXPECT_FLOAT_EQ(mover->Z.Get(), 9.375f); // 7.5, then halfway twice more
    Frames(4);
    EXPECT_TRUE(set.is_playing(Atom("a"))) << "the speed follow never ends";
}

TEST_F(FollowElement, SpeedZeroOrNegativeKeepsOneAndTargetNodeReachesTheAnimatedNode)
{
    // With no Duration the speed mode applies. A missing, zero or negative Speed leaves the
    // default of 1, which also keeps dt / speed from dividing by zero or turning negative.
    for (const char* speed : {"", R"( Speed="0")", R"( Speed="-2")"}) {
        SCOPED_TRACE(speed);
        Node holder(Atom("holder"), nullptr);
        Node* child = new Node(Atom("Child"), &holder);
        Node* goal = new Node(Atom("Goal"), &holder);
        // The link sits on the child and not on the holder whose set plays the animation, so
        // Target is resolved from the node that TargetNode names.
        child->set_link("Goal", goal);
        goal->Z.Set(8);
        Play(holder, std::string(R"(<FollowValue TargetNode="Child" Property="Z" Target="Goal")") + speed + "/>");
        Frames(1);
        EXPECT_FLOAT_EQ(child->Z.Get(), 2); // 8 x 0.25 / 1
    }
}

// These cases load without an error and simply leave animation "a" out, unlike the malformed
// elements of the last test, which throw.
TEST_F(FollowElement, NoAnimationWithoutALivePropertyOrLink)
{
    leader->AddUserProperty(Atom("Label"), std::string("x"));
    const char* elements[] = {
        R"(<FollowValue Property="Nope" Target="Boss"/>)",
        R"(<FollowValue Property="Visibility" Target="Boss"/>)", // bool
        R"(<FollowValue Property="Label" Target="Boss"/>)",      // text
        R"(<FollowValue Property="Z" Target="Nobody"/>)",        // no such link
        R"(<FollowValue Property="Z"/>)",                        // no Target at all
        R"(<FollowValue Property="Z" Target="Gone"/>)",          // its node is gone
        R"(<FollowValue Property="OnlyHere" Target="Boss"/>)",   // the followed node lacks it
    };
    Node* follower = nullptr;
    // Each element gets a new follower with an animation set of its own, so an "a" from an earlier
    // round can't be found by mistake.
    const auto fresh = [&] {
        follower = new Node(Atom("Follower"), &root);
        follower->set_link("Boss", leader);
        Node* gone = new Node(Atom("Gone"), &root);
        follower->set_link("Gone", gone);
        // Deleting the node after linking it leaves a link whose name is known but whose node is
        // gone, a different case from "Nobody", which was never linked.
        delete gone;
        // Both nodes carry a text "Label", so it is the type that rules the follow out and not a
        // missing property.
        follower->AddUserProperty(Atom("Label"), std::string("y"));
        follower->AddUserProperty(Atom("OnlyHere"), 1.0f);
        return follower;
    };
    for (const char* element : elements) {
        SCOPED_TRACE(element);
        NodeAnimations& set = Play(*fresh(), element);
        EXPECT_EQ(set.find(Atom("a")), nullptr);
    }
    // Inside a sequence the other children still run.
    Play(*fresh(), R"(<Sequence><FollowValue Property="Z" Target="Nobody"/>
                                <LerpValue Property="Z" From="0" To="4" Duration="1"/></Sequence>)");
    // The follow that could not be made takes no turn in the sequence: the lerp runs from the
    // first frame, 4 x 0.25 = 1.
    Frames(1);
    EXPECT_FLOAT_EQ(follower->Z.Get(), 1);
}

TEST_F(FollowElement, TheAnimatedNodeGoingEndsTheFollowAndBadValuesFailTheFile)
{
    Node* doomed = new Node(Atom("Doomed"), &root);
    doomed->set_link("Boss", leader);
    // The set belongs to the root, so the reference stays valid when the animated node is deleted
    // below.
    NodeAnimations& set = Play(root, R"(<FollowValue TargetNode="Doomed" Property="Z" Target="Boss" Duration="5"/>)");
    Frames(1);
    delete doomed;
    Frames(1);
    // Only two of the five seconds' twenty quarter steps have run, so it is the loss of the node
    // that ends the animation.
    EXPECT_FALSE(set.is_playing(Atom("a")));

    // None of these has a Target, which by itself only leaves the animation out. The throw
    // therefore comes from the bad number, the misspelt attribute or the child element.
    for (const char* element :
         {R"(<FollowValue Property="Z" Duration="soon"/>)", R"(<FollowValue Property="Z" Speed="fast"/>)",
          R"(<FollowValue Propery="Z"/>)", R"(<FollowValue Property="Z"><Pause/></FollowValue>)"}) {
        SCOPED_TRACE(element);
        EXPECT_THROW(Play(*mover, element), vexo::Gluck);
    }
}

} // namespace
