#pragma once
// Camera projections: 4 x 4 row-major matrices, translation in the last column.
#include "vexo/math/matrix.h"

namespace vexo::lib3d::node {

// Maps left..right and bottom..top to -1..1 and near..far to 0..1; with
// near and far closer than 1e-6 every depth maps to 0.
math::Matrix OrthoProjection(double left, double right, double bottom, double top, double nearZ, double farZ);

// Field of view in radians; the identity for a degenerate depth range or angle.
math::Matrix PerspectiveProjection(double fov, double aspect, double nearZ, double farZ);

} // namespace vexo::lib3d::node
