#pragma once
// Texture coordinates of one quad for up to two texture layers.
#include "vexo/math/vector.h"

namespace vexo::lib3d::material {

// Room for two layers of four corners each.
constexpr int KORVO3D_MAX_MULTI_UVS = 8;

// Pair [layer x 4 + corner], corners in the quad order bottom-left,
// top-left, top-right, bottom-right (y upwards). count is the number of
// pairs in use: 4 for one layer, 8 for two.
struct MultiUV {
    math::Vector2<float> uv[KORVO3D_MAX_MULTI_UVS];
    int count = 4;

    int get_layer_count() const { return count > 4 ? 2 : 1; }
    // Raises count to newUvSize when it is lower (never lowers it). A size
    // beyond the table's room throws vexo::Gluck ("newUvSize <=
    // KORVO3D_MAX_MULTI_UVS", place "vexo\lib3d/material/MultiUV").
    void raise_count(int newUvSize);
};

} // namespace vexo::lib3d::material
