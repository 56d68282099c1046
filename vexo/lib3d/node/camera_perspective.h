#pragma once
// The perspective camera: a vertical field of view "Fov" (radians) and an
// aspect from "Width" and "Height". Scene files make it as
// "CameraPerspective"; its attributes besides the camera's: "Fov", "Width",
// "Height".
#include "vexo/lib3d/node/camera.h"

namespace vexo::lib3d::node {

class CameraPerspective : public Camera {
public:
    CameraPerspective(const Atom& name, Node* parent);
    // The camera data and the properties are copied; the copy joins no
    // registry.
    CameraPerspective(const CameraPerspective& source);

    // The registry name of the class: "CameraPerspective".
    static const Atom& class_type_name();

    // Every write runs update_projection. Default 1 each.
    properties::DependencyProperty<float> Fov;
    properties::DependencyProperty<float> Width;
    properties::DependencyProperty<float> Height;

    Node* clone() const override;
    // (-Width/2, -Height/2, Width, Height).
    math::Rect<float> GetBounds() override;
    // Throws vexo::Gluck ("Not implemented yet").
    Ray get_world_ray(float x, float y) override;
    // PerspectiveProjection (Fov, Height / Width, NearPlane, FarPlane) and
    // the perspective frustum with Fov for both angles.
    void update_projection() override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void connect_properties();
};

} // namespace vexo::lib3d::node
