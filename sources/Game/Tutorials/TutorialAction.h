#pragma once
// The action words of tutorial files: each "ShowAction" or "HideAction"
// element of a hint becomes one TutorialAction, a small condition on what
// the level reports after (or before) a player's action.
//
// Words, compared exactly (case included); any other word never matches:
//   "StartLevel"                no action of the level has finished yet
//   "FinishLevel"               the level has ended
//   "PreviousHintHide", "Any"   always
//   "CollectMonster" [Color]    the current action collected a monster (and,
//                               with a colour, its first removed shape has it)
//   "CreateMonster"             the current action gave birth to a monster
//   "ShapesCollectedForMonster" the current action removed 5 shapes or more
//                               (a fixed 5) and set off no lightning bomb
//   "CollectShapes"             the current action removed a shape
//   "CollectGroup"              the current action removed a shape and set off
//                               no lightning bomb: a tap took a group (a hint
//                               that teaches a group's tap is not closed by
//                               the bomb a hint before it pointed at)
//   "AfterStepsCount" StepsCount  counts every evaluation; matches once the
//                               count reaches StepsCount
// A "Color" that is not a number means any colour; a "StepsCount" that is
// not a number is 0 (matches at once).
//
// The words of the second group ("CollectMonster" to "CollectGroup") are
// met by what a tap does on the field (IsFieldAction): a hint closed by one
// teaches that act, so it points at what a tap takes, and is passed over
// when the player does it before seeing the hint (Tutorial.h).
//
// Main thread only; an action belongs to its hint.
#include <cstdint>
#include <memory>

#include "sources/Game/Level/LevelTutorial.h"
#include "vexo/atom.h"

namespace vexo::xml::parser {
class Node;
}

// The words read the level's TutorialReport (Level/LevelTutorial.h).

class TutorialAction {
public:
    virtual ~TutorialAction() = default;
    // Not const: "AfterStepsCount" counts its evaluations.
    virtual bool Matches(const TutorialReport& report) = 0;
    // Met by what a tap does on the field (a group taken, a monster born or
    // collected), not by a report alone.
    virtual bool IsFieldAction() const { return false; }

    // The element's "Value" text.
    vexo::Atom name;
};

class TutorialStartLevelAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
};

class TutorialFinishLevelAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
};

class TutorialPreviousHintHideAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
};

class TutorialCollectMonsterAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
    bool IsFieldAction() const override { return true; }
    std::int32_t colour = -1; // -1: any
};

class TutorialCreateMonsterAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
    bool IsFieldAction() const override { return true; }
};

class TutorialShapesCollectedForMonsterAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
    bool IsFieldAction() const override { return true; }
};

class TutorialShapesCollectedAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
    bool IsFieldAction() const override { return true; }
};

class TutorialGroupCollectedAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
    bool IsFieldAction() const override { return true; }
};

class TutorialAfterStepsCountAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
    std::int32_t count = 0;
    std::int32_t steps = 0;
};

class TutorialAnyAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
};

class TutorialUnknownAction : public TutorialAction {
public:
    bool Matches(const TutorialReport& report) override;
};

// The action of the element's "Value" word (see above), not yet named.
std::unique_ptr<TutorialAction> CreateTutorialAction(const vexo::xml::parser::Node& element);
// The action names CreateTutorialAction makes an action of, in order; any
// other makes an action that never happens.
extern const char* const kTutorialActionNames[10];
