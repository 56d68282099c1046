#pragma once
// The drawing data of one sprite, handed to the sprite-batch renderer of the
// render list it is drawn into.
#include <memory>
#include <vector>

#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/multi_uv.h"
#include "vexo/math/matrix.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::hard {

struct SpriteModel {
    // A white "texcol" material, zero corners and coordinates, one layer.
    SpriteModel();

    // Local positions c0 = (x, y), c1 = (x, y + h), c2 = (x + w, y + h),
    // c3 = (x + w, y) of the quad (y upwards).
    math::Vector2<float> corners[4];
    // Pair [layer x 4 + corner]; count 4 per layer.
    material::MultiUV uvs;
    // The node's 2D world transform, copied in every frame.
    math::Affine2D transform;
    std::shared_ptr<material::Material> material;
    // One slot per layer; the first slot's texture picks the batch.
    std::vector<TextureSlot> textures;
    bool filtering = true;
    float depth = 0.0f;
};

// Sprites are alike (and draw in one call) when their materials are alike,
// they have the same texture slots (texture and wrap), filtering and depth.
bool AreAlike(const SpriteModel& a, const SpriteModel& b);

} // namespace vexo::lib3d::hard
