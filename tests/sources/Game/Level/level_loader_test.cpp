// Level files: the field mapping, every layer's records, the level's
// properties and their defaults, the level made from them, and the errors
// with their places and texts.
#include <gtest/gtest.h>

#include <string>

#include "level_test_support.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/Shape.h"
#include "tests/support/temp_folder.h"
#include "vexo/gluck.h"
#include "vexo/physics/world.h"

namespace {

using namespace leveltest::files;
using leveltest::Stage;
using Rect = vexo::math::Rect<float>;
using Vector2 = vexo::math::Vector2<float>;

// Parses a level held in memory. No file name is given, so errors carry the bare text without a
// file in front. The text is often a temporary that ends with the call's statement, and the tests
// go on using the loader, so it must not depend on the text afterwards.
LevelLoader Load(const std::string& text)
{
    return LevelLoader(text.data(), static_cast<int>(text.size()));
}

TEST(LevelLoader, MapsTheBoundariesOntoTheField)
{
    Stage stage;
    // The gravity of the point may have a fraction, unlike the level's own gravity property, which
    // is read as a whole number and refuses "9.8".
    const std::string gravity = Item("GravityPoint", 340, 230, Props("<Property Name=\"gravity\">5.5</Property>"));
    const LevelLoader loader = Load(LevelFile(Boundaries(gravity)));
    EXPECT_EQ(loader.GetBoundaries(), (Rect{100, 50, 480, 360}));
    // 960 wide, 720 high (360 / 480 x 960), centred in the camera's width
    // and the field's height.
    EXPECT_EQ(loader.GetSettings().fieldRect, (Rect{32, 0, 960, 720}));
    // The level info handed to the decorations carries the same rectangle as the settings, so both
    // place things in one field.
    EXPECT_EQ(loader.GetInfo().fieldRect, loader.GetSettings().fieldRect);
    // File y grows downward, the field's upward.
    EXPECT_EQ(loader.ConvertPoint({100, 50}), (Vector2{32, 720}));
    // The scale is 960 / 480 = 2. The far corner of the boundaries gives x = 32 + 480 x 2 = 992
    // and y = 720 - 360 x 2 = 0.
    EXPECT_EQ(loader.ConvertPoint({580, 410}), (Vector2{992, 0}));
    // A rectangle's origin changes edge with the flip: in the file it is the top one, in the field
    // the bottom one. The top lies at 720, the height is 20 x 2 = 40, so y becomes 680.
    EXPECT_EQ(loader.ConvertRect({100, 50, 10, 20}), (Rect{32, 680, 20, 40}));
    EXPECT_EQ(loader.GetSettings().gravityPoint, (Vector2{512, 360}));
    EXPECT_EQ(loader.GetSettings().pointGravity, 5.5f);
}

TEST(LevelLoader, ReadsTheBoundariesFirstWhateverTheLayerOrder)
{
    Stage stage;
    const std::string shapes = Layer("Shapes", Candy("a", 340, 230));
    // Here the candy stands before the boundaries it is placed by. Reading the layers strictly in
    // file order would have no scale or offset for it yet.
    const LevelLoader before = Load(LevelFile(shapes + Boundaries()));
    const LevelLoader after = Load(LevelFile(Boundaries() + shapes));
    ASSERT_EQ(before.GetShapes().size(), 1u);
    // 32 + (340 - 100) x 2 = 512 and 720 - (230 - 50) x 2 = 360, the middle of the field.
    EXPECT_EQ(before.GetShapes()[0].position, (Vector2{512, 360}));
    EXPECT_EQ(after.GetShapes()[0].position, before.GetShapes()[0].position);
    EXPECT_EQ(before.GetShapes()[0].assetName, "level/items/candy/Normal/0");
    EXPECT_EQ(before.GetShapes()[0].name.GetName(), "a");
}

TEST(LevelLoader, ReadsCannonsAndTheirTargets)
{
    Stage stage;
    // Weight is written out with an inner string element, while the gravity of the mapping test
    // has its number directly in the property; the reader takes both.
    const std::string weight = "<Property Name=\"weight\"><string>2.5</string></Property>";
    const std::string cannons =
        Layer("Cannons", Item("DefaultDestination", 300, 100, Size(50, 10)) + Item("Target", 200, 200, Size(10, 10)) +
                             Item("LeftCannon", 100, 50, Size(20, 10) + Props(weight + Prop("destination", "Target"))) +
                             Item("Cannonade", 110, 50, Size(20, 10) + Props(weight + Prop("destination", "nowhere"))));
    const LevelLoader loader = Load(LevelFile(Boundaries() + cannons));
    // The top edge is at 720 - 50 x 2 = 620, and the height of 20 is taken off to reach the bottom
    // edge at 600.
    EXPECT_EQ(loader.GetDefaultDestination(), (Rect{432, 600, 100, 20}));
    // Four items, two cannons: the name decides. "LeftCannon" and "Cannonade" show that "Cannon"
    // may stand at either end of it, and the two destinations are not taken for cannons.
    ASSERT_EQ(loader.GetCannons().size(), 2u);
    const CannonDef& left = loader.GetCannons()[0];
    EXPECT_EQ(left.name.GetName(), "LeftCannon");
    EXPECT_EQ(left.weight, 2.5f);
    EXPECT_EQ(left.rect, (Rect{32, 700, 40, 20}));
    // The target is found by its item name and stored as a converted rectangle, so a cannon needs
    // no further lookup: x = 32 + 100 x 2 = 232, y = 720 - 300 - 20 = 400.
    EXPECT_EQ(left.destination, (Rect{232, 400, 20, 20}));
    // No item is called "nowhere". That is no error: the cannon falls back to the default
    // destination.
    EXPECT_EQ(loader.GetCannons()[1].destination, loader.GetDefaultDestination());

    // Without a DefaultDestination an unknown target is the empty rectangle.
    const LevelLoader bare =
        Load(LevelFile(Boundaries() + Layer("Cannons", Item("Cannon", 100, 50, Size(1, 1) + Props(weight)))));
    // This cannon has no destination property at all, which is treated the same as a name that is
    // not found.
    EXPECT_EQ(bare.GetCannons().at(0).destination, (Rect{}));
}

TEST(LevelLoader, ReadsDecorationsOfBothLayers)
{
    Stage stage;
    const std::string land =
        Layer("LandDecorations", Item("tree", 100, 410, "<Rotation>30</Rotation><asset_name>tree</asset_name>"));
    const std::string sky = Layer(
        "SkyDecorations", Item("cloud", 340, 230, "<Scale><X>2</X><Y>0.5</Y></Scale><asset_name>cloud</asset_name>"));
    const LevelLoader loader = Load(LevelFile(Boundaries() + land + sky));
    const auto& items = loader.GetInfo().decorations;
    // Both layers end up in one list, here the land's item first and then the sky's.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].position, (Vector2{32, 0}));
    // Turning the y axis over also turns the sense of rotation, so the file's 30 becomes -30.
    // Without the sign change a decoration would lean the wrong way.
    EXPECT_EQ(items[0].rotation, -30.0f);
    // A missing Scale means 1 in both directions, not 0, which would make the item vanish; a
    // missing Rotation means 0.
    EXPECT_EQ(items[0].scale, (Vector2{1, 1}));
    EXPECT_EQ(items[0].assetName, "tree");
    EXPECT_EQ(items[1].rotation, 0.0f);
    EXPECT_EQ(items[1].scale, (Vector2{2, 0.5f}));
}

TEST(LevelLoader, ReadsTheLevelPropertiesWithTheirDefaults)
{
    Stage stage;
    // A file with neither layers nor properties still loads, and what it gives are the defaults.
    const LevelSettings defaults = Load(LevelFile("")).GetSettings();
    EXPECT_EQ(defaults.maxShapeCount, 0);
    EXPECT_EQ(defaults.gravity, 10.0f);
    EXPECT_EQ(defaults.starTime, 10.0f);
    EXPECT_EQ(defaults.starScore, 1000);
    EXPECT_EQ(defaults.levelType, LevelType::Day);
    EXPECT_EQ(defaults.birthSize, 5);
    // Missing boundaries are accepted only while nothing has to be placed by them; with a shape or
    // a cannon destination in the file, loading fails.
    EXPECT_EQ(defaults.fieldRect, (Rect{})); // no Boundaries layer

    const LevelSettings read =
        Load(LevelFile("", Prop("maxShapeCount", "40") + Prop("linearDumping", "3") + Prop("initialDropCount", "7") +
                               Prop("starCountGoal", "2") + Prop("gravity", "12") + Prop("disableLightning", "1") +
                               Prop("disableAchievements", "5") + "<Property Name=\"starTime\">12.5</Property>" +
                               Prop("starScore", "900") + Prop("levelType", "Night")))
            .GetSettings();
    EXPECT_EQ(read.maxShapeCount, 40);
    EXPECT_EQ(read.linearDumping, 3);
    EXPECT_EQ(read.initialDropCount, 7);
    EXPECT_EQ(read.starCountGoal, 2);
    EXPECT_EQ(read.gravity, 12.0f);
    EXPECT_TRUE(read.disableLightning);
    // The file says 5: a flag is on for a number other than 0, not just for 1. A word such as
    // "yes" is refused.
    EXPECT_TRUE(read.disableAchievements);
    EXPECT_EQ(read.starTime, 12.5f);
    // The same value as above in the other way of writing a property; both must give 12.5.
    EXPECT_EQ(Load(LevelFile("", Prop("starTime", "12.5"))).GetSettings().starTime, 12.5f);
    EXPECT_EQ(read.starScore, 900);
    EXPECT_EQ(read.levelType, LevelType::Night);
    // No birthSize property is written in this file, yet the value is 100 against 5 in the file
    // without properties, so the 5 cannot be taken for granted.
    EXPECT_EQ(read.birthSize, 100);

    // Environment words are exact; another word is refused, naming the
    // words there are.
    for (const std::string word : {"night", "Dusk", " Night", "Nigth"}) {
        // Matching is by exact text: case, a leading space and swapped letters all count as
        // another word. If Load returns at all, ADD_FAILURE marks the test as failed and the loop
        // goes on to the next word.
        try {
            Load(LevelFile("", Prop("levelType", word)));
            ADD_FAILURE() << "no error for " << word;
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, "ValueReader::ReadLevelType");
            EXPECT_EQ(error.description,
                      "Unknown levelType: \"" + word + "\" (allowed: one of Day, Night, Underwater, Air)");
        }
    }
    EXPECT_EQ(Load(LevelFile("", Prop("levelType", "Air"))).GetInfo().levelType, LevelType::Air);
}

TEST(LevelLoader, TakesWholeNumbersWithTheirSignAndSpaceAround)
{
    Stage stage;
    // Accepted spellings. Space and line breaks around a number and a plus sign are allowed
    // throughout; a leading point and an exponent only for starTime, which is not a whole number.
    // Gravity and linearDumping may be negative, zero is a valid count.
    const struct {
        const char* property;
        const char* text;
        float value; // the setting read, as a float
    } cases[] = {
        {"maxShapeCount", " 30\n ", 30},  {"maxShapeCount", "+12", 12}, {"starCountGoal", "0", 0},
        {"starScore", "10000000", 10000000.0f}, {"gravity", "-4", -4},     {"linearDumping", "-2", -2},
        {"starTime", ".5", 0.5f},          {"starTime", "1e2", 100},    {"starTime", "+7.25", 7.25f},
    };
    for (const auto& c : cases) {
        const LevelSettings read = Load(LevelFile("", Prop(c.property, c.text))).GetSettings();
        const std::string property = c.property;
        // Picks the setting that the row names. The last branch is starTime, so a row with a new
        // property needs a branch of its own here or it would be compared with the star time. The
        // conversion to float loses nothing, as whole numbers are exact up to 16777216 and the
        // largest here is 10000000.
        const float value = property == "maxShapeCount"   ? static_cast<float>(read.maxShapeCount)
                            : property == "starCountGoal" ? static_cast<float>(read.starCountGoal)
                            : property == "starScore"     ? static_cast<float>(read.starScore)
                            : property == "gravity"       ? read.gravity
                            : property == "linearDumping" ? static_cast<float>(read.linearDumping)
                                                          : read.starTime;
        EXPECT_EQ(value, c.value) << c.property << " \"" << c.text << "\"";
    }
}

// A Shapes layer of n candies (two layers when split: the bound counts both).
std::string LevelLoaderManyCandies(int n, bool split)
{
    std::string first, second;
    // Candies are laid out 40 to a row, 10 file units apart, so that even the 401st, at (100,
    // 160), lies within the boundaries. When split, the odd ones go to the second layer.
    for (int i = 0; i < n; ++i)
        (split && i % 2 ? second : first) += Candy("c" + std::to_string(i), 100 + static_cast<float>(i % 40) * 10,
                                                   60 + static_cast<float>(i / 40) * 10, i % 4);
    return LevelFile(Boundaries() + Layer("Shapes", first) + (split ? Layer("Shapes", second) : ""));
}

TEST(LevelLoader, ReadsAsManyShapesAsTheBoundAndNoMore)
{
    Stage stage;
    const int bound = static_cast<int>(LevelLoader::kMaxShapes);
    // Exactly the bound must still load; one candy more is refused below.
    EXPECT_EQ(Load(LevelLoaderManyCandies(bound, false)).GetShapes().size(), LevelLoader::kMaxShapes);
    EXPECT_EQ(Load(LevelLoaderManyCandies(bound, true)).GetShapes().size(), LevelLoader::kMaxShapes);
    // Split, the 401 candies are 201 and 200, so neither layer exceeds the bound by itself. The
    // error comes only if the count runs on from one layer to the next.
    for (bool split : {false, true}) {
        try {
            Load(LevelLoaderManyCandies(bound + 1, split));
            ADD_FAILURE() << "no error for " << bound + 1 << " shapes";
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, "LevelLoader::ReadShapes");
            // The numbers are spelled out here, so a change of kMaxShapes has to be carried into
            // this text.
            EXPECT_EQ(error.description, "Too many shapes: 401 (at most 400)");
        }
    }
}

// A file read by name raises every error as a bad resource naming the file,
// with the same place and text.
TEST(LevelLoader, ErrorsNameTheFile)
{
    Stage stage;
    const std::string text = LevelFile("", Prop("starCountGoal", "-3"));
    try {
        // The text comes from memory and the name only labels it; data/levels/bad.xml need not
        // exist.
        LevelLoader loader(text.data(), static_cast<int>(text.size()), vexo::filesystem::String("data/levels/bad.xml"));
        ADD_FAILURE() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "ValueReader::ReadNumber");
        // After the name and position comes the same text that the load without a name gives for
        // this property.
        EXPECT_EQ(error.description, "data/levels/bad.xml:1: Negative number in starCountGoal: \"-3\"");
        EXPECT_EQ(error.resource.str(), "data/levels/bad.xml");
    }
    // So does a file that is not there, also where the working folder holds
    // one of that name (anyone may leave files in a shared folder the game
    // is started in).
    vexo_test::TempFolder working;
    // The decoy is a valid level. If the loader looked in the working folder, it would load
    // without complaint and the test would fail at ADD_FAILURE.
    working.Write("data/levels/none.xml", LevelFile("", ""));
    // Has to stay alive through the load below. Being declared after the temporary folder, it is
    // destroyed before it.
    const vexo_test::WorkingFolder inside(working.path());
    try {
        LevelLoader loader(vexo::filesystem::String("data/levels/none.xml"));
        ADD_FAILURE() << "no error";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "LevelLoader::LevelLoader");
        // Unlike the errors in a file's contents, this text has no file name in front; the name is
        // found in the resource alone.
        EXPECT_EQ(error.description, "Unable to read level file");
        EXPECT_EQ(error.resource.str(), "data/levels/none.xml");
    }
}

TEST(LevelLoader, MakesTheLevel)
{
    Stage stage;
    // The item of an unknown kind stands between two good ones, so the test also shows that
    // skipping it neither ends the reading nor leaves a gap: "c" comes right after "a".
    const std::string shapes =
        Layer("Shapes", Candy("a", 340, 230, 1) +
                            Item("b", 300, 230, "<asset_name>level/items/candy/Unknown/1</asset_name>" + Props("")) +
                            Candy("c", 380, 230, 2));
    const std::string cannons = Layer("Cannons", Item("Cannon", 100, 50, Size(20, 10) + Props(Prop("weight", "1"))));
    LevelLoader loader = Load(LevelFile(Boundaries() + shapes + cannons +
                                            Layer("LandDecorations", Item("t", 100, 50, "<asset_name>t</asset_name>")),
                                        Prop("gravity", "7") + Prop("starCountGoal", "3")));
    std::unique_ptr<Level> level = loader.CreateLevel();
    EXPECT_EQ(level->GetSettings().starCountGoal, 3);
    ASSERT_EQ(level->GetShapes().size(), 2u); // the unknown kind is skipped
    EXPECT_EQ(level->GetShapes()[0]->GetShapeName().GetName(), "a");
    EXPECT_EQ(level->GetShapes()[0]->GetColor(), 1);
    EXPECT_EQ(level->GetShapes()[1]->GetShapeName().GetName(), "c");
    EXPECT_EQ(level->GetShapes()[0]->GetPosition(), (Vector2{512, 360}));
    // Shapes read the level's own settings.
    EXPECT_EQ(&level->GetShapes()[0]->GetLevelSettings(), &level->GetSettings());
    ASSERT_EQ(level->GetCannons().size(), 1u);
    EXPECT_EQ(level->GetCannons()[0].GetName().GetName(), "Cannon");
    ASSERT_NE(level->GetDecorations().GetLevelInfo(), nullptr);
    EXPECT_EQ(level->GetDecorations().GetLevelInfo()->decorations.size(), 1u);
    // Without a GravityPoint the attraction is off, though its strength is already set from the
    // level's gravity of 7.
    EXPECT_FALSE(level->GetWorld().IsAttractionOn());
    EXPECT_EQ(level->GetWorld().GetAttractionStrength(), 7.0f);
    // The file names no levelType, so this is a Day level and must not be of the underwater class.
    EXPECT_EQ(dynamic_cast<UnderwaterLevel*>(level.get()), nullptr);

    // The point's own gravity is a property of the GravityPoint item, apart from the gravity among
    // the level's properties.
    LevelLoader water = Load(LevelFile(Boundaries(Item("GravityPoint", 340, 230, Props(Prop("gravity", "4")))),
                                       Prop("levelType", "Underwater")));
    std::unique_ptr<Level> under = water.CreateLevel();
    // The level type decides the class that CreateLevel makes; the caller gets it as a plain Level
    // either way.
    EXPECT_NE(dynamic_cast<UnderwaterLevel*>(under.get()), nullptr);
    EXPECT_TRUE(under->GetWorld().IsAttractionOn());
    EXPECT_EQ(under->GetWorld().GetAttractionPoint(), (Vector2{512, 360}));
}

// A shape with any asset name, also one that cannot be read. The empty properties are needed:
// without them loading would stop at the missing CustomProperties and never get to the name.
std::string LevelLoaderShape(const std::string& name, const std::string& asset)
{
    return Item(name, 300, 200, "<asset_name>" + asset + "</asset_name>" + Props(""));
}

// What a broken file must raise. The description is a string as some are put together at run time,
// the place is a plain literal. Both are compared in full, so rewording an error in the loader
// means changing its row.
struct ErrorCase {
    std::string file;
    const char* place;
    std::string description;
};

// Which error comes first matters, since loading stops there. A shape is asked for Position, then
// its properties, then asset_name: an empty item reports Position, one with an asset name but no
// properties reports CustomProperties. A weight of 0 reads well and is refused by ReadCannons with
// the text for a missing one, while -2 is already refused by ReadNumber.
TEST(LevelLoader, RefusesBrokenFiles)
{
    Stage stage;
    const std::string weight = Props(Prop("weight", "1"));
    // Limits are tried one step outside: 2147483648 and -2147483649 just miss 32 bits, and 1e39 is
    // more than a float holds. A hundred sevens and an "x" count as out of range, not as a bad
    // number, and the message quotes only the first 40 characters. In asset names 99 is a readable
    // colour without a name, hence "Unknown colour", while "-1", "1x" or too few parts make the
    // name itself bad.
    const ErrorCase cases[] = {
        {"<Level>" + Props("") + "</Level>", "LevelLoader::LevelLoader", "Layers not found"},
        {"<Level><Layers>", "LevelLoader::LevelLoader", "Unable to read level file"},
        {LevelFile(Layer("Boundaries", Item("Other", 0, 0, Size(1, 1)))), "LevelLoader::ReadBoundaries",
         "Level hasn't the boundaries"},
        {LevelFile("<Layer Name=\"Boundaries\"/>"), "LevelLoader::ReadBoundaries", "Level hasn't the boundaries"},
        // Something to place but no boundaries to place it by.
        {LevelFile(Layer("Shapes", Candy("a", 1, 1))), "LevelLoader::ReadBoundaries", "Level hasn't the boundaries"},
        {LevelFile(Layer("Cannons", Item("DefaultDestination", 0, 0, Size(1, 1)))), "LevelLoader::ReadBoundaries",
         "Level hasn't the boundaries"},
        {LevelFile(Layer("Boundaries", Item("BoundariesRectangle", 0, 0, Size(0, 10)))), "LevelLoader::ReadBoundaries",
         "Boundaries width must be positive"},
        {LevelFile(Layer("Boundaries", Item("BoundariesRectangle", 0, 0, Size(-5, 10)))), "LevelLoader::ReadBoundaries",
         "Boundaries width must be positive"},
        {LevelFile(Boundaries() + Layer("Cannons", Item("MyCannon", 0, 0, Size(1, 1) + Props("")))),
         "LevelLoader::ReadCannons", "Weight is not defined for cannon MyCannon"},
        {LevelFile(Boundaries() + Layer("Cannons", Item("Cannon", 0, 0, Size(1, 1) + Props(Prop("weight", "0"))))),
         "LevelLoader::ReadCannons", "Weight is not defined for cannon Cannon"},
        {LevelFile(Boundaries() + Layer("Cannons", Item("Cannon", 0, 0, Size(1, 1) + Props(Prop("weight", "1e4"))))),
         "ValueReader::ReadNumber",
         "Number out of range in weight of item \"Cannon\": \"1e4\" (allowed: a number above 0 and at most 1000)"},
        {LevelFile(Boundaries() + Layer("Cannons", Item("Cannon", 0, 0, Size(1, 1) + Props(Prop("weight", "-2"))))),
         "ValueReader::ReadNumber", "Negative number in weight of item \"Cannon\": \"-2\""},
        {LevelFile(Boundaries() + Layer("Cannons", Item("Cannon", 0, 0, Size(1, 1)))),
         "ValueReader::ReadCustomProperty", "Unable to find CustomProperties"},
        {"<Level><Layers/></Level>", "ValueReader::ReadCustomProperty", "Unable to find CustomProperties"},
        {LevelFile(Boundaries() + Layer("Shapes", Item("s", 0, 0, "<asset_name>a/b/c/Normal/1</asset_name>"))),
         "ValueReader::ReadCustomProperty", "Unable to find CustomProperties"},
        {LevelFile(Boundaries() + Layer("Shapes", Item("s", 0, 0, Props("")))), "ValueReader::CheckNodeForNull",
         "Unable to find node asset_name"},
        {LevelFile(Boundaries() + Layer("Shapes", "<Item Name=\"s\"/>")), "ValueReader::CheckNodeForNull",
         "Unable to find node Position"},
        {LevelFile(Layer("Boundaries", Item("BoundariesRectangle", 0, 0, "<Width>5</Width>"))),
         "ValueReader::CheckNodeForNull", "Unable to find node Height"},
        {LevelFile(Layer("Boundaries",
                         "<Item Name=\"BoundariesRectangle\"><Position><X>1</X></Position>" + Size(1, 1) + "</Item>")),
         "ValueReader::CheckNodeForNull", "Unable to find node Y"},
        {LevelFile(Boundaries() +
                   Layer("Cannons", Item("Cannon", 0, 0, "<Width>x</Width><Height>1</Height>" + weight))),
         "ValueReader::ReadNumber", "Bad number in Width of item \"Cannon\": \"x\""},
        {LevelFile(Layer("Boundaries", Item("BoundariesRectangle", 0, 0, "<Width>nan</Width><Height>1</Height>"))),
         "ValueReader::ReadNumber", "Bad number in Width of item \"BoundariesRectangle\": \"nan\""},
        {LevelFile(Layer("Boundaries", Item("BoundariesRectangle", 0, 0, "<Width>inf</Width><Height>1</Height>"))),
         "ValueReader::ReadNumber", "Bad number in Width of item \"BoundariesRectangle\": \"inf\""},
        {LevelFile(Layer("Boundaries", Item("BoundariesRectangle", 2e6f, 0, Size(1, 1)))), "ValueReader::ReadNumber",
         "Number out of range in Position X of item \"BoundariesRectangle\": \"2e+06\""},
        {LevelFile(Boundaries() + Layer("Shapes", "<Item Name=\"s\"><Position><X>1</X><Y>12px</Y></Position>"
                                                  "<asset_name>a/b/c/Normal/1</asset_name>" + Props("") + "</Item>")),
         "ValueReader::ReadNumber", "Bad number in Position Y of item \"s\": \"12px\""},
        {LevelFile("", Prop("maxShapeCount", "many")), "ValueReader::ReadNumber",
         "Bad number in maxShapeCount: \"many\""},
        {LevelFile("", Prop("starTime", "inf")), "ValueReader::ReadNumber", "Bad number in starTime: \"inf\""},
        {LevelFile(Boundaries() + Layer("Cannons", Item("Cannon", 0, 0, Size(1, 1) + Props(Prop("weight", "nan"))))),
         "ValueReader::ReadNumber", "Bad number in weight of item \"Cannon\": \"nan\""},
        // An integer is decimal digits with a sign, nothing after them, within 32 bits.
        {LevelFile("", Prop("maxShapeCount", "1e9")), "ValueReader::ReadNumber", "Bad number in maxShapeCount: \"1e9\""},
        {LevelFile("", Prop("maxShapeCount", "30.5")), "ValueReader::ReadNumber",
         "Bad number in maxShapeCount: \"30.5\""},
        {LevelFile("", Prop("starScore", "12abc")), "ValueReader::ReadNumber", "Bad number in starScore: \"12abc\""},
        {LevelFile("", Prop("gravity", "9.8")), "ValueReader::ReadNumber", "Bad number in gravity: \"9.8\""},
        {LevelFile("", Prop("disableLightning", "yes")), "ValueReader::ReadNumber",
         "Bad number in disableLightning: \"yes\""},
        {LevelFile("", Prop("maxShapeCount", " ")), "ValueReader::ReadNumber", "Bad number in maxShapeCount: \" \""},
        {LevelFile("", Prop("starCountGoal", "+-3")), "ValueReader::ReadNumber",
         "Bad number in starCountGoal: \"+-3\""},
        {LevelFile("", Prop("maxShapeCount", "99999999999")), "ValueReader::ReadNumber",
         "Number out of range in maxShapeCount: \"99999999999\""},
        {LevelFile("", Prop("starScore", "2147483648")), "ValueReader::ReadNumber",
         "Number out of range in starScore: \"2147483648\""},
        {LevelFile("", Prop("gravity", "-2147483649")), "ValueReader::ReadNumber",
         "Number out of range in gravity: \"-2147483649\""},
        {LevelFile("", Prop("linearDumping", "123456789012345678901234567890")), "ValueReader::ReadNumber",
         "Number out of range in linearDumping: \"123456789012345678901234567890\""},
        {LevelFile("", Prop("starTime", "1e39")), "ValueReader::ReadNumber", "Number out of range in starTime: \"1e39\""},
        {LevelFile("", Prop("starTime", "6s")), "ValueReader::ReadNumber", "Bad number in starTime: \"6s\""},
        {LevelFile("", Prop("starScore", std::string(100, '7') + "x")), "ValueReader::ReadNumber",
         "Number out of range in starScore: \"" + std::string(40, '7') + "...\""},
        // Counts and the star time are never negative.
        {LevelFile("", Prop("starCountGoal", "-3")), "ValueReader::ReadNumber",
         "Negative number in starCountGoal: \"-3\""},
        {LevelFile("", Prop("maxShapeCount", "-1")), "ValueReader::ReadNumber",
         "Negative number in maxShapeCount: \"-1\""},
        {LevelFile("", Prop("initialDropCount", "-7")), "ValueReader::ReadNumber",
         "Negative number in initialDropCount: \"-7\""},
        {LevelFile("", Prop("starScore", "-5")), "ValueReader::ReadNumber", "Negative number in starScore: \"-5\""},
        {LevelFile("", Prop("starTime", "-0.5")), "ValueReader::ReadNumber", "Negative number in starTime: \"-0.5\""},
        // A candy, monster or power-up needs a colour with a name; the factory
        // must be able to read the asset name.
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "level/items/candy/Normal/99"))),
         "LevelLoader::ReadShapes", "Unknown colour 99 of item \"bad\": \"level/items/candy/Normal/99\""},
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "level/items/candy/Starred/99"))),
         "LevelLoader::ReadShapes", "Unknown colour 99 of item \"bad\": \"level/items/candy/Starred/99\""},
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "level/items/candy/LightningPowerup/77"))),
         "LevelLoader::ReadShapes", "Unknown colour 77 of item \"bad\": \"level/items/candy/LightningPowerup/77\""},
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "level/items/candy/IceCubePowerup/5"))),
         "LevelLoader::ReadShapes", "Unknown colour 5 of item \"bad\": \"level/items/candy/IceCubePowerup/5\""},
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "x/y/z/DoubleSoapBubblePowerup/2147483647"))),
         "LevelLoader::ReadShapes",
         "Unknown colour 2147483647 of item \"bad\": \"x/y/z/DoubleSoapBubblePowerup/2147483647\""},
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "level/items/candy/Normal/-1"))),
         "LevelLoader::ReadShapes", "Bad asset_name of item \"bad\": \"level/items/candy/Normal/-1\""},
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "candy/Normal/1"))), "LevelLoader::ReadShapes",
         "Bad asset_name of item \"bad\": \"candy/Normal/1\""},
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "level/items/candy/Normal/1x"))),
         "LevelLoader::ReadShapes", "Bad asset_name of item \"bad\": \"level/items/candy/Normal/1x\""},
        {LevelFile(Boundaries() + Layer("Shapes", LevelLoaderShape("bad", "level/items/stone/x/y/land"))),
         "LevelLoader::ReadShapes", "Bad asset_name of item \"bad\": \"level/items/stone/x/y/land\""},
        {LevelFile(Boundaries(Item("GravityPoint", 0, 0))), "ValueReader::ReadCustomProperty",
         "Unable to find CustomProperties"},
    };
    for (const ErrorCase& error : cases) {
        try {
            // The loader is thrown away; only the exception counts. The file's text is added to
            // each failure, as the rows have no names to tell them apart.
            Load(error.file);
            ADD_FAILURE() << "no error for " << error.file;
        } catch (const vexo::Gluck& gluck) {
            EXPECT_EQ(gluck.place, error.place) << error.file;
            EXPECT_EQ(gluck.description, error.description) << error.file;
        }
    }
}

} // namespace
