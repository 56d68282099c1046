// Joints: distance joints built in code, CreateJoint's refusals, and the
// port to Box2D 2.4: rods, springs, the game's links and mouse joints
// behave as they did under 2.2.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "physics_test_support.h"
#include "vexo/physics/joint.h"
#include "vexo/physics/node.h"
#include "vexo/physics/world.h"

namespace {

using physics::Circle;
using physics::DistanceJoint;
using physics::MouseJoint;
using physics::RevoluteJoint;
using physics::Vector2;
using physics::World;
using physicstest::WorldFiles;
using vexo::Atom;

constexpr double kJointFrame = 1.0 / 60;

float Distance(const physics::Node& a, const physics::Node& b)
{
    const Vector2 d = b.GetPosition() - a.GetPosition();
    return std::hypot(d.x, d.y);
}

Circle* Ball(World& world, Vector2 at)
{
    auto* c = new Circle(world, 15.0f, Vector2(), 0.2f);
    c->SetDynamic();
    c->SetPosition(at);
    return c;
}

// A pivot at the origin and a dynamic ball ("bob") hanging from it on a
// distance joint of the given element body, under gravity 10.
std::string Pendulum(const std::string& bob, const std::string& joint)
{
    return R"(<World Gravity="0 -10"><Node Name="pivot"/>
              <Circle Name="bob" Radius="15"><BodyType Value="DynamicBody"/>)" +
           bob + R"(</Circle><DistanceJoint><BodyA Value="pivot"/><BodyB Value="bob"/>)" + joint +
           "</DistanceJoint></World>";
}

} // namespace

TEST(PhysicsJointTest, DistanceJointBuiltInCode)
{
    const struct {
        float apart, expected;
    } cases[] = {{120, 100}, {50, 85}, {90, 90}};
    for (const auto& c : cases) {
        World world;
        Circle* a = Ball(world, Vector2(0, 0));
        Circle* b = Ball(world, Vector2(c.apart, 0));
        DistanceJoint joint(world, a, b, a->GetPosition(), b->GetPosition(), 85.0f, 100.0f);
        EXPECT_FLOAT_EQ(joint.GetDef().length, c.expected / 30.0f) << c.apart;
        EXPECT_EQ(joint.GetDef().frequencyHz, 0.0f);
        EXPECT_EQ(joint.GetDef().dampingRatio, 0.0f);
        EXPECT_EQ(joint.GetNodeA(), a);
        EXPECT_TRUE(joint.GetCollideConnected());
        EXPECT_EQ(joint.GetBox2DJoint(), nullptr); // not before CreateJoint
    }
    // Local anchors come from the bodies' transforms.
    World world;
    Circle* a = Ball(world, Vector2(30, 0));
    a->GetBody()->SetTransform(a->GetBody()->GetPosition(), b2_pi / 2);
    Circle* b = Ball(world, Vector2(90, 0));
    DistanceJoint joint(world, a, b, Vector2(30, 30), Vector2(90, 0), 0.0f, 1000.0f, false);
    EXPECT_NEAR(joint.GetDef().localAnchorA.x, 1.0f, 1e-6f);
    EXPECT_NEAR(joint.GetDef().localAnchorA.y, 0.0f, 1e-6f);
    EXPECT_EQ(joint.GetDef().localAnchorB, Vector2());
    EXPECT_FALSE(joint.GetCollideConnected());
    ASSERT_TRUE(joint.CreateJoint());
    EXPECT_FALSE(joint.GetBox2DJoint()->GetCollideConnected());
}

TEST(PhysicsJointTest, CreateJointRefusals)
{
    World world;
    Circle* a = Ball(world, Vector2(0, 0));
    a->SetName(Atom("a"));
    physics::Node bodiless(world);
    bodiless.SetName(Atom("bodiless"));
    World other;
    Circle* stranger = Ball(other, Vector2(0, 0));

    RevoluteJoint byName(world);
    byName.SetBodyNames(Atom("a"), Atom("b"));
    EXPECT_FALSE(byName.CreateJoint()); // no node "b"
    EXPECT_EQ(byName.GetBox2DJoint(), nullptr);
    byName.SetBodyNames(Atom("a"), Atom("bodiless"));
    EXPECT_FALSE(byName.CreateJoint());
    byName.SetBodyNames(Atom("a"), Atom("a"));
    EXPECT_FALSE(byName.CreateJoint());
    DistanceJoint foreign(world, a, stranger, Vector2(), Vector2(), 0.0f, 10.0f);
    EXPECT_FALSE(foreign.CreateJoint());
    DistanceJoint bad(world, a, Ball(world, Vector2(30, 0)), Vector2(), Vector2(30, 0), 0.0f, 100.0f);
    bad.GetDef().frequencyHz = NAN;
    EXPECT_FALSE(bad.CreateJoint());
    bad.GetDef().frequencyHz = 2.0f;
    EXPECT_TRUE(bad.CreateJoint());
    EXPECT_EQ(world.GetBox2DWorld().GetJointCount(), 1);
}

TEST(PhysicsJointTest, RodKeepsItsLengthWhileSwinging)
{
    WorldFiles files;
    // The bob starts level with the pivot and swings down.
    auto world = files.Load(Pendulum(R"(<Position Value="90 0"/>)", R"(<Length Value="90"/>)"));
    auto* rod = static_cast<b2DistanceJoint*>(world->GetJoints()[0]->GetBox2DJoint());
    ASSERT_NE(rod, nullptr);
    EXPECT_FLOAT_EQ(rod->GetMinLength(), 3.0f); // a rod: both limits at the length
    EXPECT_FLOAT_EQ(rod->GetMaxLength(), 3.0f);
    const physics::Node& pivot = *world->FindNode(Atom("pivot"));
    const physics::Node& bob = *world->FindNode(Atom("bob"));
    float lowest = 0.0f, worst = 0.0f;
    for (int i = 0; i < 180; ++i) {
        world->Update(kJointFrame);
        lowest = std::min(lowest, bob.GetPosition().y);
        worst = std::max(worst, std::fabs(Distance(pivot, bob) - 90.0f));
    }
    EXPECT_LT(lowest, -85.0f); // it swung through the bottom
    EXPECT_LT(worst, 1.0f);
}

TEST(PhysicsJointTest, OneHertzJointStretchesUnderLoadAndSettles)
{
    WorldFiles files;
    auto world = files.Load(Pendulum(R"(<Position Value="0 -90"/>)",
                                     R"(<Length Value="90"/><FrequencyHz Value="1"/><DampingRatio Value="0.5"/>)"));
    auto* spring = static_cast<b2DistanceJoint*>(world->GetJoints()[0]->GetBox2DJoint());
    ASSERT_NE(spring, nullptr);
    const physics::Node& pivot = *world->FindNode(Atom("pivot"));
    const physics::Node& bob = *world->FindNode(Atom("bob"));
    // The pivot has no mass, so the spring works on the bob's: k = m (2 pi)^2.
    const float omega = 2.0f * b2_pi;
    EXPECT_FLOAT_EQ(spring->GetStiffness(), bob.GetMass() * omega * omega);
    EXPECT_FLOAT_EQ(spring->GetDamping(), 2.0f * bob.GetMass() * 0.5f * omega);
    EXPECT_GE(spring->GetMaxLength(), 1e30f); // no limit in practice
    float longest = 0.0f;
    for (int i = 0; i < 600; ++i) {
        world->Update(kJointFrame);
        longest = std::max(longest, Distance(pivot, bob));
    }
    // At rest the spring carries the weight: it stretches by g / omega^2.
    const float rest = 90.0f + 10.0f / (omega * omega) * 30.0f;
    EXPECT_GT(longest, rest); // overshoots while it settles
    EXPECT_NEAR(Distance(pivot, bob), rest, 0.5f);
    EXPECT_NEAR(bob.GetLinearVelocity().y, 0.0f, 0.5f);
}

TEST(PhysicsJointTest, GameLinkIsASpringNotARod)
{
    World world;
    world.SetGravity(0.0f);
    Circle* a = Ball(world, Vector2(0, 0));
    Circle* b = Ball(world, Vector2(60, 0));
    auto* link = new DistanceJoint(world, a, b, a->GetPosition(), b->GetPosition(), 0.85f * 60, 60.0f);
    link->GetDef().frequencyHz = 7.5f;
    link->GetDef().dampingRatio = 0.5f;
    ASSERT_TRUE(link->CreateJoint());
    auto* joint = static_cast<b2DistanceJoint*>(link->GetBox2DJoint());
    EXPECT_FLOAT_EQ(joint->GetLength(), 2.0f);
    EXPECT_LE(joint->GetMinLength(), b2_linearSlop); // no rod, no limits
    EXPECT_GE(joint->GetMaxLength(), 1e30f);
    EXPECT_GT(joint->GetStiffness(), 0.0f);
    EXPECT_TRUE(joint->GetCollideConnected());
    // Pulled apart, it gives and then draws the shapes back.
    b->SetLinearVelocity(Vector2(600, 0));
    float longest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        world.Update(kJointFrame);
        longest = std::max(longest, Distance(*a, *b));
    }
    EXPECT_GT(longest, 63.0f);
    EXPECT_NEAR(Distance(*a, *b), 60.0f, 0.5f);
}

TEST(PhysicsJointTest, MouseJointPullsABodyToItsTarget)
{
    WorldFiles files;
    auto world = files.Load(R"(<World Gravity="0 -10"><Node Name="ground"/>
        <Circle Name="ball" Radius="15"><BodyType Value="DynamicBody"/><Position Value="0 0"/></Circle>
        <MouseJoint><BodyA Value="ground"/><BodyB Value="ball"/><Target Value="0 0"/><MaxForce Value="1000"/></MouseJoint>
        </World>)");
    auto* mouse = dynamic_cast<MouseJoint*>(world->GetJoints()[0]);
    ASSERT_NE(mouse, nullptr);
    auto* joint = static_cast<b2MouseJoint*>(mouse->GetBox2DJoint());
    ASSERT_NE(joint, nullptr);
    const physics::Node& ball = *world->FindNode(Atom("ball"));
    const float omega = 2.0f * b2_pi * 5.0f;
    EXPECT_FLOAT_EQ(joint->GetStiffness(), ball.GetMass() * omega * omega);
    EXPECT_FLOAT_EQ(joint->GetDamping(), 2.0f * ball.GetMass() * 0.7f * omega);
    mouse->SetTarget(Vector2(90, 60));
    EXPECT_FLOAT_EQ(joint->GetTarget().x, 3.0f);
    for (int i = 0; i < 180; ++i)
        world->Update(kJointFrame);
    // The spring holds the ball a little below its target against gravity.
    EXPECT_NEAR(ball.GetPosition().x, 90.0f, 0.5f);
    EXPECT_NEAR(ball.GetPosition().y, 60.0f - 10.0f / (omega * omega) * 30.0f, 0.5f);
}

TEST(PhysicsJointTest, JointsBetweenBodiesWithoutMassStayStill)
{
    // A kinematic body on a spring and on a rod to a static one that the
    // file gives a velocity: Box2D would turn the spring's unlimited maximum
    // into NaN and move the static body.
    WorldFiles files;
    auto world = files.Load(R"(<World><Node Name="wall"><LinearVelocity Value="30 30"/><AngularVelocity Value="1"/></Node>
        <Circle Name="lift" Radius="15"><BodyType Value="KinematicBody"/><Position Value="0 60"/>
          <LinearVelocity Value="0 30"/></Circle>
        <DistanceJoint><BodyA Value="lift"/><BodyB Value="wall"/><FrequencyHz Value="2"/></DistanceJoint>
        <DistanceJoint><BodyA Value="lift"/><BodyB Value="wall"/><Length Value="60"/></DistanceJoint></World>)");
    for (int i = 0; i < 60; ++i)
        world->Update(kJointFrame);
    const physics::Node& wall = *world->FindNode(Atom("wall"));
    const physics::Node& lift = *world->FindNode(Atom("lift"));
    EXPECT_EQ(wall.GetPosition(), Vector2());
    EXPECT_EQ(wall.GetAngle(), 0.0f);
    EXPECT_NEAR(lift.GetPosition().y, 90.0f, 1e-3f); // it keeps its own way
}
