/*
 * Builds a perspective projection from Fov, the ratio of Height to Width, and the two planes.
 * Writes to any of these properties lead to update_projection, which stores the matrix and frustum
 * in the base class, where render picks them up. Width and Height also give the node its bounds.
 */
#include "vexo/lib3d/node/camera_perspective.h"

#include "vexo/gluck.h"
#include "vexo/lib3d/node/projection.h"

namespace vexo::lib3d::node {

namespace {

struct CameraPerspectiveNames {
    Atom fov{"Fov"};
    Atom width{"Width"};
    Atom height{"Height"};
};

const CameraPerspectiveNames& CameraPerspectiveN()
{
    static const CameraPerspectiveNames names;
    return names;
}

} // namespace

CameraPerspective::CameraPerspective(const Atom& name, Node* parent)
    : Camera(name, parent), Fov(1.0f), Width(1.0f), Height(1.0f)
{
    m_type_name = class_type_name();
    connect_properties();
}

// The handlers are bound to one object, so the copy connects its own. Its projection is already
// there, copied with the base's camera data.
CameraPerspective::CameraPerspective(const CameraPerspective& source)
    : WowPointable(), xml::Object(), Camera(source), Fov(source.Fov), Width(source.Width), Height(source.Height)
{
    m_type_name = class_type_name();
    connect_properties();
}

const Atom& CameraPerspective::class_type_name()
{
    static const Atom name("CameraPerspective");
    return name;
}

void CameraPerspective::connect_properties()
{
    Fov.ConnectPlain(this, &CameraPerspective::update_projection);
    Width.ConnectPlain(this, &CameraPerspective::update_projection);
    Height.ConnectPlain(this, &CameraPerspective::update_projection);
}

properties::AbstractDependencyProperty* CameraPerspective::find_class_property(const Atom& name) const
{
    // Inherited properties are looked up first; the names here are compared only when the base
    // classes know none.
    if (properties::AbstractDependencyProperty* base = Camera::find_class_property(name))
        return base;
    auto* self = const_cast<CameraPerspective*>(this);
    const CameraPerspectiveNames& n = CameraPerspectiveN();
    if (name == n.fov)
        return &self->Fov;
    if (name == n.width)
        return &self->Width;
    if (name == n.height)
        return &self->Height;
    return nullptr;
}

Node* CameraPerspective::clone() const
{
    return new CameraPerspective(*this);
}

// Here the sizes count as such, not just their ratio: 16 by 9 gives (-8, -4.5, 16, 9), and
// doubling both doubles the rectangle while the projection stays the same.
math::Rect<float> CameraPerspective::GetBounds()
{
    const float w = Width.Get();
    const float h = Height.Get();
    return math::Rect<float>(-w / 2, -h / 2, w, h);
}

Camera::Ray CameraPerspective::get_world_ray(float, float)
{
    throw Gluck("vexo::lib3d::node::CameraPerspective::get_world_ray", "Not implemented yet");
}

void CameraPerspective::update_projection()
{
    const double n = NearPlane.Get();
    const double f = FarPlane.Get();
    const double fov = Fov.Get();
    // The second argument is height over width, divided in double: 1280 by 720 gives 0.5625, and
    // so does 640 by 360. Width must therefore not be 0.
    set_projection(PerspectiveProjection(fov, static_cast<double>(Height.Get()) / Width.Get(), n, f),
                   math::Frustum::Perspective(static_cast<float>(n), static_cast<float>(f), static_cast<float>(fov),
                                              static_cast<float>(fov)));
}

} // namespace vexo::lib3d::node
