// A link between two shapes: its joint, its sprite and the sprite's placing.
#include "sources/Game/Level/Link.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "sources/Game/Level/LifeAnimation.h"
#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/physics/joint.h"

namespace {

// The joint's rest length lies between these fractions of the link length:
// a closer pair is pushed apart, a farther one keeps its distance.
constexpr float kShortestRest = 0.85f;
// The spring's frequency, in hertz.
constexpr float kSpringHz = 7.5f;
constexpr float kSpringDamping = 0.5f;
// Links draw above the candies (10) and monsters (9.5).
constexpr float kLinkZ = 11.0f;
// Links are drawn this many times as thick as their picture.
constexpr float kThickness = 1.3f;

} // namespace

Link::Link(Shape* first, Shape* second, physics::World* world, vexo::lib3d::node::Node* linkParent)
    : m_first(first), m_second(second), m_world(world)
{
    std::fill(std::begin(m_placedFrom), std::end(m_placedFrom), std::numeric_limits<float>::quiet_NaN());
    LinkNode* node = linkParent ? new LinkNode(vexo::Atom("Link"), linkParent) : nullptr;
    m_node = node;
    MakeJoint();
    if (!node)
        return;
    node->SetColors(second->GetLinkColor(), first->GetLinkColor());
    node->set_atlas_frame(vexo::filesystem::String("data/monsters/normal.atlas"), vexo::Atom("link"));
    node->set_texture_filter(true);
    node->Z = kLinkZ;
    LoadLifeAnimation(*node, "data/shapes/link.anim");
    Update();
}

Link::~Link()
{
    m_joint.reset();
    if (LinkNode* node = m_node.get()) {
        m_node = nullptr;
        delete node;
    }
}

LinkNode* Link::GetNode() const
{
    return m_node.get();
}

void Link::MakeJoint()
{
    m_joint.reset();
    if (!m_world || !m_first || !m_second || !m_first->GetBody() || !m_second->GetBody())
        return;
    const float length = SizeManager::Instance().GetLinkLength();
    m_joint = std::make_unique<physics::DistanceJoint>(*m_world, m_first, m_second, m_first->GetPosition(),
                                                       m_second->GetPosition(), kShortestRest * length, length, true);
    m_joint->GetDef().frequencyHz = kSpringHz;
    m_joint->GetDef().dampingRatio = kSpringDamping;
    m_joint->CreateJoint();
}

void Link::AbandonJoint()
{
    (void)m_joint.release();
}

void Link::Break()
{
    m_joint.reset();
    LinkNode* node = m_node.get();
    m_node = nullptr;
    // The sprite stays in the scene, owned by its parent; its death
    // animation ends by deleting it.
    if (node)
        LoadLifeAnimation(*node, "data/shapes/link_death.anim");
}

void Link::Rebind(Shape* first, Shape* second)
{
    m_first = first;
    m_second = second;
    MakeJoint();
}

bool Link::Connects(const Shape* a, const Shape* b) const
{
    return (m_first == a && m_second == b) || (m_first == b && m_second == a);
}

void Link::Update()
{
    LinkNode* node = m_node.get();
    if (!node || !m_first || !m_second)
        return;
    float ax, ay, az, bx, by, bz;
    m_first->GetSpritePosition(ax, ay, az);
    m_second->GetSpritePosition(bx, by, bz);
    // The same places (compared by value: a NaN never matches) give the same
    // placing, which the sprite still shows unless something else moved it.
    const float from[6] = {ax, ay, az, bx, by, bz};
    bool same = true;
    for (int i = 0; i < 6 && same; ++i)
        same = from[i] == m_placedFrom[i];
    if (same && node->Position.Get() == m_placedPosition && node->Rotation.Get() == m_placedRotation &&
        node->Scale.Get() == m_placedScale)
        return;

    const vexo::math::Vector2<float> middle((ax + bx) / 2, (ay + by) / 2);
    if (!(node->Position.Get() == middle))
        node->Position = middle;

    float dx = ax - bx;
    float dy = ay - by;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length != 0.0f) {
        dx /= length;
        dy /= length;
    }
    // Rounding may carry a unit x a hair past 1, where acos has no value.
    const float rotation = (dy > 0.0f ? 1.0f : -1.0f) * std::acos(std::clamp(dx, -1.0f, 1.0f));
    if (node->Rotation.Get() != rotation)
        node->Rotation = rotation;

    const float dz = az - bz;
    const float distance = std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by) + dz * dz);
    const vexo::math::Vector2<float> scale(distance / SizeManager::Instance().GetLinkReach(), kThickness);
    if (!(node->Scale.Get() == scale))
        node->Scale = scale;
    std::copy(std::begin(from), std::end(from), std::begin(m_placedFrom));
    m_placedPosition = node->Position.Get();
    m_placedRotation = node->Rotation.Get();
    m_placedScale = node->Scale.Get();
}
