// The level's action bookkeeping: the records of the action in progress,
// the combo multiplier and the closing of an action.
#include "sources/Game/Level/LevelStatistics.h"

#include <utility>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/Shape.h"

// Entries gather in m_current while an action runs, and FinishAction moves them to the front of
// m_history. ComboMultiplier reads both, so FinishAction asks for it before the move. The touch
// point set here is where the combo label later appears.
void LevelStatistics::SetTouchPoint(const Shape& tapped)
{
    m_current.touchPoint = tapped.GetPosition();
}

void LevelStatistics::AddRemovedShape(Shape& shape)
{
    RemovedShapeRecord record;
    record.type = shape.GetType();
    record.position = shape.GetPosition();
    const auto* candy = dynamic_cast<const Character*>(&shape);
    if (candy && shape.IsType(kShapeCandy)) {
        record.colour = candy->GetColorIndex();
        record.frozen = candy->IsFrozen();
        record.bubbled = candy->IsBubbled();
    }
    m_current.removed.push_back(record);
}

void LevelStatistics::AddCollectedMonster(Monster& monster)
{
    ++m_current.monstersCollected;
    AddRemovedShape(monster);
}

std::int32_t LevelStatistics::ComboMultiplier() const
{
    if (m_current.monstersCollected == 0)
        return 1;
    std::int32_t combo = m_current.monstersCollected;
    // With 2 monsters now and earlier actions of 1, 3, 0 and 4, newest first, the result is 2 + 1
    // + 3 = 6.
    for (const ActionRecord& action : m_history) {
        if (action.monstersCollected == 0)
            break;
        combo += action.monstersCollected;
    }
    return combo;
}

void LevelStatistics::FinishAction()
{
    const std::int32_t combo = ComboMultiplier();
    if (combo > 1)
        if (LevelDisplay* hud = m_level.GetHud())
            hud->ShowCombo(m_current.touchPoint, combo);
    m_level.AfterAction(*this);
    m_history.push_front(std::move(m_current));
    // Moving can leave plain counters as they were, so a fresh record keeps this action's monsters
    // out of the next.
    m_current = ActionRecord();
}
