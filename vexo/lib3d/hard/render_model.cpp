/*
 * Builds render models around a material, a new one by default, and expands a 2D affine transform
 * into the 4 x 4 matrix used for culling.
 */
#include "vexo/lib3d/hard/render_model.h"

#include "vexo/lib3d/material/material.h"

namespace vexo::lib3d::hard {

RenderModel::RenderModel() : RenderModel(std::make_shared<material::DiffuseMaterial>()) {}

RenderModel::RenderModel(std::shared_ptr<material::Material> material_) : material(std::move(material_))
{
    textures.reserve(1);
}

RenderModel::~RenderModel() = default;

void RenderModel2D::get_world_matrix(math::Matrix& out) const
{
    out = math::Matrix4FromAffine2D(transform);
}

} // namespace vexo::lib3d::hard
