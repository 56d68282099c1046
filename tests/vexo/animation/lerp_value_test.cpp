// Value interpolation: the values and left-over times of LerpValue for every
// value type, when getters are read, curves, and the node fade that switches
// visibility.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "vexo/animation/fade.h"
#include "vexo/animation/lerp_value.h"
#include "vexo/lib3d/node/node.h"

namespace {

using vexo::Atom;
using vexo::Color;
using vexo::animation::Fade;
using vexo::animation::LerpValue;
using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;
using Vec3 = vexo::math::Vector3<float>;
using Rect = vexo::math::Rect<float>;

// An interpolation that records every value it sets.
template <class T>
struct Recorded {
    // The setter captures this, so a copied Recorded would still append to the first object's
    // vector. The vector is declared before the interpolation, so it exists before the setter can
    // run and outlives it.
    Recorded() : lerp([this](const T& v) { values.push_back(v); }) {}
    std::vector<T> values;
    LerpValue<T> lerp;
};

// Steps of 0.25 add up without rounding, so exact comparison works. The fourth update lands
// exactly on 1 s, sets 10 and reports nothing left over. Only the fifth goes past the duration: it
// sets 10 once more and hands back its whole 0.25.
TEST(LerpValue, MovesAFloatAndEndsStrictlyPastItsDuration)
{
    Recorded<float> r;
    r.lerp.from = 0.0f;
    r.lerp.to = 10.0f;
    EXPECT_EQ(r.lerp.duration, 1.0f); // the default
    std::vector<float> left;
    for (int i = 0; i < 5; ++i)
        left.push_back(r.lerp.Update(0.25f));
    EXPECT_EQ(r.values, std::vector<float>({2.5f, 5.0f, 7.5f, 10.0f, 10.0f}));
    EXPECT_EQ(left, std::vector<float>({0.0f, 0.0f, 0.0f, 0.0f, 0.25f}));
    EXPECT_EQ(r.lerp.Update(0.25f), 0.25f); // ended: all of dt, no value
    EXPECT_EQ(r.values.size(), 5u);
}

// The value is held at the end rather than extrapolated: 1.5 s of a 1 s run sets 10, not 15, and
// returns the 0.5 s that was not needed.
TEST(LerpValue, OneLongStepSetsTheEndValue)
{
    Recorded<float> r;
    r.lerp.to = 10.0f;
    EXPECT_EQ(r.lerp.Update(1.5f), 0.5f);
    EXPECT_EQ(r.values, std::vector<float>({10.0f}));
}

// At 0.99 of the way the exact values are 9.9 and -9.9. Rounding to nearest would give 10 and -10,
// and rounding down would give -10 for the negative one.
TEST(LerpValue, IntegersTruncateTowardZero)
{
    for (const int to : {10, -10}) {
        Recorded<int> r;
        r.lerp.to = to;
        r.lerp.Update(0.99f);
        EXPECT_EQ(r.values.back(), to > 0 ? 9 : -9);
    }
    Recorded<int> wide; // a span beyond int: no overflow, held at the end of the range
    // The distance is 4,000,000,000, nearly twice the largest int, so it cannot be computed in
    // int. The end itself fits; the result passes the int range only where the curve rises above
    // about 1.037.
    wide.lerp.from = -2000000000;
    wide.lerp.to = 2000000000;
    wide.lerp.curve = vexo::animation::EaseOutElastic; // overshoots
    wide.lerp.Update(0.3f);
    EXPECT_EQ(wide.values.back(), 2147483647);
}

// Halfway, red and blue are blended to 0.5 while alpha is still the starting 0.5; blending alpha
// too would give 0.75. The second update reaches 1.1 s and sets the end colour whole, alpha
// included.
TEST(LerpValue, AColourKeepsFromsAlphaUntilTheFinalValue)
{
    Recorded<Color> r;
    EXPECT_EQ(r.lerp.from, Color(0, 0, 0, 1)); // black with alpha 1 to start with
    r.lerp.from = Color(1, 0, 0, 0.5f);
    r.lerp.to = Color(0, 0, 1, 1);
    r.lerp.Update(0.5f);
    EXPECT_EQ(r.values.back(), Color(0.5f, 0, 0.5f, 0.5f));
    r.lerp.Update(0.6f);
    EXPECT_EQ(r.values.back(), Color(0, 0, 1, 1));
}

TEST(LerpValue, EveryValueTypeMovesPerComponent)
{
    Recorded<double> d;
    d.lerp.from = 1.0;
    d.lerp.to = 3.0;
    d.lerp.Update(0.5f);
    EXPECT_EQ(d.values.back(), 2.0);

    // With from left unset the movement starts at zero, so a quarter of (2, -4) is (0.5, -1). The
    // rectangle below relies on the same default.
    Recorded<Vec2> v2;
    v2.lerp.to = Vec2(2, -4);
    v2.lerp.Update(0.25f);
    EXPECT_EQ(v2.values.back(), Vec2(0.5f, -1));

    Recorded<Vec3> v3;
    v3.lerp.from = Vec3(1, 1, 1);
    v3.lerp.to = Vec3(3, 5, -1);
    v3.lerp.Update(0.5f);
    EXPECT_EQ(v3.values.back(), Vec3(2, 3, 0));

    Recorded<Rect> rect;
    rect.lerp.to = Rect(10, 20, 30, 40);
    rect.lerp.Update(0.5f);
    EXPECT_EQ(rect.values.back(), Rect(5, 10, 15, 20));
}

TEST(LerpValue, TheCurveShapesTheWay)
{
    Recorded<float> r;
    r.lerp.to = 10.0f;
    r.lerp.duration = 2.0f;
    r.lerp.curve = vexo::animation::EaseInQuad;
    r.lerp.Update(1.0f);
    EXPECT_EQ(r.values.back(), 2.5f);
}

TEST(LerpValue, GettersAreReadAtTheFirstUpdateAndAfterReset)
{
    float source = 1.0f, target = 5.0f;
    int fromReads = 0, toReads = 0;
    Recorded<float> r;
    r.lerp.get_from = [&] {
        ++fromReads;
        return source;
    };
    r.lerp.get_to = [&] {
        ++toReads;
        return target;
    };
    source = 2.0f; // read when it first runs, not when it is built
    target = 6.0f;
    // Both getters run here and see 2 and 6, so halfway is 4. At 0.75 s the stored pair still
    // counts: 2 + 4 x 0.75 = 5, whatever the target has become.
    r.lerp.Update(0.5f);
    EXPECT_EQ(r.values.back(), 4.0f);
    target = 100.0f; // not read again without update_to
    r.lerp.Update(0.25f);
    EXPECT_EQ(r.values.back(), 5.0f);
    EXPECT_EQ(fromReads, 1);
    EXPECT_EQ(toReads, 1);

    r.lerp.Update(0.5f); // ended
    // Reset makes the next update call the getters again. The source is still 2 and the target is
    // now 100, so halfway is 2 + 98 x 0.5 = 51.
    r.lerp.Reset();
    r.lerp.Update(0.5f);
    EXPECT_EQ(r.values.back(), 51.0f);
    EXPECT_EQ(fromReads, 2);
}

// Each update blends from the stored start to the target of that moment, so a moved target makes
// the value jump: 0.5 of 10 is 5, then 0.75 of 20 is 15. The last step reads the target as well
// and ends on 30.
TEST(LerpValue, UpdateToFollowsAMovingTarget)
{
    float source = 0.0f, target = 10.0f;
    Recorded<float> r;
    r.lerp.get_from = [&] { return source; };
    r.lerp.get_to = [&] { return target; };
    r.lerp.update_to = true;
    r.lerp.Update(0.5f);
    EXPECT_EQ(r.values.back(), 5.0f);
    source = 50.0f; // from stays the value read at the first update
    target = 20.0f;
    r.lerp.Update(0.25f);
    EXPECT_EQ(r.values.back(), 15.0f);
    target = 30.0f;
    r.lerp.Update(0.5f);
    EXPECT_EQ(r.values.back(), 30.0f);
}

TEST(LerpValue, EmptyFunctionsFailWhenUsed)
{
    // Building with an empty setter is accepted; the exception comes from calling the empty
    // std::function during Update. The same holds for a curve set to null.
    LerpValue<float> noSetter{LerpValue<float>::Setter()};
    EXPECT_THROW(noSetter.Update(0.1f), std::bad_function_call);
    Recorded<float> noCurve;
    noCurve.lerp.curve = nullptr;
    EXPECT_THROW(noCurve.lerp.Update(0.1f), std::bad_function_call);
}

TEST(LerpValue, ADurationOfZeroEndsAtTheFirstStepWithTime)
{
    Recorded<float> r;
    r.lerp.to = 3.0f;
    r.lerp.duration = 0.0f;
    // A step of zero is not strictly past a duration of zero, so the value is set and the
    // interpolation goes on. The next step is past it and returns all of its time.
    EXPECT_EQ(r.lerp.Update(0.0f), 0.0f);
    EXPECT_EQ(r.values.back(), 3.0f); // k = 1, not 0 / 0
    EXPECT_EQ(r.lerp.Update(0.1f), 0.1f);
}

// ---- Fade ----

struct FadeTree {
    FadeTree() : parent(new Node(Atom("parent"), nullptr)), node(new Node(Atom("node"), parent.get()))
    {
        parent->set_visibility_root(true);
    }
    std::unique_ptr<Node> parent;
    // Owned by the parent: resetting parent destroys this node too and leaves the pointer
    // dangling.
    Node* node;
};

// Opacity falls from 1 to 0 over one second, and visibility follows from comparing the node's own
// opacity with 0.01. With the parent at 0.001, a check of the combined opacity would hide the node
// at the first update.
TEST(FadeAnimation, FadingOutHidesTheNodeBelowOnePercentOfItsOwnOpacity)
{
    FadeTree tree;
    tree.parent->Opacity.Set(0.001f); // inherited opacity plays no part
    Fade fade(tree.node, 1.0f, true);
    EXPECT_EQ(fade.Update(0.5f), 0.0f);
    EXPECT_EQ(tree.node->Opacity.Get(), 0.5f);
    EXPECT_TRUE(tree.node->Visibility.Get());
    fade.Update(0.49f);
    EXPECT_NEAR(tree.node->Opacity.Get(), 0.01f, 1e-6f);
    // After 0.99 s rounding may leave the opacity on either side of 0.01, so the expected
    // visibility is taken from the opacity actually reached. The next step, to about 0.005, is
    // clearly below.
    EXPECT_EQ(tree.node->Visibility.Get(), tree.node->Opacity.Get() >= 0.01f);
    fade.Update(0.005f);
    EXPECT_FALSE(tree.node->Visibility.Get());
    EXPECT_GT(fade.Update(0.5f), 0.0f);
    EXPECT_EQ(tree.node->Opacity.Get(), 0.0f);
    // Still applied after the end.
    tree.node->Visibility.Set(true);
    EXPECT_EQ(fade.Update(0.1f), 0.1f);
    EXPECT_FALSE(tree.node->Visibility.Get());
}

TEST(FadeAnimation, FadingInStartsFromTheCurrentOpacityAndShowsTheNode)
{
    FadeTree tree;
    tree.node->Opacity.Set(0.0f);
    tree.node->Visibility.Set(false);
    Fade fade(tree.node, 2.0f, false);
    tree.node->Opacity.Set(0.5f); // read at the first update
    // Half of the two seconds from 0.5 to 1 gives 0.75. Had the fade stored the opacity of 0
    // present at its construction, this would be 0.5.
    fade.Update(1.0f);
    EXPECT_EQ(tree.node->Opacity.Get(), 0.75f);
    EXPECT_TRUE(tree.node->Visibility.Get());
    EXPECT_EQ(fade.get_node(), tree.node);
}

TEST(FadeAnimation, ANodeDestroyedMeanwhileEndsTheFade)
{
    FadeTree tree;
    Fade fade(tree.node, 1.0f, true);
    fade.Update(0.5f);
    // Destroying the parent takes the node with it. The fade notices this by itself: it reports a
    // null node and returns its whole step.
    tree.parent.reset();
    EXPECT_EQ(fade.get_node(), nullptr);
    EXPECT_EQ(fade.Update(0.1f), 0.1f);
}

} // namespace
