#pragma once
// Physics nodes: one Box2D body each, bound to one scene node that follows
// the body after every step, with pixel-space access to the body.
//
// A node is made with its world and joins the world's list at once; it has
// no body until its world-file element ends (the node's loader builds it) or
// CreateBody runs. The body's user data is always the node, so contacts and
// ray reports lead back to nodes. The game's shapes derive from Circle,
// build their body in the constructor and override OnRootNode (to make or
// bind their scene node themselves), PreStep and SyncSceneNode.
//
// Numbers that are not finite are ignored by the setters (SetPosition,
// SetLinearVelocity, ApplyForce, SetMass, SetGravityScale): inside Box2D
// they would end the process a few steps later.
//
// Main thread only.
#include <memory>
#include <vector>

#include "vexo/atom.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

class b2Body;
class b2Shape;
struct b2FixtureDef;

namespace vexo::lib3d::node {
class Node;
}

namespace physics {

class World;
class NodeLoader;
class FixtureDefLoader;

using Vector2 = vexo::math::Vector2<float>;
using SceneNode = vexo::lib3d::node::Node;

// Root base of the node classes: the body and what the world file leaves
// pending for it.
class Fixture {
public:
    Fixture();
    // Deletes a pending shape and a pending fixture definition.
    virtual ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // The node's body in its world's Box2D world, or null before it is built.
    b2Body* GetBody() const { return m_body; }

protected:
    friend class NodeLoader;
    friend class FixtureDefLoader;

    b2Body* m_body = nullptr;
    // Filled while the node is read and consumed when its body is built:
    // a pending fixture definition replaces the default one, a pending
    // shape the kind's default shape.
    std::unique_ptr<b2FixtureDef> m_pending_fixture;
    std::unique_ptr<b2Shape> m_pending_shape;
};

class Node;

// One contact point of a node's body, as of the last step.
struct Contact {
    Vector2 point;  // world coordinates, pixels; (0, 0) for a sensor overlap
    Vector2 normal; // unit, from the contact's first fixture to its second
                    // (not turned towards this node); (0, 0) for an overlap
    bool touching = false;
    Node* other = nullptr; // the node of the other body (null for a bare body)
};

class Node : public Fixture {
public:
    explicit Node(World& world);
    // Leaves the world's list and destroys the body (Box2D destroys its
    // fixtures, contacts and any joint still attached; the joint objects are
    // told). Other nodes' contact entries that name this node are dropped.
    ~Node() override;

    // The element name of world files.
    static const char* ElementName() { return "Node"; }

    // The first step of SetRootNode: true means the class bound its scene
    // node itself. The base answers false. Game shapes override it.
    virtual bool OnRootNode(SceneNode* root);
    // A new loader for this node, owned by the caller.
    virtual std::unique_ptr<NodeLoader> GetLoader();
    // Stores the root; unless OnRootNode answers true and when the node has
    // a scene node name, binds the node of that name found under the root
    // (the root itself first, then depth first). Throws vexo::Gluck
    // ("physics::Node::SetRootNode", "Node \"<name>\" cannot be found") when
    // there is none (a null root finds none), leaving the node unbound.
    virtual void SetRootNode(SceneNode* root);
    // Binds a scene node directly (null unbinds). The binding is weak: a
    // destroyed scene node reads null.
    virtual void SetSceneNode(SceneNode* node);
    virtual SceneNode* GetSceneNode() const;
    // After each step: SyncSceneNode when a scene node is bound, then the
    // contact list is rebuilt in place from the step's contacts (its storage
    // is kept). The rebuilding waits for the next GetContacts, so that a
    // world whose contacts nobody reads spends nothing on them.
    virtual void PostStep();
    // The scene node's global position := the body position, its global
    // rotation := the body angle, wrapped by atan2. Nothing is computed
    // again while the body, the pixel scale, the node's parent and its
    // placement, and the node's own Position and Rotation are as the last
    // sync read and left them: the same values would be found, which differ
    // from nothing.
    virtual void SyncSceneNode();
    // Before each step, dt in seconds; nothing in the base.
    virtual void PreStep(float dt);
    // Shape centre and size in pixels: nothing, (0, 0) and (0, 0) here.
    virtual void SetCenter(const Vector2& center);
    virtual Vector2 GetCenter() const;
    virtual Vector2 GetSize() const;

    // Body position (pixels). Setting keeps the angle, moves the body at once
    // and runs PostStep, so the scene node and the contacts follow.
    Vector2 GetPosition() const;
    void SetPosition(const Vector2& position);
    // The body angle in radians as Box2D keeps it (not wrapped).
    float GetAngle() const;
    // Pixels per second. Setting does nothing on a static body; a velocity
    // of non-zero length wakes the body.
    Vector2 GetLinearVelocity() const;
    void SetLinearVelocity(const Vector2& velocity);
    // Dynamic bodies only: adds force / PixelsInMeter at the centre and wakes.
    void ApplyForce(const Vector2& force);
    float GetMass() const;
    // Dynamic bodies only, and only for a mass in [kMinMass, kMaxValue]:
    // recomputes the mass data from the fixtures, then sets the mass, keeps
    // the centre and scales the inertia about the origin by mass / old mass.
    void SetMass(float mass);
    // The body type; a dynamic body without mass from its fixtures gets
    // mass 1 and no rotational inertia.
    void SetDynamic();
    void SetStatic();
    bool IsStatic() const;
    // Box2D's fixed-rotation flag; the mass data is recomputed.
    void SetFixedRotation(bool fixed);
    void SetGravityScale(float scale);
    // The object that owns this node in the game (null by default).
    void SetUserData(void* owner) { m_user_data = owner; }
    void* GetUserData() const { return m_user_data; }
    const vexo::Atom& GetName() const { return m_name; }
    void SetName(const vexo::Atom& name) { m_name = name; }
    const vexo::Atom& GetSceneNodeName() const { return m_scene_node_name; }
    void SetSceneNodeName(const vexo::Atom& name) { m_scene_node_name = name; }
    float GetPixelsInMeter() const;
    World& GetWorld() const { return m_world; }
    SceneNode* GetRootNode() const { return m_root.get(); }
    // The contacts of the body as of the last PostStep.
    const std::vector<Contact>& GetContacts() const;
    // Builds the body from the default definition (static, at the origin,
    // Box2D's defaults) with this node as its user data. A body built before
    // is destroyed first.
    void CreateBody();

    // Drops this node's entries naming other (see the destructor).
    void ForgetContactsWith(const Node* other);

private:
    void RebuildContacts() const;

    // What the last SyncSceneNode read, and the node's Position and
    // Rotation it left; node null: nothing kept.
    struct Synced {
        SceneNode* node = nullptr;
        SceneNode* parent = nullptr;
        float body[4] = {};      // position x, y; rotation sine, cosine
        float pixels = 0.0f;     // per metre
        float placement[6] = {}; // the parent's world transform
        Vector2 position;
        float rotation = 0.0f;
    };

    World& m_world;
    void* m_user_data = nullptr;
    vexo::WowPtr<SceneNode> m_scene_node;
    mutable std::vector<Contact> m_contacts;
    mutable bool m_contacts_stale = false;
    vexo::Atom m_name;
    vexo::Atom m_scene_node_name;
    vexo::WowPtr<SceneNode> m_root;
    Synced m_synced;
};

// A node whose shape is a circle.
class Circle : public Node {
public:
    explicit Circle(World& world);
    // The circle built in code: a static body (Box2D's defaults) with one
    // circle fixture of radius and centre (pixels, centre relative to the
    // body), the friction, density 1, restitution 0, the default filter.
    Circle(World& world, float radius, const Vector2& center, float friction);

    static const char* ElementName() { return "Circle"; }

    std::unique_ptr<NodeLoader> GetLoader() override;
    // (2 radius, 2 radius).
    Vector2 GetSize() const override;

    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }

private:
    float m_radius = 0.0f; // pixels
};

// A node whose shape is a box polygon. The shape operations work on the
// polygon of the body's first fixture (nothing when there is none) and keep
// the mass data as it was.
class Box : public Node {
public:
    explicit Box(World& world);

    static const char* ElementName() { return "Box"; }

    std::unique_ptr<NodeLoader> GetLoader() override;
    // The polygon becomes a box of Width x Height around the centre
    // (pixels), angle 0.
    void SetCenter(const Vector2& center) override;
    // The polygon's centroid (pixels); (0, 0) without a fixture.
    Vector2 GetCenter() const override;
    // (Width, Height).
    Vector2 GetSize() const override;
    // Width and Height := size; the box is centred on the body origin again.
    virtual void SetSize(const Vector2& size);
    // Width and Height := size; the box lies around the centre, rotated.
    virtual void SetSizeAndCenter(const Vector2& size, const Vector2& center, float angle);

    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }
    void SetWidth(float width) { m_width = width; }
    void SetHeight(float height) { m_height = height; }

private:
    void Reshape(const Vector2& size, const Vector2& center, float angle);

    float m_width = 0.0f;  // pixels
    float m_height = 0.0f; // pixels
};

} // namespace physics
