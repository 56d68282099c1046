// Candies, monsters and power-ups.
#include "sources/Game/Level/Character.h"

#include "sources/Game/Level/GroupRefresh.h"
#include "sources/Game/Level/LevelContext.h"
#include "sources/Game/Level/LevelSettings.h"
#include "sources/Game/Level/LifeAnimation.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/ShakeAnimation.h"
#include "sources/Game/Level/SpawnParticleEffect.h"
#include "sources/Game/Services/SoundManager.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/mp/node/emitter.h"

namespace {

// Gives each kind of candy its sprites, its body settings and its own way of leaving play.
// OnRootNode builds the sprite from the colour set at construction, binds it to the body and stops
// early with false when the colour has no name. Collect records the shape in the statistics and
// then kills it; the OnKilled overrides add each kind's effects to the base's handling. Ice cubes
// and bubbles are separate nodes held in a WowPtr, so every use first checks that the node is
// still there.
constexpr float kCandyZ = 10.0f;
constexpr float kMonsterZ = 9.5f;
constexpr float kBubbleZ = 9.5f;
constexpr float kIceBelowCandy = 0.2f;  // the ice cube lies just behind its candy
constexpr float kIceCutAboveIce = 0.1f; // and the cut's sparks just in front of it
constexpr float kBombIconZ = -0.5f;     // relative to the candy sprite
constexpr float kShapeMass = 0.1f;
constexpr float kBombShakeAmplitude = 5.0f; // pixels

const vexo::filesystem::String kNormalAtlas("data/monsters/normal.atlas");
const vexo::filesystem::String kShapesAtlas("data/shapes/shapes.atlas");

// The pointer is cleared before the delete, so nobody reaches the node through it while it is
// being destroyed. A null pointer does nothing, which lets a destructor call this again after
// OnKilled.
template <class T>
void DeleteIfAlive(vexo::WowPtr<T>& node)
{
    if (T* alive = node.get()) {
        node = nullptr;
        delete alive;
    }
}

} // namespace

// ---- Character ----

Character::Character(physics::World& world, int color, const vexo::Atom& name) : Shape(world, name)
{
    // Set at construction because OnRootNode later picks the picture and the animations by it.
    SetColorIndex(color);
}

Character::~Character() = default;

// The common first step of the plain, frozen, bubbled and bomb candies. Colour 2 gives the frame
// "_normal_blue_000" and the file "normal_blue.anim". On false the sprite exists but is not bound,
// so callers must return before they use GetSprite() or change the body.
bool Character::MakeNormalSprite(SceneNode* root)
{
    Sprite* sprite = MakeSprite(root);
    std::string color;
    if (!GetColorName(GetColorIndex(), color))
        return false;
    sprite->set_atlas_frame(kNormalAtlas, vexo::Atom("_normal_" + color + "_000"));
    sprite->Z = kCandyZ;
    sprite->get_animations().load("data/monsters/normal_" + color + ".anim");
    SetSceneNode(sprite);
    SetDynamic();
    SetMass(kShapeMass);
    return true;
}

bool Character::OnRootNode(SceneNode* root)
{
    if (!MakeNormalSprite(root))
        return false;
    SetRemovable(false);
    return true;
}

void Character::RefreshGroup()
{
    ApplyGroup(*this, GetGroup());
}

int Character::GetType() const
{
    return kShapeCandy;
}

int Character::GetGroupSize() const
{
    return m_groupSize;
}

vexo::Color Character::GetLinkColor() const
{
    return GetCandyLinkColor(GetColorIndex());
}

bool Character::CanBecomeBomb() const
{
    return true;
}

void Character::SetRemovable(bool removable)
{
    static const vexo::Atom kRemovableAnimation("Default");
    if (Sprite* sprite = GetSprite())
        sprite->get_animations().set_playing(kRemovableAnimation, removable, false);
}

void Character::Collect(CollectStatistics& statistics)
{
    // Recorded first, so the statistics see the candy before Kill changes it.
    statistics.AddRemovedShape(*this);
    Kill();
}

bool Character::IsFrozen() const
{
    return false;
}

bool Character::IsBubbled() const
{
    return false;
}

// ---- Monster ----

Monster::Monster(physics::World& world, int color, const vexo::Atom& name) : Character(world, color, name) {}

bool Monster::OnRootNode(SceneNode* root)
{
    Sprite* sprite = MakeSprite(root);
    std::string color;
    if (!GetColorName(GetColorIndex(), color))
        return false;
    sprite->set_atlas_frame_index(vexo::filesystem::String("data/monsters/monster_" + color + ".atlas"), 0);
    sprite->Z = kMonsterZ;
    sprite->get_animations().load("data/monsters/monster.anim");
    sprite->get_animations().load("data/monsters/monster_born.anim");
    SetSceneNode(sprite);
    SetDynamic();
    SetMass(kShapeMass);
    // Calls Monster's own empty override, so it changes nothing here.
    SetRemovable(false);
    return true;
}

int Monster::GetType() const
{
    return kShapeMonster;
}

// A monster answers to both types, so code that asks for candies takes it in as well, while
// GetType still tells it apart. FreezeCharacter::CanLink, for one, runs its candy check on
// monsters too.
bool Monster::IsType(int type) const
{
    return type == kShapeMonster || type == kShapeCandy;
}

// Empty, so group changes that start or stop "Default" on a plain candy leave a monster's
// animations alone.
void Monster::SetRemovable(bool) {}

void Monster::Collect(CollectStatistics& statistics)
{
    // A second call would count the monster twice and could send it to the bar again.
    if (m_collected)
        return;
    statistics.AddCollectedMonster(*this);
    LevelContext* level = LevelContext::Get();
    // A monster the bar cannot take (the goal is already reached, or the
    // level has no monster goal) is still collected, not lost: it dies
    // without the death sound and without losing a Night level.
    if (level && !level->IsWon() && level->IsMonstersBarEnabled()) {
        level->FlyCollectedMonster(*this);
        m_flown = true;
    }
    // Both flags must be set before Kill: OnKilled reads m_collected to leave out the sound and
    // the loss, and Die reads m_flown to decide about the sprite.
    m_collected = true;
    Kill();
}

void Monster::OnKilled()
{
    if (!m_collected) {
        if (LevelContext* level = LevelContext::Get()) {
            level->PlaySound(SoundManager::MonsterDied());
            if (GetLevelSettings().levelType == LevelType::Night)
                level->Lose(LossReason::MonsterDied);
        }
    }
    Shape::OnKilled();
}

void Monster::Die()
{
    // A monster flown to the bar leaves its sprite to the bar.
    ReleaseSprite(!m_flown);
}

// ---- FreezeCharacter ----

FreezeCharacter::FreezeCharacter(physics::World& world, int color, const vexo::Atom& name)
    : Character(world, color, name)
{}

FreezeCharacter::~FreezeCharacter()
{
    // The ice cube is a node of its own beside the candy sprite, so it needs its own delete. After
    // OnKilled the pointer is already null and nothing happens.
    DeleteIfAlive(m_iceSprite);
}

bool FreezeCharacter::OnRootNode(SceneNode* root)
{
    if (!MakeNormalSprite(root))
        return false;
    m_iceSprite = MakeOverlay(root, "ice_cube", GetSprite()->Z.Get() - kIceBelowCandy);
    // Must follow MakeNormalSprite, which has just made the body dynamic.
    SetStatic();
    SetRemovable(false);
    return true;
}

// The base's rules come first, then the ban on a second frozen candy. IsFrozen belongs to
// Character, hence the cast; a shape that is no Character passes. In a refused pair both sides are
// frozen, so it does not matter which of the two is asked.
bool FreezeCharacter::CanLink(const Shape& other) const
{
    if (!Shape::CanLink(other))
        return false;
    if (other.IsType(kShapeCandy)) {
        const auto* candy = dynamic_cast<const Character*>(&other);
        if (candy && candy->IsFrozen())
            return false;
    }
    return true;
}

// The ice cube is a separate node, so it gets its own start animation here and its own finish
// animation in PlayFinish.
void FreezeCharacter::PlayStart()
{
    Shape::PlayStart();
    if (SceneNode* ice = m_iceSprite.get())
        LoadLifeAnimation(*ice, "data/shapes/start_shape.anim");
}

void FreezeCharacter::PlayFinish()
{
    Shape::PlayFinish();
    if (SceneNode* ice = m_iceSprite.get())
        LoadLifeAnimation(*ice, "data/shapes/finish_shape.anim");
}

bool FreezeCharacter::CanBecomeBomb() const
{
    return false;
}

bool FreezeCharacter::IsFrozen() const
{
    return true;
}

bool FreezeCharacter::IsInDanger() const
{
    return false;
}

// The emitter copies its place from the ice cube, so the cube is deleted last. Without a root node
// the cube goes without the effect; a second call finds no cube and returns early.
void FreezeCharacter::OnKilled()
{
    Shape::OnKilled();
    SceneNode* ice = m_iceSprite.get();
    if (!ice)
        return;
    if (SceneNode* root = GetRootNode()) {
        mp::node::Emitter* cut = SpawnParticleEffect("fx_game_ice_cut", true, true, root, 0.5f);
        cut->Position = ice->Position.Get();
        cut->Z = ice->Z.Get() - kIceCutAboveIce;
    }
    DeleteIfAlive(m_iceSprite);
}

// ---- BubbledCharacter ----

BubbledCharacter::BubbledCharacter(physics::World& world, int color, const vexo::Atom& name, float bubbleCount)
    : Character(world, color, name), m_bubbleCount(bubbleCount)
{}

BubbledCharacter::~BubbledCharacter()
{
    DeleteIfAlive(m_bubbleSprite);
}

bool BubbledCharacter::OnRootNode(SceneNode* root)
{
    if (!MakeNormalSprite(root))
        return false;
    // The exact comparison works because CreateShape passes the literals 1.0f and 2.0f. Any other
    // count would show the single bubble but still lift by its own value: 1.5 gives "bubble" and a
    // gravity scale of -1.5.
    m_bubbleSprite = MakeOverlay(root, m_bubbleCount == 2.0f ? "double_bubble" : "bubble", kBubbleZ);
    // The bubbles lift the candy: the more bubbles, the faster.
    SetGravityScale(-m_bubbleCount);
    SetRemovable(false);
    return true;
}

// The base step runs first, so a sprite position it changes reaches the bubble in the same step.
// Once OnKilled has let go of the bubble it is no longer moved and bursts where it was.
void BubbledCharacter::PreStep(float dt)
{
    Shape::PreStep(dt);
    SceneNode* bubble = m_bubbleSprite.get();
    const Sprite* sprite = GetSprite();
    if (bubble && sprite && GetSceneNode())
        SetNodePositionIfChanged(bubble, sprite->Position.Get());
}

void BubbledCharacter::PlayStart()
{
    Shape::PlayStart();
    if (SceneNode* bubble = m_bubbleSprite.get())
        LoadLifeAnimation(*bubble, "data/shapes/start_shape.anim");
}

void BubbledCharacter::PlayFinish()
{
    Shape::PlayFinish();
    if (SceneNode* bubble = m_bubbleSprite.get())
        LoadLifeAnimation(*bubble, "data/shapes/finish_shape.anim");
}

bool BubbledCharacter::IsBubbled() const
{
    return true;
}

// With the member cleared, the destructor cannot delete the bubble in the middle of its burst, and
// a second call starts no second burst.
void BubbledCharacter::OnKilled()
{
    Shape::OnKilled();
    if (SceneNode* bubble = m_bubbleSprite.get()) {
        // The burst ends by deleting the bubble, which is no longer ours.
        m_bubbleSprite = nullptr;
        LoadLifeAnimation(*bubble, "data/shapes/bubble_death.anim");
    }
}

// ---- Bomb ----

Bomb::Bomb(physics::World& world, int color, const vexo::Atom& name) : Character(world, color, name) {}

// The order matters. The links are handed over while the candy still has them, because a killed
// shape breaks its links and the group would fall apart. The refresh comes last, when the bomb has
// taken the candy's place in the group. If the candy has no link registry, nothing is transferred.
Bomb::Bomb(Character& candy, const vexo::Atom& name) : Character(candy.GetWorld(), candy.GetColorIndex(), name)
{
    SetPosition(candy.GetPosition());
    SetLinks(candy.GetLinks());
    if (LinkRegistry* links = GetLinks())
        links->Transfer(&candy, this);
    candy.Kill();
    RefreshGroup();
}

bool Bomb::OnRootNode(SceneNode* root)
{
    if (!MakeNormalSprite(root))
        return false;
    Sprite* sprite = GetSprite();
    // As a child of the candy sprite the icon has its position and Z relative to it, so unlike the
    // ice cube and the bubble it needs no member and no step of its own to follow.
    auto* icon = new Sprite(vexo::Atom("Bomb"), sprite);
    icon->set_atlas_frame_index(kShapesAtlas, 0);
    icon->Position = vexo::math::Vector2<float>(0.0f, 0.0f);
    icon->Z = kBombIconZ;
    icon->set_texture_filter(true);
    icon->get_animations().load("data/shapes/bomb.anim");
    StartShake(kBombShakeAmplitude, true, 0.0f, false);
    SetRemovable(false);
    return true;
}

int Bomb::GetType() const
{
    return kShapeBomb;
}

bool Bomb::IsType(int type) const
{
    return type == kShapeBomb || type == kShapeCandy;
}

bool Bomb::CanBecomeBomb() const
{
    return false;
}

void Bomb::Shake() {}

void Bomb::SetDanger(bool) {}
