#pragma once
// One link between two shapes: a spring in the physics world (a distance
// joint) that holds the two bodies near each other, and a stretched
// two-coloured sprite (a LinkNode) drawn between their centres.
//
// The joint: anchored at the two bodies' positions, its rest length the
// centres' distance clamped to [kShortestRest L, L] (L the link length), a
// spring of kSpringHz with damping ratio kSpringDamping (Link.cpp); the two
// bodies still collide.
//
// The sprite: frame "link" of "data/monsters/normal.atlas", filtered, Z
// kLinkZ (above the candies), "data/shapes/link.anim" loaded, its end colours
// the second shape's link colour then the first's. Every frame Update puts
// it midway between the two sprites, turned along them and stretched to
// span them (the link reach R is the distance drawn at the picture's
// natural width).
//
// The sprite is owned by its parent node; the link holds it weakly and
// deletes it in its destructor only while it still exists and was not
// released by Break, so a sprite its parent already deleted is never
// deleted twice. The joint is owned by the link.
//
// Main thread only.
#include <memory>

#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Node;
}
namespace physics {
class DistanceJoint;
class World;
} // namespace physics

class LinkNode;
class Shape;

class Link {
public:
    // Makes the sprite under linkParent (none without a parent) and the joint
    // in world (none without a world, or when either shape has no body),
    // then places the sprite once.
    Link(Shape* first, Shape* second, physics::World* world, vexo::lib3d::node::Node* linkParent);
    // Deletes the joint, and the sprite while it still holds it.
    virtual ~Link();
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // The link ends: the joint goes, the sprite is released to its parent
    // and plays "data/shapes/link_death.anim", which deletes it.
    void Break();
    // The joint is rebuilt between the new pair at their current positions;
    // the sprite and its colours stay.
    void Rebind(Shape* first, Shape* second);
    // The link's shapes are a and b in either order.
    bool Connects(const Shape* a, const Shape* b) const;
    // Places the sprite: Position the midpoint of the two shapes' sprites,
    // Rotation the angle of the direction from the second to the first
    // (s x acos(dx), s = 1 only when dy > 0), Scale (the 3-D distance of
    // the sprites including their Z difference / R, kThickness in Link.cpp);
    // each written only when it changes. Nothing once the sprite is released.
    // While the two sprites' places are those of the last placing and the
    // sprite shows what that placing left, nothing is computed again.
    void Update();

    // The registry's destruction: the world owns joints still listed when it
    // goes, so a joint that may outlive its world is let go, never deleted.
    void AbandonJoint();

    Shape* GetFirst() const { return m_first; }
    Shape* GetSecond() const { return m_second; }
    physics::DistanceJoint* GetJoint() const { return m_joint.get(); }
    // The held sprite, or null once released or deleted.
    LinkNode* GetNode() const;

private:
    void MakeJoint();

    Shape* m_first;
    Shape* m_second;
    physics::World* m_world;
    std::unique_ptr<physics::DistanceJoint> m_joint;
    vexo::WowPtr<LinkNode> m_node;
    // The last placing: the two sprites' x, y, z it read (none yet: NaN,
    // which equals nothing) and the sprite's Position, Rotation and Scale it
    // left.
    float m_placedFrom[6];
    vexo::math::Vector2<float> m_placedPosition;
    float m_placedRotation = 0.0f;
    vexo::math::Vector2<float> m_placedScale;
};
