#pragma once
// The physics world: one Box2D world, the physics nodes (bodies bound by name
// to scene nodes) and the joints between them, stepped once per frame.
//
// Units: outside the world every position, length, velocity and force is in
// scene pixels; inside, Box2D works in metres, pixels / PixelsInMeter.
// Angles are radians on both sides. The Box2D gravity vector is in metres
// per second squared and is never scaled.
//
// Ownership: every Node and Joint is made with its world and joins the
// world's list in its constructor; its destructor takes it out again. The
// world owns what is still listed when it goes: it deletes the joints first
// (always the first of the list), then the nodes, so a joint always goes
// before the bodies it connects. The world never owns scene nodes.
//
// Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"
#include "vexo/xml/object.h"

class b2World;
class b2Fixture;

namespace vexo::lib3d::node {
class Node;
}

namespace physics {

class Node;
class Joint;

using Vector2 = vexo::math::Vector2<float>;
using SceneNode = vexo::lib3d::node::Node;

class World : public vexo::xml::ObjectANSI {
public:
    // Receives every fixture that a ray reports (see RayCast).
    using RayCastCallback = std::function<void(b2Fixture*)>;

    // An empty world: gravity (0, -1), 30 pixels in a metre, 8 velocity and
    // 3 position iterations.
    World();
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // A world read from a world file (root element "World"), owned by the
    // caller. Throws vexo::GluckBadResource ("physics::World::
    // CreateFromResource", "Failed to load physics world from resource", the
    // name) when the file is missing or refused; a file that declares more
    // bodies or joints than the bounds allow (limits.h) is refused with the
    // reason after the description ("...: more than 128 bodies"). A document the XML reader
    // cannot parse passes its own vexo::Gluck out. Nothing of a failed world
    // survives.
    static std::unique_ptr<World> CreateFromResource(const vexo::filesystem::String& name);

    // Advances the world by dt seconds (used at float precision): every
    // node's PreStep, the point attraction, one Box2D step, every node's
    // PostStep, each in list order. The step is the caller's frame time,
    // never subdivided or accumulated. A dt that is not finite, or whose size
    // lies outside [kMinTimeStep, kMaxTimeStep], counts as 0.
    void Update(double dt);

    // Without a point: Box2D gravity (0, -strength), no attraction. With a
    // point (pixels): no gravity, and every dynamic body is pulled towards
    // the point with a force of strength * dt * (point - position) / 20,
    // divided by its mass. A strength or point that is not finite is
    // ignored (the world keeps what it had).
    void SetGravity(float strength, const std::optional<Vector2>& point = std::nullopt);

    // Stores the root, then binds every node under it in list order
    // (Node::SetRootNode). The vexo::Gluck of the first node whose scene
    // node is missing passes out; the nodes after it stay as they were.
    void SetRootNode(SceneNode* root);
    SceneNode* GetRootNode() const { return m_root.get(); }

    // Called by the Node and Joint constructors only.
    void AddNode(Node* node);
    void AddJoint(Joint* joint);
    // The first list entry equal to the argument leaves the list; with
    // destroy it is deleted as well. Nothing happens when it is not listed.
    void RemoveNode(Node* node, bool destroy);
    void RemoveJoint(Joint* joint, bool destroy);
    // The first node in list order with that name, or null.
    Node* FindNode(const vexo::Atom& name) const;

    const std::vector<Node*>& GetNodes() const { return m_nodes; }
    const std::vector<Joint*>& GetJoints() const { return m_joints; }
    float GetPixelsInMeter() const { return m_pixels_in_meter; }
    int GetVelocityIterations() const { return m_velocity_iterations; }
    int GetPositionIterations() const { return m_position_iterations; }
    b2World& GetBox2DWorld() const { return *m_world; }
    // Box2D's gravity vector (metres per second squared).
    Vector2 GetGravity() const;
    bool IsAttractionOn() const { return m_attraction; }
    const Vector2& GetAttractionPoint() const { return m_attraction_point; }
    float GetAttractionStrength() const { return m_attraction_strength; }

    // Rays: the callback receives every fixture along the ray, in Box2D's
    // order, and the ray always keeps its full length. Casting with no
    // callback set raises std::bad_function_call at the first fixture.
    void SetRayCastCallback(RayCastCallback callback) { m_ray_cast_callback = std::move(callback); }
    // Casts from one point to another (pixels). A ray of no length, or with
    // an end that is not finite or lies beyond kMaxValue metres, reports
    // nothing.
    void RayCast(const Vector2& from, const Vector2& to);

    // ---- World files ----
    // Attributes "Gravity", "PixelsInMeter", "VelocityIterations",
    // "PositionIterations"; body elements ("Node", "Box", "Circle"), "Joint"
    // and joint elements; at the end every joint's CreateJoint.
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnText(vexo::xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnEndNode(vexo::xml::Provider& provider) override;

private:
    class RayCastHandler;
    class DestructionListener;

    vexo::WowPtr<SceneNode> m_root;
    std::unique_ptr<b2World> m_world;
    std::vector<Node*> m_nodes;
    std::vector<Joint*> m_joints;
    int m_velocity_iterations = 8;
    int m_position_iterations = 3;
    float m_pixels_in_meter = 30.0f;
    // What the file being read has declared, and why it was refused when a
    // bound refused it.
    int m_file_bodies = 0;
    int m_file_joints = 0;
    std::string m_refusal;
    bool m_attraction = false;
    Vector2 m_attraction_point;
    float m_attraction_strength = 0.0f;
    std::unique_ptr<RayCastHandler> m_ray_cast_handler;
    RayCastCallback m_ray_cast_callback;
    std::unique_ptr<DestructionListener> m_destruction_listener;
};

} // namespace physics
