#pragma once
// Joints between the bodies of two physics nodes.
//
// A joint is made with its world and joins the world's list; its definition
// is filled from the world file or by code, and CreateJoint makes the Box2D
// joint (each call makes a new one, so callers call it once). Deleting the
// joint object destroys its Box2D joint. When a body goes first, Box2D
// destroys the joint with it; the world's destruction listener tells the
// joint object, which then has no Box2D joint left to destroy.
//
// The definitions keep the fields and defaults of the Box2D 2.2 definitions
// the world files were written for (lengths in metres): a distance joint
// and a mouse joint have a frequency in hertz and a damping ratio, which
// CreateJoint converts into Box2D 2.4's stiffness and damping from the two
// bodies' masses. A distance joint at 0 Hz is a rod (its minimum and maximum
// length both equal its length); above 0 Hz it is a spring with no minimum
// and no maximum.
//
// Main thread only.
#include <memory>
#include <string>

#include "vexo/atom.h"
#include "vexo/math/vector.h"
#include "vexo/xml/object.h"

class b2Body;
class b2Joint;
class b2World;

namespace physics {

class World;
class Node;

using Vector2 = vexo::math::Vector2<float>;

class Joint : public vexo::xml::ObjectANSI {
public:
    explicit Joint(World& world);
    // Destroys the Box2D joint when there is one and leaves the world's list.
    ~Joint() override;
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    // World files: the attribute "Name" and the elements "BodyA", "BodyB"
    // and "CollideConnected"; each kind tries its own elements first.
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnText(vexo::xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    // Makes the Box2D joint between the bodies of node A and node B (found
    // by their names when not set). False, and no joint, when a node cannot
    // be found, has no body or belongs to another world, when both are one
    // node, or when the definition holds a number Box2D cannot take (not
    // finite, beyond kMaxValue, a negative frequency, damping or force, a
    // lower limit above the upper one).
    bool CreateJoint();

    b2Joint* GetBox2DJoint() const { return m_joint; }
    // Called by the world when Box2D destroyed the joint with a body.
    void ForgetBox2DJoint() { m_joint = nullptr; }

    World& GetWorld() const { return m_world; }
    const vexo::Atom& GetName() const { return m_name; }
    void SetName(const vexo::Atom& name) { m_name = name; }
    const vexo::Atom& GetBodyAName() const { return m_body_a_name; }
    const vexo::Atom& GetBodyBName() const { return m_body_b_name; }
    void SetBodyNames(const vexo::Atom& a, const vexo::Atom& b);
    Node* GetNodeA() const { return m_node_a; }
    Node* GetNodeB() const { return m_node_b; }
    void SetNodes(Node* a, Node* b);
    // Whether the two bodies collide with each other (true by default).
    bool GetCollideConnected() const { return m_collide_connected; }
    void SetCollideConnected(bool collide) { m_collide_connected = collide; }

protected:
    // The kind's Box2D joint between the two bodies, or null when its
    // definition cannot be taken.
    virtual b2Joint* MakeJoint(b2World& world, b2Body* a, b2Body* b) = 0;
    float PixelsInMeter() const;

private:
    friend class UnknownJoint;

    vexo::Atom m_body_a_name;
    vexo::Atom m_body_b_name;
    Node* m_node_a = nullptr;
    Node* m_node_b = nullptr;
    bool m_collide_connected = true;
    World& m_world;
    b2Joint* m_joint = nullptr;
    vexo::Atom m_name;
};

// A distance joint's definition, as Box2D 2.2 had it (metres).
struct DistanceJointDef {
    Vector2 localAnchorA;
    Vector2 localAnchorB;
    float length = 1.0f;
    float frequencyHz = 0.0f;
    float dampingRatio = 0.0f;
};

class DistanceJoint : public Joint {
public:
    explicit DistanceJoint(World& world);
    // The joint built in code between two nodes: the local anchors come from
    // the world anchors (pixels) and the bodies' current transforms; the
    // length is the anchors' distance, raised to minLength and then lowered
    // to maxLength (pixels). Set frequency and damping through GetDef before
    // CreateJoint.
    DistanceJoint(World& world, Node* a, Node* b, const Vector2& anchorA, const Vector2& anchorB, float minLength,
                  float maxLength, bool collideConnected = true);

    static const char* ElementName() { return "DistanceJoint"; }

    // "Length", "FrequencyHz", "DampingRatio", "LocalAnchorA", "LocalAnchorB".
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    DistanceJointDef& GetDef() { return m_def; }
    const DistanceJointDef& GetDef() const { return m_def; }

protected:
    b2Joint* MakeJoint(b2World& world, b2Body* a, b2Body* b) override;

private:
    DistanceJointDef m_def;
};

// A revolute joint's definition (metres, radians).
struct RevoluteJointDef {
    Vector2 localAnchorA;
    Vector2 localAnchorB;
    float referenceAngle = 0.0f;
    bool enableLimit = false;
    float lowerAngle = 0.0f;
    float upperAngle = 0.0f;
    bool enableMotor = false;
    float motorSpeed = 0.0f;
    float maxMotorTorque = 0.0f;
};

class RevoluteJoint : public Joint {
public:
    explicit RevoluteJoint(World& world);

    static const char* ElementName() { return "RevoluteJoint"; }

    // "LocalAnchorA", "LocalAnchorB", "ReferenceAngle", "LowerAngle",
    // "UpperAngle", "MaxMotorTorque", "MotorSpeed", "EnableLimit",
    // "EnableMotor".
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    RevoluteJointDef& GetDef() { return m_def; }
    const RevoluteJointDef& GetDef() const { return m_def; }

protected:
    b2Joint* MakeJoint(b2World& world, b2Body* a, b2Body* b) override;

private:
    RevoluteJointDef m_def;
};

// A mouse joint's definition, as Box2D 2.2 had it (metres, newtons).
struct MouseJointDef {
    Vector2 target;
    float maxForce = 0.0f;
    float frequencyHz = 5.0f;
    float dampingRatio = 0.7f;
};

// Pulls node B's body towards the target; node A is the ground body. Node
// B's body must be dynamic when the joint is created.
class MouseJoint : public Joint {
public:
    explicit MouseJoint(World& world);

    static const char* ElementName() { return "MouseJoint"; }

    // "Target", "MaxForce", "Frequency", "Damping".
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    MouseJointDef& GetDef() { return m_def; }
    const MouseJointDef& GetDef() const { return m_def; }
    // Moves the target (pixels), also of the Box2D joint once it exists.
    void SetTarget(const Vector2& target);

protected:
    b2Joint* MakeJoint(b2World& world, b2Body* a, b2Body* b) override;

private:
    MouseJointDef m_def;
};

// The generic "Joint" element of world files: reads "Name", "BodyA", "BodyB"
// and "CollideConnected" until its attribute "Type" ("Revolute", "Distance"
// or "Mouse") makes the concrete joint in the same world; from then on every
// attribute and element goes to that joint. The world deletes the unknown
// joint after its element; the concrete one stays.
class UnknownJoint : public Joint {
public:
    explicit UnknownJoint(World& world);

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    // The concrete joint, or null before "Type" (not owned).
    Joint* GetDelegate() const { return m_delegate; }

protected:
    // Never makes a Box2D joint of its own.
    b2Joint* MakeJoint(b2World& world, b2Body* a, b2Body* b) override;

private:
    Joint* m_delegate = nullptr;
};

} // namespace physics
