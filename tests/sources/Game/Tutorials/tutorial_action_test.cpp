// The tutorial action words: the table of words and what each matches, the
// parameters and their defaults, and the counting word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/Game/Services/ActionRecord.h"
#include "sources/Game/Tutorials/TutorialAction.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

// Parses one XML element and hands its root to the factory the game uses. The parser is local and
// gone on return, so the action must hold its own copies of the word and parameters: the tests
// call it after that.
std::unique_ptr<TutorialAction> MakeAction(const std::string& element)
{
    vexo::xml::parser::SimpleParser parser(element.data(), static_cast<int>(element.size()));
    return CreateTutorialAction(parser.GetRoot());
}

// Sets the colour and leaves every other field of the record at its default.
RemovedShapeRecord Removed(int colour)
{
    RemovedShapeRecord record;
    record.colour = colour;
    return record;
}

// Records: empty; 2 removed (blue first) with a monster collected; 5 removed
// with a birth; 5 removed by a lightning strike.
struct Records {
    ActionRecord empty;
    ActionRecord collected;
    ActionRecord born;
    ActionRecord struck;
    Records()
    {
        collected.monstersCollected = 1;
        // The order matters: in the table Color="2" matches this record and Color="0" does not,
        // though both colours are in it, so the first removed shape decides.
        collected.removed = {Removed(2), Removed(0)};
        born.monstersBorn = 1;
        // Five shapes are enough for ShapesCollectedForMonster; the struck record below has the
        // same five, so its strike is what makes that word and CollectGroup fail there.
        born.removed.assign(5, Removed(1));
        struck.strikes = 1;
        struck.removed.assign(5, Removed(1));
    }
};

TEST(TutorialAction, EachWordMatchesItsCondition)
{
    // The contexts below hold pointers into these records, so they must live as long as the loop.
    const Records r;
    struct Row {
        const char* element;
        // Matches for: start of level (nothing finished), the empty record
        // after an action, collected, born, struck, level ended.
        bool start, empty, collected, born, struck, ended;
    };
    // Words are matched by exact case, so "startlevel" matches nothing. A Color that is empty or
    // not a number behaves like a missing one.
    const Row rows[] = {
        {R"(<A Value="StartLevel"/>)", true, false, false, false, false, false},
        {R"(<A Value="startlevel"/>)", false, false, false, false, false, false},
        {R"(<A Value="FinishLevel"/>)", false, false, false, false, false, true},
        {R"(<A Value="PreviousHintHide"/>)", true, true, true, true, true, true},
        {R"(<A Value="Any"/>)", true, true, true, true, true, true},
        {R"(<A Value="CollectMonster"/>)", false, false, true, false, false, false},
        {R"(<A Value="CollectMonster" Color="2"/>)", false, false, true, false, false, false},
        {R"(<A Value="CollectMonster" Color="0"/>)", false, false, false, false, false, false},
        {R"(<A Value="CollectMonster" Color="blue"/>)", false, false, true, false, false, false},
        {R"(<A Value="CollectMonster" Color=""/>)", false, false, true, false, false, false},
        {R"(<A Value="CreateMonster"/>)", false, false, false, true, false, false},
        {R"(<A Value="ShapesCollectedForMonster"/>)", false, false, false, true, false, false},
        {R"(<A Value="CollectShapes"/>)", false, false, true, true, true, false},
        {R"(<A Value="CollectGroup"/>)", false, false, true, true, false, false},
        {R"(<A Value="Unknown"/>)", false, false, false, false, false, false},
        {R"(<A/>)", false, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.element);
        // One action answers all six contexts of its row, so a word that keeps a count would carry
        // it from one column to the next; AfterStepsCount has its own test for that reason.
        auto action = MakeAction(row.element);
        EXPECT_EQ(action->Matches({nullptr, false, false}), row.start);
        EXPECT_EQ(action->Matches({&r.empty, true, false}), row.empty);
        EXPECT_EQ(action->Matches({&r.collected, true, false}), row.collected);
        EXPECT_EQ(action->Matches({&r.born, true, false}), row.born);
        EXPECT_EQ(action->Matches({&r.struck, true, false}), row.struck);
        // The same empty record as in the second column with only the last flag changed, so a
        // difference between the two columns comes from the level's end alone.
        EXPECT_EQ(action->Matches({&r.empty, true, true}), row.ended);
    }
}

TEST(TutorialAction, FactoryGivesTheClassOfTheWordWithItsParameters)
{
    // "ANY" differs from "Any" only in case and gives the unknown action. The temporary lives
    // until the end of the statement, so the raw pointer is still valid in the comparison.
    EXPECT_NE(dynamic_cast<TutorialUnknownAction*>(MakeAction(R"(<A Value="ANY"/>)").get()), nullptr);
    EXPECT_NE(dynamic_cast<TutorialShapesCollectedAction*>(MakeAction(R"(<A Value="CollectShapes"/>)").get()), nullptr);
    EXPECT_NE(dynamic_cast<TutorialGroupCollectedAction*>(MakeAction(R"(<A Value="CollectGroup"/>)").get()), nullptr);
    auto colour = MakeAction(R"(<A Value="CollectMonster" Color="3"/>)");
    // Stops the test on a wrong class, since the static_cast below would then be undefined
    // behaviour.
    ASSERT_NE(dynamic_cast<TutorialCollectMonsterAction*>(colour.get()), nullptr);
    EXPECT_EQ(static_cast<TutorialCollectMonsterAction&>(*colour).colour, 3);
    // A colour that is not a number means any colour.
    EXPECT_EQ(
        static_cast<TutorialCollectMonsterAction&>(*MakeAction(R"(<A Value="CollectMonster" Color="x"/>)")).colour, -1);
    auto steps = MakeAction(R"(<A Value="AfterStepsCount" StepsCount="3"/>)");
    ASSERT_NE(dynamic_cast<TutorialAfterStepsCountAction*>(steps.get()), nullptr);
    EXPECT_EQ(static_cast<TutorialAfterStepsCountAction&>(*steps).steps, 3);
    // Creating the action counts nothing; the count moves only when it is evaluated.
    EXPECT_EQ(static_cast<TutorialAfterStepsCountAction&>(*steps).count, 0);
}

TEST(TutorialAction, AfterStepsCountCountsEveryEvaluation)
{
    auto three = MakeAction(R"(<A Value="AfterStepsCount" StepsCount="3"/>)");
    std::vector<bool> seen;
    for (int i = 0; i < 5; ++i)
        seen.push_back(three->Matches({}));
    // With 3 steps, calls one and two give false, the third reaches the number, and later calls
    // stay true. The contexts are empty, so a call counts even with no record.
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true, true}));
    // No number: 0 steps, a match at once.
    EXPECT_TRUE(MakeAction(R"(<A Value="AfterStepsCount" StepsCount="many"/>)")->Matches({}));
    // A missing StepsCount acts like an unreadable one: 0 steps, reached on the first call.
    EXPECT_TRUE(MakeAction(R"(<A Value="AfterStepsCount"/>)")->Matches({}));
}

TEST(TutorialAction, ShapesCollectedForMonsterIsAFixedFive)
{
    // Four shapes fail and six match, while the table covers exactly five, so five is a minimum
    // and not an exact count.
    auto action = MakeAction(R"(<A Value="ShapesCollectedForMonster"/>)");
    ActionRecord four;
    four.removed.assign(4, Removed(0));
    ActionRecord six;
    six.removed.assign(6, Removed(0));
    EXPECT_FALSE(action->Matches({&four, true, false}));
    EXPECT_TRUE(action->Matches({&six, true, false}));
    // Only the strike changes, which shows that it rules out a match whatever the number of
    // shapes.
    six.strikes = 1;
    EXPECT_FALSE(action->Matches({&six, true, false}));
}

} // namespace
