#include <gtest/gtest.h>

#include <cmath>

#include "vexo/math/frustum.h"
#include "vexo/math/matrix.h"

namespace {

using vexo::math::Affine2D;
using vexo::math::Frustum;
using vexo::math::Matrix;
using Rect = vexo::math::Rect<float>;
using vexo::math::Sphere;

void ExpectNear(const Matrix& a, const Matrix& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], tolerance) << "element " << i;
}

void ExpectRect(const Rect& r, float x, float y, float w, float h)
{
    EXPECT_NEAR(r.x, x, 1e-4f);
    EXPECT_NEAR(r.y, y, 1e-4f);
    EXPECT_NEAR(r.width, w, 1e-4f);
    EXPECT_NEAR(r.height, h, 1e-4f);
}

const Matrix kGeneral({2, 0, 1, 3, 1, 3, 0, -1, 0, 1, 4, 2, 1, 0, 0, 1});

TEST(Matrix, MultiplyIsRowByColumnAndIdentityLeavesUnchanged)
{
    Matrix m = kGeneral;
    m.Multiply(Matrix());
    EXPECT_EQ(m, kGeneral);
    Matrix i;
    i.Multiply(kGeneral);
    EXPECT_EQ(i, kGeneral);

    // Two translations in the last column (column vectors) add up; a scale
    // applied after a translation scales it.
    const Matrix scale({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    const Matrix move({1, 0, 0, 5, 0, 1, 0, 7, 0, 0, 1, 0, 0, 0, 0, 1});
    const Matrix sm = scale * move;
    EXPECT_FLOAT_EQ(sm(0, 3), 10.0f);
    EXPECT_FLOAT_EQ(sm(1, 3), 14.0f);
    EXPECT_FLOAT_EQ(sm(0, 0), 2.0f);
}

TEST(Matrix, InvertIdentityGeneralAndZeroFirstPivot)
{
    ExpectNear(Matrix::Invert(Matrix()), Matrix(), 0.0f);

    ExpectNear(kGeneral * Matrix::Invert(kGeneral), Matrix());
    ExpectNear(Matrix::Invert(kGeneral) * kGeneral, Matrix());

    // A row permutation: every diagonal element is 0, so the inverse exists
    // only thanks to the row swaps. Its inverse is its transpose.
    const Matrix permutation({0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0});
    const Matrix inverse = Matrix::Invert(permutation);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(inverse(r, c), permutation(c, r));
}

TEST(Matrix, SingularInverseGivesNonFiniteElementsWithoutThrowing)
{
    Matrix m = kGeneral;
    for (int r = 0; r < 4; ++r)
        m(r, 0) = 0.0f;
    Matrix inverse;
    EXPECT_NO_THROW(inverse = Matrix::Invert(m));
    bool nonFinite = false;
    for (float e : inverse.m)
        nonFinite = nonFinite || !std::isfinite(e);
    EXPECT_TRUE(nonFinite);
}

TEST(Matrix, FromAffine2DPutsTranslationInLastColumn)
{
    const Affine2D t(1, 2, 3, 4, 5, 6);
    const Matrix m = vexo::math::Matrix4FromAffine2D(t);
    const float expected[16] = {1, 2, 0, 3, 4, 5, 0, 6, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(m, Matrix(expected));
    EXPECT_TRUE(Affine2D().identity);
    EXPECT_FALSE(t.identity);
}

TEST(Geometry, TransformRect2D)
{
    const Rect r(10, 20, 30, 40);
    // The identity flag is trusted: the elements are not applied.
    Affine2D flagged(0, 1, 100, 1, 0, 100);
    flagged.identity = true;
    ExpectRect(vexo::math::TransformRect2D(r, flagged), 10, 20, 30, 40);

    ExpectRect(vexo::math::TransformRect2D(r, Affine2D(0, 1, 0, 1, 0, 0)), 20, 10, 40, 30);
    ExpectRect(vexo::math::TransformRect2D(r, Affine2D(-1, 0, 5, 0, 2, 1)), -35, 41, 30, 80);

    // Rotating a 10 x 10 square by 45 degrees: its bounding box is 10 sqrt(2) wide.
    const float c = std::cos(0.785398163f), s = std::sin(0.785398163f);
    const Rect rotated = vexo::math::TransformRect2D(Rect(0, 0, 10, 10), Affine2D(c, -s, 0, s, c, 0));
    ExpectRect(rotated, -10 * s, 0, 10 * std::sqrt(2.0f), 10 * std::sqrt(2.0f));
    EXPECT_GT(rotated.width, 10.0f);
}

TEST(Geometry, TransformRectTakesPointsAsRowVectors)
{
    // Translation read from m12, m13; m3 and m7 are ignored.
    const Matrix m({2, 0, 0, 99, 0, -1, 0, 99, 0, 0, 1, 0, 5, 6, 0, 1});
    ExpectRect(vexo::math::TransformRect(Rect(1, 2, 3, 4), m), 7, 0, 6, 4);
}

TEST(Geometry, RectIntersect)
{
    Rect a(0, 0, 10, 10);
    EXPECT_TRUE(a.intersect(Rect(5, -5, 10, 10)));
    ExpectRect(a, 5, 0, 5, 5);

    Rect b(0, 0, 10, 10);
    EXPECT_FALSE(b.intersect(Rect(20, 2, 5, 5)));
    ExpectRect(b, 0, 2, 0, 5); // no overlap in x: smaller start, size 0

    Rect c(0, 0, 10, 10);
    EXPECT_FALSE(c.intersect(Rect(10, 0, 5, 10))); // touching only
    EXPECT_EQ(c.width, 0.0f);
}

TEST(Geometry, PlaneNormalisesButKeepsPointFromGivenNormal)
{
    const vexo::math::Plane p({0, 0, 2}, 3);
    EXPECT_FLOAT_EQ(p.normal.z, 1.0f);
    EXPECT_FLOAT_EQ(p.point.z, 6.0f);
    EXPECT_FLOAT_EQ(p.distance, 3.0f);
    const vexo::math::Plane zero({0, 0, 0}, 1);
    EXPECT_EQ(zero.normal, vexo::math::Vector3<float>(0, 0, 0));
}

TEST(Geometry, FrustumClassify)
{
    const Frustum ortho = Frustum::Orthographic(1, 100, -50, 50, -40, 40);
    struct Case {
        Sphere sphere;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 50, 1}, 0},     // middle
        {{0, 0, 100.5f, 1}, 1}, // 0.5 beyond the far plane
        {{0, 0, 102, 1}, 2},    // 2 beyond it
        {{0, 0, 0, 0.5f}, 2},   // before the near plane
        {{49.5f, 0, 50, 1}, 1}, // crossing the right side
        {{0, -39.5f, 50, 1}, 1},
        {{0, 45, 50, 1}, 2},
        {{-52, 0, 50, 1}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ortho.Classify(c.sphere), c.expected)
            << c.sphere.x << " " << c.sphere.y << " " << c.sphere.z;

    const float quarter = 1.5707963f; // 90 degrees in both directions
    const Frustum persp = Frustum::Perspective(1, 100, quarter, quarter);
    EXPECT_EQ(persp.Classify({0, 0, 50, 1}), 0);
    EXPECT_EQ(persp.Classify({40, 0, 50, 1}), 0); // inside the 45 degree half angle
    EXPECT_EQ(persp.Classify({60, 0, 50, 1}), 2);
    EXPECT_EQ(persp.Classify({0, -50, 50, 1}), 1); // on the lower side plane
    EXPECT_EQ(persp.Classify({0, 0, 0, 0.5f}), 2);

    // The default frustum: every plane z > 0.
    EXPECT_EQ(Frustum().Classify({0, 0, 5, 1}), 0);
    EXPECT_EQ(Frustum().Classify({0, 0, -5, 1}), 2);
}

} // namespace
