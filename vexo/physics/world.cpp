// The physics world: lists, stepping, gravity and attraction, binding, rays
// and the world file's root element.
#include "vexo/physics/world.h"

#include <algorithm>
#include <cmath>

#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/physics/factory.h"
#include "vexo/physics/joint.h"
#include "vexo/physics/loader.h"
#include "vexo/physics/node.h"
#include "vexo/physics/private/box2d_support.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/stream.h"

namespace physics {

using namespace detail;

// Reports every fixture along a ray to the world's callback and keeps the
// ray at its full length.
class World::RayCastHandler : public b2RayCastCallback {
public:
    explicit RayCastHandler(World& world) : m_world(world) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override
    {
        m_world.m_ray_cast_callback(fixture);
        // Box2D reads the return value as the new length of the ray: 0 ends it and a fraction
        // clips it there. 1 leaves it whole, so fixtures farther along are still reported.
        return 1.0f;
    }

private:
    World& m_world;
};

// Box2D destroys the joints of a body with the body; the joint object learns
// of it here and does not destroy its joint again.
class World::DestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override
    {
        Joint* owner = JointOf(joint);
        // The owner may be null, or may hold another joint by now. Only the object that still
        // points at the dying joint has to drop its pointer.
        if (owner && owner->GetBox2DJoint() == joint)
            owner->ForgetBox2DJoint();
    }
    void SayGoodbye(b2Fixture*) override {}
};

World::World()
    : m_world(std::make_unique<b2World>(b2Vec2(0.0f, -1.0f))),
      m_ray_cast_handler(std::make_unique<RayCastHandler>(*this)),
      m_destruction_listener(std::make_unique<DestructionListener>())
{
    // Box2D keeps this raw pointer, so the listener must live as long as the Box2D world; the
    // destructor sees to that order.
    m_world->SetDestructionListener(m_destruction_listener.get());
}

World::~World()
{
    // The loop ends because each destructor takes its object out of the list, which makes the next
    // one the front. Deleting through an iterator would leave that iterator invalid.
    while (!m_joints.empty())
        delete m_joints.front();
    while (!m_nodes.empty())
        delete m_nodes.front();
    m_ray_cast_callback = nullptr;
    m_ray_cast_handler.reset();
    // Members are destroyed in reverse order of declaration, which would take the listener before
    // the Box2D world that points to it. Resetting the world here puts it first.
    m_world.reset();
}

std::unique_ptr<World> World::CreateFromResource(const vexo::filesystem::String& name)
{
    auto world = std::make_unique<World>();
    vexo::xml::Root root(*world, "World");
    vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(name));
    // The parser calls back into OnAttribute, OnNode and OnEndNode of this world. When one of them
    // refuses, the reason is copied from m_refusal before the throw destroys the world with all it
    // had listed.
    if (!stream.Parse(root)) {
        std::string description = "Failed to load physics world from resource";
        if (!world->m_refusal.empty())
            description += ": " + world->m_refusal;
        throw vexo::GluckBadResource("physics::World::CreateFromResource", description, name);
    }
    return world;
}

void World::Update(double dt)
{
    float h = static_cast<float>(dt);
    // Inside Box2D an infinite step, or the inverse of a tiny one, turns
    // numbers into NaN.
    if (!(std::fabs(dt) <= kMaxTimeStep) || std::fabs(dt) < kMinTimeStep)
        h = 0.0f;
    // Indices, not iterators: a node's hook may make new nodes.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->PreStep(h);
    // The forces must be applied before Step, which consumes them. SetGravity has set Box2D's own
    // gravity to zero in this mode, so the two pulls do not add up.
    if (m_attraction) {
        for (Node* node : m_nodes) {
            const b2Body* body = node->GetBody();
            if (!body || body->GetType() != b2_dynamicBody)
                continue;
            // With strength 100, a step of 0.02 and a point 200 pixels to the right, the x part is
            // 100 * (0.02 * 200 / 20) = 20; a mass of 2 makes it 10.
            const Vector2 p = node->GetPosition();
            // 20 is part of the formula, whatever the scale.
            Vector2 f(m_attraction_strength * ((h * (m_attraction_point.x - p.x)) / 20.0f),
                      m_attraction_strength * ((h * (m_attraction_point.y - p.y)) / 20.0f));
            const float mass = body->GetMass();
            f = Vector2(f.x / mass, f.y / mass);
            node->ApplyForce(f); // ignores a force that overflowed
        }
    }
    m_world->Step(h, m_velocity_iterations, m_position_iterations);
    // The size is read anew on each pass, so nodes appended by a hook during the loop get their
    // call too.
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->PostStep();
}

void World::SetGravity(float strength, const std::optional<Vector2>& point)
{
    if (!std::isfinite(strength) || (point && !Finite(*point)))
        return;
    // The strength is stored in both modes, but Update uses it only while m_attraction is set.
    // Without a point, the old attraction point stays in place unused.
    m_attraction_strength = strength;
    m_attraction = point.has_value();
    if (point) {
        m_attraction_point = *point;
        m_world->SetGravity(b2Vec2(0.0f, 0.0f));
    } else {
        m_world->SetGravity(b2Vec2(0.0f, -strength));
    }
}

Vector2 World::GetGravity() const
{
    return FromB2(m_world->GetGravity());
}

void World::SetRootNode(SceneNode* root)
{
    // The root is stored before any node is bound, so it is already the new one when a binding
    // throws halfway through the list.
    m_root = root;
    for (std::size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->SetRootNode(root);
}

void World::AddNode(Node* node)
{
    m_nodes.push_back(node);
}

void World::AddJoint(Joint* joint)
{
    m_joints.push_back(joint);
}

void World::RemoveNode(Node* node, bool destroy)
{
    const auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (it == m_nodes.end())
        return;
    // The iterator is not used after the delete, because the node's destructor changes the list
    // itself. Without destroy, the world gives up ownership and its destructor will no longer
    // delete the node.
    if (destroy)
        delete node; // its destructor takes it out of the list
    else
        m_nodes.erase(it);
}

void World::RemoveJoint(Joint* joint, bool destroy)
{
    const auto it = std::find(m_joints.begin(), m_joints.end(), joint);
    if (it == m_joints.end())
        return;
    if (destroy)
        delete joint;
    else
        m_joints.erase(it);
}

Node* World::FindNode(const vexo::Atom& name) const
{
    for (Node* node : m_nodes)
        if (node->GetName() == name)
            return node;
    return nullptr;
}

void World::RayCast(const Vector2& from, const Vector2& to)
{
    if (!Finite(from) || !Finite(to))
        return;
    const b2Vec2 a(from.x / m_pixels_in_meter, from.y / m_pixels_in_meter);
    const b2Vec2 b(to.x / m_pixels_in_meter, to.y / m_pixels_in_meter);
    // The test below is on the squared length, so two ends so close that their square underflows
    // to 0 are turned away as well. The negated comparison also catches NaN.
    const b2Vec2 d = b - a;
    // Box2D asserts a ray of some length.
    if (!InRange(a) || !InRange(b) || !(b2Dot(d, d) > 0.0f))
        return;
    m_world->RayCast(m_ray_cast_handler.get(), a, b);
}

// ---- World files ----

bool World::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    // A refused file takes its world with it, so what was made goes too.
    const auto beyond = [this](int& declared, int bound, const char* what) {
        // The count goes up before the test: with a bound of 128, the 128th declaration passes and
        // the 129th sets m_refusal.
        if (++declared <= bound)
            return false;
        m_refusal = "more than " + std::to_string(bound) + " " + what;
        return true;
    };
    // Body names are tried before joint names. The new node is already in the world's list, so
    // each failing return below can leave it there for the world to delete.
    if (Node* node = NodeFactory::Instance().Create(name, *this)) {
        if (beyond(m_file_bodies, kMaxFileBodies, "bodies"))
            return false;
        std::unique_ptr<NodeLoader> loader = node->GetLoader();
        return provider.ParseObject(*loader);
    }
    if (name == "Joint") {
        if (beyond(m_file_joints, kMaxFileJoints, "joints"))
            return false;
        auto* joint = new UnknownJoint(*this);
        if (!provider.ParseObject(*joint))
            return false; // the world goes with the failed file
        // The object serves only while its element is parsed. Deleting it takes it out of
        // m_joints, so OnEndNode does not call CreateJoint on it.
        delete joint;
        return true;
    }
    if (Joint* joint = JointFactory::Instance().Create(name, *this)) {
        if (beyond(m_file_joints, kMaxFileJoints, "joints"))
            return false;
        return provider.ParseObject(*joint);
    }
    return false;
}

bool World::OnText(vexo::xml::Provider&, const std::string&)
{
    return false;
}

bool World::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Gravity") {
        Vector2 gravity;
        // The value is taken in Box2D's own units, so PixelsInMeter plays no part and the two
        // attributes may come in either order.
        if (!ParseValue(value, gravity) || !InRange(ToB2(gravity)))
            return false;
        m_world->SetGravity(ToB2(gravity));
        return true;
    }
    if (name == "PixelsInMeter") {
        float ppm = 0.0f;
        // Zero must be refused because RayCast divides by this value; written as a negation, the
        // test refuses NaN too.
        if (!ParseValue(value, ppm) || !(ppm > 0.0f && ppm <= kMaxValue))
            return false;
        m_pixels_in_meter = ppm;
        return true;
    }
    if (name == "VelocityIterations" || name == "PositionIterations") {
        int count = 0;
        if (!vexo::converter::ParseInt(value, count) || count < 0 || count > kMaxIterations)
            return false;
        (name == "VelocityIterations" ? m_velocity_iterations : m_position_iterations) = count;
        return true;
    }
    return false;
}

bool World::OnEndNode(vexo::xml::Provider&)
{
    // Joints are created only once the whole root element has been read, so a joint may stand in
    // the file before the bodies it connects. One failure refuses the whole file.
    for (std::size_t i = 0; i < m_joints.size(); ++i)
        if (!m_joints[i]->CreateJoint())
            return false;
    return true;
}

} // namespace physics
