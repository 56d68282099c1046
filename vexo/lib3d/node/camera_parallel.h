#pragma once
// The orthographic camera: its view is a Width x Height rectangle centred on
// the camera, depth NearPlane..FarPlane. Scene files make it as
// "CameraParallel"; its attributes besides the camera's: "Width", "Height".
#include "vexo/lib3d/node/camera.h"

namespace vexo::lib3d::node {

class CameraParallel : public Camera {
public:
    CameraParallel(const Atom& name, Node* parent);
    // The camera data and the sizes are copied; the copy draws at once and
    // joins no registry.
    CameraParallel(const CameraParallel& source);

    // The registry name of the class: "CameraParallel".
    static const Atom& class_type_name();

    // Every write runs update_projection. Default 1 each.
    properties::DependencyProperty<float> Width;
    properties::DependencyProperty<float> Height;

    Node* clone() const override;
    // (-Width/2, -Height/2, Width, Height).
    math::Rect<float> GetBounds() override;
    // Throws vexo::Gluck ("Not implemented yet").
    Ray get_world_ray(float x, float y) override;
    bool is_parallel() const override;
    // OrthoProjection (-W/2, W/2, -H/2, H/2, NearPlane, FarPlane) and the
    // orthographic frustum of the same box.
    void update_projection() override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void connect_sizes();
};

} // namespace vexo::lib3d::node
