// The level catalogue: the level list, the queries, the levels a first win
// opens, and the level-type peek into level files.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "sources/Game/Level/CreateShape.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/Profile.h"
#include "tests/support/data_package.h"
#include "tests/support/profile_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/gluck.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

// Serves a temporary folder as the game's resources, so a test writes files such as
// data/levels/levels.list into it and the code under test finds them by those paths.
class LevelManagerTest : public testing::Test {
protected:
    // Has to stay ahead of m_resources, whose initializer reads this folder's path; in the other
    // order it would use an object not yet built.
    vexo_test::TempFolder m_dir;
    vexo_test::FolderResources m_resources{m_dir.path().string()};
};

// Names for a catalogue built without a list file: Names(3) gives level1, level2 and level3, so
// the digit in the name equals the level's number. The files need not exist for tests that never
// read them.
std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    for (int k = 1; k <= count; ++k)
        names.push_back("level" + std::to_string(k));
    return names;
}

// Counts the events the process-wide analytics front sends, by name.
class EventCounter : public AnalyticsBackend {
public:
    // Static, so the test can still read the counts after the counter object itself has been
    // handed to Analytics. They also last from one case to the next and have to be cleared in
    // between.
    static std::map<std::string, int>& Counts()
    {
        static std::map<std::string, int> counts;
        return counts;
    }
    void SendEvent(const std::string& event, const Analytics::Parameters& parameters) override
    {
        // An event sent with parameters gets a key of its own, so Tutorial_Complete with
        // unexpected parameters does not match the plain name in the expected map.
        ++Counts()[event + (parameters.empty() ? "" : " with parameters")];
    }
};

// Gathers the numbers of the open levels, so one comparison covers both the levels that should
// have opened and those that should have stayed locked.
std::set<int> Unlocked(const LevelManager& levels)
{
    std::set<int> numbers;
    for (const LevelProfile& level : levels.GetLevels())
        if (!level.locked)
            numbers.insert(level.number);
    return numbers;
}

TEST_F(LevelManagerTest, TheListNumbersItsEntriesInOrderAndOpensTheFirst)
{
    // Three entries come out of this: any element counts, whatever its name, the comment does not,
    // and a Level without FileName keeps its place with an empty name.
    m_dir.Write("data/levels/levels.list", "<?xml version=\"1.0\"?>\n<List><Level FileName=\"x\"/>"
                                           "<!-- a comment --><Other FileName=\"y\" /><Level/></List>");
    // Built without arguments, the manager reads the list file, so the file has to be written
    // before this line.
    const LevelManager levels;
    ASSERT_EQ(levels.Count(), 3);
    const std::vector<std::string> files = {"x", "y", ""};
    for (int n = 1; n <= 3; ++n) {
        const LevelProfile& level = levels.GetLevelProfile(n);
        EXPECT_EQ(level.number, n);
        EXPECT_EQ(level.fileName, files[n - 1]);
        EXPECT_EQ(level.locked, n == 1 ? 0 : 1);
        EXPECT_EQ(level.flags, 0);
        EXPECT_EQ(level.levelType, -1); // read later, from the profile or the file
    }
}

TEST_F(LevelManagerTest, AMissingBrokenOrEmptyListIsABadResource)
{
    // The null case has to come first: once a later case has written the list, the file stays in
    // the folder and can no longer be missing.
    for (const char* text : {static_cast<const char*>(nullptr), "<List><Level FileName=\"x\">", "<List></List>",
                             "<List>text only</List>"}) {
        if (text)
            m_dir.Write("data/levels/levels.list", text);
        try {
            LevelManager levels;
            // Reached only if the constructor did not throw. The failure is recorded and the
            // remaining texts are still tried.
            ADD_FAILURE() << "no error for " << (text ? text : "no list");
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.place, "LevelManager::LevelManager");
            EXPECT_EQ(error.description, "Failed to load level list");
            EXPECT_EQ(error.resource, "data/levels/levels.list");
        }
    }
}

TEST_F(LevelManagerTest, QueriesOverTheRecords)
{
    LevelManager levels(Names(6));
    EXPECT_FALSE(levels.Exists(0));
    EXPECT_TRUE(levels.Exists(6));
    EXPECT_FALSE(levels.Exists(7));
    EXPECT_EQ(levels.GetLastCompleted(), 0);
    EXPECT_EQ(levels.CountCompleted(), 0);
    // Leaves a gap at 3 and 4, so the last completed level has to be the highest completed number
    // (5) and not the end of the unbroken run (2), while the count is 3.
    for (int n : {1, 2, 5})
        levels.GetLevelProfile(n).SetFlag(LevelProfile::FlagCompleted);
    // Level 6 is played but not completed, so neither query may count it.
    levels.GetLevelProfile(6).SetFlag(LevelProfile::FlagPlayed);
    EXPECT_EQ(levels.GetLastCompleted(), 5);
    EXPECT_EQ(levels.CountCompleted(), 3);
    // Pointers are compared: GetNext returns the manager's own record, and null after the last
    // level.
    EXPECT_EQ(levels.GetNext(levels.GetLevelProfile(2)), &levels.GetLevelProfile(3));
    EXPECT_EQ(levels.GetNext(levels.GetLevelProfile(6)), nullptr);

    LevelProfile level;
    // 23 is 16 + 4 + 2 + 1 and is worth three stars. The 0x10 case further down gives none, so the
    // bit of value 16 is not a star.
    level.flags = 23; // played, completed, both stars
    EXPECT_EQ(level.GetStarCount(), 3);
    EXPECT_TRUE(level.HasFlag(LevelProfile::FlagPlayed));
    EXPECT_FALSE(level.HasFlag(3));
    level.flags = 0x10;
    EXPECT_EQ(level.GetStarCount(), 0);
    // Adds its bit and keeps the others: 0x10 becomes 0x14, and the star count goes from 0 to 1.
    level.SetFlag(LevelProfile::FlagScoreStar);
    EXPECT_EQ(level.flags, 0x14);
    EXPECT_EQ(level.GetStarCount(), 1);
}

TEST_F(LevelManagerTest, ANumberNoLevelHasThrowsNamingIt)
{
    const LevelManager levels(Names(4));
    // Numbers start at 1, so 0 and 5 are the nearest misses on either side of four levels, and -1
    // covers negative input.
    for (int number : {0, 5, -1}) {
        try {
            levels.GetLevelProfile(number);
            ADD_FAILURE() << number;
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, "LevelManager::GetLevelProfile");
            EXPECT_EQ(error.description, "Unable to find level with number = " + std::to_string(number));
        }
    }
}

TEST_F(LevelManagerTest, AFirstWinOpensTheNextLevelsAndTheTutorialsEndOpensThree)
{
    // One win: the open levels before it, the level finished, whether that level had been
    // completed earlier, then the open levels and the number of Tutorial_Complete events expected
    // afterwards.
    struct Case {
        const char* what;
        int count;
        std::set<int> unlockedBefore;
        int finished;
        bool alreadyCompleted;
        std::set<int> unlockedAfter;
        int tutorialEvents;
    };
    // A first win opens the first locked level after the finished one: with 6 and 8 open, winning
    // 5 opens 7. In the rows where level 2 or 3 is won and that first locked level lies beyond 3,
    // three levels open and the event is sent once: winning 3 opens 4, 5 and 6, and winning 2 with
    // 3 and 4 open gives 5, 6 and 7. Where fewer are left, those open: level 3 of five opens 4 and
    // 5. With no locked level after the finished one, nothing opens and no event is sent.
    const std::vector<Case> cases = {
        {"already completed", 8, {1, 2}, 2, true, {1, 2}, 0},
        {"level 1", 8, {1}, 1, false, {1, 2}, 0},
        {"level 3 with 4 locked", 8, {1, 2, 3}, 3, false, {1, 2, 3, 4, 5, 6}, 1},
        {"level 2 with 3 and 4 open", 8, {1, 2, 3, 4}, 2, false, {1, 2, 3, 4, 5, 6, 7}, 1},
        {"level 7", 8, {1, 2, 3, 4, 5, 6, 7}, 7, false, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {"the last level", 8, {1, 8}, 8, false, {1, 8}, 0},
        {"level 1 of two", 2, {1}, 1, false, {1, 2}, 0},
        {"level 2 of two", 2, {1, 2}, 2, false, {1, 2}, 0},
        {"level 3 of five", 5, {1, 2, 3}, 3, false, {1, 2, 3, 4, 5}, 1},
        {"level 3 of four", 4, {1, 2, 3}, 3, false, {1, 2, 3, 4}, 1},
        {"level 5 skipping open ones", 9, {1, 5, 6, 8}, 5, false, {1, 5, 6, 7, 8}, 0},
    };
    // Plugged into the process-wide front for this test only.
    struct Plug {
        Plug()
        {
            // Ownership passes to Analytics with the move, so the plain pointer is taken first; it
            // is what names this backend again for removal.
            auto counter = std::make_unique<EventCounter>();
            backend = counter.get();
            Analytics::Instance().AddBackend(std::move(counter));
        }
        // Runs however the test is left, also by an exception, so the counter does not go on
        // receiving events from later tests.
        ~Plug() { Analytics::Instance().RemoveBackend(backend); }
        AnalyticsBackend* backend;
    } plug;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are shared by all cases; without this, one case's event would be added to the
        // next one's.
        EventCounter::Counts().clear();
        LevelManager levels(Names(c.count));
        // Replaces every lock the constructor set, so each case starts from exactly its own set of
        // open levels.
        for (const LevelProfile& level : levels.GetLevels())
            levels.GetLevelProfile(level.number).locked = c.unlockedBefore.count(level.number) ? 0 : 1;
        LevelProfile& finished = levels.GetLevelProfile(c.finished);
        // This bit is how OnLevelFinished tells a repeated win from a first one, and it has to be
        // set before the call. For the same reason a caller that records a first win sets the bit
        // only after the call, or no level would open.
        if (c.alreadyCompleted)
            finished.SetFlag(LevelProfile::FlagCompleted);
        levels.OnLevelFinished(finished);
        EXPECT_EQ(Unlocked(levels), c.unlockedAfter);
        EXPECT_EQ(finished.flags, c.alreadyCompleted ? 2 : 0); // the caller sets the result bits
        // The complete map is compared, so an event of any other name fails the case as well.
        const std::map<std::string, int> expected =
            c.tutorialEvents ? std::map<std::string, int>{{"Tutorial_Complete", c.tutorialEvents}}
                             : std::map<std::string, int>{};
        EXPECT_EQ(EventCounter::Counts(), expected);
    }
}

TEST_F(LevelManagerTest, TheLevelTypePeek)
{
    // Wraps the given XML in a level that has only an empty Layers element, for the cases that
    // need a properties block different from the one LevelFileText writes.
    const auto level = [](const std::string& properties) { return "<Level><Layers/>" + properties + "</Level>"; };
    const auto property = [](const std::string& name, const std::string& value) {
        return "<Property Name=\"" + name + "\">" + value + "</Property>";
    };
    struct Case {
        const char* name;
        std::string text; // empty: no file
        std::int32_t type;
    };
    // The results keep two situations apart. A file that parses always gives a type, and falls
    // back to 0 (Day) when the property is absent, misspelt, empty, unknown or has its text
    // outside a string element. A file that is missing or malformed gives -1, which means still
    // unread. With the property present twice, the first one counts: Night gives 1 although Air
    // follows.
    const std::vector<Case> cases = {
        {"day", vexo_test::LevelFileText("Day"), 0},
        {"night", vexo_test::LevelFileText("Night"), 1},
        {"underwater", vexo_test::LevelFileText("Underwater"), 2},
        {"air", vexo_test::LevelFileText("Air"), 3},
        {"unknown_word", vexo_test::LevelFileText("night"), 0},
        {"padded_word", vexo_test::LevelFileText(" Air"), 0},
        {"no_properties", level(""), 0},
        {"no_property", level("<CustomProperties/>"), 0},
        {"no_level_type",
         level("<CustomProperties>" + property("starTime", "<string>Air</string>") + "</CustomProperties>"), 0},
        {"name_case",
         level("<CustomProperties>" + property("LevelType", "<string>Air</string>") + "</CustomProperties>"), 0},
        {"own_text", level("<CustomProperties>" + property("levelType", "Air") + "</CustomProperties>"), 0},
        {"empty_string", level("<CustomProperties>" + property("levelType", "<string/>") + "</CustomProperties>"), 0},
        {"first_wins",
         level("<CustomProperties>" + property("levelType", "<string>Night</string>") +
               property("levelType", "<string>Air</string>") + "</CustomProperties>"),
         1},
        {"missing", "", -1},
        {"malformed", "<Level><CustomProperties>", -1},
    };
    for (const Case& c : cases)
        if (!c.text.empty())
            m_dir.Write(std::string("data/levels/") + c.name + ".xml", c.text);
    // Only the bare catalogue name is passed; the folder and the .xml ending are added inside
    // ReadLevelType.
    for (const Case& c : cases)
        EXPECT_EQ(LevelManager::ReadLevelType(c.name), c.type) << c.name;
}

// A catalogue name is one file of data/levels/: names that would reach
// elsewhere are not opened at all.
TEST_F(LevelManagerTest, NamesThatLeaveTheLevelFolderAreNotOpened)
{
    // These files really exist and hold a Night level, so a name that got through to one of them
    // would give 1. The -1 expected below therefore comes from refusing the name and not from a
    // missing file.
    m_dir.Write("data/secret.xml", vexo_test::LevelFileText("Night"));
    m_dir.Write("data/levels/sub/deep.xml", vexo_test::LevelFileText("Night"));
    m_dir.Write("data/levels/x..y.xml", vexo_test::LevelFileText("Night"));
    m_dir.Write("data/levels/%x.xml", vexo_test::LevelFileText("Night"));
    for (const std::string name : {"../secret", "..\\secret", "sub/deep", "sub\\deep", "x..y", "%x", "/abs", ".."})
        EXPECT_EQ(LevelManager::ReadLevelType(name), -1) << name;
    EXPECT_TRUE(LevelManager::IsSafeFileName("level1"));
    // A percent sign is refused at the front, as in "%x", but allowed further in, and a single dot
    // is allowed where two in a row are not.
    EXPECT_TRUE(LevelManager::IsSafeFileName("a%b.c"));

    // Such a record keeps its number and stays unread.
    LevelManager levels({"level1", "../secret"});
    levels.FillLevelTypes();
    EXPECT_EQ(levels.GetLevelProfile(2).number, 2);
    EXPECT_EQ(levels.GetLevelProfile(2).fileName, "../secret");
    EXPECT_EQ(levels.GetLevelProfile(2).levelType, -1);
}

TEST_F(LevelManagerTest, FillingReadsOnlyUnreadTypesAndAMissingFileIsTriedAgainNextTime)
{
    m_dir.Write("data/levels/a.xml", vexo_test::LevelFileText("Air"));
    LevelManager levels({"a", "b"});
    // Differs on purpose from the file, which says Air (3): if the 2 survives, the file was not
    // consulted for a type already known.
    levels.GetLevelProfile(1).levelType = 2;
    levels.FillLevelTypes();
    EXPECT_EQ(levels.GetLevelProfile(1).levelType, 2);
    EXPECT_EQ(levels.GetLevelProfile(2).levelType, -1);

    // Saved while unread, then the file appears: the next start reads it.
    const std::string path = m_dir / "profile.dat";
    {
        // FillLevelTypes is not called here: the types are already filled when the Profile's
        // constructor returns. The inner scope makes the profile save before the missing file is
        // created.
        Profile profile(path, LevelManager({"a", "b"}));
        EXPECT_EQ(profile.levels.GetLevelProfile(2).levelType, -1);
    } // saved when destroyed
    // Written only after the first profile is gone; any earlier, that profile would have read
    // Night itself and never saved an unread type.
    m_dir.Write("data/levels/b.xml", vexo_test::LevelFileText("Night"));
    Profile profile(path, LevelManager({"a", "b"}));
    // Keeps this second profile from writing the file again when the test ends.
    profile.SetSaveOnDestroy(false);
    EXPECT_EQ(profile.levels.GetLevelProfile(1).levelType, 3);
    EXPECT_EQ(profile.levels.GetLevelProfile(2).levelType, 1);
}

// The game's own catalogue, as the data package holds it: every level that
// data/levels/levels.list names, in its order (a level added there is
// covered without a change here), each with the type its own file plays with.
TEST(LevelContent, EveryListedLevelWithItsType)
{
    vexo::resource::Manager::Creator resources([] {
        return test_support::DataPackage();
    });
    // Read with the plain XML parser and not through LevelManager, so the catalogue is compared
    // with the list itself and not with its own reading of it.
    std::vector<std::string> listed;
    {
        const auto parser = vexo::xml::parser::SimpleParser::Create("data/levels/levels.list");
        ASSERT_TRUE(parser);
        for (const vexo::xml::parser::Node& entry : parser->GetRoot().GetChildren())
            listed.push_back(entry.GetAttribute("FileName"));
    }
    ASSERT_FALSE(listed.empty());
    LevelManager levels;
    levels.FillLevelTypes();
    ASSERT_EQ(levels.GetLevels().size(), listed.size());
    for (std::size_t k = 0; k < listed.size(); ++k) {
        const LevelProfile& level = levels.GetLevels()[k];
        SCOPED_TRACE(listed[k]);
        // k counts from 0 and level numbers from 1.
        EXPECT_EQ(level.number, static_cast<std::int32_t>(k + 1));
        EXPECT_EQ(level.fileName, listed[k]);
        // The full loader reads the same file by another route, so this holds the quick type peek
        // to the type the level is actually played with.
        const LevelLoader loader(vexo::filesystem::String("data/levels/" + listed[k] + ".xml"));
        EXPECT_EQ(level.levelType, static_cast<std::int32_t>(loader.GetSettings().levelType));
    }
}

// What a level's type and settings change that its shapes must allow for, for
// every listed level: a goal of monsters (a level without one is never won),
// and on a level whose groups never grow large enough to give birth (a Night
// level needs groups of 100, and gets no lightning bomb from its score) the
// goal's monsters placed in the file, since none is born in play.
TEST(LevelContent, EveryListedLevelCanReachItsGoal)
{
    vexo::resource::Manager::Creator resources([] {
        return test_support::DataPackage();
    });
    LevelManager levels;
    for (const LevelProfile& level : levels.GetLevels()) {
        SCOPED_TRACE(level.fileName);
        const LevelLoader loader(vexo::filesystem::String("data/levels/" + level.fileName + ".xml"));
        const LevelSettings& settings = loader.GetSettings();
        // Does not end the test on failure, so one run reports every level that falls short, each
        // under its file name.
        EXPECT_GT(settings.starCountGoal, 0) << "a level without a monster goal is never won";
        int monsters = 0;
        for (const ShapeRecord& shape : loader.GetShapes()) {
            // The monsters are counted from the asset names in the file alone; no shape is
            // created. Only a coloured shape with the word "Starred" adds to the count.
            const ShapeAsset asset = ReadShapeAsset(shape.assetName);
            monsters += asset.kind == ShapeAsset::Kind::Coloured && asset.word == "Starred";
        }
        // A group of 100 (a Night level's birth size) never forms on a field
        // of about 120 candies in several colours.
        if (settings.levelType == LevelType::Night) {
            EXPECT_GE(monsters, settings.starCountGoal)
                << "no monster is born here (groups of " << settings.birthSize
                << " give birth): the file places fewer monsters than the goal";
        }
    }
}

} // namespace
