// A node's name and local placement: properties, the lazily rebuilt local
// transform, its decomposition, the attribute forms and saving.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "vexo/lib3d/node/node_base.h"
#include "tests/support/scene_test_support.h"
#include "vexo/xml/element_writer.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::NodeBase;
using vexo::math::Transform2D;
using Vec2 = vexo::math::Vector2<float>;
using Vec3 = vexo::math::Vector3<float>;

// As a float this lies slightly above pi, so its sine is a tiny negative number. The half-turn
// case of the decomposition test depends on that sign.
constexpr float kPi = 3.14159265f;

// Replaces invalidate_transform with a counter, so a test can tell how many writes marked the
// transform out of date.
class NodeBaseProbe : public NodeBase {
public:
    explicit NodeBaseProbe(const Atom& name = Atom()) : NodeBase(name) {}
    void invalidate_transform() override { ++invalidations; }
    int invalidations = 0;
};

struct NodeBaseCounter {
    void Hit() { ++calls; }
    int calls = 0;
};

// The six values are the upper two rows, m[0] to m[5], with the translation at m[2] and m[5]. The
// last row must be 0 0 1. A tolerance of 0 demands exact values.
void ExpectRows(const Transform2D& t, const float (&rows)[6], float tolerance = 1e-5f)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(t.m[i], rows[i], tolerance) << "element " << i;
    EXPECT_FLOAT_EQ(t.m[6], 0);
    EXPECT_FLOAT_EQ(t.m[7], 0);
    EXPECT_FLOAT_EQ(t.m[8], 1);
}

TEST(NodeBase, FullTurnIsTheFloatBelowTwoPi)
{
    // The pattern is compared because the exact float matters. It lies 16 float steps, about
    // 7.6e-6, below 0x40C90FDB, the float nearest to two pi, so computing it as 2 * pi would not
    // match.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(vexo::lib3d::node::kNodeFullTurn), 0x40C90FCBu);
    EXPECT_EQ(vexo::lib3d::node::kNodeFullTurn, 6.2831778f);
}

TEST(NodeBase, NewNodeReportsTheFlaggedIdentityAndAnyWriteRebuildsUnflagged)
{
    NodeBaseProbe node;
    // The identity flag is separate from the nine numbers: a node nobody has written to reports
    // it, while a rebuilt matrix with equal numbers does not.
    EXPECT_TRUE(node.get_local_transform().identity);
    node.Position.Set(Vec2(0, 0)); // changes nothing, still marks out of date
    EXPECT_EQ(node.invalidations, 1);
    const Transform2D& t = node.get_local_transform();
    EXPECT_FALSE(t.identity);
    ExpectRows(t, {1, 0, 0, 0, 1, 0}, 0);
    // Z and Name do not touch the transform.
    node.Z.Set(3);
    node.Name.Set(Atom("moved"));
    // Still 1 from the Position write, so neither Z nor Name added a call.
    EXPECT_EQ(node.invalidations, 1);
}

TEST(NodeBase, LocalTransformIsTranslationRotationScale)
{
    // Each case lists the expected rows as cos * sx, -sin * sy, x and then sin * sx, cos * sy, y.
    // The first case has cos 0 and sin 1, so scale (2, 3) at (10, 20) gives 0 -3 10 and 2 0 20.
    struct Case {
        Vec2 position;
        float rotation;
        Vec2 scale;
        float rows[6];
    };
    const Case cases[] = {
        {{10, 20}, kPi / 2, {2, 3}, {0, -3, 10, 2, 0, 20}},
        {{0, 0}, 0, {2, 3}, {2, 0, 0, 0, 3, 0}},
        {{-1, 5}, kPi, {1, 1}, {-1, 0, -1, 0, -1, 5}},
        {{0, 0}, kPi / 6, {1, 2}, {0.8660254f, -1, 0, 0.5f, 1.7320508f, 0}},
    };
    for (const Case& c : cases) {
        NodeBaseProbe node;
        node.Position.Set(c.position);
        node.Rotation.Set(c.rotation);
        node.Scale.Set(c.scale);
        // One call per stored write, even where a case writes the value the node already had, such
        // as position (0, 0).
        EXPECT_EQ(node.invalidations, 3);
        ExpectRows(node.get_local_transform(), c.rows);
    }
}

TEST(NodeBase, StoredSetsAlwaysNotifyComputedSettersOnlyOnChange)
{
    NodeBaseProbe node;
    // The starting values are set before the listeners connect, so these two writes are not
    // counted.
    node.Position.Set(Vec2(4, 5));
    node.Scale.Set(Vec2(2, 3));
    NodeBaseCounter position, scale, z;
    node.Position.ConnectPlain(&position, &NodeBaseCounter::Hit);
    node.Scale.ConnectPlain(&scale, &NodeBaseCounter::Hit);
    node.Z.ConnectPlain(&z, &NodeBaseCounter::Hit);

    node.Position.Set(Vec2(4, 5));
    // Set on a stored property notifies even for an equal value. The setters that follow compare
    // first, so this count must stay at 1 through all of them.
    EXPECT_EQ(position.calls, 1);
    node.set_x(4);
    node.set_y(5);
    node.set_scale_x(2);
    node.set_scale_y(3);
    node.set_position3d(Vec3(4, 5, 0));
    EXPECT_EQ(position.calls, 1);
    EXPECT_EQ(scale.calls, 0);
    EXPECT_EQ(z.calls, 1); // Position3D always writes Z

    // Changing one component keeps the other: (4, 5) becomes (7, 5), and the whole Position
    // property notifies once.
    node.set_x(7);
    node.set_scale_y(9);
    EXPECT_EQ(node.Position.Get(), Vec2(7, 5));
    EXPECT_EQ(node.Scale.Get(), Vec2(2, 9));
    EXPECT_EQ(position.calls, 2);
    EXPECT_EQ(scale.calls, 1);

    // A value that is not a number never equals, so it is written.
    node.set_y(std::numeric_limits<float>::quiet_NaN());
    // The three calls are the equal Set, the set_x to 7 and this write.
    EXPECT_EQ(position.calls, 3);
}

TEST(NodeBase, PropertiesAreFoundByNameAndComputedOnesFollowTheStoredOnes)
{
    NodeBaseProbe node(Atom("hero"));
    const char* names[] = {"Name", "Position", "Position3D", "Rotation", "Scale", "X", "Y", "Z", "ScaleX", "ScaleY"};
    for (const char* name : names)
        EXPECT_NE(node.FindProperty(Atom(name)), nullptr) << name;
    EXPECT_EQ(node.FindProperty(Atom("Visibility")), nullptr);
    EXPECT_EQ(node.FindProperty(Atom("Name"))->GetAsString(), "hero");

    EXPECT_TRUE(node.SetPropertyFromString("Position3D", "1 2 3"));
    EXPECT_EQ(node.get_position3d(), Vec3(1, 2, 3));
    EXPECT_FALSE(node.SetPropertyFromString("Position3D", "1 2")); // all three needed
    EXPECT_TRUE(node.SetPropertyFromString("X", "-4.5"));
    EXPECT_TRUE(node.SetPropertyFromString("ScaleY", "0.25"));
    // The text is put together from the stored properties: -4.5 came through X, while 2 and 3
    // remain from the earlier Position3D write.
    EXPECT_EQ(node.FindProperty(Atom("Position3D"))->GetAsString(), "-4.5 2 3");
    // Only ScaleY was written, so x keeps its default of 1.
    EXPECT_EQ(node.FindProperty(Atom("Scale"))->GetAsString(), "1 0.25");
    EXPECT_EQ(node.FindProperty(Atom("ScaleY"))->GetType(), vexo::properties::kTypeFloat);

    // A user property cannot shadow a property of the node.
    node.AddUserProperty(Atom("Position"), std::string("shadow"));
    // The addresses are compared, since a lookup by name could otherwise return the user property
    // just added.
    EXPECT_EQ(node.FindProperty(Atom("Position")), &node.Position);
}

TEST(NodeBase, AttributeForms)
{
    // The last four fields are the state expected after the attribute. Refused rows repeat the
    // starting nines, so a value that fails halfway, like "2 3 wide", must not leave its first
    // numbers behind.
    struct Case {
        const char* name;
        const char* value;
        bool accepted;
        Vec2 position;
        float z;
        float rotation;
        Vec2 scale;
    };
    // Every case starts from Position (9, 9), Z 9, Rotation 9, Scale (9, 9).
    const Case cases[] = {
        {"Position", "5 6 7", true, {5, 6}, 7, 9, {9, 9}},
        {"Position", "5 6", true, {5, 6}, 9, 9, {9, 9}},
        {"Position", "5,6", true, {5, 6}, 9, 9, {9, 9}},
        {"Position", "5", false, {9, 9}, 9, 9, {9, 9}},
        {"Position", "", false, {9, 9}, 9, 9, {9, 9}},
        {"Rotation", "0 0 1.25", true, {9, 9}, 9, 1.25f, {9, 9}},
        {"Rotation", "1.25", true, {9, 9}, 9, 1.25f, {9, 9}},
        {"Rotation", "1.5 2", false, {9, 9}, 9, 9, {9, 9}}, // neither three numbers nor one
        {"Rotation", "turn", false, {9, 9}, 9, 9, {9, 9}},
        {"Scale", "2", false, {9, 9}, 9, 9, {9, 9}},
        {"Scale", "2 3 4", true, {9, 9}, 9, 9, {2, 3}},
        {"Scale", "2 3 wide", false, {9, 9}, 9, 9, {9, 9}}, // a word after the numbers
        {"X", "1", true, {1, 9}, 9, 9, {9, 9}},
        {"ScaleX", "3", true, {9, 9}, 9, 9, {3, 9}},
        {"Position3D", "1 2 3", true, {1, 2}, 3, 9, {9, 9}},
        {"Position3D", "1 2", false, {9, 9}, 9, 9, {9, 9}},
        {"Z", "-2", true, {9, 9}, -2, 9, {9, 9}},
        {"Unknown", "1", false, {9, 9}, 9, 9, {9, 9}},
        {"position", "1 2", false, {9, 9}, 9, 9, {9, 9}},
    };
    scenetest::NoProvider provider;
    // A fresh node per case keeps the rows independent. No value string contains a 9, so a field
    // that still reads 9 was not written.
    for (const Case& c : cases) {
        NodeBaseProbe node;
        node.Position.Set(Vec2(9, 9));
        node.Z.Set(9);
        node.Rotation.Set(9);
        node.Scale.Set(Vec2(9, 9));
        // Names the attribute and its value in any failure below, as the checks themselves do not
        // show which row is running.
        SCOPED_TRACE(std::string(c.name) + "=\"" + c.value + "\"");
        EXPECT_EQ(node.OnAttribute(provider, c.name, c.value), c.accepted);
        EXPECT_EQ(node.Position.Get(), c.position);
        EXPECT_EQ(node.Z.Get(), c.z);
        EXPECT_EQ(node.Rotation.Get(), c.rotation);
        EXPECT_EQ(node.Scale.Get(), c.scale);
    }
    // Name is tested apart because the table has no column for it.
    NodeBaseProbe named;
    EXPECT_TRUE(named.OnAttribute(provider, "Name", "door"));
    EXPECT_EQ(named.Name.Get(), Atom("door"));
    // This class takes neither text nor child elements, so both calls must report false.
    EXPECT_FALSE(named.OnText(provider, "text"));
    EXPECT_FALSE(named.OnNode(provider, "Node"));
}

TEST(NodeBase, DecompositionGivesPositionRotationAndRowLengths)
{
    // Rotation and scale have separate expected values because decomposing need not return what
    // was set. A quarter turn with scale (2, 3) gives the rows (0, -3) and (2, 0), whose lengths
    // are 3 and 2.
    struct Case {
        Vec2 position;
        float rotation;
        Vec2 scale;
        float expectedRotation;
        Vec2 expectedScale;
    };
    const float full = vexo::lib3d::node::kNodeFullTurn;
    const Case cases[] = {
        {{3, 4}, 0.5f, {2, 2}, 0.5f, {2, 2}},       // uniform scale: any angle comes back
        {{0, 0}, 2.5f, {1.5f, 1.5f}, 2.5f, {1.5f, 1.5f}},
        {{0, 0}, -0.5f, {1, 1}, full - 0.5f, {1, 1}}, // below the axis: the full turn minus
        {{0, 0}, kPi, {2, 3}, full - kPi, {2, 3}},   // multiples of pi keep any scale (sin pi < 0 in float)
        {{0, 0}, kPi / 2, {2, 3}, kPi / 2, {3, 2}},  // at a quarter turn the row lengths swap
        {{7, 8}, 0, {1, 1}, full, {1, 1}},          // unrotated: the full turn, not 0
    };
    for (const Case& c : cases) {
        NodeBaseProbe source;
        source.Position.Set(c.position);
        source.Rotation.Set(c.rotation);
        source.Scale.Set(c.scale);
        NodeBaseProbe node;
        // The matrix is built by one node and taken apart by another, so nothing but its numbers
        // carries the placement over.
        node.set_local_transform(source.get_local_transform());
        // Position, Rotation and Scale are each written once.
        EXPECT_EQ(node.invalidations, 3);
        EXPECT_EQ(node.Position.Get(), c.position);
        // The tolerance is smaller than the gap of about 7.6e-6 between kNodeFullTurn and the
        // float two pi, so using the wrong one in the decomposition would show here.
        EXPECT_NEAR(node.Rotation.Get(), c.expectedRotation, 2e-6f);
        EXPECT_NEAR(node.Scale.Get().x, c.expectedScale.x, 1e-5f);
        EXPECT_NEAR(node.Scale.Get().y, c.expectedScale.y, 1e-5f);
    }
}

TEST(NodeBase, IdentityDecomposesToDefaultsWhenFlaggedAndToTheFullTurnWhenNot)
{
    NodeBaseProbe flagged;
    flagged.Position.Set(Vec2(1, 2));
    flagged.Rotation.Set(1);
    // A default Transform2D carries the identity flag, which resets all three properties to their
    // defaults and does not go through the angle.
    flagged.set_local_transform(Transform2D());
    EXPECT_EQ(flagged.Position.Get(), Vec2(0, 0));
    EXPECT_EQ(flagged.Rotation.Get(), 0.0f);
    EXPECT_EQ(flagged.Scale.Get(), Vec2(1, 1));
    // Property writes alone lead to an unflagged rebuild, so the flag here shows that the matrix
    // passed in is kept after the three writes.
    EXPECT_TRUE(flagged.get_local_transform().identity);

    NodeBaseProbe plain;
    // The same numbers without the flag are decomposed like any other matrix, and an unrotated one
    // yields the full turn.
    plain.set_local_transform(Transform2D(1, 0, 0, 0, 1, 0));
    EXPECT_EQ(plain.Rotation.Get(), 6.2831778f);
    EXPECT_EQ(plain.Scale.Get(), Vec2(1, 1));
    vexo::xml::ElementWriter writer("Node");
    plain.save_attributes(writer);
    // The full turn is not the default rotation, so it is saved, shortened to six significant
    // digits. Position and Scale are at their defaults and left out.
    EXPECT_EQ(writer.ToXml(), "<Node Rotation=\"6.28318\"/>");
}

TEST(NodeBase, ZeroLengthRowDecomposesToAngleZeroNotNaN)
{
    // The first row's two scale parts are zero in both matrices, and the second matrix still has a
    // 2 in its other row. A first row of length zero is therefore enough to give angle 0, where
    // dividing by the length would give NaN.
    for (const Transform2D& m : {Transform2D(0, 0, 5, 0, 0, 6), Transform2D(0, 0, 5, 0, 2, 6)}) {
        NodeBaseProbe node;
        node.set_local_transform(m);
        EXPECT_EQ(node.Rotation.Get(), 0.0f);
        EXPECT_EQ(node.Scale.Get().x, 0.0f);
        EXPECT_EQ(node.Position.Get(), Vec2(5, 6));
    }
    // Checks the helper directly with zero components, apart from the node around it.
    EXPECT_EQ(vexo::lib3d::node::RowAngle(0, 0, 1), 0.0f);
}

TEST(NodeBase, CopyTakesNamePlacementCacheAndUserPropertiesButNoListeners)
{
    NodeBaseProbe source(Atom("original"));
    source.Position.Set(Vec2(1, 2));
    source.Z.Set(3);
    source.Rotation.Set(0.5f);
    source.Scale.Set(Vec2(2, 2));
    source.AddUserProperty(Atom("Score"), 42);
    // Taken by value, so the comparison below does not depend on what the source's cache holds
    // later.
    const Transform2D cached = source.get_local_transform();
    NodeBaseCounter listener;
    // Connected before the copy is made; otherwise the test could not show that listeners stay
    // behind.
    source.Position.ConnectPlain(&listener, &NodeBaseCounter::Hit);

    NodeBaseProbe copy(source);
    EXPECT_EQ(copy.Name.Get(), Atom("original"));
    EXPECT_EQ(copy.Position.Get(), Vec2(1, 2));
    EXPECT_EQ(copy.Z.Get(), 3.0f);
    EXPECT_EQ(copy.Rotation.Get(), 0.5f);
    EXPECT_EQ(copy.Scale.Get(), Vec2(2, 2));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(copy.get_local_transform().m[i], cached.m[i]);
    ASSERT_NE(copy.FindProperty(Atom("Score")), nullptr);
    EXPECT_EQ(copy.FindProperty(Atom("Score"))->GetAsString(), "42");
    // The user property must be a separate object in the copy, not one shared with the source.
    EXPECT_NE(copy.FindProperty(Atom("Score")), source.FindProperty(Atom("Score")));
    // The copy's computed properties act on the copy.
    copy.FindProperty(Atom("X"))->SetFromString("10");
    EXPECT_EQ(copy.Position.Get(), Vec2(10, 2));
    EXPECT_EQ(source.Position.Get(), Vec2(1, 2));
    // The write through the copy's X reached neither the source's position nor the listener
    // connected to it.
    EXPECT_EQ(listener.calls, 0);
    // The copy's own listener works: its transform follows its writes.
    EXPECT_EQ(copy.get_local_transform().m[2], 10.0f);
}

TEST(NodeBase, SaveRemovesDefaultsAndWritesTheRestWithPercentG)
{
    // Each row compares the whole element, so the order of the attributes counts as well. Negative
    // zero equals the default 0 and is left out, while 1e-7 is kept and written as 1e-07.
    struct Case {
        Vec2 position;
        float z;
        Vec2 scale;
        float rotation;
        const char* name;
        const char* xml;
    };
    const Case cases[] = {
        {{0, 0}, 0, {1, 1}, 0, "", "<Node/>"},
        {{0, 0}, 0, {1, 1}, 0, "door", "<Node Name=\"door\"/>"},
        {{-0.0f, 0}, 0, {1, 1}, -0.0f, "", "<Node/>"},
        {{1.5f, -2}, 0.125f, {2, 1}, 0.3f, "a b",
         "<Node Position=\"1.5 -2\" Z=\"0.125\" Scale=\"2 1\" Rotation=\"0.3\" Name=\"a b\"/>"},
        {{1e-7f, 0}, 0, {1, 1}, 0, "", "<Node Position=\"1e-07 0\"/>"},
    };
    for (const Case& c : cases) {
        NodeBaseProbe node{Atom(c.name)};
        node.Position.Set(c.position);
        node.Z.Set(c.z);
        node.Scale.Set(c.scale);
        node.Rotation.Set(c.rotation);
        vexo::xml::ElementWriter writer("Node");
        // Stale values of the five attributes are removed.
        for (const char* attribute : {"Position", "Z", "Scale", "Rotation", "Name"})
            writer.SetAttribute(attribute, "stale");
        // Saving has to remove an attribute whose property is at its default and not just skip it,
        // or "stale" would remain in the output.
        node.save_attributes(writer);
        EXPECT_EQ(writer.ToXml(), c.xml);
    }
}

} // namespace
