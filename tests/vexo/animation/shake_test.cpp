// Shake animations with a seeded generator: the bounds of every value and the
// restored base, the draw order of vector components, Reset, and the
// "Shake" element with its defaults, the types that make no animation and
// a destroyed node.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/animation_test_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/shake.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/random.h"

namespace {

using vexo::Atom;
using vexo::animation::Shake;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;
using Vec2 = vexo::math::Vector2<float>;
using Vec3 = vexo::math::Vector3<float>;

// The value a draw r gives: base + (2r - 1) x amplitude x fade, as the float
// steps compute it.
float Expected(float base, float amplitude, float fade, int draw)
{
    // A draw lies between 0 and 32767, so r runs from 0 to 1. Draw 0 gives base - amplitude x
    // fade, and draw 32767 gives base + amplitude x fade.
    const float r = static_cast<float>(draw) / 32767.0f;
    return ((amplitude - -amplitude) * r + -amplitude) * fade + base;
}

TEST(Shake, EveryValueLiesWithinTheShrinkingRangeAndTheEndRestoresTheBase)
{
    vexo::SeedRand(7);
    float value = 5;
    Shake<float> shake([&value] { return value; }, [&value](const float& v) { value = v; });
    shake.amplitude = 2;
    float elapsed = 0;
    bool moved = false;
    for (int i = 0; i < 9; ++i) {
        elapsed += 0.1f;
        EXPECT_EQ(shake.Update(0.1f), 0.0f);
        // The allowed distance shrinks linearly with time: 1.8 after the first step, 0.2 after the
        // ninth. The small extra covers the rounding that builds up from adding 0.1 repeatedly.
        EXPECT_LE(std::fabs(value - 5), 2 * (1 - elapsed) + 1e-5) << i;
        // The bound alone would also hold for a shake that never changed anything, so at least one
        // different value is required.
        moved |= value != 5;
    }
    EXPECT_TRUE(moved);
    EXPECT_NEAR(shake.Update(0.3f), 0.2f, 1e-5); // past 1 s: the base again
    EXPECT_EQ(value, 5);
    EXPECT_EQ(shake.Update(0.2f), 0.2f);

    // Reset: the whole duration again, around the first base.
    value = 100;
    // The value of 100 is a decoy. The base read at the first update is kept across Reset, so the
    // shake stays around 5, within 1 at half time, and ends on 5.
    shake.Reset();
    shake.Update(0.5f);
    EXPECT_LE(std::fabs(value - 5), 1.0f + 1e-5);
    shake.Update(0.6f);
    EXPECT_EQ(value, 5);
}

// Seeding again with the same number replays the draws collected first, so each component can be
// matched to its own draw. Changing the order or number of draws would change every seeded result.
TEST(Shake, DrawsOnePerComponentInTheOrderZYX)
{
    // The generator's numbers for the seed, taken in order.
    vexo::SeedRand(11);
    int draws[6];
    for (int& d : draws)
        d = vexo::Rand();

    vexo::SeedRand(11);
    Vec3 value3(1, 2, 3);
    Shake<Vec3> shake3([&value3] { return value3; }, [&value3](const Vec3& v) { value3 = v; });
    shake3.amplitude = Vec3(10, 20, 30);
    // A quarter of the default second has passed, so the fade factor is 0.75 for all three
    // components.
    shake3.Update(0.25f);
    EXPECT_FLOAT_EQ(value3.z, Expected(3, 30, 0.75f, draws[0]));
    EXPECT_FLOAT_EQ(value3.y, Expected(2, 20, 0.75f, draws[1]));
    EXPECT_FLOAT_EQ(value3.x, Expected(1, 10, 0.75f, draws[2]));

    vexo::SeedRand(11);
    Vec2 value2(1, 2);
    Shake<Vec2> shake2([&value2] { return value2; }, [&value2](const Vec2& v) { value2 = v; });
    // An amplitude of 0 still uses up a draw: y takes the first number and stays at 2, and x gets
    // the second.
    shake2.amplitude = Vec2(10, 0); // along x only
    shake2.Update(0.5f);
    EXPECT_FLOAT_EQ(value2.y, 2);
    EXPECT_FLOAT_EQ(value2.x, Expected(1, 10, 0.5f, draws[1]));
    // The next number from the generator is the third one, which shows that the update took
    // exactly two.
    EXPECT_EQ(vexo::Rand(), draws[2]) << "two draws taken";

    vexo::SeedRand(11);
    double valueD = 1;
    Shake<double> shakeD([&valueD] { return valueD; }, [&valueD](const double& v) { valueD = v; });
    shakeD.amplitude = 4;
    shakeD.Update(0.5f);
    // The range from -4 to 4 is 8r - 4, halved by the fade at half time and added to the base of
    // 1. The steps are in double, since float steps would miss this precision.
    EXPECT_DOUBLE_EQ(valueD, (8.0 * (draws[0] / 32767.0) - 4.0) * 0.5 + 1.0);
}

// The base is read and set again within the same update, so the value stays 5 and the 0.5 s beyond
// the duration comes back.
TEST(Shake, AFirstUpdateBeyondTheDurationLeavesTheValueAlone)
{
    float value = 5;
    Shake<float> shake([&value] { return value; }, [&value](const float& v) { value = v; });
    shake.amplitude = 2;
    EXPECT_FLOAT_EQ(shake.Update(1.5f), 0.5f);
    EXPECT_EQ(value, 5);
    shake.duration = -1; // a negative duration ends at once
    shake.Reset();
    // What is left over never exceeds the step itself: 0.2 s against a duration of -1 returns 0.2,
    // not 1.2.
    EXPECT_FLOAT_EQ(shake.Update(0.2f), 0.2f);
    EXPECT_EQ(value, 5);
}

class ShakeElement : public ::testing::Test {
protected:
    // The element becomes animation "a" of a file with a fresh name and starts on load, but it
    // first moves at the next call of Frames. A malformed element already throws here, from load.
    NodeAnimations& Play(Node& node, const std::string& element)
    {
        const std::string file = animationtest::FreshName("shake");
        files.Add(file,
                  "<Animations><XmlAnimation Name=\"a\" StartOnLoad=\"1\">" + element + "</XmlAnimation></Animations>");
        node.get_animations().load(file);
        return node.get_animations();
    }
    static void Frames(int count, float dt = 0.25f)
    {
        for (int i = 0; i < count; ++i)
            vexo::animate::Soul::Creator::Update(dt);
    }

    // Declared before the node, so the files outlive it when the fixture is destroyed.
    scenetest::SceneFiles files;
    Node node{Atom("n"), nullptr};
};

TEST_F(ShakeElement, DurationsAmplitudesAndTypes)
{
    // The frame counts include one update past the end. Four steps of 0.25 s land exactly on 1 s,
    // which is not yet over, so the fifth restores the base; 2 s needs nine.
    struct Case {
        const char* element;
        float frames; // updates of 0.25 s until the base is back
        bool moves;   // whether Z leaves 5 meanwhile
    };
    const Case cases[] = {
        {R"(<Shake Property="Z" Amplitude="2" Duration="1"/>)", 5, true},
        {R"(<Shake Property="Z" Amplitude="2"/>)", 5, true},              // 1 s
        {R"(<Shake Property="Z" Amplitude="2" Duration="0"/>)", 5, true}, // 0 means 1 s
        {R"(<Shake Property="Z" Amplitude="2" Duration="2"/>)", 9, true},
        {R"(<Shake Property="Z" Amplitude="big"/>)", 5, false}, // shakes by 0
        {R"(<Shake Property="Z"/>)", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Each case starts from the same seed, so its draws do not depend on the cases before it.
        vexo::SeedRand(3);
        Node n(Atom("n"), nullptr);
        n.Z.Set(5);
        NodeAnimations& set = Play(n, c.element);
        bool moved = false;
        for (int i = 1; i < c.frames; ++i) {
            Frames(1);
            // Movement is collected over all frames because single ones may show the base: at
            // exactly 1 s the fade is 0 and Z is 5 again, although the animation is still playing.
            moved |= n.Z.Get() != 5;
            EXPECT_TRUE(set.is_playing(Atom("a")));
        }
        EXPECT_EQ(moved, c.moves);
        Frames(1);
        EXPECT_EQ(n.Z.Get(), 5);
        EXPECT_FALSE(set.is_playing(Atom("a")));
    }
}

TEST_F(ShakeElement, VectorsShakePerComponentAndOtherTypesMakeNoAnimation)
{
    vexo::SeedRand(5);
    node.Position.Set(Vec2(10, 20));
    Play(node, R"(<Shake Property="Position" Amplitude="10 0" Duration="1"/>)");
    Frames(1);
    EXPECT_EQ(node.Position.Get().y, 20);
    EXPECT_NE(node.Position.Get().x, 10);
    // After 0.25 s of 1 s the fade is 0.75, so x can be at most 10 x 0.75 = 7.5 away from its
    // base.
    EXPECT_LE(std::fabs(node.Position.Get().x - 10), 7.5f);
    Frames(4);
    EXPECT_EQ(node.Position.Get(), Vec2(10, 20));

    node.AddUserProperty(Atom("Label"), std::string("x"));
    // These properties, of unsuitable type or missing, let the file load without an error; there
    // is simply no animation to find under the name.
    for (const char* property : {"Visibility", "Label", "Nope", "Name"}) {
        SCOPED_TRACE(property);
        Node n(Atom("n"), nullptr);
        n.AddUserProperty(Atom("Label"), std::string("x"));
        NodeAnimations& set = Play(n, std::string("<Shake Property=\"") + property + "\" Amplitude=\"1\"/>");
        EXPECT_EQ(set.find(Atom("a")), nullptr);
    }
    // An unreadable Duration, an unknown attribute and a child element are refused while loading,
    // unlike the unreadable Amplitude above, which counts as 0.
    for (const char* element : {R"(<Shake Property="Z" Duration="long"/>)", R"(<Shake Property="Z" Amp="1"/>)",
                                R"(<Shake Property="Z"><Pause/></Shake>)"}) {
        SCOPED_TRACE(element);
        EXPECT_THROW(Play(node, element), vexo::Gluck);
    }
}

TEST_F(ShakeElement, ADestroyedNodeIsNeverTouchedAndAStoppedShakeLeavesItsValue)
{
    Node* child = new Node(Atom("C"), &node);
    NodeAnimations& set = Play(node, R"(<Shake Child="C" Property="Z" Amplitude="3" Duration="5"/>)");
    Frames(1);
    // The child goes in the middle of the run. The next frame must notice that and end the
    // animation instead of writing to freed memory.
    delete child;
    Frames(1);
    EXPECT_FALSE(set.is_playing(Atom("a")));

    vexo::SeedRand(9);
    Node other(Atom("other"), nullptr);
    other.Z.Set(1);
    NodeAnimations& again = Play(other, R"(<Shake Property="Z" Amplitude="3" Duration="5"/>)");
    Frames(1);
    const float shaken = other.Z.Get();
    EXPECT_NE(shaken, 1);
    // Only running past the duration restores the base. Stopping leaves Z at the last shaken
    // value, and the frame after it changes nothing.
    again.stop(Atom("a"));
    Frames(1);
    EXPECT_EQ(other.Z.Get(), shaken);
}

} // namespace
