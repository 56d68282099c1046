// The 2D transform of nodes: products, inverse and point mapping with the
// identity-flag rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vexo/math/matrix.h"

namespace {

using vexo::math::Transform2D;
using Vec2 = vexo::math::Vector2<float>;

void ExpectElements(const Transform2D& t, const float (&expected)[9], float tolerance = 1e-5f)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(t.m[i], expected[i], tolerance) << "element " << i;
}

// A transform whose third row is not 0 0 1, to tell the two products apart.
Transform2D Projective()
{
    Transform2D t(1, 2, 3, 4, 5, 6);
    t.m[6] = 0.5f;
    t.m[7] = 0.25f;
    t.m[8] = 2.0f;
    return t;
}

TEST(Transform2D, AffineProductUsesTheTopRowsAndAFlaggedLeftSideCopiesTheRight)
{
    const Transform2D a(2, 0, 10, 0, 3, 20);
    const Transform2D b = Projective();
    const Transform2D ab = a * b;
    ExpectElements(ab, {2, 4, 16, 12, 15, 38, 0, 0, 1});
    EXPECT_FALSE(ab.identity);

    // Flagged left side: the right side as it is, flag included.
    const Transform2D flagged;
    const Transform2D copy = flagged * b;
    ExpectElements(copy, {1, 2, 3, 4, 5, 6, 0.5f, 0.25f, 2}, 0);
    EXPECT_FALSE(copy.identity);
    EXPECT_TRUE((flagged * flagged).identity);
    // Unflagged identity values on the left: computed, so the flag is cleared.
    const Transform2D plain(1, 0, 0, 0, 1, 0);
    EXPECT_FALSE((plain * flagged).identity);
}

TEST(Transform2D, FullProductUsesAllNineElements)
{
    const Transform2D p = Projective();
    const Transform2D pp = vexo::math::FullProduct(p, p);
    ExpectElements(pp, {10.5f, 12.75f, 21, 27, 34.5f, 54, 2.5f, 2.75f, 7});
    EXPECT_FALSE(pp.identity);
    EXPECT_TRUE(vexo::math::FullProduct(Transform2D(), Transform2D()).identity);
}

TEST(Transform2D, InverseUndoesTheTransformAndClearsTheFlag)
{
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    const Transform2D t(2 * c, -3 * s, 10, 2 * s, 3 * c, -4);
    const Transform2D back = vexo::math::FullProduct(vexo::math::Inverse(t), t);
    ExpectElements(back, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    const Transform2D i = vexo::math::Inverse(Transform2D());
    ExpectElements(i, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
    EXPECT_FALSE(i.identity);

    // A singular transform is not caught: its inverse is not finite.
    EXPECT_FALSE(vexo::math::IsFinite(vexo::math::Inverse(Transform2D(0, 0, 5, 0, 1, 0))));
    EXPECT_TRUE(vexo::math::IsFinite(t));
}

TEST(Transform2D, PointMappingSkipsFlaggedTransforms)
{
    const Vec2 p = vexo::math::TransformPoint(Transform2D(0, -1, 10, 1, 0, 20), Vec2(3, 4));
    EXPECT_FLOAT_EQ(p.x, 6);
    EXPECT_FLOAT_EQ(p.y, 23);
    // A flag that lies about its elements shows that nothing is computed.
    Transform2D liar(5, 0, 100, 0, 5, 100);
    liar.identity = true;
    const Vec2 q = vexo::math::TransformPoint(liar, Vec2(3, 4));
    EXPECT_EQ(q, Vec2(3, 4));
}

} // namespace
