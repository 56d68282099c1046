// The physics world: its lists, the order of a step, gravity and point
// attraction, frame times, rays and the order of destruction.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "vexo/physics/joint.h"
#include "vexo/physics/node.h"
#include "vexo/physics/world.h"

namespace {

using physics::Circle;
using physics::DistanceJoint;
using physics::Vector2;
using physics::World;
using vexo::Atom;

// A circle that writes its hooks and its destruction into a log.
class Logged : public Circle {
public:
    // Passing the world to the constructor puts the node in the world's list, and whatever is
    // still listed when the world ends is deleted with it. That is why the tests use a bare new
    // and mostly never delete.
    Logged(World& world, std::vector<std::string>& log, const char* name, bool dynamic = true)
        : Circle(world, 15.0f, Vector2(), 0.2f), m_log(log), m_tag(name)
    {
        SetName(Atom(name));
        if (dynamic)
            SetDynamic();
    }
    // The world's destructor deletes its nodes, and this line then writes to the log. The log must
    // therefore be declared before the world, so that it is destroyed after it.
    ~Logged() override { m_log.push_back("~" + m_tag); }
    // std::to_string prints six decimals, so a frame time of 0.25 is logged as "0.250000". 0.25
    // has an exact binary value, which keeps the text free of rounding.
    void PreStep(float dt) override { m_log.push_back("pre " + m_tag + " " + std::to_string(dt)); }
    void PostStep() override
    {
        // The base hook runs first, so the override adds a log entry without taking away what
        // Circle does after a step.
        Circle::PostStep();
        m_log.push_back("post " + m_tag);
    }

private:
    std::vector<std::string>& m_log;
    std::string m_tag;
};

class LoggedJoint : public DistanceJoint {
public:
    // Both anchors are read from the nodes during construction. A test that wants the nodes apart
    // has to move them before it builds the joint.
    LoggedJoint(World& world, physics::Node* a, physics::Node* b, std::vector<std::string>& log)
        : DistanceJoint(world, a, b, a->GetPosition(), b->GetPosition(), 0.0f, 1000.0f), m_log(log)
    {}
    ~LoggedJoint() override { m_log.push_back("~joint"); }

private:
    std::vector<std::string>& m_log;
};

} // namespace

TEST(PhysicsWorldTest, EmptyWorldSteps)
{
    World world;
    EXPECT_EQ(world.GetPixelsInMeter(), 30.0f);
    EXPECT_EQ(world.GetGravity(), Vector2(0, -1));
    world.Update(1.0 / 60);
    world.Update(0.0);
    EXPECT_EQ(world.GetBox2DWorld().GetBodyCount(), 0);
}

TEST(PhysicsWorldTest, UpdateOrder)
{
    std::vector<std::string> log;
    World world;
    new Logged(world, log, "a");
    new Logged(world, log, "b");
    world.Update(0.25);
    const std::vector<std::string> expected = {"pre a 0.250000", "pre b 0.250000", "post a", "post b"};
    // The hooks run in two full passes in creation order: each PreStep comes before the first
    // PostStep, instead of one node being finished before the next begins.
    EXPECT_EQ(log, expected);
    EXPECT_LT(world.GetNodes()[0]->GetLinearVelocity().y, 0.0f); // the step ran between
}

TEST(PhysicsWorldTest, Gravity)
{
    World world;
    Circle* ball = new Circle(world, 15.0f, Vector2(), 0.2f);
    ball->SetDynamic();
    world.SetGravity(10.0f);
    EXPECT_EQ(world.GetGravity(), Vector2(0, -10));
    EXPECT_FALSE(world.IsAttractionOn());
    // Gravity 10 over 0.1 s gives 1 m/s downwards, and at 30 pixels per metre that reads as -30.
    world.Update(0.1);
    EXPECT_FLOAT_EQ(ball->GetLinearVelocity().y, -30.0f); // 1 m/s in pixels
    EXPECT_EQ(ball->GetLinearVelocity().x, 0.0f);

    world.SetGravity(5.0f, Vector2(100, 50));
    // With a point given, the uniform pull drops to zero and the strength is kept apart, so the
    // two kinds of gravity don't add up.
    EXPECT_EQ(world.GetGravity(), Vector2(0, 0));
    EXPECT_TRUE(world.IsAttractionOn());
    EXPECT_EQ(world.GetAttractionPoint(), Vector2(100, 50));
    EXPECT_EQ(world.GetAttractionStrength(), 5.0f);
    // Not finite: ignored.
    world.SetGravity(NAN);
    world.SetGravity(1.0f, Vector2(INFINITY, 0));
    EXPECT_TRUE(world.IsAttractionOn());
    EXPECT_EQ(world.GetAttractionPoint(), Vector2(100, 50));
    // Without a point the old one stays but plays no part.
    world.SetGravity(2.0f);
    EXPECT_FALSE(world.IsAttractionOn());
    EXPECT_EQ(world.GetAttractionPoint(), Vector2(100, 50));
}

TEST(PhysicsWorldTest, PointAttraction)
{
    World world;
    auto make = [&](Vector2 at) {
        Circle* c = new Circle(world, 15.0f, Vector2(), 0.2f);
        c->SetDynamic();
        c->SetPosition(at);
        return c;
    };
    Circle* pulled = make(Vector2(-100, 50));
    Circle* atPoint = make(Vector2(0, 200));
    Circle* still = new Circle(world, 15.0f, Vector2(), 0.2f);
    still->SetPosition(Vector2(300, 300));
    Circle* kinematic = make(Vector2(-300, 0));
    // The type is changed directly on the Box2D body. A body that isn't dynamic must stay where it
    // is under attraction, and this covers the kinematic kind beside the circle that was never
    // made dynamic.
    kinematic->GetBody()->SetType(b2_kinematicBody);
    world.SetGravity(5.0f, Vector2(0, 200));

    const float dt = 0.1f;
    world.Update(dt);
    // f = 5 dt (point - p) / 20 / m, applied as f / 30 N; the velocity grows
    // by dt f / m metres, that is dt f / m * 30 pixels, per second.
    const float m = pulled->GetMass();
    // The point lies (100, 150) from the pulled circle, so f is (2.5 / m, 3.75 / m) and the
    // expected velocity (0.25 / m², 0.375 / m²). The 30 that divides the force and the 30 that
    // turns metres into pixels cancel out.
    const Vector2 f(5.0f * (dt * 100.0f / 20.0f) / m, 5.0f * (dt * 150.0f / 20.0f) / m);
    EXPECT_NEAR(pulled->GetLinearVelocity().x, dt * f.x / m, 1e-5f);
    EXPECT_NEAR(pulled->GetLinearVelocity().y, dt * f.y / m, 1e-5f);
    // Here the distance to the point is zero, so the force is zero too and the circle stays at
    // rest.
    EXPECT_EQ(atPoint->GetLinearVelocity(), Vector2());
    EXPECT_EQ(still->GetPosition(), Vector2(300, 300));
    EXPECT_EQ(kinematic->GetPosition(), Vector2(-300, 0));
    // A frame time of 0 applies no force and steps Box2D with 0.
    const Vector2 v = pulled->GetLinearVelocity();
    const Vector2 p = pulled->GetPosition();
    world.Update(0.0);
    EXPECT_EQ(pulled->GetLinearVelocity(), v);
    EXPECT_EQ(pulled->GetPosition(), p);
    // A frame time that is not finite, huge or tiny counts as 0.
    for (double dt : {double(NAN), double(INFINITY), -1e9, 1e9, 1e-7}) {
        // The circle still has a velocity, so a step of any noticeable length would move it. An
        // unchanged position shows that the step had length 0.
        world.Update(dt);
        EXPECT_EQ(pulled->GetPosition(), p) << dt;
    }
}

TEST(PhysicsWorldTest, Lists)
{
    World world;
    physics::Node* first = new physics::Node(world);
    physics::Node* second = new physics::Node(world);
    physics::Node* third = new physics::Node(world);
    first->SetName(Atom("twin"));
    second->SetName(Atom("twin"));
    // Names need not be unique; the search returns the earliest match in the list.
    EXPECT_EQ(world.FindNode(Atom("twin")), first);
    EXPECT_EQ(world.FindNode(Atom("none")), nullptr);
    // third was never given a name, so the default Atom finds it.
    EXPECT_EQ(world.FindNode(Atom()), third);

    world.RemoveNode(first, false); // out of the list, not deleted
    EXPECT_EQ(world.FindNode(Atom("twin")), second);
    world.RemoveNode(first, false);
    world.RemoveNode(first, true); // not listed: nothing happens
    // The call before this asked for deletion but did nothing, as the node was no longer listed.
    // The test therefore still owns first and deletes it exactly once.
    delete first;
    world.RemoveNode(second, true);
    ASSERT_EQ(world.GetNodes().size(), 1u);
    EXPECT_EQ(world.GetNodes()[0], third);

    physics::Node* a = new physics::Node(world);
    a->CreateBody();
    third->CreateBody();
    auto* joint = new DistanceJoint(world, a, third, Vector2(), Vector2(30, 0), 0.0f, 100.0f);
    ASSERT_EQ(world.GetJoints().size(), 1u);
    world.RemoveJoint(joint, true);
    EXPECT_TRUE(world.GetJoints().empty());
}

TEST(PhysicsWorldTest, DestructionGoesJointsFirst)
{
    std::vector<std::string> log;
    {
        // The inner scope ends the world while the log is alive, so that the destructor's entries
        // can be compared afterwards.
        World world;
        Logged* a = new Logged(world, log, "a");
        Logged* b = new Logged(world, log, "b");
        b->SetPosition(Vector2(60, 0));
        auto* joint = new LoggedJoint(world, a, b, log);
        ASSERT_TRUE(joint->CreateJoint());
        EXPECT_EQ(world.GetBox2DWorld().GetJointCount(), 1);
        world.Update(1.0 / 60);
        // This drops the entries of the step, which leaves only those of the destruction.
        log.clear();
    }
    const std::vector<std::string> expected = {"~joint", "~a", "~b"};
    EXPECT_EQ(log, expected);
}

TEST(PhysicsWorldTest, BodyDestroyedBeforeItsJoint)
{
    std::vector<std::string> log;
    World world;
    Logged* a = new Logged(world, log, "a");
    Logged* b = new Logged(world, log, "b");
    b->SetPosition(Vector2(60, 0));
    auto* joint = new LoggedJoint(world, a, b, log);
    ASSERT_TRUE(joint->CreateJoint());
    delete a; // Box2D destroys the joint with the body
    // The wrapper's pointer has to be cleared when Box2D takes the joint away, or the later delete
    // would touch freed memory.
    EXPECT_EQ(joint->GetBox2DJoint(), nullptr);
    EXPECT_EQ(world.GetBox2DWorld().GetJointCount(), 0);
    // The joint object is still alive here without a Box2D joint behind it, and a step has to cope
    // with that.
    world.Update(1.0 / 60);
    delete joint; // nothing left to destroy
    EXPECT_EQ(world.GetBox2DWorld().GetBodyCount(), 1);
}

TEST(PhysicsWorldTest, RayCasts)
{
    World world;
    // near and far lie on the x axis, which the ray follows, while aside sits 90 above it and must
    // not be reported.
    Circle* near = new Circle(world, 15.0f, Vector2(), 0.2f);
    near->SetPosition(Vector2(60, 0));
    Circle* far = new Circle(world, 15.0f, Vector2(), 0.2f);
    far->SetPosition(Vector2(120, 0));
    Circle* aside = new Circle(world, 15.0f, Vector2(), 0.2f);
    aside->SetPosition(Vector2(60, 90));
    // Without a callback the first report raises the callable's error.
    EXPECT_THROW(world.RayCast(Vector2(0, 0), Vector2(200, 0)), std::bad_function_call);
    std::vector<physics::Node*> hits;
    // The body's user data holds the address of its node, which leads from a fixture back to the
    // object.
    world.SetRayCastCallback(
        [&](b2Fixture* f) { hits.push_back(reinterpret_cast<physics::Node*>(f->GetBody()->GetUserData().pointer)); });
    world.RayCast(Vector2(0, 0), Vector2(200, 0));
    ASSERT_EQ(hits.size(), 2u); // the ray keeps its full length
    // Box2D reports fixtures in no promised order, so both orders pass.
    EXPECT_TRUE((hits[0] == near && hits[1] == far) || (hits[0] == far && hits[1] == near));
    hits.clear();
    // This ray starts and ends at the centre of near and still reports nothing. Box2D itself
    // asserts that a ray has a length.
    world.RayCast(Vector2(60, 0), Vector2(60, 0)); // no length
    world.RayCast(Vector2(0, 0), Vector2(NAN, 0));
    EXPECT_TRUE(hits.empty());
}
