#pragma once
// The level's action bookkeeping: the action in progress (one tap, or one
// lightning strike, and everything it removed) and the history of every
// finished action, most recent first, never trimmed.
//
// An action opens implicitly with its first record entry and closes with
// FinishAction: a successful tap closes it at once, a lightning strike when
// its bolts have landed. A refused tap records nothing. Groups the end
// animation removes are recorded in the current action but never closed.
//
// FinishAction, in order: the combo multiplier; the heads-up display shows
// the combo label at the touch point when it is above 1; the level's
// AfterAction runs (the current record is still the finished action, which
// the tutorials and the sounds read); the record moves to the front of the
// history and a fresh empty record becomes current.
//
// Main thread only; one per level, bound to it for its whole life.
#include <cstdint>
#include <deque>

#include "sources/Game/Services/ActionRecord.h"
#include "sources/Game/Level/LevelContext.h"

class Level;
class Shape;

class LevelStatistics : public CollectStatistics {
public:
    explicit LevelStatistics(Level& level) : m_level(level) {}

    // current.touchPoint = the shape's physics position.
    void SetTouchPoint(const Shape& tapped);
    // Appends the shape's record to current.removed (colour, frozen and
    // bubbled only for candy-kind shapes).
    void AddRemovedShape(Shape& shape) override;
    // current.monstersCollected += 1, then the monster's record.
    void AddCollectedMonster(Monster& monster) override;
    void AddBornMonster() { ++m_current.monstersBorn; }
    void AddPowerUpStrike() { ++m_current.strikes; }

    // 1 while the current action collected no monster; otherwise its
    // monsters plus those of every earlier action back to (not including)
    // the most recent one that collected none.
    std::int32_t ComboMultiplier() const;
    // Closes the current action (see above).
    void FinishAction();

    const ActionRecord& GetCurrent() const { return m_current; }
    // Finished actions, most recent first.
    const std::deque<ActionRecord>& GetHistory() const { return m_history; }
    Level& GetLevel() const { return m_level; }

private:
    Level& m_level;
    std::deque<ActionRecord> m_history;
    ActionRecord m_current;
};
