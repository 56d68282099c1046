#pragma once
// The scene-graph node: every node type derives from it.
//
// Ownership: a parent owns its children. A node made with a parent joins it
// as its last child before the node's own constructor body (and those of its
// derived classes) runs; destroying a node destroys its subtree (last child
// first), and remove_child hands a child back to the caller. There is one
// owner at any time: never delete a node that another node still lists
// unless through that node (delete on a child does unlink it first).
//
// Three caches follow a node's inputs, each rebuilt only when read:
// - the world transform (parent world x local), marked out of date with the
//   whole subtree whenever Position, Rotation or Scale of the node or of an
//   ancestor is written, and on an insert that keeps the local placement;
// - the effective visibility (own "Visibility" and the parent's, unless the
//   node is a visibility root; a node without a parent that is not a
//   visibility root is hidden), re-evaluated on every change of its inputs;
// - the effective opacity (own "Opacity" times the parent's, unless the node
//   ignores its parent's opacity), cleared with the subtree's on every write
//   of Opacity or Transparency of the node or an ancestor, on a parent change
//   and when the ignore flag changes.
//
// Properties added to NodeBase's: "Visibility" (bool), "Transparency"
// (computed: 1 - Opacity), "Opacity" (float), "GlobalPosition3D" and
// "GlobalPosition" (computed, world space), "ClipChildren" (bool).
//
// Drawing: a camera walks the tree with render_subtree (render_walk.h), which
// calls every shown node's render. A node with ClipChildren set draws its
// children through a render list of its own and hands copies of their models
// to the outer list, cut to its clip rectangle (its global bounds, refreshed
// whenever its world transform goes out of date or ClipChildren is set).
//
// The animation set and the event table are made on first request.
// Everything here belongs to the main thread.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexo/lib3d/node/node_base.h"
#include "vexo/math/rect.h"
#include "vexo/wow_ptr.h"
#include "vexo/yacsi/signal.h"

namespace vexo::lib3d::hard {
class Hardware;
class RenderList;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {

class CameraRoot;
class NodeAnimations;
class NodeBroadcast;
class NodeVisitor;
namespace layout {
class Properties;
}

class Node : public NodeBase {
public:
    // The index that appends: any index at or beyond the child count does.
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

    // A node named name; with a parent it becomes the parent's last child,
    // keeping its local placement.
    Node(const Atom& name, Node* parent);
    // A parentless copy with copies of the source's children (each with its
    // animation set and layout properties); see clone.
    Node(const Node& source);
    // Destroys the children (last first), leaves the parent without telling
    // it, emits destroyed, then releases the node's parts.
    ~Node() override;

    properties::DependencyProperty<bool> Visibility;
    properties::DependencyProperty<float> Opacity;
    properties::DependencyProperty<bool> ClipChildren;

    // Emitted whenever the world transform goes out of date.
    yacsi::Signal<> transform_changed;
    // Emitted once while the node is destroyed, after it left its parent.
    yacsi::Signal<> destroyed;

    // ---- Copies ----
    // A new parentless node of the same class copied from this one, subtree
    // included; owned by the caller. Every node class overrides it.
    virtual Node* clone() const;
    // clone, plus copies of this node's own animation set and layout
    // properties; owned by the caller.
    Node* duplicate() const;
    // duplicate, appended to this node's parent (which must exist).
    Node* duplicate_in_parent() const;

    // ---- Tree ----
    Node* get_parent() const { return m_parent; }
    const std::vector<Node*>& get_children() const { return m_children; }
    // insert_child (child, kEnd, keep_local).
    virtual void add_child(Node* child, bool keep_local);
    // Takes the child over at the index (appending at or beyond the end).
    // A child of this node already stays where it is. With keep_local the
    // child keeps Position, Rotation and Scale (and moves with its new
    // parent); without, it keeps its place on screen.
    virtual void insert_child(Node* child, std::size_t index, bool keep_local);
    // Detaches a direct child (nothing for another node); the caller owns it
    // afterwards. Its world transform stays as it was until it next changes.
    virtual void remove_child(Node* child);
    // Destroys every child, last first.
    void clear_children();
    // The topmost ancestor; the node itself without a parent.
    Node* get_top();
    // Depth first, pre-order, the node itself first; null when none matches.
    Node* find_child(const Atom& name, bool recursive);
    // The type name: "Node" unless the node class sets its own.
    const Atom& get_type() const { return m_type_name; }
    // Named weak links to other nodes; a destroyed node reads null.
    void set_link(const std::string& name, Node* node);
    Node* get_link(const std::string& name) const;
    // "FILE:LINE" of the element a scene file made the node from ("" for a
    // node made otherwise), for the words of what the game refuses in it.
    const std::string& get_defined_at() const { return m_defined_at; }
    void set_defined_at(std::string where) { m_defined_at = std::move(where); }

    // ---- Transforms (the plane; Z is apart) ----
    void invalidate_transform() override;
    const math::Transform2D& get_world_transform()
    {
        return m_world_dirty ? update_world_transform() : m_world_transform;
    }
    // Sets Position, Rotation and Scale so that the world transform becomes
    // the matrix. Under a parent whose world transform has no inverse the
    // placement stays as it is.
    void set_world_transform(const math::Transform2D& world);
    virtual Vector2 world_to_local(const Vector2& point);
    virtual Vector2 local_to_world(const Vector2& point);
    Vector2 get_global_position();
    // Writes Position only when it changes; nothing under a singular parent.
    void set_global_position(const Vector2& position);
    Vector3 get_global_position3d();
    void set_global_position3d(const Vector3& position);
    float get_global_z();
    void set_global_z(float z);
    // The world transform's angle, in (0, kNodeFullTurn]: an unrotated node
    // reports kNodeFullTurn.
    float get_global_rotation();
    // Writes Rotation only when it changes; nothing under a singular parent.
    void set_global_rotation(float angle);
    // Scale times the parent's global scale (ignores_parent_scale is not
    // taken into account).
    Vector2 get_global_scale();
    // Writes Scale only when it changes; nothing when a parent's global
    // scale has a zero component.
    void set_global_scale(const Vector2& scale);
    // The node's bounds in local coordinates; a plain node has none (0 0 0 0).
    virtual math::Rect<float> GetBounds();
    // GetBounds mapped into world space (the box around the four corners).
    math::Rect<float> get_global_bounds();

    // ---- Visibility and opacity ----
    bool is_visible();
    // Re-evaluates the effective visibility; the subtree follows (when
    // recursive) only if the node's own value changed.
    void update_visibility(bool recursive);
    void set_visibility_root(bool root);
    bool is_visibility_root() const { return m_visibility_root; }
    float get_global_opacity();
    // Forgets the effective opacity of this node and of its subtree.
    void invalidate_global_opacity();
    void set_ignores_parent_opacity(bool ignores);
    bool get_ignores_parent_opacity() const { return m_ignores_parent_opacity; }
    bool get_ignores_parent_scale() const { return m_ignores_parent_scale; }
    // Set by code that knows the node lies outside its view; the render walk
    // skips a culled node with its subtree.
    bool is_culled() const { return m_culled; }
    void set_culled(bool culled) { m_culled = culled; }

    // ---- Parts made on first request ----
    NodeAnimations& get_animations();
    bool has_animations() const { return m_animations != nullptr; }
    NodeBroadcast& get_broadcast();
    bool has_broadcast() const { return m_broadcast != nullptr; }
    // Takes the object over; a different previous one is destroyed.
    void set_layout_properties(std::unique_ptr<layout::Properties> properties);
    layout::Properties* get_layout_properties() const { return m_layout_properties.get(); }

    // ---- Drawing (render_walk.cpp) ----
    // The node's own drawing step, called by the render walk: a plain node
    // draws nothing itself; with ClipChildren set it draws its shown, not
    // culled children into its clip list and appends copies of that list's
    // models to the given list, each carrying this node's clip rectangle.
    virtual void render(hard::Hardware* hardware, hard::RenderList& list);
    // The camera registry of the tree: a plain node asks its parent; null at
    // the top of a tree that is no registry (a free subtree).
    virtual CameraRoot* get_camera_root();
    // The rectangle unchanged without ClipChildren; else its intersection
    // (math::Rect::intersect) with the node's global bounds.
    virtual math::Rect<float> clip_rect(const math::Rect<float>& rect);
    // The listener of ClipChildren: makes or drops the clip list and the
    // connection to transform_changed as the value says, then runs on every
    // child (each checks its own value).
    void on_clip_children_changed();
    // Clip rectangle = the node's global bounds.
    void update_clip_rect();
    // The world rectangle that copies from the clip list carry.
    const math::Rect<float>& get_clip_rect() const { return m_clip_rect; }
    // The clip list while ClipChildren is set, else null.
    hard::RenderList* get_clip_list() const { return m_clip_list.get(); }
    // Whether the render walk leaves the children to the node's render
    // operation instead of walking them (a sub-scene draws its children
    // into a texture of its own, not into the list it is walked into).
    bool draws_own_children() const { return m_draws_own_children; }

    // ---- Hooks of node classes ----
    // A plain node answers its ClipChildren value.
    virtual bool get_clip_children();
    // Calls the visitor's operation for the node's class.
    virtual void accept(NodeVisitor& visitor);
    // Loads at once what the node needs for drawing; nothing for a plain node.
    virtual void load_resources();
    // Called on a child after its parent changed.
    virtual void on_parent_changed();
    // A child's attached scene attribute "<ThisType>.<name>"; refused here.
    virtual bool on_child_attribute(Node* child, const std::string& name, const std::string& value);
    // Called after the effective visibility changed.
    virtual void on_visibility_changed();

    // ---- Scene files (see scene_file.h) ----
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(xml::Provider& provider, const std::string& name) override;
    bool OnEndNode(xml::Provider& provider) override;
    // The node's attributes ("Visibility", "Transparency", "Opacity",
    // "IgnoresParentScale", "IgnoresParentOpacity", each removed at its
    // default), one element per child named by its type, then NodeBase's.
    void save_attributes(xml::Writer& writer) override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

    // Node classes with a type name of their own set it in their constructors.
    Atom m_type_name;
    // See draws_own_children.
    void set_draws_own_children(bool draws) { m_draws_own_children = draws; }

private:
    struct Computed;
    enum class Shown : unsigned char { Hidden, Visible, Undetermined };

    void register_properties();
    // Recomputes the out-of-date world transform.
    const math::Transform2D& update_world_transform();
    void on_visibility_written();
    float get_transparency() const;

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    math::Transform2D m_world_transform;
    bool m_world_dirty = true;
    bool m_ignores_parent_scale = false;
    bool m_ignores_parent_opacity = false;
    bool m_culled = false;
    bool m_visibility_root = false;
    bool m_draws_own_children = false;
    Shown m_shown = Shown::Undetermined;
    float m_global_opacity = -1.0f; // below 0: not computed
    mutable std::unique_ptr<Computed> m_computed;
    std::unique_ptr<NodeAnimations> m_animations;
    std::unique_ptr<NodeBroadcast> m_broadcast;
    std::unique_ptr<layout::Properties> m_layout_properties;
    std::map<std::string, WowPtr<Node>> m_links;
    // The last "Animations" attribute read and not yet used.
    std::unique_ptr<std::string> m_pending_animations;
    std::string m_defined_at;
    // Clipping: the list and the connection exist together, while
    // ClipChildren is set.
    math::Rect<float> m_clip_rect;
    std::unique_ptr<hard::RenderList> m_clip_list;
    yacsi::SlotId m_clip_slot = 0;
};

} // namespace vexo::lib3d::node
