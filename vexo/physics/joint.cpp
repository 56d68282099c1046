// Joints: the common part, distance, revolute and mouse joints, and the
// generic joint element of world files.
#include "vexo/physics/joint.h"

#include "vexo/physics/loader.h"
#include "vexo/physics/node.h"
#include "vexo/physics/private/box2d_support.h"
#include "vexo/physics/world.h"

namespace physics {

using namespace detail;

namespace {

// The maximum length of a spring: no limit in practice. Not FLT_MAX: Box2D
// multiplies the distance to the maximum by the inverse time step, and for a
// joint between two bodies without mass (kinematic or static) it multiplies
// that by an effective mass of 0, which turns an infinite product into NaN.
constexpr float kSpringMaxLength = 1e30f;

// Reads a value element in pixels into a field in metres.
bool ReadMetres(vexo::xml::Provider& provider, float ppm, Vector2& out)
{
    Vector2 v;
    if (!ReadValue(provider, v))
        return false;
    out = Vector2(v.x / ppm, v.y / ppm);
    return true;
}

bool InRange(const Vector2& v)
{
    return detail::InRange(v.x) && detail::InRange(v.y);
}

} // namespace

// ---- Joint ----

Joint::Joint(World& world) : m_world(world)
{
    m_world.AddJoint(this);
}

Joint::~Joint()
{
    if (m_joint)
        m_world.GetBox2DWorld().DestroyJoint(m_joint);
    m_world.RemoveJoint(this, false);
}

float Joint::PixelsInMeter() const
{
    return m_world.GetPixelsInMeter();
}

void Joint::SetBodyNames(const vexo::Atom& a, const vexo::Atom& b)
{
    m_body_a_name = a;
    m_body_b_name = b;
}

void Joint::SetNodes(Node* a, Node* b)
{
    m_node_a = a;
    m_node_b = b;
}

bool Joint::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "BodyA")
        return ReadValue(provider, m_body_a_name);
    if (name == "BodyB")
        return ReadValue(provider, m_body_b_name);
    if (name == "CollideConnected")
        return ReadValue(provider, m_collide_connected);
    return false;
}

bool Joint::OnText(vexo::xml::Provider&, const std::string&)
{
    return false;
}

bool Joint::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name != "Name")
        return false;
    m_name = vexo::Atom(value);
    return true;
}

bool Joint::CreateJoint()
{
    Node* a = m_node_a ? m_node_a : m_world.FindNode(m_body_a_name);
    if (!a)
        return false;
    Node* b = m_node_b ? m_node_b : m_world.FindNode(m_body_b_name);
    if (!b)
        return false;
    // Box2D asserts two distinct bodies of its own world.
    if (a == b || &a->GetWorld() != &m_world || &b->GetWorld() != &m_world)
        return false;
    b2Body* bodyA = a->GetBody();
    b2Body* bodyB = b->GetBody();
    if (!bodyA || !bodyB || bodyA == bodyB)
        return false;
    b2Joint* joint = MakeJoint(m_world.GetBox2DWorld(), bodyA, bodyB);
    if (!joint)
        return false;
    m_joint = joint;
    return true;
}

namespace {

// The parts every Box2D definition shares.
void Prepare(b2JointDef& def, b2Body* a, b2Body* b, bool collide, Joint* owner)
{
    def.bodyA = a;
    def.bodyB = b;
    def.collideConnected = collide;
    def.userData.pointer = reinterpret_cast<uintptr_t>(owner);
}

} // namespace

// ---- Distance joint ----

DistanceJoint::DistanceJoint(World& world) : Joint(world) {}

DistanceJoint::DistanceJoint(World& world, Node* a, Node* b, const Vector2& anchorA, const Vector2& anchorB,
                             float minLength, float maxLength, bool collideConnected)
    : Joint(world)
{
    SetNodes(a, b);
    SetCollideConnected(collideConnected);
    const float ppm = PixelsInMeter();
    const b2Vec2 pa(anchorA.x / ppm, anchorA.y / ppm);
    const b2Vec2 pb(anchorB.x / ppm, anchorB.y / ppm);
    // As Box2D's Initialize: local anchors from the bodies' transforms now.
    m_def.localAnchorA = FromB2(a && a->GetBody() ? a->GetBody()->GetLocalPoint(pa) : pa);
    m_def.localAnchorB = FromB2(b && b->GetBody() ? b->GetBody()->GetLocalPoint(pb) : pb);
    float length = (pb - pa).Length();
    if (length < minLength / ppm)
        length = minLength / ppm;
    if (length > maxLength / ppm)
        length = maxLength / ppm;
    m_def.length = length;
}

bool DistanceJoint::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    const float ppm = PixelsInMeter();
    if (name == "Length") {
        float length = 0.0f;
        if (!ReadValue(provider, length))
            return false;
        m_def.length = length / ppm;
        return true;
    }
    if (name == "FrequencyHz")
        return ReadValue(provider, m_def.frequencyHz);
    if (name == "DampingRatio")
        return ReadValue(provider, m_def.dampingRatio);
    if (name == "LocalAnchorA")
        return ReadMetres(provider, ppm, m_def.localAnchorA);
    if (name == "LocalAnchorB")
        return ReadMetres(provider, ppm, m_def.localAnchorB);
    return Joint::OnNode(provider, name);
}

b2Joint* DistanceJoint::MakeJoint(b2World& world, b2Body* a, b2Body* b)
{
    const DistanceJointDef& d = m_def;
    if (!InRange(d.localAnchorA) || !InRange(d.localAnchorB) || !detail::InRange(d.length) ||
        !NonNegative(d.frequencyHz) || !NonNegative(d.dampingRatio))
        return nullptr;
    b2DistanceJointDef def;
    Prepare(def, a, b, GetCollideConnected(), this);
    def.localAnchorA = ToB2(d.localAnchorA);
    def.localAnchorB = ToB2(d.localAnchorB);
    def.length = d.length;
    if (d.frequencyHz > 0.0f) {
        // A spring, as Box2D 2.2 made every joint above 0 Hz: it pulls and
        // pushes towards its length with no limit either way.
        b2LinearStiffness(def.stiffness, def.damping, d.frequencyHz, d.dampingRatio, a, b);
        def.minLength = 0.0f;
        def.maxLength = kSpringMaxLength;
    } else {
        // A rod: Box2D 2.4 holds the length only between equal limits.
        def.stiffness = 0.0f;
        def.damping = 0.0f;
        def.minLength = d.length;
        def.maxLength = d.length;
    }
    return world.CreateJoint(&def);
}

// ---- Revolute joint ----

RevoluteJoint::RevoluteJoint(World& world) : Joint(world) {}

bool RevoluteJoint::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    const float ppm = PixelsInMeter();
    if (name == "LocalAnchorA")
        return ReadMetres(provider, ppm, m_def.localAnchorA);
    if (name == "LocalAnchorB")
        return ReadMetres(provider, ppm, m_def.localAnchorB);
    static const struct {
        const char* name;
        float RevoluteJointDef::*field;
    } kFloats[] = {
        {"ReferenceAngle", &RevoluteJointDef::referenceAngle}, {"LowerAngle", &RevoluteJointDef::lowerAngle},
        {"UpperAngle", &RevoluteJointDef::upperAngle},         {"MaxMotorTorque", &RevoluteJointDef::maxMotorTorque},
        {"MotorSpeed", &RevoluteJointDef::motorSpeed},
    };
    for (const auto& f : kFloats)
        if (name == f.name)
            return ReadValue(provider, m_def.*f.field);
    if (name == "EnableLimit")
        return ReadValue(provider, m_def.enableLimit);
    if (name == "EnableMotor")
        return ReadValue(provider, m_def.enableMotor);
    return Joint::OnNode(provider, name);
}

b2Joint* RevoluteJoint::MakeJoint(b2World& world, b2Body* a, b2Body* b)
{
    const RevoluteJointDef& d = m_def;
    if (!InRange(d.localAnchorA) || !InRange(d.localAnchorB) || !detail::InRange(d.referenceAngle) ||
        !detail::InRange(d.lowerAngle) || !detail::InRange(d.upperAngle) || !(d.lowerAngle <= d.upperAngle) ||
        !detail::InRange(d.motorSpeed) || !detail::InRange(d.maxMotorTorque))
        return nullptr;
    b2RevoluteJointDef def;
    Prepare(def, a, b, GetCollideConnected(), this);
    def.localAnchorA = ToB2(d.localAnchorA);
    def.localAnchorB = ToB2(d.localAnchorB);
    def.referenceAngle = d.referenceAngle;
    def.enableLimit = d.enableLimit;
    def.lowerAngle = d.lowerAngle;
    def.upperAngle = d.upperAngle;
    def.enableMotor = d.enableMotor;
    def.motorSpeed = d.motorSpeed;
    def.maxMotorTorque = d.maxMotorTorque;
    return world.CreateJoint(&def);
}

// ---- Mouse joint ----

MouseJoint::MouseJoint(World& world) : Joint(world) {}

bool MouseJoint::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Target")
        return ReadMetres(provider, PixelsInMeter(), m_def.target);
    if (name == "MaxForce")
        return ReadValue(provider, m_def.maxForce);
    if (name == "Frequency")
        return ReadValue(provider, m_def.frequencyHz);
    if (name == "Damping")
        return ReadValue(provider, m_def.dampingRatio);
    return Joint::OnNode(provider, name);
}

void MouseJoint::SetTarget(const Vector2& target)
{
    const float ppm = PixelsInMeter();
    const Vector2 metres(target.x / ppm, target.y / ppm);
    if (!InRange(metres))
        return;
    m_def.target = metres;
    if (b2Joint* joint = GetBox2DJoint())
        static_cast<b2MouseJoint*>(joint)->SetTarget(ToB2(metres));
}

b2Joint* MouseJoint::MakeJoint(b2World& world, b2Body* a, b2Body* b)
{
    const MouseJointDef& d = m_def;
    if (!InRange(d.target) || !NonNegative(d.maxForce) || !NonNegative(d.frequencyHz) || !NonNegative(d.dampingRatio))
        return nullptr;
    // The joint moves body B alone. Box2D 2.2 asserted a body B with mass;
    // 2.4 would take body A's mass for the spring and invert a matrix of
    // nothing but the tiny softness, which overflows into NaN.
    if (b->GetType() != b2_dynamicBody)
        return nullptr;
    b2MouseJointDef def;
    Prepare(def, a, b, GetCollideConnected(), this);
    def.target = ToB2(d.target);
    def.maxForce = d.maxForce;
    b2LinearStiffness(def.stiffness, def.damping, d.frequencyHz, d.dampingRatio, a, b);
    return world.CreateJoint(&def);
}

// ---- Generic joint element ----

UnknownJoint::UnknownJoint(World& world) : Joint(world) {}

bool UnknownJoint::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    return m_delegate ? m_delegate->OnNode(provider, name) : Joint::OnNode(provider, name);
}

bool UnknownJoint::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (m_delegate)
        return m_delegate->OnAttribute(provider, name, value);
    if (name != "Type")
        return Joint::OnAttribute(provider, name, value);
    // Of the joint types Box2D numbers, these three have classes; every other
    // type name is refused.
    Joint* joint = nullptr;
    if (value == "Revolute")
        joint = new RevoluteJoint(GetWorld());
    else if (value == "Distance")
        joint = new DistanceJoint(GetWorld());
    else if (value == "Mouse")
        joint = new MouseJoint(GetWorld());
    else
        return false;
    joint->m_name = m_name;
    joint->m_body_a_name = m_body_a_name;
    joint->m_body_b_name = m_body_b_name;
    joint->m_node_a = m_node_a;
    joint->m_node_b = m_node_b;
    joint->m_collide_connected = m_collide_connected;
    m_delegate = joint;
    return true;
}

b2Joint* UnknownJoint::MakeJoint(b2World&, b2Body*, b2Body*)
{
    return nullptr;
}

} // namespace physics
