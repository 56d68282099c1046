#pragma once
// Render models: what one draw of a render list needs (material, textures,
// geometry range, depth, blend mode, optional clip rectangle).
#include <memory>
#include <vector>

#include "vexo/math/frustum.h"
#include "vexo/math/matrix.h"
#include "vexo/math/rect.h"

namespace vexo::lib3d::material {
class Material;
}

namespace vexo::lib3d::hard {

class TextureBase;
class VertexBuffer;
class IndexBuffer;

// One texture stage of a model.
struct TextureSlot {
    TextureBase* texture = nullptr; // not owned
    bool wrap = false;              // wrap addressing in u and v; clamp otherwise
    bool has_alpha = false;         // filled in by texture lookups; drawing ignores it

    bool operator==(const TextureSlot&) const = default;
};

// Blend modes (source / destination factors).
enum BlendMode : int {
    BlendAlpha = 0,           // src alpha / 1 - src alpha
    BlendInverseAlpha = 1,    // 1 - src alpha / src alpha; destination alpha kept
    BlendAdditive = 2,        // one / one
    BlendAlphaAdditive = 3,   // src alpha / one
};

class RenderModel {
public:
    // Over a new white "texcol" material.
    RenderModel();
    explicit RenderModel(std::shared_ptr<material::Material> material);
    // Copies every field; both models then share the material.
    RenderModel(const RenderModel&) = default;
    RenderModel& operator=(const RenderModel&) = default;
    virtual ~RenderModel();

    // The model's 4 x 4 world matrix (translation in the last column).
    virtual void get_world_matrix(math::Matrix& out) const = 0;

    std::shared_ptr<material::Material> material;
    // Slot i binds texture stage i.
    std::vector<TextureSlot> textures;
    // Bounding sphere in local space; radius 0: never culled.
    math::Sphere bounds;
    // Not owned; the buffer fixes the primitive kind.
    VertexBuffer* vertex_buffer = nullptr;
    // Indexed drawing starts at index first_primitive x vertices per primitive.
    int first_primitive = 0;
    int primitive_count = 0;
    // Not owned; null for non-indexed drawing.
    IndexBuffer* index_buffer = nullptr;
    // Indexed: added to every index; non-indexed: the first vertex drawn.
    int base_vertex = 0;
    // Vertices an indexed draw may touch.
    int vertex_count = 0;
    // z in world units; written into the world matrix's z translation when drawn.
    float depth = 0.0f;
    // Linear filtering (with mipmaps) when true, point sampling otherwise.
    bool texture_filtering = true;
    int blend_mode = BlendAlpha;
    // Written by the render list's sort.
    double sort_weight = 0.0;
    // Not owned: a clip rectangle in world space, or null.
    const math::Rect<float>* clip_rect = nullptr;
};

// A model with a 2D world transform (a b tx / c d ty / 0 0 1).
class RenderModel2D : public RenderModel {
public:
    using RenderModel::RenderModel;

    // Rows (a b 0 tx) (c d 0 ty) (0 0 1 0) (0 0 0 1).
    void get_world_matrix(math::Matrix& out) const override;

    math::Affine2D transform;
};

} // namespace vexo::lib3d::hard
