// World files: what the loader builds from each element and value, the
// category bits, joints found by name, and every refusal with its error.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstring>
#include <string>

#include "physics_test_support.h"
#include "vexo/physics/joint.h"
#include "vexo/physics/limits.h"
#include "vexo/physics/loader.h"
#include "vexo/physics/node.h"

namespace {

using physics::CategoryBit;
using physics::Circle;
using physics::DistanceJoint;
using physics::kMaxFileBodies;
using physics::kMaxFileJoints;
using physics::MouseJoint;
using physics::RevoluteJoint;
using physics::Vector2;
using physics::World;
using physicstest::BodyOf;
using physicstest::WorldFiles;

// The Refusals test compares the whole description with this text, while the test of the bounds
// appends its reason after a colon.
constexpr const char* kRefused = "Failed to load physics world from resource";

// GoogleTest builds a new fixture object for each TEST_F, so the WorldFiles constructor empties
// the category registry before the test body runs and the expected bits can count from the first
// name.
class WorldFileTest : public ::testing::Test {
protected:
    WorldFiles files;
};

// Box2D chains a body's fixtures in a linked list, so a null GetNext on the head proves there is
// just one. Pass a body that has a shape. The reference belongs to the body and must not be used
// after its world is replaced.
const b2Fixture& OnlyFixture(b2Body& body)
{
    const b2Fixture* f = body.GetFixtureList();
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(f ? f->GetNext() : nullptr, nullptr);
    return *f;
}

} // namespace

// The two files split the attributes between them, so each default shows where its attribute is
// left out: 30 pixels to the metre, 8 and 3 iterations, gravity (0, -1).
TEST_F(WorldFileTest, WorldAttributes)
{
    auto world = files.Load(R"(<World PixelsInMeter="60"/>)");
    EXPECT_EQ(world->GetPixelsInMeter(), 60.0f);
    EXPECT_EQ(world->GetVelocityIterations(), 8);
    EXPECT_EQ(world->GetPositionIterations(), 3);
    EXPECT_EQ(world->GetGravity(), Vector2(0, -1));
    EXPECT_TRUE(world->GetNodes().empty());
    EXPECT_TRUE(world->GetJoints().empty());
    world->Update(1.0 / 60);

    // The new world is fully built before the assignment destroys the old one, so both exist for a
    // moment. Zero position iterations is a legal value and must not be taken for a missing
    // attribute, which would give 3.
    world = files.Load(R"(<World Gravity="0.5 -10" VelocityIterations="12" PositionIterations="0"/>)");
    EXPECT_EQ(world->GetGravity(), Vector2(0.5f, -10)); // not scaled
    EXPECT_EQ(world->GetPixelsInMeter(), 30.0f);
    EXPECT_EQ(world->GetVelocityIterations(), 12);
    EXPECT_EQ(world->GetPositionIterations(), 0);
}

// Without a Fixture element a circle gets density 1 and friction 0. As the Fixtures test shows,
// writing the element switches to density 0 and friction 0.2 for whatever it leaves out.
TEST_F(WorldFileTest, CircleWithDefaults)
{
    auto world = files.LoadBody(R"(<Circle Name="c" Radius="30" Center="0 0"/>)");
    b2Body& body = BodyOf(*world, "c");
    EXPECT_EQ(body.GetType(), b2_staticBody);
    const b2Fixture& f = OnlyFixture(body);
    ASSERT_EQ(f.GetType(), b2Shape::e_circle);
    EXPECT_FLOAT_EQ(f.GetShape()->m_radius, 1.0f);
    EXPECT_EQ(f.GetDensity(), 1.0f);
    EXPECT_EQ(f.GetFriction(), 0.0f);
    EXPECT_EQ(f.GetRestitution(), 0.0f);
    EXPECT_FALSE(f.IsSensor());
    EXPECT_EQ(f.GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(f.GetFilterData().maskBits, 0xFFFF);
    EXPECT_EQ(f.GetFilterData().groupIndex, 0);
    auto* circle = dynamic_cast<Circle*>(world->FindNode(vexo::Atom("c")));
    ASSERT_NE(circle, nullptr);
    // The node reports pixels although the shape holds metres: the radius reads back as 30 and the
    // size is the diameter, 2 * 30 = 60, both ways.
    EXPECT_EQ(circle->GetRadius(), 30.0f);
    EXPECT_EQ(circle->GetSize(), Vector2(60, 60));
    // Code that is handed only a b2Body gets back to the node through this pointer, so it has to
    // hold the node's own address.
    EXPECT_EQ(body.GetUserData().pointer, reinterpret_cast<uintptr_t>(circle));

    // Center moves the shape within the body, not the body itself: 30 / 30 = 1 and -60 / 30 = -2
    // metres end up in m_p.
    world = files.LoadBody(R"(<Circle Name="c" Radius="15" Center="30 -60"/>)");
    const auto* shape = static_cast<const b2CircleShape*>(OnlyFixture(BodyOf(*world, "c")).GetShape());
    EXPECT_FLOAT_EQ(shape->m_radius, 0.5f);
    EXPECT_FLOAT_EQ(shape->m_p.x, 1.0f);
    EXPECT_FLOAT_EQ(shape->m_p.y, -2.0f);
}

TEST_F(WorldFileTest, BoxShapes)
{
    auto world = files.LoadBody(R"(<Box Name="b" Size="60 30" Center="10 0"/>)");
    const b2Fixture& f = OnlyFixture(BodyOf(*world, "b"));
    ASSERT_EQ(f.GetType(), b2Shape::e_polygon);
    const auto* polygon = static_cast<const b2PolygonShape*>(f.GetShape());
    ASSERT_EQ(polygon->m_count, 4);
    // Taking the extremes over the corners avoids relying on the order in which Box2D stores them.
    // The starting values lie far outside any corner of this box.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, polygon->m_vertices[i].x);
        maxX = std::max(maxX, polygon->m_vertices[i].x);
        minY = std::min(minY, polygon->m_vertices[i].y);
        maxY = std::max(maxY, polygon->m_vertices[i].y);
    }
    EXPECT_FLOAT_EQ(maxX - minX, 2.0f); // half-sizes 1 m and 0.5 m
    EXPECT_FLOAT_EQ(maxY - minY, 1.0f);
    // The offset of 10 px becomes 10 / 30 = 1/3 m, so the corners run from -2/3 to 4/3 in x.
    EXPECT_FLOAT_EQ(polygon->m_centroid.x, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(polygon->m_centroid.y, 0.0f);
    auto* box = dynamic_cast<physics::Box*>(world->FindNode(vexo::Atom("b")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetSize(), Vector2(60, 30));
    // 10 / 30 has no exact float, hence a tolerance rather than equality.
    EXPECT_NEAR(box->GetCenter().x, 10.0f, 1e-5f);

    // Width and Height one by one; a later attribute wins over Size.
    world = files.LoadBody(R"(<Box Name="b" Size="10 10" Width="90" Height="15"/>)");
    box = dynamic_cast<physics::Box*>(world->FindNode(vexo::Atom("b")));
    EXPECT_EQ(box->GetSize(), Vector2(90, 15));
}

// Each value ends up different from Box2D's own default, so an element that the loader dropped
// would show. The flags also try several spellings: true and false, 1, and False with a capital.
TEST_F(WorldFileTest, BodyValues)
{
    auto world = files.LoadBody(R"(
        <Circle Name="c" SceneNode="sprite" Radius="15">
          <BodyType Value="DynamicBody"/>
          <Position Value="60 -90"/>
          <Rotation Value="0.5"/>
          <LinearVelocity Value="30 15"/>
          <AngularVelocity Value="2"/>
          <LinearDamping Value="0.25"/>
          <AngularDamping Value="0.75"/>
          <AllowSleep Value="false"/>
          <Awake Value="false"/>
          <FixedRotation Value="true"/>
          <Bullet Value="1"/>
          <Active Value="False"/>
          <GravityScale Value="3"/>
          <GravityScale Value="-2"/>
        </Circle>)");
    physics::Node* node = world->FindNode(vexo::Atom("c"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetSceneNodeName(), vexo::Atom("sprite"));
    const b2Body& body = *node->GetBody();
    EXPECT_EQ(body.GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(body.GetPosition().x, 2.0f); // pixels / 30
    EXPECT_FLOAT_EQ(body.GetPosition().y, -3.0f);
    EXPECT_FLOAT_EQ(body.GetAngle(), 0.5f);
    // Linear velocities scale like lengths, 30 px/s to 1 m/s and 15 to 0.5, while angles, angular
    // velocity and damping are passed on as written.
    EXPECT_FLOAT_EQ(body.GetLinearVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(body.GetLinearVelocity().y, 0.5f);
    EXPECT_EQ(body.GetLinearDamping(), 0.25f);
    EXPECT_EQ(body.GetAngularDamping(), 0.75f);
    EXPECT_FALSE(body.IsSleepingAllowed());
    // In Box2D, SetAwake(false) clears both velocities and SetFixedRotation clears the angular
    // one. The file's velocities must survive next to these flags, so applying the flags through
    // those setters after the velocities would break this test.
    EXPECT_FALSE(body.IsAwake());
    EXPECT_TRUE(body.IsFixedRotation());
    EXPECT_EQ(body.GetAngularVelocity(), 2.0f);
    EXPECT_TRUE(body.IsBullet());
    EXPECT_FALSE(body.IsEnabled());
    EXPECT_EQ(body.GetGravityScale(), -2.0f); // the later element wins
    // The node gives pixels again, so the trip through metres, 60 / 30 * 30 and -90 / 30 * 30, has
    // to come back exact.
    EXPECT_EQ(node->GetPosition(), Vector2(60, -90));
}

// An element without Value means zero, not "leave as it was". BodyType and Position are first set
// to something else to show the overwrite; the other two need no such step, since Box2D starts
// them at 1 and true.
TEST_F(WorldFileTest, ValueElementWithoutValueGivesZero)
{
    auto world = files.LoadBody(R"(
        <Circle Name="c" Radius="15">
          <BodyType Value="DynamicBody"/><BodyType/>
          <Position Value="30 30"/><Position/>
          <GravityScale/><AllowSleep/>
        </Circle>)");
    const b2Body& body = BodyOf(*world, "c");
    // b2_staticBody is the zero of Box2D's body type enum.
    EXPECT_EQ(body.GetType(), b2_staticBody);
    EXPECT_EQ(body.GetPosition(), b2Vec2(0, 0));
    EXPECT_EQ(body.GetGravityScale(), 0.0f);
    EXPECT_FALSE(body.IsSleepingAllowed());
}

// Bits are handed out in the order in which names are first met, in a Category or a Del alike, so
// reordering these elements changes the numbers expected below.
TEST_F(WorldFileTest, Fixtures)
{
    auto world = files.LoadBody(R"(
        <Circle Name="a" Radius="15"><Fixture><Density Value="2.5"/></Fixture></Circle>
        <Circle Name="b" Radius="15">
          <Fixture><Density Value="9"/></Fixture>
          <Fixture>
            <Friction Value="0.7"/><Restitution Value="0.3"/><IsSensor Value="true"/><Group Value="-3"/>
            <Category Value="candy"/>
            <Masks><Del Value="monster"/><Del Value="candy"/></Masks>
          </Fixture>
        </Circle>
        <Circle Name="c" Radius="15"><Fixture><Category Value="monster"/></Fixture></Circle>)");
    const b2Fixture& a = OnlyFixture(BodyOf(*world, "a"));
    EXPECT_EQ(a.GetDensity(), 2.5f);
    EXPECT_FLOAT_EQ(a.GetFriction(), 0.2f); // Box2D's default, not the body's
    const b2Fixture& b = OnlyFixture(BodyOf(*world, "b"));
    EXPECT_EQ(b.GetDensity(), 0.0f); // the second element replaced the first whole
    EXPECT_FLOAT_EQ(b.GetFriction(), 0.7f);
    EXPECT_FLOAT_EQ(b.GetRestitution(), 0.3f);
    EXPECT_TRUE(b.IsSensor());
    // Fixtures sharing a negative group never collide in Box2D, so the sign has to survive the
    // loading.
    EXPECT_EQ(b.GetFilterData().groupIndex, -3);
    // "candy" was named first (0x0002), "monster" second (0x0004).
    EXPECT_EQ(b.GetFilterData().categoryBits, 0x0002);
    // 0xFFFF without 0x0002 and 0x0004 leaves 0xFFF9. A fixture may take its own category out of
    // its mask.
    EXPECT_EQ(b.GetFilterData().maskBits, 0xFFF9);
    // The name was first met in b's mask and keeps that bit as c's category; otherwise masks and
    // categories could not be matched against each other.
    EXPECT_EQ(OnlyFixture(BodyOf(*world, "c")).GetFilterData().categoryBits, 0x0004);
}

// The registry outlives a single world. Bit 0x0001 stays with fixtures that name no category,
// which leaves 15 of the 16 bits for names.
TEST_F(WorldFileTest, CategoryBitsAreProcessWide)
{
    auto world = files.LoadBody(
        R"(<Circle Name="a" Radius="1"><Fixture><Masks><Del Value="first"/></Masks></Fixture></Circle>)");
    // Being named in a Del is enough to claim a bit: 0xFFFF & ~0x0002 = 0xFFFD.
    EXPECT_EQ(OnlyFixture(BodyOf(*world, "a")).GetFilterData().maskBits, 0xFFFD);
    // A second world keeps the names' bits.
    world = files.LoadBody(R"(<Circle Name="a" Radius="1"><Fixture><Category Value="second"/></Fixture></Circle>
                              <Circle Name="b" Radius="1"><Fixture><Category Value="first"/></Fixture></Circle>)");
    // Though it stands first in this file, "second" gets the next free bit, because "first" still
    // holds its own from the world before.
    EXPECT_EQ(OnlyFixture(BodyOf(*world, "a")).GetFilterData().categoryBits, 0x0004);
    EXPECT_EQ(OnlyFixture(BodyOf(*world, "b")).GetFilterData().categoryBits, 0x0002);
    // These thirteen names take 1 << 3 = 0x0008 up to 1 << 15 = 0x8000, the top bit of Box2D's
    // 16-bit filter fields.
    for (int i = 3; i <= 15; ++i)
        EXPECT_EQ(CategoryBit::Get("name" + std::to_string(i)), 1 << i);
    EXPECT_EQ(CategoryBit::Get("sixteenth"), 0);
    world = files.LoadBody(
        R"(<Circle Name="a" Radius="1"><Fixture><Masks><Del Value="seventeenth"/></Masks></Fixture></Circle>)");
    // With no bit left the name stands for 0, and 0xFFFF & ~0 is still 0xFFFF, so its Del has no
    // effect on the mask.
    EXPECT_EQ(OnlyFixture(BodyOf(*world, "a")).GetFilterData().maskBits, 0xFFFF);
    // A full registry still answers for the names it holds.
    EXPECT_EQ(CategoryBit::Get("name15"), 0x8000);
}

TEST_F(WorldFileTest, PlainNodeHasNoFixtureAndDynamicBodiesWeighOne)
{
    auto world = files.LoadBody(R"(
        <Node Name="n"><BodyType Value="DynamicBody"/></Node>
        <Circle Name="light" Radius="15"><BodyType Value="DynamicBody"/><Fixture><Friction Value="1"/></Fixture></Circle>
        <Circle Name="heavy" Radius="15"><BodyType Value="DynamicBody"/><Mass Value="4"/></Circle>
        <Circle Name="static" Radius="15"><Mass Value="4"/></Circle>)",
                                R"(Gravity="0 -10")");
    b2Body& n = BodyOf(*world, "n");
    EXPECT_EQ(n.GetFixtureList(), nullptr);
    b2Body& light = BodyOf(*world, "light"); // a fixture without density
    // One body has no shape and the other's Fixture element leaves the density at 0, so neither
    // gets mass from a shape. Both must still come out at 1 kg, with no inertia.
    for (b2Body* body : {&n, &light}) {
        EXPECT_EQ(body->GetMass(), 1.0f);
        EXPECT_EQ(body->GetInertia(), 0.0f);
    }
    // From its shape it would weigh 1 * pi * 0.5 * 0.5, about 0.785 kg; the Mass element replaces
    // that figure.
    EXPECT_FLOAT_EQ(BodyOf(*world, "heavy").GetMass(), 4.0f);
    // Box2D gives static bodies mass 0, so Mass is accepted here but does not show.
    EXPECT_EQ(BodyOf(*world, "static").GetMass(), 0.0f);
    // 10 m/s² over 0.1 s adds 1 m/s downwards, whatever the mass. Box2D multiplies gravity by the
    // inverse mass, so a dynamic body left with none would hang still.
    world->Update(0.1);
    EXPECT_FLOAT_EQ(n.GetLinearVelocity().y, -1.0f); // gravity moves them
    EXPECT_FLOAT_EQ(light.GetLinearVelocity().y, -1.0f);
}

TEST_F(WorldFileTest, Joints)
{
    // The rod stands above the circles it names, so joints cannot be tied to bodies as they are
    // read; the names have to be looked up once the nodes exist.
    auto world = files.LoadBody(R"(
        <DistanceJoint Name="rod">
          <BodyA Value="a"/><BodyB Value="b"/>
          <Length Value="90"/><FrequencyHz Value="0"/><DampingRatio Value="0.5"/>
          <LocalAnchorA Value="30 0"/><LocalAnchorB Value="0 -30"/>
          <CollideConnected Value="false"/>
        </DistanceJoint>
        <Circle Name="a" Radius="15"/>
        <Circle Name="b" Radius="15"><BodyType Value="DynamicBody"/><Position Value="0 -90"/></Circle>
        <RevoluteJoint Name="hinge">
          <BodyA Value="a"/><BodyB Value="b"/>
          <LocalAnchorA Value="0 60"/><LocalAnchorB Value="-30 0"/><ReferenceAngle Value="0.1"/>
          <LowerAngle Value="-0.5"/><UpperAngle Value="0.5"/><EnableLimit Value="true"/>
          <MaxMotorTorque Value="3"/><MotorSpeed Value="-2"/><EnableMotor Value="true"/>
        </RevoluteJoint>
        <MouseJoint><BodyA Value="a"/><BodyB Value="b"/><Target Value="30 60"/><MaxForce Value="100"/></MouseJoint>
        <Joint Name="generic" Type="Distance"><BodyA Value="b"/><BodyB Value="a"/><FrequencyHz Value="2"/></Joint>
        <Joint Name="early"><BodyA Value="a"/><BodyB Value="b"/></Joint>)");
    const auto& joints = world->GetJoints();
    // Five joint elements leave four joints, in file order, which the indices below rely on. The
    // generic element with a Type becomes a DistanceJoint; the one without a Type leaves nothing.
    ASSERT_EQ(joints.size(), 4u); // the generic elements' own joints are gone

    auto* rod = dynamic_cast<DistanceJoint*>(joints[0]);
    // ASSERT ends the test here, before the null pointer of a failed cast could be dereferenced.
    ASSERT_NE(rod, nullptr);
    EXPECT_EQ(rod->GetName(), vexo::Atom("rod"));
    // 90 px / 30 = 3 m. The definition already holds metres, and so do the anchors: 30 px gives 1
    // and -30 px gives -1.
    EXPECT_FLOAT_EQ(rod->GetDef().length, 3.0f);
    EXPECT_EQ(rod->GetDef().dampingRatio, 0.5f);
    EXPECT_EQ(rod->GetDef().localAnchorA, Vector2(1, 0));
    EXPECT_EQ(rod->GetDef().localAnchorB, Vector2(0, -1));
    EXPECT_FALSE(rod->GetCollideConnected());
    auto* b2rod = static_cast<b2DistanceJoint*>(rod->GetBox2DJoint());
    ASSERT_NE(b2rod, nullptr);
    EXPECT_EQ(b2rod->GetBodyA(), &BodyOf(*world, "a")); // found below the joint
    EXPECT_EQ(b2rod->GetBodyB(), &BodyOf(*world, "b"));
    EXPECT_FALSE(b2rod->GetCollideConnected());
    EXPECT_EQ(b2rod->GetUserData().pointer, reinterpret_cast<uintptr_t>(rod));

    auto* hinge = dynamic_cast<RevoluteJoint*>(joints[1]);
    ASSERT_NE(hinge, nullptr);
    auto* b2hinge = static_cast<b2RevoluteJoint*>(hinge->GetBox2DJoint());
    ASSERT_NE(b2hinge, nullptr);
    // Units differ by field: anchors are written in pixels, 60 / 30 = 2 and -30 / 30 = -1, while
    // angles, torque and motor speed reach Box2D unchanged.
    EXPECT_FLOAT_EQ(b2hinge->GetLocalAnchorA().y, 2.0f);
    EXPECT_FLOAT_EQ(b2hinge->GetLocalAnchorB().x, -1.0f);
    EXPECT_FLOAT_EQ(b2hinge->GetReferenceAngle(), 0.1f);
    EXPECT_EQ(b2hinge->GetLowerLimit(), -0.5f);
    EXPECT_EQ(b2hinge->GetUpperLimit(), 0.5f);
    EXPECT_TRUE(b2hinge->IsLimitEnabled());
    EXPECT_TRUE(b2hinge->IsMotorEnabled());
    EXPECT_EQ(b2hinge->GetMaxMotorTorque(), 3.0f);
    EXPECT_EQ(b2hinge->GetMotorSpeed(), -2.0f);
    // Box2D's own default is false, so the loader has to set this itself; without it, jointed
    // bodies would pass through each other.
    EXPECT_TRUE(b2hinge->GetCollideConnected()); // true unless the file says otherwise

    auto* mouse = dynamic_cast<MouseJoint*>(joints[2]);
    ASSERT_NE(mouse, nullptr);
    // Neither value is in the file, so these are the defaults. A mouse joint reads them from
    // Frequency and Damping, where a distance joint has FrequencyHz and DampingRatio.
    EXPECT_EQ(mouse->GetDef().frequencyHz, 5.0f);
    EXPECT_EQ(mouse->GetDef().dampingRatio, 0.7f);
    auto* b2mouse = static_cast<b2MouseJoint*>(mouse->GetBox2DJoint());
    ASSERT_NE(b2mouse, nullptr);
    EXPECT_FLOAT_EQ(b2mouse->GetTarget().x, 1.0f);
    EXPECT_FLOAT_EQ(b2mouse->GetTarget().y, 2.0f);
    EXPECT_EQ(b2mouse->GetMaxForce(), 100.0f);

    auto* generic = dynamic_cast<DistanceJoint*>(joints[3]);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetName(), vexo::Atom("generic"));
    EXPECT_EQ(generic->GetDef().frequencyHz, 2.0f);
    ASSERT_NE(generic->GetBox2DJoint(), nullptr);
    // This element names b as its first body, unlike the joints above, so a loader that swapped
    // the two ends would be noticed.
    EXPECT_EQ(generic->GetBox2DJoint()->GetBodyA(), &BodyOf(*world, "b"));
}

// A row should break one rule only. Refusals all give the same bare text, so a second fault in a
// file would hide that the rule under test had stopped working.
TEST_F(WorldFileTest, Refusals)
{
    // Lengths are bounded after conversion: at 30 px to the metre, 3000001 px is just over 100000
    // m. 1e39 lies above the largest float, about 3.4e38. Type names must match in case, so
    // dynamicBody is not DynamicBody.
    const struct {
        const char* name;
        // Some rows lean on defaults. LowerAngle 1 alone is refused because the upper angle stays
        // at 0. The rows on mouse force, frequency and damping make b dynamic, since a static b
        // would be refused whatever the tested value.
        const char* file;
    } cases[] = {
        {"unknown child", R"(<World><Sphere/></World>)"},
        {"unknown world attribute", R"(<World Scale="2"/>)"},
        {"unknown body attribute", R"(<World><Circle Radius="1" Colour="red"/></World>)"},
        {"unknown body element", R"(<World><Circle Radius="1"><Size Value="1"/></Circle></World>)"},
        {"box attribute on a circle", R"(<World><Circle Width="10"/></World>)"},
        {"value element with another attribute", R"(<World><Node><Rotation Value="1" Unit="rad"/></Node></World>)"},
        {"value element with a child", R"(<World><Node><Rotation Value="1"><Rotation/></Rotation></Node></World>)"},
        {"CDATA in a value element", R"(<World><Node><Rotation><![CDATA[1]]></Rotation></Node></World>)"},
        {"CDATA in a body", R"(<World><Node><![CDATA[x]]></Node></World>)"},
        {"CDATA in the world", R"(<World><![CDATA[x]]></World>)"},
        {"attribute on a fixture", R"(<World><Circle Radius="1"><Fixture Density="1"/></Circle></World>)"},
        {"unknown mask child",
         R"(<World><Circle Radius="1"><Fixture><Masks><Add Value="a"/></Masks></Fixture></Circle></World>)"},
        {"unconvertible number", R"(<World><Node><Rotation Value="half"/></Node></World>)"},
        {"unconvertible flag", R"(<World><Node><Bullet Value="yes"/></Node></World>)"},
        {"body type not in the table", R"(<World><Node><BodyType Value="dynamicBody"/></Node></World>)"},
        {"joint type without a class", R"(<World><Joint Type="Weld"/></World>)"},
        {"joint type not in the table", R"(<World><Joint Type="Spring"/></World>)"},
        {"joint body not found",
         R"(<World><Node Name="a"/><DistanceJoint><BodyA Value="a"/><BodyB Value="c"/></DistanceJoint></World>)"},
        {"joint between one node",
         R"(<World><Node Name="a"/><RevoluteJoint><BodyA Value="a"/><BodyB Value="a"/></RevoluteJoint></World>)"},
        {"number beyond float", R"(<World><Node><Rotation Value="1e39"/></Node></World>)"},
        {"number beyond the bound", R"(<World><Node><Position Value="0 3000001"/></Node></World>)"},
        {"velocity beyond the bound", R"(<World><Node><LinearVelocity Value="-3000001 0"/></Node></World>)"},
        {"angular velocity beyond the bound", R"(<World><Node><AngularVelocity Value="100001"/></Node></World>)"},
        {"gravity beyond the bound", R"(<World Gravity="0 -1e6"/>)"},
        {"negative linear damping", R"(<World><Node><LinearDamping Value="-0.1"/></Node></World>)"},
        {"negative angular damping", R"(<World><Node><AngularDamping Value="-1"/></Node></World>)"},
        {"negative density", R"(<World><Circle Radius="1"><Fixture><Density Value="-1"/></Fixture></Circle></World>)"},
        {"negative friction",
         R"(<World><Circle Radius="1"><Fixture><Friction Value="-0.5"/></Fixture></Circle></World>)"},
        {"zero PixelsInMeter", R"(<World PixelsInMeter="0"/>)"},
        {"negative PixelsInMeter", R"(<World PixelsInMeter="-30"/>)"},
        {"PixelsInMeter beyond the bound", R"(<World PixelsInMeter="1e6"/>)"},
        {"box without width", R"(<World><Box Height="10"/></World>)"},
        {"box of negative height", R"(<World><Box Size="10 -10"/></World>)"},
        {"box too small to weigh", R"(<World><Box Size="0.001 0.001"/></World>)"},
        {"negative radius", R"(<World><Circle Radius="-1"/></World>)"},
        {"circle too light", R"(<World><Circle Radius="0.0001"/></World>)"},
        {"circle far off its origin", R"(<World><Circle Radius="1" Center="3000 0"/></World>)"},
        {"mass below the bound",
         R"(<World><Circle Radius="15"><BodyType Value="DynamicBody"/><Mass Value="1e-9"/></Circle></World>)"},
        {"revolute lower above upper",
         R"(<World><Node Name="a"/><Node Name="b"/><RevoluteJoint><BodyA Value="a"/><BodyB Value="b"/><LowerAngle Value="1"/></RevoluteJoint></World>)"},
        {"negative mouse force",
         R"(<World><Node Name="a"/><Node Name="b"><BodyType Value="DynamicBody"/></Node><MouseJoint><BodyA Value="a"/><BodyB Value="b"/><MaxForce Value="-1"/></MouseJoint></World>)"},
        {"negative mouse frequency",
         R"(<World><Node Name="a"/><Node Name="b"><BodyType Value="DynamicBody"/></Node><MouseJoint><BodyA Value="a"/><BodyB Value="b"/><Frequency Value="-5"/></MouseJoint></World>)"},
        {"negative mouse damping",
         R"(<World><Node Name="a"/><Node Name="b"><BodyType Value="DynamicBody"/></Node><MouseJoint><BodyA Value="a"/><BodyB Value="b"/><Damping Value="-0.7"/></MouseJoint></World>)"},
        {"mouse joint moving a static body",
         R"(<World><Node Name="a"/><Node Name="b"/><MouseJoint><BodyA Value="a"/><BodyB Value="b"/></MouseJoint></World>)"},
        {"negative distance frequency",
         R"(<World><Node Name="a"/><Node Name="b"/><Joint Type="Distance"><BodyA Value="a"/><BodyB Value="b"/><FrequencyHz Value="-1"/></Joint></World>)"},
        {"negative iterations", R"(<World VelocityIterations="-1"/>)"},
        {"iterations beyond the bound", R"(<World PositionIterations="1001"/>)"},
        {"wrong root", R"(<Scene/>)"},
    };
    // EXPECT lets one run list each failing row. The accepted files that follow sit just across
    // the same limits: equal angles where lower above upper is refused, mass 1e-8 against 1e-9,
    // and radius 0 although 0.0001 is too light.
    for (const auto& c : cases)
        EXPECT_EQ(files.Error(c.file), kRefused) << c.name;
    // Their sound neighbours and the bounds themselves are taken.
    for (const char* file : {
             R"(<World><Node Name="a"/><Node Name="b"><BodyType Value="DynamicBody"/></Node><MouseJoint><BodyA Value="a"/><BodyB Value="b"/><MaxForce Value="0"/><Frequency Value="0"/><Damping Value="0"/></MouseJoint></World>)",
             R"(<World><Node Name="a"/><Node Name="b"/><RevoluteJoint><BodyA Value="a"/><BodyB Value="b"/><LowerAngle Value="1"/><UpperAngle Value="1"/></RevoluteJoint></World>)",
             R"(<World><Circle Radius="0"/><Box Size="3 3"/><Circle Radius="1" Center="30 0"/></World>)",
             R"(<World><Circle Radius="15"><BodyType Value="DynamicBody"/><Mass Value="1e-8"/><LinearDamping Value="0"/></Circle></World>)",
         })
        EXPECT_EQ(files.Error(file), "") << file;
    // Several bounds at their exact value: 10000000000 px at 100000 px to the metre is 100000 m,
    // the limit that 3000001 px passes at 30. Gravity is not scaled, so its limit is written
    // directly.
    EXPECT_EQ(files.Error(R"(<World PixelsInMeter="100000" VelocityIterations="1000" Gravity="0 -100000">
                               <Node><Position Value="0 10000000000"/></Node></World>)"),
              "");
}

TEST_F(WorldFileTest, BodiesAndJointsBeyondTheirBoundsAreRefusedSayingWhy)
{
    // Circles all on one spot (every pair touching) and rods between the
    // first two: each bound is taken, one more is refused with its reason.
    const auto file = [](int circles, int joints, bool generic) {
        std::string xml = "<World>";
        // Without a Position each circle stays at the origin, so n of them make n * (n - 1) / 2
        // touching pairs, as many as that number of circles can have.
        for (int i = 0; i < circles; ++i)
            xml += "<Circle Name=\"c" + std::to_string(i) +
                   "\" Radius=\"15\"><BodyType Value=\"DynamicBody\"/></Circle>";
        // The joints name c0 and c1, so a file with joints needs at least two circles or it would
        // be refused for a missing body.
        for (int i = 0; i < joints; ++i)
            xml += generic ? R"(<Joint Type="Distance"><BodyA Value="c0"/><BodyB Value="c1"/></Joint>)"
                           : R"(<DistanceJoint><BodyA Value="c0"/><BodyB Value="c1"/></DistanceJoint>)";
        return xml + "</World>";
    };
    // Built from the loader's own constants, so a changed limit needs no edit here while
    // kMaxFileBodies stays below the 2000 used in the table. The text gives the limit, not the
    // number found.
    const std::string bodies = std::string(kRefused) + ": more than " + std::to_string(kMaxFileBodies) + " bodies";
    // One limit covers both ways of writing a joint, the DistanceJoint element and the generic
    // Joint with a Type.
    const std::string joints = std::string(kRefused) + ": more than " + std::to_string(kMaxFileJoints) + " joints";
    const struct {
        const char* name;
        std::string file;
        // Empty where the file must load, as Error returns an empty string then.
        std::string error;
    } cases[] = {
        {"bodies at the bound", file(kMaxFileBodies, 0, false), ""},
        {"one body more", file(kMaxFileBodies + 1, 0, false), bodies},
        {"two thousand bodies", file(2000, 0, false), bodies},
        {"joints at the bound", file(2, kMaxFileJoints, false), ""},
        {"one joint more", file(2, kMaxFileJoints + 1, false), joints},
        {"generic joints count too", file(2, kMaxFileJoints + 1, true), joints},
    };
    for (const auto& c : cases)
        EXPECT_EQ(files.Error(c.file), c.error) << c.name;
}

// The closing check uses rfind with position 0, which matches at the start or not at all, so the
// place in front of the description must be the XML reader's own.
TEST_F(WorldFileTest, MissingAndUnreadableFiles)
{
    // files.Error stores a file before loading it, so a missing one has to be asked for directly.
    try {
        World::CreateFromResource(vexo::filesystem::String("nowhere.world"));
        // Reached only when loading succeeds; FAIL records the failure and leaves the test.
        FAIL() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "physics::World::CreateFromResource");
        // A missing file gives the same text as a refused one, and the resource name tells which
        // file it was.
        EXPECT_EQ(error.description, kRefused);
        EXPECT_EQ(error.resource.str(), "nowhere.world");
    }
    // The XML reader's own error passes unchanged.
    EXPECT_EQ(files.Error("<World><Node></World>").rfind("vexo::xml::StreamXmlReader::ParseObject: ", 0), 0u);
}

// Equal text must give equal motion to the last bit, so no result may depend on state shared
// between worlds, on addresses or on uninitialised memory.
TEST_F(WorldFileTest, SameFileStepsAlikeInTwoWorlds)
{
    // The static box is centred on the origin, which puts its top at y = 10 px, below the circles.
    std::string file = R"(<World Gravity="0 -10"><Box Name="ground" Size="600 20"/>)";
    // The layout varies without random numbers: i = 5 gives radius 8 + 1 * 3 = 11, x = 35 % 40 -
    // 20 = 15 and y = 30 + 125 = 155. The uneven x positions let circles meet off centre.
    for (int i = 0; i < 12; ++i)
        file += "<Circle Name=\"c" + std::to_string(i) + "\" Radius=\"" + std::to_string(8 + i % 4 * 3) +
                "\"><BodyType Value=\"DynamicBody\"/><Position Value=\"" + std::to_string(i * 7 % 40 - 20) + " " +
                std::to_string(30 + i * 25) + "\"/><Fixture><Density Value=\"1\"/><Friction Value=\"0.3\"/>" +
                "<Restitution Value=\"0.2\"/></Fixture></Circle>";
    // A frequency above 0 makes the rod a spring, so the joint solver takes part in the comparison
    // along with the contacts.
    file +=
        R"(<DistanceJoint><BodyA Value="c0"/><BodyB Value="c5"/><FrequencyHz Value="3"/><Length Value="40"/></DistanceJoint></World>)";
    auto first = files.Load(file);
    auto second = files.Load(file);
    // 240 steps of 1/60 s make four seconds. Stepping the worlds in turn gives state leaking from
    // one to the other a chance to show.
    for (int step = 0; step < 240; ++step) {
        first->Update(1.0 / 60);
        second->Update(1.0 / 60);
    }
    // The loop indexes both lists by the first one's size, so a difference has to end the test
    // here.
    ASSERT_EQ(first->GetNodes().size(), second->GetNodes().size());
    for (std::size_t i = 0; i < first->GetNodes().size(); ++i) {
        const b2Transform& a = first->GetNodes()[i]->GetBody()->GetTransform();
        const b2Transform& b = second->GetNodes()[i]->GetBody()->GetTransform();
        // Bytes are compared because == would take 0 and -0 for equal. b2Transform is four floats
        // with no padding, so memcmp sees nothing but data.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
    // The last circle starts at 30 + 11 * 25 = 305 px. Without this check, two worlds in which
    // nothing moved would also pass.
    EXPECT_LT(first->GetNodes().back()->GetPosition().y, 200.0f); // they fell
}
