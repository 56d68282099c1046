// Taps, groups, scoring and lightning grants of the running level.
#include <algorithm>
#include <cmath>

#include "game/src/input/touch_event.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/EndAnimations.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Services/SoundManager.h"
#include "sources/Game/Level/SpawnParticleEffect.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/mp/node/emitter.h"

namespace {

using Vector2 = vexo::math::Vector2<float>;

// A hit lies strictly within this many shape radii of the shape's centre.
constexpr float kHitRadii = 1.5f;
// Points a member by group size: below kMediumGroup, below kLargeGroup,
// from kLargeGroup members; a monster's more.
constexpr std::int32_t kSmallGroupPoints = 25;
constexpr std::int32_t kMediumGroupPoints = 50;
constexpr std::int32_t kLargeGroupPoints = 75;
constexpr std::size_t kMediumGroup = 5;
constexpr std::size_t kLargeGroup = 10;
constexpr std::int32_t kMonsterPoints = 200;
// A candy farther than this from the touch point never becomes a power-up.
constexpr float kGrantReach = 10000.0f; // pixels
// The birth's sparks lie just in front of the new monster.
constexpr float kBirthEffectZ = 0.1f;

float DistanceSquared(const Vector2& a, const Vector2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

Shape* FindTappedShape(const std::vector<std::unique_ptr<Shape>>& shapes, const vexo::math::Vector2<float>& point)
{
    const float r = SizeManager::Instance().GetShapeRadius();
    float best = r * r * kHitRadii * kHitRadii;
    Shape* found = nullptr;
    for (const auto& shape : shapes) {
        const float d = DistanceSquared(shape->GetPosition(), point);
        if (d < best) {
            best = d;
            found = shape.get();
        }
    }
    return found;
}

// ---- Level ----

void Level::OnTouch(const game::input::TouchEvent& touch)
{
    if (!m_running)
        return;
    const Vector2 p = m_field ? m_field->ScreenToField(touch.position) : touch.position;
    if (TutorialTakesTap(touch))
        return;
    TapAt(p);
}

void Level::TapAt(const Vector2& p)
{
    Shape* shape = FindTappedShape(m_shapes, p);
    if (!shape || !shape->IsType(kShapeCandy)) {
        OnMissedTap(p.x, p.y);
        return;
    }
    const Group group = shape->GetGroup();
    if (static_cast<int>(group.size()) < m_settings.minGroup) {
        // Refused: nothing is recorded and the idle timer runs on.
        for (Shape* member : group)
            member->Shake();
        PlaySound(SoundManager::RemoveFailed());
        return;
    }
    m_statistics.SetTouchPoint(*shape);
    for (Shape* member : group)
        if (member->GetType() == kShapeBomb) {
            // The lightning removes the shapes and finishes the action itself.
            static_cast<Bomb*>(member)->Explode(*this, m_statistics);
            PlaySound(SoundManager::LightningStrike());
            return;
        }
    RemoveGroup(group, shape);
    m_statistics.FinishAction();
}

void Level::RemoveGroup(const Group& group, Shape* tapped)
{
    const bool hasMonster =
        std::any_of(group.begin(), group.end(), [](const Shape* s) { return s->GetType() == kShapeMonster; });
    if (!hasMonster) {
        const auto candies =
            std::count_if(group.begin(), group.end(), [](const Shape* s) { return s->IsCandyOrBomb(); });
        if (candies >= m_settings.birthSize && !IsWon() && BirthMonster(group, tapped))
            m_statistics.AddBornMonster();
    }
    // A tap's sounds follow from AfterAction.
    if (!tapped)
        PlaySound(SoundManager::GroupRemoved());
    for (Shape* member : group)
        if (member->IsType(kShapeCandy))
            if (auto* candy = dynamic_cast<Character*>(member))
                candy->Collect(m_statistics);
    const std::int32_t points = GroupScore(group);
    AddScore(points);
    if (m_hud)
        m_hud->ShowScorePop(group, points);
}

std::int32_t Level::GroupScore(const Group& group)
{
    const std::size_t n = group.size();
    // Once the play has ended, monsters score as plain members.
    const std::int32_t m = m_finished ? 0 : static_cast<std::int32_t>(GetMonsters(group).size());
    const std::int32_t each = n < kMediumGroup  ? kSmallGroupPoints
                              : n < kLargeGroup ? kMediumGroupPoints
                                                : kLargeGroupPoints;
    std::int32_t points = static_cast<std::int32_t>(n) * each + kMonsterPoints * m;
    if (m > 0)
        points *= m_statistics.ComboMultiplier();
    return points;
}

Level::Group Level::GetMonsters(const Group& group) const
{
    Group monsters;
    for (Shape* shape : group)
        if (shape->GetType() == kShapeMonster)
            monsters.push_back(shape);
    return monsters;
}

bool Level::BirthMonster(const Group& group, Shape* tapped)
{
    Shape* parent = tapped;
    if (!parent) {
        if (group.empty() || !group.front()->IsType(kShapeCandy))
            return false;
        parent = group.front();
    }
    auto monster = std::make_unique<Monster>(*m_world, parent->GetColor(), vexo::Atom());
    monster->SetPosition(parent->GetPosition());
    monster->SetRootNode(m_field ? m_field->GetRoot() : nullptr);
    Monster& born = *monster;
    AddShape(std::move(monster));
    Shape::Sprite* sprite = born.GetSprite();
    for (Shape* member : group)
        member->SetRebirthTarget(sprite);
    if (sprite) {
        mp::node::Emitter* sparks = SpawnParticleEffect("fx_game_birth", true, true, sprite, 1.0f);
        sparks->set_link_to_parent(true);
        sparks->Z = kBirthEffectZ;
        if (sparks->Position.Get() != Vector2(0.0f, 0.0f))
            sparks->Position = Vector2(0.0f, 0.0f);
    }
    return true;
}

void Level::AfterAction(LevelStatistics& statistics)
{
    if (!m_settings.disableLightning && m_settings.levelType != LevelType::Night && m_score > m_lightningThreshold)
        GrantLightning(statistics);
    if (m_hud)
        m_hud->StartTime();
    IdleHandler::Reset();
    if (IsWon())
        Win();
    TellTutorial();
    SoundManager::PlayRemovalSounds(statistics.GetCurrent(), [this](const vexo::Atom& name) { PlaySound(name); });
}

const vexo::Atom& Level::EarnedLightningName()
{
    static const vexo::Atom name("EarnedLightning");
    return name;
}

void Level::GrantLightning(LevelStatistics& statistics)
{
    m_lightningThreshold += kLightningStep;
    const Vector2 touch = statistics.GetCurrent().touchPoint;
    Character* chosen = nullptr;
    float best = kGrantReach;
    for (const auto& shape : m_shapes) {
        if (shape->IsDead() || shape->GetType() != kShapeCandy || shape->GetGroupSize() < m_settings.minGroup)
            continue;
        auto* candy = static_cast<Character*>(shape.get());
        if (!candy->CanBecomeBomb())
            continue;
        const Vector2 p = candy->GetPosition();
        const float d = std::sqrt(DistanceSquared(p, touch));
        if (d < best) {
            best = d;
            chosen = candy;
        }
    }
    // The hint and the bonus go with a power-up made: none without one.
    if (!chosen)
        return;
    auto bomb = std::make_unique<Bomb>(*chosen, EarnedLightningName());
    bomb->SetRootNode(m_field ? m_field->GetRoot() : nullptr);
    const Vector2 position = bomb->GetPosition();
    AddShape(std::move(bomb));
    ++m_lightningGrants;
    m_lastGrant = position;
    // The one-time hint comes with a bomb the player can still use: after
    // an action that won the level it waits for the next bomb.
    if (!IsWon())
        OfferBombHint();
    if (m_hud)
        m_hud->ShowBonusLightning(position);
}
