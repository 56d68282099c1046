#include "vexo/lib3d/node/renderable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "vexo/converter.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"

namespace vexo::lib3d::node {

namespace {

const Atom& ColorName()
{
    static const Atom name("Color");
    return name;
}

// The float epsilon, 2^-23: saving treats a colour this close to opaque
// white as the default.
constexpr float kColorEpsilon = 1.1920929e-7f;

bool NearOne(float component)
{
    return std::fabs(component - 1.0f) < kColorEpsilon; // false for NaN
}

// The distance between the points of two planes (their normals times their
// distances): the width of the slab between two opposite side planes.
float Gap(const math::Plane& a, const math::Plane& b)
{
    const math::Vector3<float> d = b.point - a.point;
    return std::sqrt(d.Dot(d));
}

} // namespace

Renderable::Renderable(const Atom& name, Node* parent)
    : Renderable(name, parent, std::make_shared<lib3d::material::DiffuseMaterial>())
{}

Renderable::Renderable(const Atom& name, Node* parent, MaterialPointer material_)
    : Node(name, parent), material(std::move(material_)), m_model(std::make_shared<hard::RenderModel2D>(material.Get()))
{
    bind_color();
}

Renderable::Renderable(const Renderable& source)
    : WowPointable(),
      xml::Object(),
      Node(source),
      material(std::make_shared<lib3d::material::Material>(*source.material.Get())),
      m_model(std::make_shared<hard::RenderModel2D>(material.Get()))
{
    bind_color();
}

Renderable::~Renderable()
{
    m_model.reset();
}

void Renderable::bind_color()
{
    Color.Bind([this]() -> const vexo::Color& { return get_material_color(); },
               [this](const vexo::Color& colour) { set_material_color(colour); });
}

properties::AbstractDependencyProperty* Renderable::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = Node::find_class_property(name))
        return base;
    if (name == ColorName())
        return &const_cast<Renderable*>(this)->Color;
    return nullptr;
}

const vexo::Color& Renderable::get_material_color() const
{
    return material.Get()->get_color();
}

void Renderable::set_material_color(const vexo::Color& colour)
{
    material.Get()->set_color(colour);
}

bool Renderable::get_clip_children()
{
    return true;
}

void Renderable::render(hard::Hardware* hardware, hard::RenderList& list)
{
    if (has_content()) {
        if (m_geometry_dirty) {
            try {
                rebuild_geometry(hardware);
            } catch (const std::overflow_error&) {
                return; // stays dirty: tried again next frame
            }
            m_geometry_dirty = false;
        }
        if (is_in_view(list)) {
            update_material_opacity(hardware);
            fill_render_model(hardware, list);
        }
    }
    Node::render(hardware, list);
}

void Renderable::invalidate_transform()
{
    m_view_bounds_valid = false;
    Node::invalidate_transform();
}

const math::Rect<float>& Renderable::get_view_bounds()
{
    // get_global_bounds, kept while neither the local bounds nor the world
    // transform changed: mapping the rectangle is most of a static node's
    // view test.
    const math::Rect<float> local = GetBounds();
    if (!m_view_bounds_valid || std::memcmp(&local, &m_view_local, sizeof local) != 0) {
        m_view_local = local;
        m_view_bounds = math::TransformRect2D(local, get_world_transform());
        m_view_bounds_valid = true;
    }
    return m_view_bounds;
}

bool Renderable::is_in_view(const hard::RenderList& list)
{
    get_view_bounds();
    return are_kept_bounds_in_view(list);
}

bool Renderable::are_kept_bounds_in_view(const hard::RenderList& list) const
{
    const math::Rect<float>& node = m_view_bounds;
    if (!(node.width > 0.0f && node.height > 0.0f))
        return false;
    const math::Plane* planes = list.frustum.planes; // near, far, left, right, bottom, top
    // Magnitudes: a mirrored camera (negative scale, or turned half round)
    // sees the same rectangle.
    const float width = Gap(planes[2], planes[3]) * std::fabs(list.camera(0, 0));
    const float height = Gap(planes[4], planes[5]) * std::fabs(list.camera(1, 1));
    if (!(width > 0.0f && height > 0.0f))
        return true;
    const float left = list.camera(0, 3) - width / 2.0f;
    const float bottom = list.camera(1, 3) - height / 2.0f;
    const float overlap_x = std::min(left + width, node.x + node.width) - std::max(left, node.x);
    const float overlap_y = std::min(bottom + height, node.y + node.height) - std::max(bottom, node.y);
    return overlap_x > 0.0f && overlap_y > 0.0f;
}

void Renderable::update_material_opacity(hard::Hardware*)
{
    // Written only when it changes (compared bit for bit, so a NaN is
    // written again): a static node's material then keeps its state and
    // its listeners stay quiet from frame to frame.
    lib3d::material::Material& target = *material.Get();
    const float opacity = get_global_opacity();
    const float current = target.get_opacity();
    if (std::memcmp(&opacity, &current, sizeof opacity) != 0 || opacity != opacity)
        target.OpacityProperty().Set(opacity);
}

void Renderable::fill_render_model(hard::Hardware*, hard::RenderList& list)
{
    m_model->depth = get_global_z();
    m_model->transform = get_world_transform();
    if (m_model->material != material.Get())
        m_model->material = material.Get();
    list.add(m_model);
}

int Renderable::get_width()
{
    return 0;
}

int Renderable::get_height()
{
    return 0;
}

void Renderable::save_attributes(xml::Writer& writer)
{
    const vexo::Color& colour = Color.Get();
    if (NearOne(colour.r) && NearOne(colour.g) && NearOne(colour.b) && NearOne(colour.a))
        writer.RemoveAttribute("Color");
    else
        writer.SetAttribute("Color", Color.GetAsString());
    Node::save_attributes(writer);
}

} // namespace vexo::lib3d::node
