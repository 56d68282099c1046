// Stones, indestructible obstacles and rocks.
#include "sources/Game/Level/Obstacles.h"

#include <cmath>
#include <string>

#include "vexo/lib3d/node/sprite.h"

namespace {
// Sets up three kinds of obstacle shape, each giving its sprite, body kind, type and link colour.
// Stones are static and pinned to whole pixels, while the other two are dynamic bodies with a
// small mass. OnRootNode makes the sprite and hands it to the shape before choosing the body kind.
// Stones and indestructible shapes never report danger, so the death timer does not run for them.
constexpr float kObstacleZ = 10.0f;
constexpr float kObstacleMass = 0.1f;
// Stones above this frame index are the dark ones.
constexpr int kLastLightStone = 10;

// Truncates toward zero, so 12.7 becomes 12 and -3.7 becomes -3.
physics::Vector2 WholePixels(const physics::Vector2& p)
{
    return {std::trunc(p.x), std::trunc(p.y)};
}
} // namespace

// ---- Stone ----

Stone::Stone(physics::World& world, int frameIndex, const vexo::Atom& name)
    : Shape(world, name), m_frameIndex(frameIndex)
{}

bool Stone::OnRootNode(SceneNode* root)
{
    Sprite* sprite = MakeSprite(root);
    sprite->set_atlas_frame(vexo::filesystem::String("data/monsters/normal.atlas"),
                            vexo::Atom("stone" + std::to_string(m_frameIndex)));
    // Stones are pixel art: unfiltered, on whole pixels.
    sprite->set_texture_filter(false);
    sprite->Position = WholePixels(GetPosition());
    sprite->Z = kObstacleZ;
    SetSceneNode(sprite);
    SetStatic();
    return true;
}

void Stone::SyncSceneNode()
{
    // A stone never moves; keep its sprite on whole pixels.
    if (Sprite* sprite = GetSprite())
        if (GetSceneNode() == sprite)
            sprite->set_global_position(WholePixels(GetPosition()));
}

void Stone::PreStep(float) {}

// Adds one rule to the general test: two stones never link, whichever of them is asked.
bool Stone::CanLink(const Shape& other) const
{
    return Shape::CanLink(other) && other.GetType() != kShapeStone;
}

int Stone::GetType() const
{
    return kShapeStone;
}

vexo::Color Stone::GetLinkColor() const
{
    // Frame 10 still gets the light colour and frame 11 is the first to get the dark one.
    if (m_frameIndex > kLastLightStone)
        return {0.23046875f, 0.1015625f, 0.09765625f, 1.0f};
    return {0.99609375f, 0.9140625f, 0.4921875f, 1.0f};
}

void Stone::SetDanger(bool) {}
bool Stone::IsInDanger() const
{
    return false;
}
// With this and Die empty, a call to Kill changes nothing but the dead flag.
void Stone::OnKilled() {}
void Stone::Die() {}

// ---- IndestructibleShape ----

IndestructibleShape::IndestructibleShape(physics::World& world, const vexo::Atom& name) : Shape(world, name) {}

bool IndestructibleShape::OnRootNode(SceneNode* root)
{
    Sprite* sprite = MakeSprite(root);
    sprite->set_atlas_frame(vexo::filesystem::String("data/shapes/shapes.atlas"), vexo::Atom("indestructible"));
    sprite->Z = kObstacleZ;
    SetSceneNode(sprite);
    SetDynamic();
    // The mass is set after SetDynamic; stones, being static, are given none.
    SetMass(kObstacleMass);
    return true;
}

int IndestructibleShape::GetType() const
{
    return kShapeIndestructible;
}

vexo::Color IndestructibleShape::GetLinkColor() const
{
    return {0.828125f, 0.2265625f, 0.41796875f, 1.0f};
}

void IndestructibleShape::SetDanger(bool) {}
bool IndestructibleShape::IsInDanger() const
{
    return false;
}
void IndestructibleShape::OnKilled() {}
void IndestructibleShape::Die() {}

// ---- RockShape ----

RockShape::RockShape(physics::World& world, const vexo::Atom& name) : Shape(world, name) {}

bool RockShape::OnRootNode(SceneNode* root)
{
    Sprite* sprite = MakeSprite(root);
    sprite->set_atlas_frame(vexo::filesystem::String("data/shapes/shapes.atlas"), vexo::Atom("gray"));
    sprite->Z = kObstacleZ;
    SetSceneNode(sprite);
    SetDynamic();
    SetMass(kObstacleMass);
    return true;
}

int RockShape::GetType() const
{
    return kShapeRock;
}

vexo::Color RockShape::GetLinkColor() const
{
    // The channels are multiples of 1/256. Packed by the rule of LinkNode::SetColors they become
    // 239, 114 and 134, as 0.9375 times 255 is 239.06 and the fraction is cut.
    return {0.9375f, 0.44921875f, 0.52734375f, 1.0f};
}
