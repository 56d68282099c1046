// What a level file may hold: each layer, item element and property the
// reader does not read, each value outside the range the game plays, each
// item name used twice and each goal the level cannot give is refused,
// naming the file, the line and what is allowed.
#include <gtest/gtest.h>

#include <string>

#include "level_test_support.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelRules.h"
#include "vexo/gluck.h"

namespace {

using namespace leveltest::files;
using leveltest::Stage;

// The text loaded as the file "data/levels/rules.xml", whose error names
// the line the marker "@" stands on (its first line is 1).
struct LevelRuleCase {
    std::string text; // lines joined by "\n"; the faulty one holds "@"
    const char* place;
    std::string description; // after "data/levels/rules.xml:LINE: "
};

int LevelRuleLine(const std::string& text)
{
    const std::size_t at = text.find('@');
    return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// The level file of these lines of layers and of properties.
std::string LevelRuleFile(const std::string& layers, const std::string& properties = "")
{
    return "<Level>\n<Layers>\n" + layers + "</Layers>\n<CustomProperties>\n" + properties +
           "</CustomProperties>\n</Level>\n";
}

// One level property on a line of its own, so that each property has its own line number in an
// error.
std::string RuleProp(const std::string& name, const std::string& value, bool marked = false)
{
    // The marker is an XML comment placed before the newline: it shares the property's line and
    // adds nothing to the property's value.
    return Prop(name, value) + (marked ? "<!--@-->" : "") + "\n";
}

// Every case must fail in the LevelLoader constructor, and the expected place tells which step
// refused it: the loader for unknown names, ValueReader for values. Each file holds a single kind
// of mistake, so the error does not depend on which check runs first. The cannon with both a
// negative Width and a negative Height is the exception, and there Width is the one reported.
TEST(LevelRules, RefusesWhatTheGameCannotPlayNamingTheLine)
{
    Stage stage;
    const std::string bounds = Boundaries() + "\n";
    const std::string candy = Candy("c1", 300, 200) + "\n";
    // The marker goes on the line of the faulty element, not on that of its item or layer: the
    // misspelt Positon is expected on its own line, two below the Shapes tag. Several values are
    // well-formed numbers that only the range refuses: 2000000000 fits a 32-bit int, and 101 is
    // one past the largest goal. An empty value is a bad number instead, and a weight of -1 has a
    // message of its own.
    const LevelRuleCase cases[] = {
        // A misspelt property, layer, element or item property.
        {LevelRuleFile(bounds, RuleProp("starCountGaol", "3", true)), "LevelLoader::LevelLoader",
         "Unknown property \"starCountGaol\" of the level (it has maxShapeCount, linearDumping, initialDropCount, "
         "starCountGoal, gravity, disableLightning, disableAchievements, starTime, starScore, levelType)"},
        {LevelRuleFile(bounds + "<!--@-->" + Layer("Shapse", candy) + "\n"), "LevelLoader::LevelLoader",
         "Unknown layer <Layer Name=\"Shapse\"> (the layers are Boundaries, Shapes, Cannons, LandDecorations, "
         "SkyDecorations)"},
        {LevelRuleFile(bounds + Layer("Shapes", "\n<Item Name=\"c1\">\n<Positon><X>1</X><Y>1</Y></Positon><!--@-->\n"
                                                 "</Item>\n")),
         "LevelLoader::LevelLoader",
         "Unknown element <Positon> of item \"c1\" (an item has Position, Width, Height, Rotation, Scale, asset_name, "
         "CustomProperties)"},
        {LevelRuleFile(bounds + Layer("Cannons", "\n" + Item("LeftCannon", 200, 100,
                                                               Size(20, 10) + Props(Prop("wieght", "1") + "<!--@-->")) +
                                                      "\n")),
         "LevelLoader::LevelLoader", "Unknown property \"wieght\" of item \"LeftCannon\" (it has weight, destination)"},
        // A cannon whose Name lost its "Cannon".
        {LevelRuleFile(bounds + Layer("Cannons", "\n<!--@-->" + Item("LeftCanon", 200, 100, Size(20, 10)) + "\n")),
         "LevelLoader::ReadCannons",
         "Item \"LeftCanon\" of the Cannons layer is neither a cannon (a Name holding \"Cannon\") nor a cannon's "
         "destination"},
        // Values the game reads but cannot play.
        {LevelRuleFile(bounds, RuleProp("gravity", "2000000000", true)), "ValueReader::ReadNumber",
         "Number out of range in gravity: \"2000000000\" (allowed: an integer from -100 to 100)"},
        {LevelRuleFile(bounds, RuleProp("starTime", "1e30", true)), "ValueReader::ReadNumber",
         "Number out of range in starTime: \"1e30\" (allowed: a number above 0 and at most 3600)"},
        {LevelRuleFile(bounds, RuleProp("starScore", "", true)), "ValueReader::ReadNumber",
         "Bad number in starScore: \"\""},
        {LevelRuleFile(bounds, RuleProp("starCountGoal", "101", true)), "ValueReader::ReadNumber",
         "Number out of range in starCountGoal: \"101\" (allowed: an integer from 0 to 100)"},
        {LevelRuleFile(bounds, RuleProp("levelType", "Nigth", true)), "ValueReader::ReadLevelType",
         "Unknown levelType: \"Nigth\" (allowed: one of Day, Night, Underwater, Air)"},
        {LevelRuleFile(Layer("Boundaries", "\n<Item Name=\"BoundariesRectangle\"><Position><X>0</X><Y>0</Y></Position>"
                                           "\n<Width>960</Width><Height>-720</Height><!--@-->\n</Item>\n")),
         "ValueReader::ReadNumber",
         "Number out of range in Height of item \"BoundariesRectangle\": \"-720\" (allowed: a number above 0 and at "
         "most 1000000)"},
        {LevelRuleFile(Boundaries("\n" + Item("GravityPoint", 300, 200, Props(Prop("gravity", "1e30"))) + "<!--@-->\n")),
         "ValueReader::ReadNumber",
         "Number out of range in gravity of item \"GravityPoint\": \"1e30\" (allowed: a number from -100 to 100)"},
        {LevelRuleFile(bounds + Layer("Cannons", "\n" + Item("LeftCannon", 200, 100,
                                                               "<Width>-7200</Width><Height>-3600</Height><!--@-->" +
                                                                   Props(Prop("weight", "1"))) +
                                                      "\n")),
         "ValueReader::ReadNumber",
         "Number out of range in Width of item \"LeftCannon\": \"-7200\" (allowed: a number above 0 and at most "
         "1000000)"},
        {LevelRuleFile(bounds + Layer("Cannons", "\n" + Item("LeftCannon", 200, 100,
                                                               Size(20, 10) + Props(Prop("weight", "-1") + "<!--@-->")) +
                                                      "\n")),
         "ValueReader::ReadNumber", "Negative number in weight of item \"LeftCannon\": \"-1\""},
        // A shape or decoration outside the field.
        {LevelRuleFile(bounds + Layer("Shapes", "\n<Item Name=\"c1\">\n<Position><X>5000</X><Y>200</Y></Position>"
                                                 "<!--@-->\n<asset_name>level/items/candy/Normal/0</asset_name>" +
                                                     Props("") + "</Item>\n")),
         "LevelLoader::RequireInside",
         "Item \"c1\" at (5000, 200) lies outside the field (allowed: inside the BoundariesRectangle, (100, 50) to "
         "(580, 410), or above it)"},
        {LevelRuleFile(bounds + Layer("SkyDecorations", "\n<Item Name=\"cloud\"><Position><X>300</X><Y>200</Y>"
                                                         "</Position>\n<Scale><X>0</X><Y>1</Y></Scale><!--@-->\n"
                                                         "<asset_name>cloud</asset_name></Item>\n")),
         "ValueReader::ReadNumber",
         "Number out of range in Scale X of item \"cloud\": \"0\" (allowed: a number above 0 and at most 100)"},
        // One name for two items: a hint or a cannon would find the first only.
        {LevelRuleFile(bounds + Layer("Shapes", candy + "<!--@-->" + Candy("c1", 310, 200) + "\n")),
         "LevelLoader::LevelLoader", "Item \"c1\" is named twice (first at line 4): items are found by their Name"},
    };
    for (const LevelRuleCase& c : cases) {
        const int line = LevelRuleLine(c.text);
        // A case whose marker was forgotten gives 0 and stops the test here, before a wrong
        // expected line could be blamed on the loader.
        ASSERT_GT(line, 0) << c.text;
        try {
            // The constructor itself has to throw, as it reads and checks the whole text.
            LevelLoader loader(c.text.data(), static_cast<int>(c.text.size()),
                               vexo::filesystem::String("data/levels/rules.xml"));
            // Reached only when the constructor accepted the file. The failure is not fatal, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error for\n" << c.text;
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.place, c.place) << c.text;
            // The whole message is compared, so a change to a limit, to a list of allowed names or
            // to the wording in the loader must be made here too.
            EXPECT_EQ(error.description, "data/levels/rules.xml:" + std::to_string(line) + ": " + c.description)
                << c.text;
            // The resource is the bare path; the line number belongs to the description only.
            EXPECT_EQ(error.resource.str(), "data/levels/rules.xml");
        }
    }
}

// A monster goal above what a level without coming candies can give: its
// monsters, and one for every birth size of candies of a colour.
TEST(LevelRules, RefusesAGoalTheLevelCannotGive)
{
    // GetMostMonsters gives the limit and CheckGoal compares starCountGoal with it. The five
    // candies of colour 1 are enough for one birth and m1 is a monster already, so the shapes give
    // at most 1 + 1 = 2.
    Stage stage;
    std::string five;
    // The names r0 to r4 differ because the loader refuses an item name used twice; x runs from
    // 120 to 200 in steps of 20.
    for (int i = 0; i < 5; ++i)
        five += Candy("r" + std::to_string(i), 120 + 20.0f * static_cast<float>(i), 300, 1) + "\n";
    const std::string monster = Item("m1", 300, 300, "<asset_name>level/items/candy/Starred/1</asset_name>" + Props(""));
    const std::string cannon =
        Layer("Cannons", Item("LeftCannon", 200, 60, Size(20, 10) + Props(Prop("weight", "1"))) + "\n");
    // In a case, properties is a switch and not XML: "Night" and "throwing" each add one property
    // below, and any other text, "starCountGoal" included, adds none. A most of -1 means there is
    // no limit.
    const struct {
        std::string layers;
        std::string properties;
        int most; // GetMostMonsters
        bool refused;
    } cases[] = {
        {Layer("Shapes", five + monster) + "\n", "starCountGoal", 2, false},
        {Layer("Shapes", five + monster) + "\n", "starCountGoal", 2, true},
        // Night: no monster is born.
        {Layer("Shapes", five + monster) + "\n", "Night", 1, true},
        // Cannons that throw: any goal.
        {Layer("Shapes", five) + cannon, "throwing", -1, false},
        // Cannons with maxShapeCount 0 throw nothing.
        {Layer("Shapes", five) + cannon, "", 1, true},
    };
    for (const auto& c : cases) {
        // The first two cases use the same level with a limit of 2, so a goal of 2 passes and 3 is
        // refused, which pins the limit from both sides. The other refused cases have a limit of
        // 1, also below 3.
        const int goal = c.refused ? 3 : 2;
        // Only the goal carries the marker, since the error must name its line whatever properties
        // follow.
        std::string properties = RuleProp("starCountGoal", std::to_string(goal), true);
        if (c.properties == "Night")
            properties += RuleProp("levelType", "Night");
        // A cannon throws only when maxShapeCount is above 0, and a level that does not give the
        // property counts as having 0, as the last case expects.
        if (c.properties == "throwing")
            properties += RuleProp("maxShapeCount", "30");
        const std::string text = LevelRuleFile(Boundaries() + "\n" + c.layers, properties);
        // Built outside the try block: a goal that is too high is within the reader's range of 0
        // to 100, so loading must succeed and only CheckGoal may refuse it.
        const LevelLoader loader(text.data(), static_cast<int>(text.size()),
                                 vexo::filesystem::String("data/levels/goal.xml"));
        // Checked for accepted and refused levels alike, so a wrong limit shows up even where
        // CheckGoal decides correctly.
        EXPECT_EQ(loader.GetMostMonsters(), c.most) << text;
        if (!c.refused) {
            EXPECT_NO_THROW(loader.CheckGoal()) << text;
            continue;
        }
        try {
            loader.CheckGoal();
            ADD_FAILURE() << "no error for\n" << text;
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.place, "LevelLoader::CheckGoal");
            // The reason in brackets follows from the layers: with a cannon present it is
            // maxShapeCount 0, otherwise it is the lack of a cannon. The last case ends in
            // "(maxShapeCount 0: no candy comes, and its shapes give at most 1)".
            EXPECT_EQ(error.description,
                      "data/levels/goal.xml:" + std::to_string(LevelRuleLine(text)) + ": starCountGoal 3 is more " +
                          "monsters than the level can give (" + (c.layers.find("Cannon") != std::string::npos
                                                                       ? "maxShapeCount 0"
                                                                       : "no cannon") +
                          ": no candy comes, and its shapes give at most " + std::to_string(c.most) + ")");
        }
    }
}

// A level without a monster goal is never won: a goal of 0, or none.
TEST(LevelRules, RefusesALevelWithoutAGoal)
{
    Stage stage;
    const std::string shapes = Layer("Shapes", Candy("r0", 120, 300, 1) + "\n") + "\n";
    // Both forms count as a goal of 0, but only a goal that is written has a line to name. Without
    // one the text holds no marker, and the expected message has the path alone and says "none
    // given".
    for (const bool given : {true, false}) {
        const std::string text =
            LevelRuleFile(Boundaries() + "\n" + shapes, given ? RuleProp("starCountGoal", "0", true) : std::string());
        // Loading accepts 0, the lowest value the reader allows for starCountGoal; the refusal
        // comes from CheckGoal.
        const LevelLoader loader(text.data(), static_cast<int>(text.size()),
                                 vexo::filesystem::String("data/levels/goal.xml"));
        try {
            loader.CheckGoal();
            ADD_FAILURE() << "no error for\n" << text;
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.place, "LevelLoader::CheckGoal");
            EXPECT_EQ(error.description,
                      given ? "data/levels/goal.xml:" + std::to_string(LevelRuleLine(text)) +
                                  ": starCountGoal 0: the level can never be won (allowed: 1 to 100 monsters to "
                                  "collect)"
                            : std::string("data/levels/goal.xml: starCountGoal 0 (none given): the level can never "
                                          "be won (allowed: 1 to 100 monsters to collect)"));
        }
    }
}

// The tables the reader and the content check share say what they allow.
TEST(LevelRules, SayWhatTheyAllow)
{
    using LevelRules::Allowed;
    using LevelRules::Find;
    // Find returns a pointer into the table and the result is dereferenced at once, so a property
    // removed from the table would crash this test instead of failing it.
    EXPECT_EQ(Allowed(*Find(LevelRules::LevelProperties(), "maxShapeCount")), "an integer from 0 to 400");
    // The lower bound is exclusive here, unlike the one of maxShapeCount, and the text has to show
    // the difference.
    EXPECT_EQ(Allowed(*Find(LevelRules::LevelProperties(), "starTime")), "a number above 0 and at most 3600");
    EXPECT_EQ(Allowed(*Find(LevelRules::LevelProperties(), "levelType")), "one of Day, Night, Underwater, Air");
    EXPECT_EQ(Allowed(*Find(LevelRules::LevelProperties(), "disableLightning")), "an integer (0: off, any other: on)");
    // A name that is not in the table gives null, which is how an unknown property can be told
    // from a known one.
    EXPECT_EQ(Find(LevelRules::LevelProperties(), "minGroup"), nullptr);
    EXPECT_TRUE(LevelRules::InRange(*Find(LevelRules::CannonProperties(), "weight"), 1000));
    // A weight of 0 is already out of range, not just a negative one.
    EXPECT_FALSE(LevelRules::InRange(*Find(LevelRules::CannonProperties(), "weight"), 0));
}

} // namespace
