/*
 * Implements the scene tree's base node: links between parent and children, transforms, visibility
 * and opacity. A node owns its children and deletes them in its destructor. The world transform,
 * the shown state and the effective opacity come from the parent chain and are cached; a change of
 * transform or opacity marks the caches below as stale, while a change of visibility is worked out
 * down the tree at once. insert_child() settles the transform itself, and both it and
 * remove_child() end in on_parent_changed(), which refreshes the other two. The global setters
 * convert a value into the parent's space and write the local property.
 */
#include "vexo/lib3d/node/node.h"

#include <algorithm>
#include <cmath>

#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node {

using properties::AbstractDependencyProperty;
using properties::VirtualDependencyPropertyByValue;

namespace {

// Kept in one function-local static, so the atoms are made once, on first use, and do not depend
// on the order in which other static objects are built.
struct NodeNames {
    Atom node{"Node"};
    Atom visibility{"Visibility"};
    Atom transparency{"Transparency"};
    Atom opacity{"Opacity"};
    Atom global_position3d{"GlobalPosition3D"};
    Atom global_position{"GlobalPosition"};
    Atom clip_children{"ClipChildren"};
};

const NodeNames& NodeN()
{
    static const NodeNames names;
    return names;
}

bool Finite(const math::Vector2<float>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool Differs(const math::Vector2<float>& a, const math::Vector2<float>& b)
{
    // A negated equality, so a NaN coordinate counts as different and is not mistaken for an
    // unchanged value.
    return !(a.x == b.x && a.y == b.y);
}

} // namespace

// Properties without storage of their own: they read and write through the node. The lambdas hold
// a reference to that node, so the object must not be moved to another one; a copied node starts
// without it and builds its own when asked.
struct Node::Computed {
    explicit Computed(Node& node)
        : transparency([&node] { return node.get_transparency(); },
                       [&node](const float& v) { node.Opacity.Set(1.0f - v); }),
          global_position3d([&node] { return node.get_global_position3d(); },
                            [&node](const Vector3& v) { node.set_global_position3d(v); }),
          global_position([&node] { return node.get_global_position(); },
                          [&node](const Vector2& v) { node.set_global_position(v); })
    {
    }

    VirtualDependencyPropertyByValue<float, 1> transparency;
    VirtualDependencyPropertyByValue<Vector3, 1> global_position3d;
    VirtualDependencyPropertyByValue<Vector2, 1> global_position;
};

// ---- Construction, copies, destruction ----

Node::Node(const Atom& name, Node* parent)
    : NodeBase(name), Visibility(true), Opacity(1.0f), ClipChildren(false), m_type_name(NodeN().node)
{
    // The handlers have to be connected before the node joins a tree. During this constructor
    // virtual calls reach Node's own versions, because the derived part does not exist yet.
    register_properties();
    if (parent)
        parent->add_child(this, true);
}

// Copies the node and its whole subtree, but leaves the copy without a parent. Links, animations
// and layout properties of the node itself are not taken over here; duplicate() adds the last two.
Node::Node(const Node& source)
    : WowPointable(), xml::Object(), NodeBase(source), Visibility(source.Visibility), Opacity(source.Opacity),
      ClipChildren(source.ClipChildren), m_type_name(source.m_type_name),
      m_world_transform(source.m_world_transform), m_world_dirty(source.m_world_dirty),
      m_ignores_parent_scale(source.m_ignores_parent_scale),
      m_ignores_parent_opacity(source.m_ignores_parent_opacity), m_defined_at(source.m_defined_at)
{
    register_properties();
    try {
        // duplicate() rather than a copy of Node keeps each child's class, animations and layout
        // properties, and appending at the end keeps their order.
        for (Node* child : source.m_children)
            insert_child(child->duplicate(), kEnd, true);
    } catch (...) {
        clear_children(); // the copy is not finished: no destructor will run
        throw;
    }
    update_visibility(true);
    on_clip_children_changed();
    // The bounds of the copy's own class cannot be asked while its base part
    // is built: it clips to the source's rectangle until its transform
    // changes (as it does when the copy is placed in a tree).
    m_clip_rect = source.m_clip_rect;
}

Node::~Node()
{
    // Children go first, while m_children still exists for them to unlink from. The node then
    // leaves its parent, so listeners of destroyed see it without children and without a parent.
    clear_children();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
            siblings.erase(it);
        m_parent = nullptr;
    }
    try {
        destroyed.Emit();
    } catch (...) {
        // A listener that throws (an empty callable) must not end the
        // process from a destructor.
    }
    m_pending_animations.reset();
    m_links.clear();
    transform_changed.DisconnectAll();
    destroyed.DisconnectAll();
    m_clip_list.reset();
    m_clip_slot = 0;
    m_layout_properties.reset();
    m_broadcast.reset();
    m_animations.reset();
    m_computed.reset();
}

// Each constructor has to call this, because the connections are bound to this object: without
// them a written Visibility or Opacity would not refresh the cached state.
void Node::register_properties()
{
    Visibility.ConnectPlain(this, &Node::on_visibility_written);
    Opacity.ConnectPlain(this, &Node::invalidate_global_opacity);
    ClipChildren.ConnectPlain(this, &Node::on_clip_children_changed);
}

Node* Node::clone() const
{
    return new Node(*this);
}

// The full copy of a node. clone() gives an object of the right class, and the parts its copy
// constructor leaves out are added here. The caller owns the result.
Node* Node::duplicate() const
{
    // Held until it is complete: an animation that starts on load may fail
    // while the set is merged, and the copy must not leak then.
    std::unique_ptr<Node> copy(clone());
    if (m_animations) {
        copy->m_animations = std::make_unique<NodeAnimations>(copy.get());
        copy->m_animations->merge(*m_animations);
    }
    if (m_layout_properties)
        copy->m_layout_properties = m_layout_properties->Clone();
    return copy.release();
}

// Needs a node that has a parent. The copy becomes the last sibling with the same local values,
// and the parent owns it.
Node* Node::duplicate_in_parent() const
{
    Node* copy = duplicate();
    m_parent->add_child(copy, true);
    return copy;
}

// ---- Properties ----

AbstractDependencyProperty* Node::find_class_property(const Atom& name) const
{
    if (AbstractDependencyProperty* base = NodeBase::find_class_property(name))
        return base;
    // Visibility, Opacity and ClipChildren are members and are returned directly. The pointer
    // allows writing, hence the const_cast, and is valid as long as the node lives.
    const NodeNames& n = NodeN();
    auto* self = const_cast<Node*>(this);
    if (name == n.visibility)
        return &self->Visibility;
    if (name == n.opacity)
        return &self->Opacity;
    if (name == n.clip_children)
        return &self->ClipChildren;
    // Unknown names leave here, so looking for a name the node lacks does not build the Computed
    // object.
    if (name != n.transparency && name != n.global_position3d && name != n.global_position)
        return nullptr;
    if (!m_computed)
        m_computed = std::make_unique<Computed>(*self);
    if (name == n.transparency)
        return &m_computed->transparency;
    if (name == n.global_position3d)
        return &m_computed->global_position3d;
    return &m_computed->global_position;
}

float Node::get_transparency() const
{
    return 1.0f - Opacity.Get();
}

// ---- Tree ----

void Node::add_child(Node* child, bool keep_local)
{
    insert_child(child, kEnd, keep_local);
}

// Moves the child under this node, before the one at index, or at the end when index is past the
// last child. A null child, or one that is already here, is ignored, so this cannot reorder
// siblings.
void Node::insert_child(Node* child, std::size_t index, bool keep_local)
{
    if (!child || child->m_parent == this)
        return;
    if (child->m_parent)
        child->m_parent->remove_child(child);
    // Found only after the child has left its former parent.
    const auto position = index >= m_children.size() ? m_children.end()
                                                      : m_children.begin() + static_cast<std::ptrdiff_t>(index);
    m_children.insert(position, child);
    if (keep_local) {
        child->m_parent = this;
        child->invalidate_transform();
    } else {
        const math::Transform2D world = child->get_world_transform();
        child->m_parent = this;
        // Solves parent world * local = world for local. With a parent moved by (10, 0) and a
        // child world position of (25, 0), the local position becomes (15, 0). A parent without an
        // inverse gives a result that is not finite, which is not stored.
        const math::Transform2D local = math::FullProduct(math::Inverse(get_world_transform()), world);
        if (math::IsFinite(local))
            child->set_local_transform(local);
        else
            child->invalidate_transform(); // placement kept; only the world changes
    }
    child->on_parent_changed();
}

// Unlinks without deleting, so the caller owns the child afterwards. insert_child() relies on this
// to move a node between parents.
void Node::remove_child(Node* child)
{
    if (!child || child->m_parent != this)
        return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end())
        m_children.erase(it);
    child->m_parent = nullptr;
    child->on_parent_changed();
}

void Node::clear_children()
{
    while (!m_children.empty()) {
        Node* last = m_children.back();
        delete last; // unlinks itself
        // A deleted child normally erases its own entry. An entry still there is dropped here,
        // otherwise the loop would delete the same node again.
        if (!m_children.empty() && m_children.back() == last)
            m_children.pop_back();
    }
}

Node* Node::get_top()
{
    Node* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return top;
}

// Searches depth first and starts with this node, so a node can find itself. Without recursive
// only this node and its direct children are compared; with it, a child's whole subtree comes
// before the next sibling.
Node* Node::find_child(const Atom& name, bool recursive)
{
    if (Name.Get() == name)
        return this;
    for (Node* child : m_children) {
        if (child->Name.Get() == name)
            return child;
        if (recursive)
            if (Node* found = child->find_child(name, true))
                return found;
    }
    return nullptr;
}

void Node::set_link(const std::string& name, Node* node)
{
    m_links[name] = node;
}

Node* Node::get_link(const std::string& name) const
{
    // Looks up with find(), because operator[] would add an empty entry for an unknown name.
    auto it = m_links.find(name);
    return it == m_links.end() ? nullptr : it->second.get();
}

// ---- Transforms ----

void Node::invalidate_transform()
{
    // Marked before the signal goes out, so a listener that asks for the world transform does not
    // get the old one. Descendants are visited even when already marked, so their listeners hear
    // of the change too.
    m_world_dirty = true;
    transform_changed.Emit();
    // By index: a listener may change the children while this runs.
    for (std::size_t i = 0; i < m_children.size(); ++i)
        m_children[i]->invalidate_transform();
}

const math::Transform2D& Node::update_world_transform()
{
    m_world_dirty = false;
    if (!m_parent) {
        m_world_transform = get_local_transform();
        return m_world_transform;
    }
    // The parent is on the left, so a point passes through the local transform first. The call
    // climbs the chain and brings stale ancestors up to date on the way.
    m_world_transform = m_parent->get_world_transform() * get_local_transform();
    if (m_ignores_parent_scale) {
        // Only the diagonal: own scale with the parent's placement holds only
        // without rotation, as stored scenes expect.
        m_world_transform.m[0] = Scale.Get().x;
        m_world_transform.m[4] = Scale.Get().y;
        // The diagonal was just overwritten, so an identity flag taken over from the product may
        // no longer hold.
        m_world_transform.identity = false;
    }
    return m_world_transform;
}

void Node::set_world_transform(const math::Transform2D& world)
{
    if (!m_parent) {
        set_local_transform(world);
        return;
    }
    // The same solution for local as in insert_child(). When the parent's world transform has no
    // inverse, the call changes nothing.
    const math::Transform2D local = math::FullProduct(math::Inverse(m_parent->get_world_transform()), world);
    if (math::IsFinite(local))
        set_local_transform(local);
}

NodeBase::Vector2 Node::world_to_local(const Vector2& point)
{
    return math::TransformPoint(math::Inverse(get_world_transform()), point);
}

NodeBase::Vector2 Node::local_to_world(const Vector2& point)
{
    return math::TransformPoint(get_world_transform(), point);
}

NodeBase::Vector2 Node::get_global_position()
{
    if (!m_parent)
        return Position.Get();
    // Position lies in the parent's space, so only the parent's world transform applies; the
    // node's own rotation and scale do not enter.
    return math::TransformPoint(m_parent->get_world_transform(), Position.Get());
}

void Node::set_global_position(const Vector2& position)
{
    Vector2 local = position;
    if (m_parent)
        local = math::TransformPoint(math::Inverse(m_parent->get_world_transform()), position);
    if (m_parent && !Finite(local))
        return; // a parent without an inverse: no place maps there
    // Writing only a changed value avoids needless notifications. Without a parent the given
    // position is the local one and is not tested for being finite.
    if (Differs(local, Position.Get()))
        Position.Set(local);
}

NodeBase::Vector3 Node::get_global_position3d()
{
    const Vector2 p = get_global_position();
    return Vector3(p.x, p.y, get_global_z());
}

void Node::set_global_position3d(const Vector3& position)
{
    // The two halves are independent: Z is written even when the parent has no inverse and the x
    // and y part is refused.
    set_global_position(Vector2(position.x, position.y));
    set_global_z(position.z);
}

float Node::get_global_z()
{
    return m_parent ? Z.Get() + m_parent->get_global_z() : Z.Get();
}

void Node::set_global_z(float z)
{
    // The inverse of the sum in get_global_z(): a global 5 under a parent at 3 stores 2.
    Z.Set(m_parent ? z - m_parent->get_global_z() : z);
}

float Node::get_global_rotation()
{
    const math::Transform2D& w = get_world_transform();
    return RowAngle(w.m[0], w.m[1], w.m[3]);
}

void Node::set_global_rotation(float angle)
{
    float rotation = angle;
    if (m_parent) {
        // A pure rotation, brought into the parent's space by the parent's inverse and then read
        // back as an angle. Under an unscaled parent turned by 0.5, a global angle of 1.2 leaves
        // 0.7 for Rotation.
        const math::Transform2D r(std::cos(angle), -std::sin(angle), 0.0f, std::sin(angle), std::cos(angle), 0.0f);
        const math::Transform2D m = math::FullProduct(math::Inverse(m_parent->get_world_transform()), r);
        if (!math::IsFinite(m))
            return;
        rotation = RowAngle(m.m[0], m.m[1], m.m[3]);
    }
    if (!(rotation == Rotation.Get()))
        Rotation.Set(rotation);
}

NodeBase::Vector2 Node::get_global_scale()
{
    const Vector2 s = Scale.Get();
    if (!m_parent)
        return s;
    // Multiplies the Scale properties up the chain instead of reading the world matrix, so
    // rotation does not enter: (2, 3) under (0.5, 2) gives (1, 6).
    const Vector2 p = m_parent->get_global_scale();
    return Vector2(s.x * p.x, s.y * p.y);
}

void Node::set_global_scale(const Vector2& scale)
{
    Vector2 local = scale;
    if (m_parent) {
        const Vector2 p = m_parent->get_global_scale();
        local = Vector2(scale.x / p.x, scale.y / p.y);
        if (!Finite(local))
            return; // a zero scale above: no local scale gives this one
    }
    if (Differs(local, Scale.Get()))
        Scale.Set(local);
}

math::Rect<float> Node::GetBounds()
{
    // A plain node has no extent; classes with content, such as Mesh, override this.
    return math::Rect<float>(0, 0, 0, 0);
}

math::Rect<float> Node::get_global_bounds()
{
    return math::TransformRect2D(GetBounds(), get_world_transform());
}

// ---- Visibility and opacity ----

void Node::on_visibility_written()
{
    update_visibility(true);
}

bool Node::is_visible()
{
    // Settles only this node and any undetermined ancestors it depends on, without walking the
    // subtree.
    if (m_shown == Shown::Undetermined)
        update_visibility(false);
    return m_shown == Shown::Visible;
}

void Node::update_visibility(bool recursive)
{
    // Without a parent this stays false, so a detached tree is hidden however its Visibility is
    // set, unless its top is marked as a visibility root.
    bool parent_term = false;
    if (m_visibility_root) {
        parent_term = true;
    } else if (m_parent) {
        if (m_parent->m_shown == Shown::Undetermined)
            m_parent->update_visibility(false);
        parent_term = m_parent->m_shown == Shown::Visible;
    }
    const Shown shown = parent_term && Visibility.Get() ? Shown::Visible : Shown::Hidden;
    // An unchanged state ends the walk, since the children depend on this node only through
    // m_shown. Hiding a node whose parent is already hidden therefore touches nothing below it.
    if (m_shown == shown)
        return;
    // Stored before the hook and the children run, because both may read the new state.
    m_shown = shown;
    on_visibility_changed();
    if (recursive)
        for (std::size_t i = 0; i < m_children.size(); ++i)
            m_children[i]->update_visibility(true);
}

void Node::set_visibility_root(bool root)
{
    m_visibility_root = root;
    update_visibility(true);
}

float Node::get_global_opacity()
{
    // A negative value means "not computed". An Opacity of 0.5 under an effective 0.8 is cached as
    // 0.4.
    if (m_global_opacity >= 0.0f)
        return m_global_opacity;
    float opacity = Opacity.Get();
    if (m_parent && !m_ignores_parent_opacity)
        opacity *= m_parent->get_global_opacity();
    m_global_opacity = opacity;
    return opacity;
}

void Node::invalidate_global_opacity()
{
    // The whole subtree is cleared, because each cached value may contain this node's opacity as a
    // factor.
    m_global_opacity = -1.0f;
    for (Node* child : m_children)
        child->invalidate_global_opacity();
}

void Node::set_ignores_parent_opacity(bool ignores)
{
    m_ignores_parent_opacity = ignores;
    // The cached value was computed with the other rule.
    invalidate_global_opacity();
}

// ---- Parts ----

NodeAnimations& Node::get_animations()
{
    if (!m_animations)
        m_animations = std::make_unique<NodeAnimations>(this);
    return *m_animations;
}

NodeBroadcast& Node::get_broadcast()
{
    if (!m_broadcast)
        m_broadcast = std::make_unique<NodeBroadcast>(*this);
    return *m_broadcast;
}

void Node::set_layout_properties(std::unique_ptr<layout::Properties> properties)
{
    if (properties.get() == m_layout_properties.get()) {
        (void)properties.release(); // the same object: kept, not destroyed
        return;
    }
    m_layout_properties = std::move(properties);
}

// ---- Hooks ----

bool Node::get_clip_children()
{
    return ClipChildren.Get();
}

void Node::accept(NodeVisitor& visitor)
{
    // Overload resolution goes by the static type of *this, so a class that wants its own visit()
    // has to repeat this override.
    visitor.visit(*this);
}

void Node::load_resources() {}

void Node::on_parent_changed()
{
    // Resetting the state first keeps update_visibility() from stopping at an unchanged value, so
    // on_visibility_changed() runs and the children are checked after each change of parent.
    m_shown = Shown::Undetermined;
    update_visibility(true);
    // The effective opacity depends on the parent chain.
    invalidate_global_opacity();
}

bool Node::on_child_attribute(Node*, const std::string&, const std::string&)
{
    return false;
}

void Node::on_visibility_changed() {}

} // namespace vexo::lib3d::node
