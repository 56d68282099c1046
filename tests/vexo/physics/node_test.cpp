// Physics nodes: circles built in code, mass, body type and rotation, pixel
// conversions, binding to scene nodes and following them, contacts, boxes.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/physics/node.h"
#include "vexo/physics/world.h"

namespace {

using physics::Circle;
using physics::Contact;
using physics::Vector2;
using physics::World;
using Scene = vexo::lib3d::node::Node;
using vexo::Atom;

// A dynamic circle at a place (pixels).
Circle* Ball(World& world, float radius, Vector2 at)
{
    // The constructor already builds the body and its round fixture, offset zero from the body
    // origin. With radius 15 px, or 0.5 m, and density 1, the ball weighs pi / 4 once it is
    // dynamic.
    auto* c = new Circle(world, radius, Vector2(), 0.2f);
    c->SetDynamic();
    c->SetPosition(at);
    return c;
}

} // namespace

TEST(PhysicsNodeTest, CircleBuiltInCode)
{
    World world;
    // At 30 px a metre the offset (30, -15) becomes (1, -0.5) in Box2D units, and radius 20
    // becomes 2/3.
    auto* c = new Circle(world, 20.0f, Vector2(30, -15), 0.4f);
    ASSERT_EQ(world.GetNodes().size(), 1u);
    EXPECT_EQ(world.GetNodes()[0], c);
    b2Body* body = c->GetBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    EXPECT_EQ(body->GetGravityScale(), 1.0f);
    // The body's user data holds the address of the Node base, not of the Circle. The cast to Node
    // comes first so that the comparison stays right even if the two addresses differ.
    EXPECT_EQ(body->GetUserData().pointer, reinterpret_cast<uintptr_t>(static_cast<physics::Node*>(c)));
    const b2Fixture* f = body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    const auto* shape = static_cast<const b2CircleShape*>(f->GetShape());
    EXPECT_FLOAT_EQ(shape->m_radius, 20.0f / 30.0f);
    EXPECT_FLOAT_EQ(shape->m_p.x, 1.0f);
    EXPECT_FLOAT_EQ(shape->m_p.y, -0.5f);
    EXPECT_EQ(f->GetDensity(), 1.0f);
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.4f);
    EXPECT_EQ(f->GetRestitution(), 0.0f);
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    // The size of a circle is its diameter on both axes, 2 * 20 = 40. The centre below reads zero
    // although the shape sits at (30, -15), so it doesn't report a circle's offset.
    EXPECT_EQ(c->GetSize(), Vector2(40, 40));
    EXPECT_EQ(c->GetCenter(), Vector2());
    EXPECT_TRUE(c->IsStatic());
    // Box2D gives static bodies no mass. The fixture's density counts only after the switch to
    // dynamic: 1 * pi * (2/3)^2, about 1.396.
    EXPECT_EQ(c->GetMass(), 0.0f);
    c->SetDynamic();
    EXPECT_FALSE(c->IsStatic());
    EXPECT_FLOAT_EQ(c->GetMass(), b2_pi * (2.0f / 3.0f) * (2.0f / 3.0f));
    // Deleting the node takes it off the world's list and destroys its Box2D body, so c, body, f
    // and shape must not be used after this.
    delete c;
    EXPECT_TRUE(world.GetNodes().empty());
    EXPECT_EQ(world.GetBox2DWorld().GetBodyCount(), 0);
}

TEST(PhysicsNodeTest, SetMassKeepsTheCentreAndScalesTheInertia)
{
    World world;
    // Radius 30 px at 30 px a metre, density 1: mass pi. Scale it to 1 first.
    Circle c(world, 30.0f, Vector2(60, 30), 0.2f);
    // The body must be dynamic before SetMass, because the call has no effect on other types, as
    // the static circle at the end shows.
    c.SetDynamic();
    c.SetMass(1.0f);
    b2Body& body = *c.GetBody();
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0f);
    const b2Vec2 centre = body.GetLocalCenter();
    const float inertia = body.GetInertia(); // about the body origin
    EXPECT_FLOAT_EQ(centre.x, 2.0f);
    // The centre is (2, 1) in metres, so |c|^2 is 5. With mass 1 and radius 1 the sum is 5.5, and
    // doubling the mass below must give 11.
    EXPECT_FLOAT_EQ(inertia, 0.5f + 5.0f); // m r^2 / 2 + m |c|^2
    c.SetMass(2.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 2.0f);
    EXPECT_EQ(body.GetLocalCenter(), centre);
    EXPECT_FLOAT_EQ(body.GetInertia(), 2.0f * inertia);
    // Besides zero, negative and non-finite values, a tiny and a huge mass are refused too. A
    // refused value leaves the previous mass of 2 in place.
    for (float ignored : {0.0f, -3.0f, NAN, INFINITY, 1e-9f, 1e6f}) {
        c.SetMass(ignored);
        EXPECT_FLOAT_EQ(body.GetMass(), 2.0f) << ignored;
    }
    // Not on bodies that are not dynamic.
    Circle s(world, 30.0f, Vector2(), 0.2f);
    s.SetMass(5.0f);
    EXPECT_EQ(s.GetMass(), 0.0f);
}

TEST(PhysicsNodeTest, DynamicBodiesWithoutMassWeighOne)
{
    World world;
    world.SetGravity(10.0f);
    // No fixture at all.
    physics::Node bare(world);
    // A plain Node has no body until CreateBody is called, while a Circle makes its own in the
    // constructor.
    bare.CreateBody();
    bare.SetDynamic();
    // A fixture without density.
    Circle light(world, 10.0f, Vector2(), 0.2f);
    // Changing a fixture's density does not update the body's mass in Box2D. It is set before
    // SetDynamic so that the mass computed there already sees a density of zero.
    light.GetBody()->GetFixtureList()->SetDensity(0.0f);
    light.SetDynamic();
    // The cast gives both list entries the type Node*, without which the list's element type could
    // not be deduced.
    for (physics::Node* n : {&bare, static_cast<physics::Node*>(&light)}) {
        EXPECT_EQ(n->GetMass(), 1.0f);
        EXPECT_EQ(n->GetBody()->GetInertia(), 0.0f);
        // Recomputed again, still one.
        n->SetFixedRotation(true);
        // Each real change of the flag makes Box2D compute the mass again from the fixtures, which
        // yields nothing here, so the fallback of one has to be applied again.
        n->SetFixedRotation(false);
        EXPECT_EQ(n->GetMass(), 1.0f);
        // Setting a mass scales the inertia by the same factor, so an inertia of zero stays zero.
        n->SetMass(3.0f);
        EXPECT_EQ(n->GetMass(), 3.0f);
        EXPECT_EQ(n->GetBody()->GetInertia(), 0.0f);
    }
    // Gravity is given as a positive number and pulls down: 10 * 0.1 s is 1 m/s, or 30 px/s
    // towards negative y.
    world.Update(0.1);
    EXPECT_FLOAT_EQ(bare.GetLinearVelocity().y, -1.0f * 30.0f); // pixels per second
    EXPECT_FLOAT_EQ(light.GetLinearVelocity().y, -1.0f * 30.0f);
}

TEST(PhysicsNodeTest, FixedRotationRecomputesTheMass)
{
    World world;
    Circle c(world, 30.0f, Vector2(), 0.2f);
    c.SetDynamic();
    const float inertia = c.GetBody()->GetInertia();
    EXPECT_GT(inertia, 0.0f);
    c.SetFixedRotation(true);
    EXPECT_TRUE(c.GetBody()->IsFixedRotation());
    // A body that cannot rotate has its inertia cleared, while its mass remains.
    EXPECT_EQ(c.GetBody()->GetInertia(), 0.0f);
    c.SetMass(5.0f); // a mass set afterwards stays
    // The flag is already true, so nothing is computed again and the mass of 5 survives.
    c.SetFixedRotation(true);
    EXPECT_FLOAT_EQ(c.GetMass(), 5.0f);
    // This is a real change of the flag, so the mass comes from the fixture again: the 5 set by
    // hand is lost and radius 1 m at density 1 gives pi.
    c.SetFixedRotation(false);
    EXPECT_FLOAT_EQ(c.GetMass(), b2_pi);
    EXPECT_FLOAT_EQ(c.GetBody()->GetInertia(), inertia);
}

TEST(PhysicsNodeTest, ShapesBox2DCannotWeighGetMassOne)
{
    // A code-built circle far off its origin for its size: Box2D cannot centre
    // its inertia and would end the process.
    World world;
    // The circle is about 0.00033 m in radius and 100 m from the origin. Its own inertia is lost
    // in float rounding beside the offset's share, so subtracting that share need not leave a
    // positive number.
    Circle far(world, 0.01f, Vector2(3000, 0), 0.2f);
    far.SetDynamic();
    EXPECT_EQ(far.GetMass(), 1.0f);
    EXPECT_EQ(far.GetBody()->GetInertia(), 0.0f);
    // The fallback sets the body's mass only and leaves the fixture's density as it was.
    EXPECT_EQ(far.GetBody()->GetFixtureList()->GetDensity(), 1.0f);
    physics::Box flat(world);
    flat.CreateBody();
    b2PolygonShape shape;
    shape.SetAsBox(1.0f, 1.0f);
    // The fixture starts with a proper area and is flattened afterwards through SetSize.
    // SetDynamic comes last, so the mass is computed from a polygon with no area.
    flat.GetBody()->CreateFixture(&shape, 1.0f);
    flat.SetSize(Vector2(0, 0));
    flat.SetDynamic();
    EXPECT_EQ(flat.GetMass(), 1.0f);
    world.Update(1.0 / 60);
}

TEST(PhysicsNodeTest, PixelConversions)
{
    World world;
    // Without gravity the velocities below come only from the calls under test.
    world.SetGravity(0.0f);
    Circle c(world, 15.0f, Vector2(), 0.2f);
    c.SetPosition(Vector2(90, -30));
    EXPECT_FLOAT_EQ(c.GetBody()->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(c.GetBody()->GetPosition().y, -1.0f);
    EXPECT_EQ(c.GetPosition(), Vector2(90, -30));
    c.SetLinearVelocity(Vector2(30, 0)); // static: nothing
    EXPECT_EQ(c.GetLinearVelocity(), Vector2());

    c.SetDynamic();
    // The body is put to sleep first so that the check for IsAwake proves that setting a velocity
    // wakes it.
    c.GetBody()->SetAwake(false);
    c.SetLinearVelocity(Vector2(60, -30));
    EXPECT_FLOAT_EQ(c.GetBody()->GetLinearVelocity().x, 2.0f);
    EXPECT_TRUE(c.GetBody()->IsAwake());
    EXPECT_EQ(c.GetLinearVelocity(), Vector2(60, -30));
    // A force in pixel units: 300 / 30 newtons, for a tenth of a second.
    c.GetBody()->SetAwake(false);
    // Putting the body to sleep also cleared the velocity set above, so the step starts from rest
    // and the force alone explains the result. The force must wake the body, or the step would
    // pass it over.
    c.ApplyForce(Vector2(300, 60));
    EXPECT_TRUE(c.GetBody()->IsAwake());
    world.Update(0.1);
    const float m = c.GetMass();
    // The force of 300 is 10 newtons, and the ball weighs pi / 4, so x reaches about 1.27 m/s
    // after a tenth of a second.
    EXPECT_NEAR(c.GetBody()->GetLinearVelocity().x, 0.1f * 10.0f / m, 1e-5f);
    EXPECT_NEAR(c.GetBody()->GetLinearVelocity().y, 0.1f * 2.0f / m, 1e-5f);
    c.SetLinearVelocity(Vector2(60, -30));
    // The angle stays when the position is set.
    c.GetBody()->SetTransform(c.GetBody()->GetPosition(), 1.25f);
    c.SetPosition(Vector2(0, 0));
    EXPECT_FLOAT_EQ(c.GetAngle(), 1.25f);
    // Numbers that are not finite are ignored.
    c.SetPosition(Vector2(NAN, 0));
    // One bad component rejects the whole vector: the valid x of zero is not taken over, and the
    // velocity stays (60, -30).
    c.SetLinearVelocity(Vector2(0, INFINITY));
    c.ApplyForce(Vector2(NAN, NAN));
    c.SetGravityScale(NAN);
    EXPECT_EQ(c.GetPosition(), Vector2(0, 0));
    EXPECT_EQ(c.GetLinearVelocity(), Vector2(60, -30));
    EXPECT_EQ(c.GetBody()->GetGravityScale(), 1.0f);
    c.SetGravityScale(-0.5f);
    EXPECT_EQ(c.GetBody()->GetGravityScale(), -0.5f);
    // A bad force would show only once a step applies it, so the world has to run before the
    // position is checked.
    world.Update(0.5);
    EXPECT_TRUE(std::isfinite(c.GetPosition().x));
    // A kinematic body takes no force.
    c.GetBody()->SetType(b2_kinematicBody);
    // A kinematic body keeps moving at its velocity. It is cleared so that any movement in the
    // next step could come only from the force.
    c.GetBody()->SetLinearVelocity(b2Vec2(0, 0));
    c.ApplyForce(Vector2(3000, 0));
    const Vector2 at = c.GetPosition();
    world.Update(0.5);
    EXPECT_EQ(c.GetPosition(), at);
    c.SetStatic();
    EXPECT_TRUE(c.IsStatic());
}

TEST(PhysicsNodeTest, BindingToSceneNodes)
{
    World world;
    Scene root(Atom("root"), nullptr);
    Scene* group = new Scene(Atom("group"), &root);
    Scene* sprite = new Scene(Atom("sprite"), group);
    Scene* second = new Scene(Atom("sprite"), &root); // found after the first, depth first

    physics::Node unnamed(world);
    physics::Node named(world);
    // The name is only stored here. The lookup happens in SetRootNode, so names have to be set
    // before it.
    named.SetSceneNodeName(Atom("sprite"));
    physics::Node self(world);
    // The search includes the root itself, not just its descendants.
    self.SetSceneNodeName(Atom("root"));
    world.SetRootNode(&root);
    EXPECT_EQ(world.GetRootNode(), &root);
    EXPECT_EQ(unnamed.GetSceneNode(), nullptr);
    // A search level by level would find the other "sprite" first, since that one is a direct
    // child of the root.
    EXPECT_EQ(named.GetSceneNode(), sprite);
    EXPECT_NE(named.GetSceneNode(), second);
    EXPECT_EQ(self.GetSceneNode(), &root);
    EXPECT_EQ(named.GetRootNode(), &root);

    // A name the scene lacks throws and leaves the nodes after it unbound.
    physics::Node missing(world);
    missing.SetSceneNodeName(Atom("nowhere"));
    physics::Node after(world);
    after.SetSceneNodeName(Atom("group"));
    try {
        // Nodes are bound in the order they were created. The exception at "missing" ends the
        // walk, so "after" stays unbound although the scene does have a "group".
        world.SetRootNode(&root);
        FAIL() << "no error";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "physics::Node::SetRootNode");
        EXPECT_EQ(error.description, "Node \"nowhere\" cannot be found");
    }
    EXPECT_EQ(missing.GetSceneNode(), nullptr);
    EXPECT_EQ(after.GetSceneNode(), nullptr);
    EXPECT_THROW(missing.SetRootNode(nullptr), vexo::Gluck);

    // The binding is weak.
    delete sprite;
    // Deleting the scene node clears the binding, so the physics node reads null rather than a
    // dangling pointer.
    EXPECT_EQ(named.GetSceneNode(), nullptr);
    named.SetSceneNode(group);
    EXPECT_EQ(named.GetSceneNode(), group);
    named.SetSceneNode(nullptr);
    EXPECT_EQ(named.GetSceneNode(), nullptr);
}

TEST(PhysicsNodeTest, OnRootNodeBindsItself)
{
    struct Shape : Circle {
        explicit Shape(World& world) : Circle(world, 10.0f, Vector2(), 0.2f) {}
        // Returning true reports that the node has bound itself, and the lookup by name is
        // skipped. Without that, the name "nowhere" would make SetRootNode throw.
        bool OnRootNode(Scene* root) override
        {
            SetSceneNode(new Scene(Atom("made"), root));
            return true;
        }
    };
    World world;
    Scene root(Atom("root"), nullptr);
    Shape shape(world);
    shape.SetSceneNodeName(Atom("nowhere")); // never looked up
    world.SetRootNode(&root);
    ASSERT_NE(shape.GetSceneNode(), nullptr);
    EXPECT_EQ(shape.GetSceneNode()->get_parent(), &root);
}

TEST(PhysicsNodeTest, SceneNodeFollowsItsBodyUnderAMovedRotatedParent)
{
    World world;
    world.SetGravity(10.0f);
    Scene root(Atom("root"), nullptr);
    Scene* parent = new Scene(Atom("parent"), &root);
    // The move, turn and scale of the parent mean the body's place can't simply be copied to the
    // sprite: it has to be converted into the parent's space.
    parent->Position.Set(Vector2(100, 50));
    parent->Rotation.Set(0.5f);
    parent->Scale.Set(Vector2(2, 2));
    new Scene(Atom("sprite"), parent);
    Circle* ball = Ball(world, 15.0f, Vector2(300, 400));
    ball->SetSceneNodeName(Atom("sprite"));
    // One radian a second over 30 steps of 1/60 s turns the body by about 0.5, which is why the
    // angle must exceed 0.4 below.
    ball->GetBody()->SetAngularVelocity(1.0f);
    world.SetRootNode(&root);
    Scene* sprite = ball->GetSceneNode();
    ASSERT_NE(sprite, nullptr);
    for (int i = 0; i < 30; ++i)
        world.Update(1.0 / 60);
    const Vector2 p = ball->GetPosition();
    EXPECT_LT(p.y, 399.0f);
    const Vector2 shown = sprite->get_global_position();
    EXPECT_NEAR(shown.x, p.x, 1e-3f);
    EXPECT_NEAR(shown.y, p.y, 1e-3f);
    const float angle = ball->GetAngle();
    EXPECT_GT(angle, 0.4f);
    const float shownAngle = sprite->get_global_rotation();
    // The remainder drops whole turns, so two angles that differ by 2 pi count as equal.
    EXPECT_NEAR(std::remainder(shownAngle - angle, 2.0f * b2_pi), 0.0f, 1e-4f);
    // SetPosition moves the scene node at once.
    ball->SetPosition(Vector2(-40, 10));
    EXPECT_NEAR(sprite->get_global_position().x, -40.0f, 1e-3f);
    EXPECT_NEAR(sprite->get_global_position().y, 10.0f, 1e-3f);
}

// A body that does not move between steps leaves its scene node alone only
// while the node stays where the last step put it: a node moved or turned
// by hand, a moved or new parent, or another bound node is put back on the
// body at the next step.
TEST(PhysicsNodeTest, StillBodyPutsItsSceneNodeBackAfterEveryOtherChange)
{
    struct Case {
        const char* what;
        // The sprite is passed as a reference to the pointer, so that a case can replace it and
        // the checks after the step look at the node bound last.
        std::function<void(Scene& root, Scene& parent, Scene*& sprite, Circle& ball)> change;
    };
    const Case cases[] = {
        {"nothing", [](Scene&, Scene&, Scene*&, Circle&) {}},
        {"the node moved", [](Scene&, Scene&, Scene*& sprite, Circle&) { sprite->Position.Set(Vector2(5, 5)); }},
        {"the node turned", [](Scene&, Scene&, Scene*& sprite, Circle&) { sprite->Rotation.Set(1.0f); }},
        {"the parent moved", [](Scene&, Scene& parent, Scene*&, Circle&) { parent.Position.Set(Vector2(-70, 20)); }},
        {"the parent turned", [](Scene&, Scene& parent, Scene*&, Circle&) { parent.Rotation.Set(-0.7f); }},
        {"the node has a new parent",
         [](Scene& root, Scene&, Scene*& sprite, Circle&) {
             auto* other = new Scene(Atom("other"), &root);
             other->Position.Set(Vector2(300, -100));
             other->add_child(sprite, true);
         }},
        {"another node is bound",
         [](Scene& root, Scene&, Scene*& sprite, Circle& ball) {
             // The new node starts directly under the root and has never been placed by a step, so
             // its own state must not be taken for up to date.
             sprite = new Scene(Atom("second"), &root);
             ball.SetSceneNode(sprite);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        World world;
        // With no gravity and no velocity the body stays at (300, 400) with angle 0.3 throughout,
        // so a wrong result can only come from the scene side.
        world.SetGravity(0.0f);
        Scene root(Atom("root"), nullptr);
        auto* parent = new Scene(Atom("parent"), &root);
        parent->Position.Set(Vector2(100, 50));
        parent->Rotation.Set(0.5f);
        parent->Scale.Set(Vector2(2, 2));
        Scene* sprite = new Scene(Atom("sprite"), parent);
        Circle* ball = Ball(world, 15.0f, Vector2(300, 400));
        ball->GetBody()->SetTransform(ball->GetBody()->GetPosition(), 0.3f);
        ball->SetSceneNodeName(Atom("sprite"));
        world.SetRootNode(&root);
        // The first step places the sprite on the body. The second runs with nothing changed, so
        // the change comes when the body already counts as still.
        world.Update(1.0 / 60);
        world.Update(1.0 / 60);
        test.change(root, *parent, sprite, *ball);
        // A single step has to be enough to put the node back.
        world.Update(1.0 / 60);
        const Vector2 shown = sprite->get_global_position();
        EXPECT_NEAR(shown.x, 300.0f, 1e-3f);
        EXPECT_NEAR(shown.y, 400.0f, 1e-3f);
        EXPECT_NEAR(std::remainder(sprite->get_global_rotation() - 0.3f, 2.0f * b2_pi), 0.0f, 1e-4f);
    }
}

TEST(PhysicsNodeTest, Contacts)
{
    World world;
    world.SetGravity(10.0f);
    auto* ground = new physics::Box(world);
    ground->SetWidth(600);
    ground->SetHeight(20);
    ground->CreateBody();
    b2PolygonShape shape;
    // Half extents of 10 m and 1/3 m match the 600 by 20 px set above, so the ground's top lies at
    // y = 10 px.
    shape.SetAsBox(10.0f, 1.0f / 3.0f);
    ground->GetBody()->CreateFixture(&shape, 1.0f);
    // A box resting flat: a two-point manifold.
    auto* crate = new physics::Box(world);
    crate->CreateBody();
    shape.SetAsBox(0.5f, 0.5f);
    crate->GetBody()->CreateFixture(&shape, 1.0f);
    crate->SetDynamic();
    // Box2D puts a resting body to sleep after about half a second, which the 60 steps below would
    // exceed.
    crate->GetBody()->SetSleepingAllowed(false);
    // The crate is 30 px high, so it rests with its centre at 25. Starting at 26 lets it drop by
    // just one pixel.
    crate->SetPosition(Vector2(0, 26));
    // A sensor overlapping the crate.
    auto* sensor = new Circle(world, 30.0f, Vector2(), 0.2f);
    sensor->GetBody()->GetFixtureList()->SetSensor(true);
    sensor->SetPosition(Vector2(200, 200));
    for (int i = 0; i < 60; ++i)
        world.Update(1.0 / 60);
    const auto& contacts = crate->GetContacts();
    // There is one entry for each manifold point, so a single contact with the ground gives two
    // entries that share a normal.
    ASSERT_EQ(contacts.size(), 2u);
    for (const Contact& c : contacts) {
        EXPECT_EQ(c.other, ground);
        EXPECT_TRUE(c.touching);
        EXPECT_EQ(c.normal, contacts[0].normal);
        // Only the size of the normal's y is checked, since its sign depends on the direction
        // between the two shapes.
        EXPECT_NEAR(std::fabs(c.normal.y), 1.0f, 1e-5f);
        EXPECT_NEAR(c.point.y, 10.0f, 1.0f); // the ground's top, pixels
        EXPECT_NEAR(std::fabs(c.point.x), 15.0f, 1.0f);
    }
    // A contact is listed on both nodes, here with the crate as the other one.
    EXPECT_EQ(ground->GetContacts().size(), 2u);
    // SetPosition rebuilds the crate's list from the moved body at once.
    const Vector2 before = contacts[0].point;
    crate->SetPosition(crate->GetPosition() + Vector2(6, 0));
    ASSERT_EQ(crate->GetContacts().size(), 2u);
    EXPECT_NE(crate->GetContacts()[0].point, before);
    // A sensor overlap: one entry without point or normal.
    sensor->SetPosition(Vector2(0, 40));
    world.Update(0.0); // contacts begin in the step's collision pass
    const auto& overlap = sensor->GetContacts();
    // The sensor also reaches down to the ground's top, but both are static, and Box2D makes no
    // contact between two bodies that are not dynamic. Only the crate is left.
    ASSERT_EQ(overlap.size(), 1u);
    EXPECT_EQ(overlap[0].other, crate);
    EXPECT_TRUE(overlap[0].touching);
    EXPECT_EQ(overlap[0].point, Vector2());
    EXPECT_EQ(overlap[0].normal, Vector2());
    // A destroyed node leaves no entry behind in the others' lists.
    world.Update(1.0 / 60);
    ASSERT_FALSE(ground->GetContacts().empty());
    // The address is kept for comparison only and must not be dereferenced after the delete.
    const physics::Node* gone = crate;
    delete crate;
    for (physics::Node* n : {static_cast<physics::Node*>(ground), static_cast<physics::Node*>(sensor)})
        for (const Contact& c : n->GetContacts())
            EXPECT_NE(c.other, gone);
    EXPECT_TRUE(ground->GetContacts().empty());
}

TEST(PhysicsNodeTest, BoxShapeOperations)
{
    World world;
    physics::Box box(world);
    box.SetWidth(60);
    box.SetHeight(30);
    box.CreateBody();
    b2PolygonShape shape;
    shape.SetAsBox(1.0f, 0.5f);
    box.GetBody()->CreateFixture(&shape, 1.0f);
    box.SetDynamic();
    // The box is 2 m by 1 m at density 1, so the mass is 2. The later checks expect this same
    // value after the shape has changed.
    const float mass = box.GetMass();
    box.SetCenter(Vector2(30, -15));
    EXPECT_NEAR(box.GetCenter().x, 30.0f, 1e-4f);
    EXPECT_NEAR(box.GetCenter().y, -15.0f, 1e-4f);
    EXPECT_EQ(box.GetMass(), mass); // the mass data stays
    // SetSize builds the polygon anew around the body origin, so the offset from SetCenter does
    // not survive it.
    box.SetSize(Vector2(120, 60));
    EXPECT_EQ(box.GetSize(), Vector2(120, 60));
    EXPECT_NEAR(box.GetCenter().x, 0.0f, 1e-5f); // the centre is lost
    // This pointer is read again after SetSizeAndCenter, which works only because the shape is
    // changed in place and the fixture is not replaced.
    const auto* polygon = static_cast<const b2PolygonShape*>(box.GetBody()->GetFixtureList()->GetShape());
    // Vertex 2 is the upper right corner of a Box2D box: half of 120 px is 60 px, or 2 m, and half
    // of 60 px is 1 m.
    EXPECT_FLOAT_EQ(polygon->m_vertices[2].x, 2.0f);
    EXPECT_FLOAT_EQ(polygon->m_vertices[2].y, 1.0f);
    box.SetSizeAndCenter(Vector2(60, 60), Vector2(30, 0), b2_pi / 4.0f);
    EXPECT_NEAR(box.GetCenter().x, 30.0f, 1e-4f);
    // Half extents of 1 put corner 0 at (-1, -1). Turning it by 45 degrees gives y = -sqrt(2), and
    // the centre's y of zero adds nothing.
    EXPECT_NEAR(polygon->m_vertices[0].y, -std::sqrt(2.0f), 1e-5f); // rotated by 45 degrees
    // The area is now 4 square metres, yet the mass is still 2: these operations don't compute it
    // again.
    EXPECT_EQ(box.GetMass(), mass);
    // Without a fixture the operations only keep the size.
    physics::Box empty(world);
    // This box has no body either, since CreateBody was not called, so the size must come from the
    // node itself.
    empty.SetSize(Vector2(10, 20));
    EXPECT_EQ(empty.GetSize(), Vector2(10, 20));
    EXPECT_EQ(empty.GetCenter(), Vector2());
}
