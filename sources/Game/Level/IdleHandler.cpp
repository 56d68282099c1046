// The idle timer: the loss when no move is left, and the monsters bar's wish.
#include "sources/Game/Level/IdleHandler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GroupRefresh.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/LevelStatistics.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"

namespace {

// Seconds of a full field without a move before the groups are looked at.
constexpr float kNoMoveTime = 3.5f;
// Seconds without a move before the monsters bar wishes for attention.
constexpr float kWishTime = 8.0f;
// A same-colour pair that closes in fast enough to come within the link
// length in this many seconds is forming a group.
constexpr float kFormingTime = 1.0f;
// Slower than this (pixels per second) two candies only jostle.
constexpr float kLeastClosingSpeed = 2.0f;

// Whether two candies of one colour that are not linked yet slide together:
// the link pass will join them into a group within kFormingTime at the
// speed they close in (or this frame, when they are within reach already). Their pair is asked as the link pass asks it, the
// earlier shape of the level's list first.
bool PairForming(const Level::Shapes& shapes)
{
    const float length = SizeManager::Instance().GetLinkLength();
    std::vector<const Character*> candies;
    for (const auto& shape : shapes)
        if (auto* candy = dynamic_cast<const Character*>(shape.get()); candy && !candy->IsDead())
            candies.push_back(candy);
    for (std::size_t i = 0; i < candies.size(); ++i)
        for (std::size_t j = i + 1; j < candies.size(); ++j) {
            const Character& a = *candies[i];
            const Character& b = *candies[j];
            if (a.GetColorIndex() != b.GetColorIndex() || !a.CanLink(b))
                continue;
            const auto apart = b.GetPosition() - a.GetPosition();
            const float distance = std::hypot(apart.x, apart.y);
            // Within reach: the link pass, which runs after this check,
            // joins them this frame.
            if (!(distance > length))
                return true;
            const auto relative = b.GetLinearVelocity() - a.GetLinearVelocity();
            const float closing = -(apart.x * relative.x + apart.y * relative.y) / distance;
            if (closing > kLeastClosingSpeed && distance - length <= closing * kFormingTime)
                return true;
        }
    return false;
}

// The level's colours: red, yellow, blue, purple and orange.
constexpr int kColourCount = IdleHandler::kColourCount;

// The monsters collected so far, the finished actions' and the current's.
int CollectedMonsters(const Level& level)
{
    const LevelStatistics& statistics = level.GetStatistics();
    int collected = statistics.GetCurrent().monstersCollected;
    for (const ActionRecord& action : statistics.GetHistory())
        collected += action.monstersCollected;
    return collected;
}

// The live candies (and power-ups) and monsters of the shapes by colour.
void CountColours(const Level::Shapes& shapes, int candies[kColourCount], int monsters[kColourCount])
{
    for (const auto& shape : shapes) {
        const int colour = shape->GetColor();
        if (shape->IsDead() || colour < 0 || colour >= kColourCount)
            continue;
        if (shape->GetType() == kShapeMonster)
            ++monsters[colour];
        else if (shape->IsCandyOrBomb())
            ++candies[colour];
    }
}

// The most monsters the level can still collect: a live monster counts
// while a candy (or power-up) of its colour is in play, or while enough
// monsters of its colour are left to make a group of their own; five
// candies of a colour (the birth size) may give birth to one more, wherever
// they lie now, as the field may yet bring them together (a group formed
// late gives birth like any other). None comes of a colour that has no
// candy left, as nothing brings one back.
int CollectableMonsters(const Level::Shapes& shapes, const LevelSettings& settings)
{
    int candies[kColourCount] = {};
    int monsters[kColourCount] = {};
    CountColours(shapes, candies, monsters);
    return IdleHandler::MostMonsters(candies, monsters, settings.birthSize, settings.minGroup);
}

} // namespace

int IdleHandler::StrandedColour(const Level& level)
{
    int candies[kColourCount] = {};
    int monsters[kColourCount] = {};
    CountColours(level.GetShapes(), candies, monsters);
    for (int colour = 0; colour < kColourCount; ++colour)
        if (monsters[colour] > 0 && candies[colour] == 0 && monsters[colour] < level.GetSettings().minGroup)
            return colour;
    return -1;
}

int IdleHandler::MostMonsters(const int candies[kColourCount], const int monsters[kColourCount], int birthSize,
                              int minGroup)
{
    int total = 0;
    for (int colour = 0; colour < kColourCount; ++colour)
        if (candies[colour] > 0)
            total += monsters[colour] + candies[colour] / std::max(birthSize, 1);
        else if (monsters[colour] >= minGroup)
            total += monsters[colour];
    return total;
}

bool IdleHandler::IsGoalOutOfReach(const Level& level) const
{
    const LevelSettings& settings = level.GetSettings();
    // Without a monster goal there is nothing to reach; while the cannons
    // throw candies every colour they bring is still to come; before the
    // first action the field is as its file laid it out, and only play
    // takes the goal out of reach.
    if (settings.starCountGoal <= 0 || (level.CanSpawn() && settings.maxShapeCount > 0) ||
        level.GetStatistics().GetHistory().empty())
        return false;
    const int collected = CollectedMonsters(level);
    return collected + CollectableMonsters(level.GetShapes(), settings) < settings.starCountGoal;
}

void IdleHandler::Update(Level& level, LevelMonstersBar* monstersBar, float dt)
{
    // The goal out of reach: looked at again whenever a shape came or went,
    // an action finished or a monster was collected, and once it has stayed
    // out of reach for kNoMoveTime (the actions meanwhile change nothing)
    // the level ends, saying so: moves may be left, but none of them wins.
    const std::uint64_t revision = level.GetGroupRevision();
    const int collected = CollectedMonsters(level);
    const std::size_t actions = level.GetStatistics().GetHistory().size();
    if (!m_reachLooked || revision != m_reachRevision || collected != m_reachCollected ||
        actions != m_reachActions) {
        m_outOfReach = IsGoalOutOfReach(level);
        m_reachLooked = true;
        m_reachRevision = revision;
        m_reachCollected = collected;
        m_reachActions = actions;
    }
    m_outOfReachTime = m_outOfReach ? m_outOfReachTime + dt : 0.0f;
    if (m_outOfReachTime > kNoMoveTime) {
        m_timer = 0.0f;
        level.Lose(LossReason::GoalOutOfReach);
        return;
    }
    m_timer += dt;
    if (m_timer > kNoMoveTime) {
        const Level::Shapes& shapes = level.GetShapes();
        if (!m_walked || revision != m_walkedRevision) {
            std::vector<Shape*> all;
            all.reserve(shapes.size());
            for (const auto& shape : shapes)
                all.push_back(shape.get());
            RefreshGroups(all);
            const int minGroup = level.GetSettings().minGroup;
            m_movable = false;
            for (const auto& shape : shapes)
                if (shape->GetGroupSize() >= minGroup) {
                    m_movable = true;
                    break;
                }
            m_walked = true;
            m_walkedRevision = revision;
            ++m_groupWalks;
        }
        // No move is left only once no group is still forming: two candies
        // of a colour sliding together give the player a move a moment
        // later, and the check repeats every frame until they link or stop.
        if (!m_movable && !PairForming(shapes)) {
            m_timer = 0.0f;
            level.Lose(LossReason::NoMoveLeft);
        }
    }
    if (m_timer > kWishTime) {
        if (monstersBar)
            monstersBar->PlayWish();
        ++m_wishes;
        m_timer = 0.0f;
    }
}
