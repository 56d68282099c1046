/*
 * Keeps a node's placement in stored properties and derives the rest from them on demand. Writing
 * Position, Rotation or Scale marks the cached matrix out of date and calls the invalidate hook;
 * the next get_local_transform rebuilds the matrix from all three. The opposite path,
 * set_local_transform, splits a matrix into those properties and leaves the cache to be rebuilt
 * from them. Lookups by name reach the stored properties directly, and the computed ones through
 * wrappers around the getters and setters. Scene-file attributes are read into the same
 * properties, and saving leaves out values equal to a new node's defaults.
 */
#include "vexo/lib3d/node/node_base.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "vexo/converter.h"
#include "vexo/properties/properties_loader.h"

namespace vexo::lib3d::node {

using properties::AbstractDependencyProperty;
using properties::VirtualDependencyPropertyByValue;

// Bits 0x40C90FCB: 16 units in the last place below 2 pi as a float. Stored
// files and callers rely on unrotated nodes reporting exactly this value.
const float kNodeFullTurn = std::bit_cast<float>(std::uint32_t{0x40C90FCBu});

float RowAngle(float a, float b, float c)
{
    const float length = std::sqrt(a * a + b * b);
    // A zero-length row (a zero scale) has no direction: angle 0 rather than
    // the not-a-number the division would give.
    if (length == 0.0f)
        return 0.0f;
    // Rounding may carry the cosine a hair beyond 1, where acos has no value.
    const float angle = std::acos(std::clamp(a / length, -1.0f, 1.0f));
    // acos covers only half a turn, so the sign of c picks the half. Rotation 0.5 at scale 1 gives
    // a = 0.878 and c = 0.479, hence 0.5; rotation -0.5 has the same a but c = -0.479, hence
    // 6.2831778 - 0.5 = 5.7831778. With c = 0 and a > 0 the angle is 0 and the result is the full
    // turn itself.
    return c / length > 0.0f ? angle : kNodeFullTurn - angle;
}

namespace {

// Property names, interned once for the whole run.
struct NodeBaseNames {
    Atom name{"Name"};
    Atom position{"Position"};
    Atom position3d{"Position3D"};
    Atom rotation{"Rotation"};
    Atom scale{"Scale"};
    Atom x{"X"};
    Atom y{"Y"};
    Atom z{"Z"};
    Atom scale_x{"ScaleX"};
    Atom scale_y{"ScaleY"};
};

const NodeBaseNames& NodeBaseN()
{
    static const NodeBaseNames names;
    return names;
}

bool BaseDiffers(const math::Vector2<float>& a, const math::Vector2<float>& b)
{
    // A NaN therefore counts as a change and is written each time, while -0 over 0 counts as equal
    // and is skipped.
    return !(a.x == b.x && a.y == b.y); // a NaN never compares equal
}

} // namespace

// The wrappers hold no values: each read or write goes through the node captured by reference.
// That ties them to one node, so the copy constructor leaves them out and a copy makes its own on
// first lookup.
struct NodeBase::Computed {
    explicit Computed(NodeBase& node)
        : x([&node] { return node.get_x(); }, [&node](const float& v) { node.set_x(v); }),
          y([&node] { return node.get_y(); }, [&node](const float& v) { node.set_y(v); }),
          scale_x([&node] { return node.get_scale_x(); }, [&node](const float& v) { node.set_scale_x(v); }),
          scale_y([&node] { return node.get_scale_y(); }, [&node](const float& v) { node.set_scale_y(v); }),
          position3d([&node] { return node.get_position3d(); },
                     [&node](const Vector3& v) { node.set_position3d(v); })
    {
    }

    VirtualDependencyPropertyByValue<float, 1> x;
    VirtualDependencyPropertyByValue<float, 1> y;
    VirtualDependencyPropertyByValue<float, 1> scale_x;
    VirtualDependencyPropertyByValue<float, 1> scale_y;
    VirtualDependencyPropertyByValue<Vector3, 1> position3d;
};

NodeBase::NodeBase(const Atom& name) : Name(name), Position(Vector2(0, 0)), Z(0.0f), Rotation(0.0f), Scale(Vector2(1, 1))
{
    register_properties();
}

NodeBase::NodeBase(const NodeBase& source)
    : WowPointable(), xml::Object(), PropertyContainer(source), xml::ObjectANSI(source), Name(source.Name),
      Position(source.Position), Z(source.Z), Rotation(source.Rotation), Scale(source.Scale),
      m_local_transform(source.m_local_transform), m_local_dirty(source.m_local_dirty)
{
    // The listeners are not copied, so the copy has to connect its own. The dirty flag was taken
    // along with the matrix, so a stale matrix stays marked as stale.
    CopyUserProperties(source);
    register_properties();
}

// Defined here because destroying m_computed needs the complete Computed type, which the header
// only declares.
NodeBase::~NodeBase() = default;

// Z is not connected: the 2D matrix does not contain it, so a depth change leaves the cache valid.
void NodeBase::register_properties()
{
    Position.ConnectPlain(this, &NodeBase::on_transform_property_changed);
    Rotation.ConnectPlain(this, &NodeBase::on_transform_property_changed);
    Scale.ConnectPlain(this, &NodeBase::on_transform_property_changed);
}

AbstractDependencyProperty* NodeBase::FindProperty(const Atom& name) const
{
    // Asking the class first means that a user property named, say, "Position" cannot hide the
    // node's own.
    if (AbstractDependencyProperty* own = find_class_property(name))
        return own;
    return PropertyContainer::FindProperty(name);
}

AbstractDependencyProperty* NodeBase::find_class_property(const Atom& name) const
{
    const NodeBaseNames& n = NodeBaseN();
    auto* self = const_cast<NodeBase*>(this);
    if (name == n.name)
        return &self->Name;
    if (name == n.position)
        return &self->Position;
    if (name == n.z)
        return &self->Z;
    if (name == n.rotation)
        return &self->Rotation;
    if (name == n.scale)
        return &self->Scale;
    // Leaves before the wrappers are allocated, so looking up a foreign name costs no memory. The
    // final return relies on this test: a new computed name must be added both here and to the
    // chain below, or it is answered with null or with ScaleY.
    if (name != n.position3d && name != n.x && name != n.y && name != n.scale_x && name != n.scale_y)
        return nullptr;
    if (!m_computed)
        m_computed = std::make_unique<Computed>(*self);
    if (name == n.position3d)
        return &m_computed->position3d;
    if (name == n.x)
        return &m_computed->x;
    if (name == n.y)
        return &m_computed->y;
    if (name == n.scale_x)
        return &m_computed->scale_x;
    return &m_computed->scale_y;
}

void NodeBase::invalidate_transform() {}

void NodeBase::on_transform_property_changed()
{
    // Set before the hook runs, so an override that asks for the matrix gets one built from the
    // new values.
    m_local_dirty = true;
    invalidate_transform();
}

const math::Transform2D& NodeBase::get_local_transform()
{
    if (m_local_dirty) {
        const Vector2 s = Scale.Get();
        const float r = Rotation.Get();
        const Vector2 p = Position.Get();
        const float c = std::cos(r);
        const float sn = std::sin(r);
        // Scale acts first, then rotation, then translation. Scale (2, 3), a quarter turn and
        // position (5, 6) give the rows (0, -3, 5) and (2, 0, 6), which take the point (1, 0) to
        // (5, 8).
        m_local_transform = math::Transform2D(s.x * c, -s.y * sn, p.x, s.x * sn, s.y * c, p.y);
        m_local_dirty = false;
    }
    return m_local_transform;
}

void NodeBase::set_local_transform(const math::Transform2D& m)
{
    if (m.identity) {
        reset_local_transform();
        return;
    }
    // The scales are row lengths, so they are never negative. Rows (0, -2) and (2, 0) give scale
    // (2, 2) and a quarter turn. Every element is read before the first write below, because m may
    // be this node's own cached matrix and a listener may rebuild that.
    const float sx = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1]);
    const float sy = std::sqrt(m.m[3] * m.m[3] + m.m[4] * m.m[4]);
    const float angle = RowAngle(m.m[0], m.m[1], m.m[3]);
    Position.Set(Vector2(m.m[2], m.m[5]));
    Rotation.Set(angle);
    Scale.Set(Vector2(sx, sy));
}

void NodeBase::reset_local_transform()
{
    Position.Set(Vector2(0, 0));
    Scale.Set(Vector2(1, 1));
    Rotation.Set(0.0f);
    // Must follow the three writes, since each of them marks the cache out of date again.
    m_local_transform = math::Transform2D();
    m_local_dirty = false;
}

void NodeBase::set_x(float x)
{
    const Vector2 p(x, Position.Get().y);
    // Position.Set notifies even for an equal value, so this test is what keeps a repeated x from
    // discarding the matrix. The other single-component setters work the same way.
    if (BaseDiffers(p, Position.Get()))
        Position.Set(p);
}

void NodeBase::set_y(float y)
{
    const Vector2 p(Position.Get().x, y);
    if (BaseDiffers(p, Position.Get()))
        Position.Set(p);
}

void NodeBase::set_scale_x(float x)
{
    const Vector2 s(x, Scale.Get().y);
    if (BaseDiffers(s, Scale.Get()))
        Scale.Set(s);
}

void NodeBase::set_scale_y(float y)
{
    const Vector2 s(Scale.Get().x, y);
    if (BaseDiffers(s, Scale.Get()))
        Scale.Set(s);
}

NodeBase::Vector3 NodeBase::get_position3d() const
{
    const Vector2 p = Position.Get();
    return Vector3(p.x, p.y, Z.Get());
}

void NodeBase::set_position3d(const Vector3& position)
{
    const Vector2 p(position.x, position.y);
    if (BaseDiffers(p, Position.Get()))
        Position.Set(p);
    // Written last, so listeners of Position still see the old depth.
    Z.Set(position.z);
}

bool NodeBase::OnNode(xml::Provider& provider, const std::string& name)
{
    if (name != "UserProperties")
        return false;
    properties::PropertiesLoader loader(*this);
    return provider.ParseObject(loader);
}

bool NodeBase::OnText(xml::Provider&, const std::string&)
{
    return false;
}

bool NodeBase::OnAttribute(xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Position") {
        // The three-number form is tried first; two numbers leave Z as it was. A value that fits
        // neither form is refused with nothing written.
        Vector3 three;
        if (converter::ParseVector3(value, three)) {
            Position.Set(Vector2(three.x, three.y));
            Z.Set(three.z);
            return true;
        }
        Vector2 two;
        if (converter::ParseVector2(value, two)) {
            Position.Set(two);
            return true;
        }
        return false;
    }
    if (name == "Rotation") {
        Vector3 three;
        if (converter::ParseVector3(value, three)) {
            Rotation.Set(three.z);
            return true;
        }
        float one = 0.0f;
        if (converter::ParseFloat(value, one)) {
            Rotation.Set(one);
            return true;
        }
        return false;
    }
    if (name == "Scale") {
        Vector3 three;
        if (converter::ParseVector3(value, three)) {
            Scale.Set(Vector2(three.x, three.y));
            return true;
        }
        Vector2 two;
        if (converter::ParseVector2(value, two)) {
            Scale.Set(two);
            return true;
        }
        return false;
    }
    return SetPropertyFromString(Atom(name), value);
}

void NodeBase::save_attributes(xml::Writer& writer)
{
    const Vector2 p = Position.Get();
    // Saved as two numbers with Z as its own attribute, so the order in which the two are read
    // back does not matter.
    if (p.x == 0.0f && p.y == 0.0f)
        writer.RemoveAttribute("Position");
    else
        writer.SetAttribute("Position", converter::ToString(p));
    if (Z.Get() == 0.0f)
        writer.RemoveAttribute("Z");
    else
        writer.SetAttribute("Z", converter::ToString(Z.Get()));
    const Vector2 s = Scale.Get();
    if (s.x == 1.0f && s.y == 1.0f)
        writer.RemoveAttribute("Scale");
    else
        writer.SetAttribute("Scale", converter::ToString(s));
    // Only an exact 0 is left out; an unrotated matrix that went through RowAngle holds
    // kNodeFullTurn and is written.
    if (Rotation.Get() == 0.0f)
        writer.RemoveAttribute("Rotation");
    else
        writer.SetAttribute("Rotation", converter::ToString(Rotation.Get()));
    if (Name.Get().IsEmpty())
        writer.RemoveAttribute("Name");
    else
        writer.SetAttribute("Name", Name.Get().GetName());
}

} // namespace vexo::lib3d::node
