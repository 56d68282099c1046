// The tutorial action words and their factory.
#include "sources/Game/Tutorials/TutorialAction.h"

#include <string>

#include "sources/Game/Services/ActionRecord.h"
#include "vexo/converter.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

// Decides, for each action word of a tutorial hint, whether a level report meets it.
// CreateTutorialAction turns an element's word into one object, whose Matches then tests the
// report's own flags or, through Current, the record of the current action. Only the step counter
// changes between calls, so it alone depends on how often Matches runs.
const ActionRecord& Current(const TutorialReport& report)
{
    // Being static, it outlives the call, so the returned reference stays valid and callers need
    // no null check.
    static const ActionRecord empty;
    return report.current ? *report.current : empty;
}

// A fixed count, not the level's birth size: the hint talks about the
// ordinary levels' rule.
constexpr std::size_t kShapesForMonster = 5;

} // namespace

bool TutorialStartLevelAction::Matches(const TutorialReport& report)
{
    return !report.actionFinished;
}

bool TutorialFinishLevelAction::Matches(const TutorialReport& report)
{
    return report.levelEnded;
}

bool TutorialPreviousHintHideAction::Matches(const TutorialReport&)
{
    return true;
}

bool TutorialCollectMonsterAction::Matches(const TutorialReport& report)
{
    const ActionRecord& current = Current(report);
    if (current.monstersCollected <= 0)
        return false;
    if (colour == -1)
        return true;
    // Only the first removed shape is compared, so the colour further down the list does not
    // count. The empty test has to come before front().
    return !current.removed.empty() && current.removed.front().colour == colour;
}

bool TutorialCreateMonsterAction::Matches(const TutorialReport& report)
{
    return Current(report).monstersBorn > 0;
}

bool TutorialShapesCollectedForMonsterAction::Matches(const TutorialReport& report)
{
    const ActionRecord& current = Current(report);
    // Five removed shapes without a strike match; four, or five with one strike, do not.
    return current.removed.size() >= kShapesForMonster && current.strikes == 0;
}

bool TutorialShapesCollectedAction::Matches(const TutorialReport& report)
{
    return !Current(report).removed.empty();
}

bool TutorialGroupCollectedAction::Matches(const TutorialReport& report)
{
    const ActionRecord& current = Current(report);
    return !current.removed.empty() && current.strikes == 0;
}

bool TutorialAfterStepsCountAction::Matches(const TutorialReport&)
{
    // Counting comes before the test: with steps at 3 the calls answer false, false, true, and
    // true from then on. The count stops at INT32_MAX, since one more would overflow a signed
    // integer.
    if (count < INT32_MAX)
        ++count;
    return count >= steps;
}

bool TutorialAnyAction::Matches(const TutorialReport&)
{
    return true;
}

bool TutorialUnknownAction::Matches(const TutorialReport&)
{
    return false;
}

const char* const kTutorialActionNames[10] = {
    "StartLevel",    "FinishLevel",  "PreviousHintHide", "CollectMonster", "CreateMonster", "ShapesCollectedForMonster",
    "CollectShapes", "CollectGroup", "AfterStepsCount",  "Any"};

// Never returns null, so an unlisted word still gives an object to call. A new word needs both a
// branch here and an entry in kTutorialActionNames, whose size is fixed at 10.
std::unique_ptr<TutorialAction> CreateTutorialAction(const vexo::xml::parser::Node& element)
{
    const std::string value = element.GetAttribute("Value");
    if (value == "StartLevel")
        return std::make_unique<TutorialStartLevelAction>();
    if (value == "FinishLevel")
        return std::make_unique<TutorialFinishLevelAction>();
    if (value == "PreviousHintHide")
        return std::make_unique<TutorialPreviousHintHideAction>();
    if (value == "CollectMonster") {
        auto action = std::make_unique<TutorialCollectMonsterAction>();
        const std::string colour = element.GetAttribute("Color");
        int parsed = -1;
        // A "Color" written as -1 ends up the same as none, since Matches takes that value as any
        // colour.
        if (!colour.empty() && vexo::converter::ParseInt(colour, parsed))
            action->colour = parsed;
        return action;
    }
    if (value == "CreateMonster")
        return std::make_unique<TutorialCreateMonsterAction>();
    if (value == "ShapesCollectedForMonster")
        return std::make_unique<TutorialShapesCollectedForMonsterAction>();
    if (value == "CollectShapes")
        return std::make_unique<TutorialShapesCollectedAction>();
    if (value == "CollectGroup")
        return std::make_unique<TutorialGroupCollectedAction>();
    if (value == "AfterStepsCount") {
        auto action = std::make_unique<TutorialAfterStepsCountAction>();
        int parsed = 0;
        if (vexo::converter::ParseInt(element.GetAttribute("StepsCount"), parsed))
            action->steps = parsed;
        return action;
    }
    if (value == "Any")
        return std::make_unique<TutorialAnyAction>();
    return std::make_unique<TutorialUnknownAction>();
}
