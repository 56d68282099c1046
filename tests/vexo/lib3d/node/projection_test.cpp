/*
 * Checks the orthographic and perspective matrices, the first by sending two opposite box corners
 * through Apply, the second entry by entry. Apply multiplies a column vector, so translation is
 * expected in the last column.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "vexo/lib3d/node/projection.h"

namespace {

using vexo::lib3d::node::OrthoProjection;
using vexo::lib3d::node::PerspectiveProjection;

// Applies m to the column vector (x, y, z, 1).
void Apply(const vexo::math::Matrix& m, float x, float y, float z, float out[4])
{
    for (int r = 0; r < 4; ++r)
        out[r] = m(r, 0) * x + m(r, 1) * y + m(r, 2) * z + m(r, 3);
}

TEST(Projection, OrthoMapsTheBoxToClipSpaceWithDepthZeroToOne)
{
    const vexo::math::Matrix m = OrthoProjection(0, 512, 0, 384, -100, 100);
    float p[4];
    Apply(m, 0, 0, -100, p);
    EXPECT_FLOAT_EQ(p[0], -1);
    EXPECT_FLOAT_EQ(p[1], -1);
    EXPECT_FLOAT_EQ(p[2], 0);
    Apply(m, 512, 384, 100, p);
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[1], 1);
    EXPECT_FLOAT_EQ(p[2], 1);
    EXPECT_FLOAT_EQ(p[3], 1);
}

TEST(Projection, PerspectiveAndItsDegenerateCases)
{
    const double fov = 2 * std::atan(1.0); // 90 degrees: cot(45) = 1
    const vexo::math::Matrix m = PerspectiveProjection(fov, 0.75, 1, 3);
    EXPECT_FLOAT_EQ(m(0, 0), 0.75f);
    EXPECT_FLOAT_EQ(m(1, 1), 1.0f);
    // For planes 1 and 3: (3 + 1) / (3 - 1) = 2, and below -2 * 3 * 1 / (3 - 1) = -3. After
    // division by w = z, depth runs from -1 to 1.
    EXPECT_FLOAT_EQ(m(2, 2), 2.0f);
    EXPECT_FLOAT_EQ(m(2, 3), -3.0f);
    EXPECT_FLOAT_EQ(m(3, 2), 1.0f);
    EXPECT_FLOAT_EQ(m(3, 3), 0.0f);
    // Equal planes or a zero angle would divide by zero; both must give the identity.
    for (const auto& d : {PerspectiveProjection(fov, 1, 2, 2), PerspectiveProjection(0, 1, 1, 3)})
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_FLOAT_EQ(d(r, c), r == c ? 1.0f : 0.0f);
}

} // namespace
