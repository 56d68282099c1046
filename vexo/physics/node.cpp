// Physics nodes: bodies, their scene nodes and contacts; circles and boxes.
#include "vexo/physics/node.h"

#include <algorithm>
#include <cmath>

#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/physics/loader.h"
#include "vexo/physics/private/box2d_support.h"
#include "vexo/physics/world.h"

namespace physics {

using namespace detail;

// ---- Fixture ----

Fixture::Fixture() = default;

// Defined here because the header only forward-declares b2Shape and b2FixtureDef; the unique_ptr
// members need the complete types to delete them.
Fixture::~Fixture() = default;

// ---- Node ----

Node::Node(World& world) : m_world(world)
{
    m_world.AddNode(this);
}

Node::~Node()
{
    m_world.RemoveNode(this, false);
    // The walk over the contact edges has to come before DestroyBody, which frees them. A node
    // whose body was not built has no contacts to clean up.
    if (m_body) {
        // Entries of other nodes that name this one would dangle until their
        // next step.
        for (b2ContactEdge* edge = m_body->GetContactList(); edge; edge = edge->next)
            if (Node* other = NodeOf(edge->other))
                other->ForgetContactsWith(this);
        m_world.GetBox2DWorld().DestroyBody(m_body);
        m_body = nullptr;
    }
}

void Node::ForgetContactsWith(const Node* other)
{
    // Only the cached list is edited. If it is stale, the next rebuild reads Box2D's own contact
    // list, which loses the other body's contacts when that body is destroyed.
    std::erase_if(m_contacts, [other](const Contact& c) { return c.other == other; });
}

bool Node::OnRootNode(SceneNode*)
{
    return false;
}

std::unique_ptr<NodeLoader> Node::GetLoader()
{
    return std::make_unique<NodeLoader>(*this);
}

void Node::SetRootNode(SceneNode* root)
{
    m_root = root;
    // The root is stored before this call, so an override can already use GetRootNode. Answering
    // true skips both the search by name and its exception.
    if (OnRootNode(root))
        return;
    if (m_scene_node_name.IsEmpty())
        return;
    SceneNode* found = root ? root->find_child(m_scene_node_name, true) : nullptr;
    // Stored before the check, so a failed search also clears an earlier binding.
    m_scene_node = found;
    if (!found)
        throw vexo::Gluck("physics::Node::SetRootNode", "Node \"" + m_scene_node_name.GetName() + "\" cannot be found");
}

void Node::SetSceneNode(SceneNode* node)
{
    m_scene_node = node;
    // Forgets the last sync, so the next SyncSceneNode writes position and rotation even if the
    // same scene node is bound again.
    m_synced.node = nullptr;
}

SceneNode* Node::GetSceneNode() const
{
    return m_scene_node.get();
}

void Node::PostStep()
{
    if (m_scene_node)
        SyncSceneNode();
    // Rebuilt when read: the game steps every frame and rarely asks.
    m_contacts_stale = true;
}

const std::vector<Contact>& Node::GetContacts() const
{
    // The list is rebuilt in place inside a const method, hence the mutable members. The first
    // read after a step can therefore invalidate iterators and element references taken earlier.
    if (m_contacts_stale)
        RebuildContacts();
    return m_contacts;
}

void Node::RebuildContacts() const
{
    m_contacts_stale = false;
    m_contacts.clear(); // keeps its storage
    if (!m_body)
        return;
    const float ppm = GetPixelsInMeter();
    // Box2D keeps a contact for as long as the bounding boxes of two fixtures overlap, so the list
    // also holds pairs that do not touch.
    for (b2ContactEdge* edge = m_body->GetContactList(); edge; edge = edge->next) {
        b2Contact* contact = edge->contact;
        Node* other = NodeOf(edge->other);
        const bool touching = contact->IsTouching();
        const int32 points = contact->GetManifold()->pointCount;
        if (points == 0) {
            if (touching) // a sensor overlap
                m_contacts.push_back(Contact{Vector2(), Vector2(), true, other});
            continue;
        }
        b2WorldManifold manifold;
        contact->GetWorldManifold(&manifold);
        // Each manifold point becomes its own entry, so a box lying flat on another usually gives
        // two entries with the same normal and the same other node. Code that counts bodies must
        // not count entries.
        for (int32 i = 0; i < points; ++i)
            m_contacts.push_back(Contact{Vector2(manifold.points[i].x * ppm, manifold.points[i].y * ppm),
                                         FromB2(manifold.normal), touching, other});
    }
}

void Node::SyncSceneNode()
{
    SceneNode* node = m_scene_node.get();
    if (!node || !m_body)
        return;
    const b2Transform& xf = m_body->GetTransform();
    const float ppm = GetPixelsInMeter();
    SceneNode* parent = node->get_parent();
    const float body[4] = {xf.p.x, xf.p.y, xf.q.s, xf.q.c};
    // The identity transform stands for a missing parent, so the comparison below needs no
    // separate case.
    float placement[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    if (parent) {
        const vexo::math::Transform2D& world = parent->get_world_transform();
        for (int i = 0; i < 6; ++i)
            placement[i] = world.m[i];
    }
    // Compared by value, so that a NaN anywhere takes the full steps.
    const auto same = [](const float* a, const float* b, int count) {
        for (int i = 0; i < count; ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    };
    Synced& kept = m_synced;
    // The scene node's own Position and Rotation are compared too: if other code moved it since
    // the last sync, the test fails and the body's placement is written again.
    if (kept.node == node && kept.parent == parent && kept.pixels == ppm && same(kept.body, body, 4) &&
        same(kept.placement, placement, 6) && kept.position.x == node->Position.Get().x &&
        kept.position.y == node->Position.Get().y && kept.rotation == node->Rotation.Get())
        return;
    node->set_global_position(Vector2(xf.p.x * ppm, xf.p.y * ppm));
    // The result lies between -pi and pi: a body angle of 4.712 (three quarters of a turn) arrives
    // as about -1.571.
    node->set_global_rotation(std::atan2(xf.q.s, xf.q.c));
    kept.node = node;
    kept.parent = parent;
    std::copy(body, body + 4, kept.body);
    kept.pixels = ppm;
    std::copy(placement, placement + 6, kept.placement);
    // Read back from the scene node, not taken from the values passed in, because its own Position
    // is not the global one when it has a parent.
    kept.position = node->Position.Get();
    kept.rotation = node->Rotation.Get();
}

void Node::PreStep(float) {}

void Node::SetCenter(const Vector2&) {}

Vector2 Node::GetCenter() const
{
    return Vector2();
}

Vector2 Node::GetSize() const
{
    return Vector2();
}

Vector2 Node::GetPosition() const
{
    if (!m_body)
        return Vector2();
    const float ppm = GetPixelsInMeter();
    const b2Vec2& p = m_body->GetPosition();
    return Vector2(p.x * ppm, p.y * ppm);
}

void Node::SetPosition(const Vector2& position)
{
    if (!m_body || !Finite(position))
        return;
    const b2Rot& q = m_body->GetTransform().q;
    const float ppm = GetPixelsInMeter();
    // The angle is rebuilt from sine and cosine, so the orientation stays but whole turns drop out
    // of GetAngle: 7.0 becomes about 0.717.
    m_body->SetTransform(b2Vec2(position.x / ppm, position.y / ppm), std::atan2(q.s, q.c));
    PostStep();
}

float Node::GetAngle() const
{
    return m_body ? m_body->GetAngle() : 0.0f;
}

Vector2 Node::GetLinearVelocity() const
{
    if (!m_body)
        return Vector2();
    const float ppm = GetPixelsInMeter();
    const b2Vec2& v = m_body->GetLinearVelocity();
    return Vector2(v.x * ppm, v.y * ppm);
}

void Node::SetLinearVelocity(const Vector2& velocity)
{
    if (!m_body || m_body->GetType() == b2_staticBody || !Finite(velocity))
        return;
    const float ppm = GetPixelsInMeter();
    // Divided because Box2D works in metres: at 32 pixels per metre, 64 pixels per second become 2
    // metres per second.
    m_body->SetLinearVelocity(b2Vec2(velocity.x / ppm, velocity.y / ppm)); // wakes when not zero
}

void Node::ApplyForce(const Vector2& force)
{
    if (!m_body || m_body->GetType() != b2_dynamicBody || !Finite(force))
        return;
    const float ppm = GetPixelsInMeter();
    // Scaled like a length, so on a body of mass 1 a force of 100 accelerates by 100 pixels per
    // second squared at any scale. Box2D adds up the forces applied before a step.
    m_body->ApplyForceToCenter(b2Vec2(force.x / ppm, force.y / ppm), true);
}

float Node::GetMass() const
{
    return m_body ? m_body->GetMass() : 0.0f;
}

void Node::SetMass(float mass)
{
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(mass >= kMinMass && mass <= kMaxValue) || !m_body || m_body->GetType() != b2_dynamicBody)
        return;
    // Starting again from the fixtures keeps repeated calls from building on each other. It also
    // leaves a mass above zero, since RecomputeMass gives a massless body mass 1, so the division
    // below has a valid divisor.
    RecomputeMass(*m_body, m_body->IsFixedRotation(), [this] { m_body->ResetMassData(); });
    // Box2D's mass data holds the inertia about the body origin already.
    b2MassData data;
    m_body->GetMassData(&data);
    const float old = data.mass;
    // With mass 2 and inertia 6 from the fixtures, SetMass(5) gives inertia 6 * 5 / 2 = 15.
    // SetMassDataSafely sets the inertia to 0 if Box2D could not centre it.
    data.I = data.I * mass / old;
    data.mass = mass;
    SetMassDataSafely(*m_body, data);
}

void Node::SetDynamic()
{
    if (!m_body)
        return;
    // When the type really changes, Box2D weighs the fixtures anew, so a mass given by SetMass
    // before a SetStatic does not come back here.
    RecomputeMass(*m_body, m_body->IsFixedRotation(), [this] { m_body->SetType(b2_dynamicBody); });
}

void Node::SetStatic()
{
    if (m_body)
        m_body->SetType(b2_staticBody); // no mass data for static bodies
}

bool Node::IsStatic() const
{
    // False without a body too, so false does not mean the body is dynamic.
    return m_body && m_body->GetType() == b2_staticBody;
}

void Node::SetFixedRotation(bool fixed)
{
    if (!m_body)
        return;
    if (m_body->GetType() != b2_dynamicBody) {
        // The flag is still stored on the body, and SetDynamic reads it later through
        // IsFixedRotation.
        m_body->SetFixedRotation(fixed); // Box2D keeps no mass data to recompute
        return;
    }
    // Box2D recomputes the mass data only when the flag changes.
    RecomputeMass(*m_body, fixed, [this, fixed] { m_body->SetFixedRotation(fixed); });
}

void Node::SetGravityScale(float scale)
{
    if (m_body && Finite(scale))
        m_body->SetGravityScale(scale);
}

float Node::GetPixelsInMeter() const
{
    return m_world.GetPixelsInMeter();
}

void Node::CreateBody()
{
    b2World& world = m_world.GetBox2DWorld();
    if (m_body) {
        // The same cleanup as in the destructor, but the node stays in the world's list. Fixtures
        // of the old body go with it and are not carried over.
        for (b2ContactEdge* edge = m_body->GetContactList(); edge; edge = edge->next)
            if (Node* other = NodeOf(edge->other))
                other->ForgetContactsWith(this);
        world.DestroyBody(m_body);
        m_body = nullptr;
        m_contacts.clear();
        // The empty list is already right for a new body, so no rebuild is due.
        m_contacts_stale = false;
    }
    b2BodyDef def;
    // Set in the definition so that NodeOf finds this node from the moment the body exists.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_body = world.CreateBody(&def);
}

// ---- Circle ----

Circle::Circle(World& world) : Node(world) {}

Circle::Circle(World& world, float radius, const Vector2& center, float friction) : Node(world)
{
    m_radius = radius;
    CreateBody();
    const float ppm = GetPixelsInMeter();
    b2CircleShape shape;
    shape.m_radius = radius / ppm;
    shape.m_p.Set(center.x / ppm, center.y / ppm);
    b2FixtureDef def;
    // The shape may live on the stack because CreateFixture clones it.
    def.shape = &shape;
    def.friction = friction;
    def.density = 1.0f;
    def.restitution = 0.0f;
    def.isSensor = false;
    // The body is static, so Box2D computes no mass here; SetDynamic does.
    m_body->CreateFixture(&def);
}

std::unique_ptr<NodeLoader> Circle::GetLoader()
{
    return std::make_unique<CircleLoader>(*this);
}

Vector2 Circle::GetSize() const
{
    // Computed from the stored radius, not from the fixture, so SetRadius changes this result
    // without changing the body.
    return Vector2(2.0f * m_radius, 2.0f * m_radius);
}

// ---- Box ----

Box::Box(World& world) : Node(world) {}

std::unique_ptr<NodeLoader> Box::GetLoader()
{
    return std::make_unique<BoxLoader>(*this);
}

void Box::Reshape(const Vector2& size, const Vector2& center, float angle)
{
    if (!m_body || !Finite(size) || !Finite(center) || !Finite(angle))
        return;
    b2Fixture* fixture = m_body->GetFixtureList();
    // The type check makes the cast below valid; only the first fixture is looked at.
    if (!fixture || fixture->GetType() != b2Shape::e_polygon)
        return;
    const float ppm = GetPixelsInMeter();
    auto* polygon = static_cast<b2PolygonShape*>(fixture->GetShape());
    // SetAsBox takes half extents: at 32 pixels per metre a width of 64 gives 64 / 2 / 32 = 1. It
    // also stores the centre as the polygon's centroid, which GetCenter reads back.
    polygon->SetAsBox(size.x / 2.0f / ppm, size.y / 2.0f / ppm, b2Vec2(center.x / ppm, center.y / ppm), angle);
    // The broad phase keeps the old bounds until the body moves: refresh them.
    m_body->SetTransform(m_body->GetPosition(), m_body->GetAngle());
}

void Box::SetCenter(const Vector2& center)
{
    // Uses the stored size, so values given to SetWidth and SetHeight reach the polygon here. A
    // rotation from SetSizeAndCenter is lost.
    Reshape(Vector2(m_width, m_height), center, 0.0f);
}

Vector2 Box::GetCenter() const
{
    if (!m_body || !m_body->GetFixtureList() || m_body->GetFixtureList()->GetType() != b2Shape::e_polygon)
        return Vector2();
    const auto* polygon = static_cast<const b2PolygonShape*>(m_body->GetFixtureList()->GetShape());
    const float ppm = GetPixelsInMeter();
    return Vector2(polygon->m_centroid.x * ppm, polygon->m_centroid.y * ppm);
}

Vector2 Box::GetSize() const
{
    return Vector2(m_width, m_height);
}

void Box::SetSize(const Vector2& size)
{
    if (!Finite(size))
        return;
    // The size is kept even when there is no body to reshape; GetSize reports it and a later
    // SetCenter uses it.
    m_width = size.x;
    m_height = size.y;
    Reshape(size, Vector2(), 0.0f);
}

void Box::SetSizeAndCenter(const Vector2& size, const Vector2& center, float angle)
{
    if (!Finite(size))
        return;
    m_width = size.x;
    m_height = size.y;
    // The angle is in radians and turns the box about its own centre, not about the body origin.
    Reshape(size, center, angle);
}

} // namespace physics
