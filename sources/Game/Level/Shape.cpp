// The shape base: body, sprite binding, frame step, danger, death, groups.
#include "sources/Game/Level/Shape.h"

#include <cmath>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/LevelContext.h"
#include "sources/Game/Level/LevelSettings.h"
#include "sources/Game/Level/LifeAnimation.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/ShakeAnimation.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

constexpr float kShapeFriction = 0.2f;
constexpr float kYouthSeconds = 3.0f;
// The shakes: a refused tap's fades out over a second; danger's is endless.
constexpr float kShakeAmplitude = 3.0f; // pixels
constexpr float kShakeSeconds = 1.0f;

struct ColorRow {
    const char* name;
    vexo::Color link;
};

// Link colours as the level's art gives them: index 0 draws green and
// index 3 pink, whatever the names (which only pick resources) say.
const ColorRow kColors[] = {
    {"red", {29 / 255.0f, 1.0f, 16 / 255.0f, 1.0f}},
    {"yellow", {1.0f, 1.0f, 15 / 255.0f, 1.0f}},
    {"blue", {77 / 255.0f, 210 / 255.0f, 248 / 255.0f, 1.0f}},
    {"purple", {248 / 255.0f, 47 / 255.0f, 137 / 255.0f, 1.0f}},
    {"orange", {1.0f, 67 / 255.0f, 29 / 255.0f, 1.0f}},
};

const LevelSettings& DefaultSettings()
{
    static const LevelSettings settings;
    return settings;
}

} // namespace

bool GetColorName(int color, std::string& text)
{
    if (color < 0 || color >= static_cast<int>(std::size(kColors)))
        return false;
    text = kColors[color].name;
    return true;
}

vexo::Color GetCandyLinkColor(int color)
{
    if (color < 0 || color >= static_cast<int>(std::size(kColors)))
        return {1.0f, 1.0f, 1.0f, 1.0f};
    return kColors[color].link;
}

Shape::Shape(physics::World& world, const vexo::Atom& name)
    : physics::Circle(world, SizeManager::Instance().GetShapeRadius(), physics::Vector2(0.0f, 0.0f), kShapeFriction),
      m_name(name)
{
    SetUserData(this);
    SetFixedRotation(true);
    if (LevelContext* level = LevelContext::Get())
        m_levelSettings = &level->GetSettings();
}

Shape::~Shape()
{
    DeleteShake();
    // The sprite is its parent's (the level's root), and the shape only sees
    // it: when the scene has gone first, the weak pointer is empty. A sprite
    // still there leaves the scene with its shape; deleting a child unlinks
    // it from its parent, which is the node's way to take a child away.
    if (Sprite* sprite = m_sprite.get()) {
        m_sprite = nullptr;
        delete sprite;
    }
}

const LevelSettings& Shape::GetLevelSettings() const
{
    return m_levelSettings ? *m_levelSettings : DefaultSettings();
}

Shape::Sprite* Shape::GetSprite() const
{
    return m_sprite.get();
}

bool Shape::OnRootNode(SceneNode*)
{
    return false;
}

void Shape::SyncSceneNode()
{
    if (m_shake)
        return;
    physics::Circle::SyncSceneNode();
}

void Shape::PreStep(float dt)
{
    if (m_shake && m_shake->Update(dt) > 0.0f)
        m_shake.reset();
    MortalObject::Update(dt);
    m_age += dt;
    m_young = m_age < kYouthSeconds;
}

void Shape::RefreshGroup() {}

bool Shape::CanLink(const Shape& other) const
{
    const LinkRegistry* links = m_links;
    return !links || !links->IsLinked(this, &other);
}

bool Shape::IsType(int type) const
{
    return type == GetType();
}

int Shape::GetGroupSize() const
{
    return 0;
}

void Shape::Shake()
{
    if (m_shake || !GetSprite())
        return;
    StartShake(kShakeAmplitude, false, kShakeSeconds, true);
}

void Shape::PlayStart()
{
    if (Sprite* sprite = GetSprite())
        LoadLifeAnimation(*sprite, "data/shapes/start_shape.anim");
}

void Shape::PlayFinish()
{
    if (Sprite* sprite = GetSprite())
        LoadLifeAnimation(*sprite, "data/shapes/finish_shape.anim");
}

void Shape::SetDanger(bool danger)
{
    if (!danger) {
        DeleteShake();
        return;
    }
    if (!m_shake && GetSprite())
        StartShake(kShakeAmplitude, true, 0.0f, false);
}

bool Shape::IsInDanger() const
{
    if (m_young)
        return false;
    const LevelContext* level = LevelContext::Get();
    if (!level)
        return false;
    const vexo::math::Rect<float> rect = level->GetVisibleRect();
    const physics::Vector2 p = GetPosition();
    // On the border counts as outside.
    return std::fabs(p.x - (rect.x + rect.width / 2)) >= rect.width / 2 ||
           std::fabs(p.y - (rect.y + rect.height / 2)) >= rect.height / 2;
}

void Shape::OnKilled()
{
    if (m_links)
        m_links->UnlinkAll(this);
}

void Shape::Die()
{
    ReleaseSprite(true);
}

void Shape::LinkTo(Shape& other)
{
    if (m_links)
        m_links->Link(this, &other);
    RefreshGroup();
}

std::vector<Shape*> Shape::GetGroup()
{
    return CollectLinked(true);
}

std::vector<Shape*> Shape::CollectLinked(bool sameColorOnly)
{
    std::vector<Shape*> result{this};
    const LinkRegistry* links = m_links;
    if (!links)
        return result;
    // A shape taken by this walk carries its number (main thread only; no
    // walk starts inside another).
    static std::uint64_t walks = 0;
    const std::uint64_t walk = ++walks;
    m_walkMark = walk;
    // Depth first without recursion: each entry is a shape being expanded
    // and the index of its next neighbour.
    struct Expansion {
        Shape* shape;
        std::size_t next;
    };
    std::vector<Expansion> stack{{this, 0}};
    while (!stack.empty()) {
        Shape* expanded = stack.back().shape;
        const LinkRegistry::ShapeList& neighbours = links->GetNeighbours(expanded);
        if (stack.back().next >= neighbours.size()) {
            stack.pop_back();
            continue;
        }
        Shape* neighbour = neighbours[stack.back().next++];
        if (!neighbour->IsType(kShapeCandy))
            continue;
        if (sameColorOnly && neighbour->GetColor() != expanded->GetColor())
            continue;
        if (neighbour->m_walkMark == walk)
            continue;
        neighbour->m_walkMark = walk;
        result.push_back(neighbour);
        stack.push_back({neighbour, 0});
    }
    return result;
}

bool Shape::IsCandyOrBomb() const
{
    const int type = GetType();
    return type == kShapeCandy || type == kShapeBomb;
}

void Shape::GetSpritePosition(float& x, float& y, float& z) const
{
    x = y = z = 0.0f;
    if (const Sprite* sprite = GetSprite()) {
        x = sprite->Position.Get().x;
        y = sprite->Position.Get().y;
        z = sprite->Z.Get();
    }
}

Shape::Sprite* Shape::DetachSprite()
{
    DeleteShake();
    SetSceneNode(nullptr);
    Sprite* sprite = m_sprite.get();
    m_sprite = nullptr;
    return sprite;
}

void Shape::SetRebirthTarget(SceneNode* node)
{
    m_rebirthTarget = node;
}

Shape::Sprite* Shape::MakeSprite(SceneNode* root)
{
    auto* sprite = new Sprite(m_name, root);
    sprite->Position = GetPosition();
    sprite->set_texture_filter(true);
    m_sprite = sprite;
    return sprite;
}

Shape::Sprite* Shape::MakeOverlay(SceneNode* root, const char* frame, float z)
{
    auto* overlay = new Sprite(m_name, root);
    overlay->set_atlas_frame(vexo::filesystem::String("data/shapes/shapes.atlas"), vexo::Atom(frame));
    if (const Sprite* sprite = GetSprite())
        overlay->Position = sprite->Position.Get();
    overlay->Z = z;
    overlay->set_texture_filter(true);
    return overlay;
}

void Shape::StartShake(float amplitude, bool endless, float duration, bool linear)
{
    m_shake = std::make_unique<ShakeAnimation>(amplitude, this, GetSprite(), endless, duration, linear);
}

void Shape::DeleteShake()
{
    m_shake.reset();
}

void Shape::ReleaseSprite(bool animate)
{
    DeleteShake();
    SetSceneNode(nullptr);
    Sprite* sprite = m_sprite.get();
    m_sprite = nullptr;
    if (!sprite || !animate)
        return;
    // The released sprite stays in the scene, owned by its parent; its
    // animation ends by deleting it.
    if (SceneNode* target = m_rebirthTarget.get()) {
        sprite->set_link("Target", target);
        LoadLifeAnimation(*sprite, "data/monsters/reborn.anim");
    } else {
        LoadLifeAnimation(*sprite, "data/monsters/dying.anim");
    }
}
