/*
 * Turns an anchor and a size into a local rectangle and draws it as one filled quad or as four
 * outline strips. GetBounds is the shared source: the vertex writer, both node tests and the
 * layout code work from the rectangle it computes, so a change there moves drawing and hit tests
 * together. A change of either property flags the geometry dirty, and rebuild_geometry later
 * writes the quads into the buffer that Shape keeps for the hardware. The vertex and triangle
 * counts are worked out separately from Thickness and have to agree with what the rebuild writes.
 */
#include "vexo/lib3d/node/shape/rectangle.h"

#include "vexo/converter.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/quad_writer.h"

namespace vexo::lib3d::node::shape {

namespace {

struct RectangleNames {
    Atom anchor{"AnchorPoint"};
    Atom size{"Size"};
};

const RectangleNames& RectangleN()
{
    static const RectangleNames names;
    return names;
}

void SaveVector(xml::Writer& writer, const char* name, const math::Vector2<float>& value,
                const math::Vector2<float>& fallback)
{
    // The attribute is removed at the default rather than skipped, so an element that already
    // carries one does not keep an old value.
    if (value == fallback)
        writer.RemoveAttribute(name);
    else
        writer.SetAttribute(name, converter::ToString(value));
}

} // namespace

// WowPointable and xml::Object are virtual bases, so the most derived class has to initialise them
// itself.
Rectangle::Rectangle(const Rectangle& source)
    : WowPointable(),
      xml::Object(),
      Shape(source),
      Layoutable(source),
      AnchorPoint(source.AnchorPoint),
      Size(source.Size)
{
    m_type_name = class_type_name();
    connect();
}

Rectangle::Rectangle(const Atom& name, Node* parent)
    : Shape(name, parent), AnchorPoint(Vector2(0.5f, 0.5f)), Size(Vector2(0.0f, 0.0f))
{
    m_type_name = class_type_name();
    connect();
}

// The connections name this object as the listener, so both constructors have to make them.
void Rectangle::connect()
{
    AnchorPoint.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
    Size.ConnectPlain(static_cast<Renderable*>(this), &Renderable::invalidate_geometry);
}

const Atom& Rectangle::class_type_name()
{
    static const Atom name("Rectangle");
    return name;
}

properties::AbstractDependencyProperty* Rectangle::find_class_property(const Atom& name) const
{
    if (properties::AbstractDependencyProperty* base = Shape::find_class_property(name))
        return base;
    auto* self = const_cast<Rectangle*>(this);
    if (name == RectangleN().anchor)
        return &self->AnchorPoint;
    if (name == RectangleN().size)
        return &self->Size;
    return nullptr;
}

Node* Rectangle::clone() const
{
    return new Rectangle(*this);
}

math::Rect<float> Rectangle::GetBounds()
{
    const Vector2 anchor = AnchorPoint.Get();
    const Vector2 size = Size.Get();
    // With Size (100, 40) and AnchorPoint (0.5, 0.5) this is (-50, -20, 100, 40); the anchor (0,
    // 0) puts the node's origin at the corner (0, 0).
    return math::Rect<float>(-anchor.x * size.x, -anchor.y * size.y, size.x, size.y);
}

int Rectangle::vertex_count()
{
    // Six vertices per quad without indices: 4 strips give 24, one filled quad 6. The test must
    // stay the same as in primitive_count and rebuild_geometry.
    return Thickness.Get() > 0.0f ? 24 : 6;
}

int Rectangle::primitive_count()
{
    return Thickness.Get() > 0.0f ? 8 : 2;
}

void Rectangle::rebuild_geometry(hard::Hardware* hardware)
{
    hard::VertexBuffer* buffer = vertex_buffer(hardware);
    if (!buffer)
        return;
    const math::Rect<float> b = GetBounds();
    const float t = Thickness.Get();
    const bool outlined = t > 0.0f;
    QuadWriter writer(*buffer, outlined ? 4 : 1, get_material()->get_vertex_declaration_name());
    if (writer.is_ok()) {
        if (!outlined) {
            writer.add_quad(b.x, b.y, b.width, b.height);
        } else {
            // The side strips leave out the height of the bottom and top ones, so the corners are
            // not covered twice. Bounds (-50, -20, 100, 40) with t = 2 put the top strip at y = 18
            // and run the sides from y = -18 over a height of 36.
            writer.add_quad(b.x, b.y, b.width, t);                            // bottom
            writer.add_quad(b.x, b.y + b.height - t, b.width, t);             // top
            writer.add_quad(b.x, b.y + t, t, b.height - 2 * t);               // left
            writer.add_quad(b.x + b.width - t, b.y + t, t, b.height - 2 * t); // right
        }
    }
    writer.finish();
}

bool Rectangle::corners_in_local_space(Node& node, Vector2 (&corners)[4])
{
    const math::Transform2D inverse = math::Inverse(get_world_transform());
    if (!math::IsFinite(inverse))
        return false;
    const math::Rect<float> r = node.GetBounds();
    const math::Transform2D& world = node.get_world_transform();
    const Vector2 local[4] = {Vector2(r.x, r.y), Vector2(r.x, r.y + r.height), Vector2(r.x + r.width, r.y),
                              Vector2(r.x + r.width, r.y + r.height)};
    for (int i = 0; i < 4; ++i)
        corners[i] = math::TransformPoint(inverse, math::TransformPoint(world, local[i]));
    return true;
}

bool Rectangle::overlaps_node(Node& node)
{
    Vector2 corners[4];
    if (!corners_in_local_space(node, corners))
        return false;
    const math::Rect<float> b = GetBounds();
    for (const Vector2& c : corners)
        if (b.x < c.x && c.x < b.x + b.width && b.y < c.y && c.y < b.y + b.height)
            return true;
    return false;
}

bool Rectangle::contains_node(Node& node)
{
    Vector2 corners[4];
    if (!corners_in_local_space(node, corners))
        return false;
    const math::Rect<float> b = GetBounds();
    // The test is negated as a whole, so a corner that is not a number counts as outside.
    for (const Vector2& c : corners)
        if (!(b.x <= c.x && c.x <= b.x + b.width && b.y <= c.y && c.y <= b.y + b.height))
            return false;
    return true;
}

void Rectangle::SetBounds(const math::Rect<float>& rect)
{
    // Solves GetBounds for the anchor: the rectangle (-20, 10, 80, 40) gives the anchor (0.25,
    // -0.25), and -0.25 x 80 = -20 and 0.25 x 40 = 10 lead back to it.
    Vector2 anchor = AnchorPoint.Get();
    // 0 - x / w rather than -(x / w): a rectangle at the origin gets the
    // anchor 0, not -0. A side of no length keeps its anchor component.
    if (rect.width != 0.0f)
        anchor.x = 0.0f - rect.x / rect.width;
    if (rect.height != 0.0f)
        anchor.y = 0.0f - rect.y / rect.height;
    Size.Set(Vector2(rect.width, rect.height));
    AnchorPoint.Set(anchor);
}

math::Vector2<float> Rectangle::GetDesiredSize()
{
    return Size.Get();
}

void Rectangle::save_attributes(xml::Writer& writer)
{
    SaveVector(writer, "AnchorPoint", AnchorPoint.Get(), Vector2(0.5f, 0.5f));
    SaveVector(writer, "Size", Size.Get(), Vector2(0.0f, 0.0f));
    Shape::save_attributes(writer);
}

} // namespace vexo::lib3d::node::shape
