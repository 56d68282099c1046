/*
 * Builds camera matrices for column vectors, computing in double and narrowing to float on
 * storing.
 */
#include "vexo/lib3d/node/projection.h"

#include <cmath>

namespace vexo::lib3d::node {

math::Matrix OrthoProjection(double left, double right, double bottom, double top, double nearZ, double farZ)
{
    math::Matrix m; // identity
    // Left and right must differ, as must bottom and top, since both differences are divisors.
    // With 0 and 800 the scale is 0.0025 and the offset -1, so x = 800 maps to 1.
    m(0, 0) = static_cast<float>(2.0 / (right - left));
    m(1, 1) = static_cast<float>(2.0 / (top - bottom));
    m(0, 3) = static_cast<float>(-(left + right) / (right - left));
    m(1, 3) = static_cast<float>(-(bottom + top) / (top - bottom));
    if (std::fabs(farZ - nearZ) < 1e-6) {
        // No depth range (both planes default to 0): every depth maps to 0
        // instead of infinities and NaN, so the camera still draws.
        m(2, 2) = 0.0f;
        m(2, 3) = 0.0f;
        return m;
    }
    m(2, 2) = static_cast<float>(1.0 / (farZ - nearZ));
    m(2, 3) = static_cast<float>(-nearZ / (farZ - nearZ));
    return m;
}

math::Matrix PerspectiveProjection(double fov, double aspect, double nearZ, double farZ)
{
    math::Matrix m; // identity
    const double s = std::sin(fov / 2);
    if (std::fabs(farZ - nearZ) < 1e-6 || std::fabs(s) < 1e-6)
        return m;
    const double c = std::cos(fov / 2) / s;
    m(0, 0) = static_cast<float>(c * aspect);
    m(1, 1) = static_cast<float>(c);
    // Depth runs from -1 to 1 here, unlike the orthographic 0 to 1. Near 1 and far 3 give 2 and
    // -3: z = 1 yields -1 / 1, z = 3 yields 3 / 3.
    m(2, 2) = static_cast<float>((nearZ + farZ) / (farZ - nearZ));
    m(2, 3) = static_cast<float>(-2.0 * nearZ * farZ / (farZ - nearZ));
    // w becomes z, so the later division by w shrinks distant points.
    m(3, 2) = 1.0f;
    m(3, 3) = 0.0f;
    return m;
}

} // namespace vexo::lib3d::node
