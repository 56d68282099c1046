/*
 * Turns Width, Height and the two planes into an orthographic box centred on the camera. A write
 * to any of the four properties ends in update_projection, which hands the matrix and the matching
 * frustum to the base class for the next render.
 */
#include "vexo/lib3d/node/camera_parallel.h"

#include "vexo/gluck.h"
#include "vexo/lib3d/node/projection.h"

namespace vexo::lib3d::node {

namespace {

const Atom& WidthName()
{
    static const Atom name("Width");
    return name;
}

const Atom& HeightName()
{
    static const Atom name("Height");
    return name;
}

} // namespace

CameraParallel::CameraParallel(const Atom& name, Node* parent) : Camera(name, parent), Width(1.0f), Height(1.0f)
{
    m_type_name = class_type_name();
    connect_sizes();
}

// The sizes are copied before the handlers are connected, and the finished projection comes along
// with the base's camera data, so nothing has to be recomputed here.
CameraParallel::CameraParallel(const CameraParallel& source)
    : WowPointable(), xml::Object(), Camera(source), Width(source.Width), Height(source.Height)
{
    m_type_name = class_type_name();
    connect_sizes();
}

const Atom& CameraParallel::class_type_name()
{
    static const Atom name("CameraParallel");
    return name;
}

void CameraParallel::connect_sizes()
{
    Width.ConnectPlain(this, &CameraParallel::update_projection);
    Height.ConnectPlain(this, &CameraParallel::update_projection);
}

properties::AbstractDependencyProperty* CameraParallel::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = Camera::find_class_property(name))
        return base;
    auto* self = const_cast<CameraParallel*>(this);
    if (name == HeightName())
        return &self->Height;
    if (name == WidthName())
        return &self->Width;
    return nullptr;
}

Node* CameraParallel::clone() const
{
    return new CameraParallel(*this);
}

// The visible rectangle in the camera's own space, without depth: Width 4 and Height 2 give (-2,
// -1, 4, 2).
math::Rect<float> CameraParallel::GetBounds()
{
    const float w = Width.Get();
    const float h = Height.Get();
    return math::Rect<float>(-w / 2, -h / 2, w, h);
}

Camera::Ray CameraParallel::get_world_ray(float, float)
{
    throw Gluck("vexo::lib3d::node::CameraParallel::get_world_ray", "Not implemented yet");
}

bool CameraParallel::is_parallel() const
{
    return true;
}

void CameraParallel::update_projection()
{
    const double w = Width.Get();
    const double h = Height.Get();
    const double n = NearPlane.Get();
    const double f = FarPlane.Get();
    // Both calls must describe the same box, or the frustum would no longer match what is drawn.
    // Width 1280 and Height 720 give left -640, right 640, bottom -360, top 360. Mind the argument
    // order: the planes come last for the matrix but first for the frustum.
    set_projection(OrthoProjection(-w / 2, w / 2, -h / 2, h / 2, n, f),
                   math::Frustum::Orthographic(static_cast<float>(n), static_cast<float>(f), static_cast<float>(-w / 2),
                                               static_cast<float>(w / 2), static_cast<float>(-h / 2),
                                               static_cast<float>(h / 2)));
}

} // namespace vexo::lib3d::node
