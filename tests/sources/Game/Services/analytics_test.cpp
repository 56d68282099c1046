// The analytics front over a test profile, with recording back ends: the
// level events and their parameters, the first-exit event, the share events
// with the player's next level and play time, and the exact event names.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/Profile.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xml_test_support.h"
#include "vexo/gluck.h"
#include "vexo/xml/stream.h"

namespace {

using Parameters = Analytics::Parameters;

// Equality is the defaulted one, so an expected event must match in its name and in its whole
// parameter list. An extra or missing parameter fails the comparison just as a wrong value does.
struct Event {
    std::string name;
    Parameters parameters;
    bool operator==(const Event&) const = default;
};

// Found by argument-dependent lookup when an assertion on events fails. An event then reads as
// "Level_Exit { Reason=Exit Passed=no Level=2 }" instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Event& event)
{
    out << event.name << " {";
    for (const auto& [name, value] : event.parameters)
        out << " " << name << "=" << value;
    return out << " }";
}

// Appends what it hears to a list it does not own. Several recorders can share one list, and the
// tag then tells whose entry it is, so the order of the entries is the order in which the back
// ends were called.
class Recorder : public AnalyticsBackend {
public:
    Recorder(std::vector<Event>* events, std::string tag = "") : m_events(events), m_tag(std::move(tag)) {}
    void SendEvent(const std::string& event, const Parameters& parameters) override
    {
        m_events->push_back({m_tag + event, parameters});
    }

private:
    std::vector<Event>* m_events;
    std::string m_tag;
};

// The member order matters: m_folder is built before m_profile, whose path is made from it, and
// m_profile before m_analytics, which is handed it. The catalogue has six levels, numbered from 1,
// and each test starts with untouched records.
class AnalyticsTest : public testing::Test {
protected:
    AnalyticsTest()
        : m_profile(m_folder / "profile.dat", LevelManager({"l1", "l2", "l3", "l4", "l5", "l6"})),
          m_analytics(m_profile)
    {
        // No test reads profile.dat back, so the profile has no need to write it when the fixture
        // goes away.
        m_profile.SetSaveOnDestroy(false);
        m_analytics.AddBackend(std::make_unique<Recorder>(&m_events));
    }

    // The events sent since the last call.
    std::vector<Event> Take() { return std::exchange(m_events, {}); }
    // Gives the live record, not a copy: flags written through it are what m_analytics sees at its
    // next call. Numbers outside 1 to 6 throw.
    LevelProfile& Level(int number) { return m_profile.levels.GetLevelProfile(number); }

    vexo::xml::Creator m_xml;
    xmltest::MemoryResources m_resources; // no level files: types stay unread
    vexo_test::TempFolder m_folder;
    Profile m_profile;
    Analytics m_analytics;
    std::vector<Event> m_events;
};

// Each start sends two events of the same name, a bare one and then one with parameters. Starting
// a level with an empty record also arms the first-exit event, which the next exit sends with the
// same parameters as Level_Exit and thereby uses up.
TEST_F(AnalyticsTest, AFirstStartThenTwoExits)
{
    m_analytics.OnLevelStart(2);
    EXPECT_EQ(Take(), (std::vector<Event>{
                          {"Level_Start", {}},
                          {"Level_Start", {{"Stars", "No"}, {"Status", "FirstTime"}, {"Level", "2"}}},
                      }));
    EXPECT_TRUE(m_analytics.IsFirstExitPending());
    m_analytics.OnLevelExitMenu(2);
    const Parameters exit = {{"Reason", "Exit"}, {"Passed", "no"}, {"Level", "2"}};
    EXPECT_EQ(Take(), (std::vector<Event>{{"Level_Exit", exit}, {"Level_FirstExit", exit}}));
    m_analytics.OnLevelExitMenu(2);
    EXPECT_EQ(Take(), (std::vector<Event>{{"Level_Exit", exit}})) << "a second exit alone";
}

// Bit 1 alone decides "Won"; without it an empty record is "FirstTime" and a used one "Other".
// Stars are counted over bits 0, 1 and 2: none gives "No", all three "All", anything between
// "NotAll". So 16 + 1 has a star yet is not won, while 23 = 16 + 4 + 2 + 1 has everything.
TEST_F(AnalyticsTest, TheStatusAndStarsComeFromTheRecordAtTheStart)
{
    struct Case {
        int flags;
        const char* stars;
        const char* status;
    };
    const Case cases[] = {
        {0, "No", "FirstTime"},
        {1 << 4, "No", "Other"},                  // played
        {(1 << 4) | (1 << 0), "NotAll", "Other"}, // played, a stray time star
        {(1 << 4) | (1 << 1), "NotAll", "Won"},   // one star
        {(1 << 1) | (1 << 2), "NotAll", "Won"},   // two stars
        {23, "All", "Won"},                       // played, completed, both stars
    };
    for (const Case& c : cases) {
        // Assigning the whole flag word, not setting single flags, keeps one case from leaking
        // into the next, as they share level 3.
        Level(3).flags = c.flags;
        m_analytics.OnLevelStart(3);
        const std::vector<Event> events = Take();
        // Stops here on a wrong count, since the next check indexes the second event. The first is
        // the bare Level_Start.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1], (Event{"Level_Start", {{"Stars", c.stars}, {"Status", c.status}, {"Level", "3"}}}))
            << "flags " << c.flags;
        // Only the first case, with no flags at all, leaves the first exit pending; the following
        // starts each clear it.
        EXPECT_EQ(m_analytics.IsFirstExitPending(), std::string(c.status) == "FirstTime") << "flags " << c.flags;
    }
}

// There is one pending mark for the whole front, not one per level. Level 4 arms it, the start of
// the played level 1 clears it, and the new level 5 arms it again.
TEST_F(AnalyticsTest, AnyLaterStartDecidesTheFirstExitAnew)
{
    m_analytics.OnLevelStart(4);
    Level(1).SetFlag(LevelProfile::FlagPlayed);
    m_analytics.OnLevelStart(1);
    Take();
    m_analytics.OnLevelFailed(1);
    EXPECT_EQ(Take(), (std::vector<Event>{{"Level_Exit", {{"Reason", "Failed"}, {"Passed", "no"}, {"Level", "1"}}}}))
        << "the start of a played level disarmed it";

    m_analytics.OnLevelStart(5);
    Take();
    m_analytics.OnLevelRestarted(5);
    const Parameters restarted = {{"Reason", "Restarted"}, {"Passed", "no"}, {"Level", "5"}};
    EXPECT_EQ(Take(), (std::vector<Event>{{"Level_Exit", restarted}, {"Level_FirstExit", restarted}}));
}

TEST_F(AnalyticsTest, AWinReportsItsStars)
{
    m_analytics.OnLevelStart(2); // first time: the win is its first exit
    Take();
    // The flags change only after the start, as in a real win. The first exit was decided at the
    // start, so marking the level played now does not take it back.
    Level(2).SetFlag(LevelProfile::FlagPlayed);
    Level(2).SetFlag(LevelProfile::FlagCompleted);
    Level(2).SetFlag(LevelProfile::FlagScoreStar);
    // The reason counts the stars in the record: completion is one and the score star another,
    // which makes "2Star" with StarPoints "yes" and StarTime "no".
    m_analytics.OnLevelStars(2);
    const Parameters win = {
        {"Reason", "2Star"}, {"Passed", "yes"}, {"Level", "2"}, {"StarPoints", "yes"}, {"StarTime", "no"}};
    EXPECT_EQ(Take(), (std::vector<Event>{{"Level_Exit", win}, {"Level_FirstExit", win}}));

    struct Case {
        int flags;
        const char* reason;
        const char* points;
        const char* time;
    };
    // The win above used up the pending first exit and no level is started here, so each case
    // sends Level_Exit alone. Completion plus bit 0 gives "2Star" again, this time with the time
    // star.
    for (const Case& c : {Case{1 << 1, "1Star", "no", "no"}, Case{(1 << 1) | (1 << 0), "2Star", "no", "yes"},
                          Case{23, "3Star", "yes", "yes"}}) {
        Level(3).flags = c.flags;
        m_analytics.OnLevelStars(3);
        EXPECT_EQ(Take(), (std::vector<Event>{{"Level_Exit",
                                               {{"Reason", c.reason},
                                                {"Passed", "yes"},
                                                {"Level", "3"},
                                                {"StarPoints", c.points},
                                                {"StarTime", c.time}}}}));
    }
}

TEST_F(AnalyticsTest, ShareEventsCarryTheNextLevelAndWholeMinutesOfPlay)
{
    // Levels 1 to 4 are completed, so the next level reported is 5.
    for (int n = 1; n <= 4; ++n)
        Level(n).SetFlag(LevelProfile::FlagCompleted);
    m_profile.playTime = 60;
    // 60 stored seconds and 35.5 pending ones fold into 95 whole seconds, with half a second left
    // over. 95 / 60 gives 1 whole minute.
    m_profile.AddPlayTime(35.5f);
    m_analytics.OnEmailInitiated();
    EXPECT_EQ(Take(), (std::vector<Event>{{"Email_initiated", {{"Level_ID", "5"}, {"TimePlay", "1"}}}}));
    EXPECT_EQ(m_profile.playTime, 95u) << "the pending time is folded";
    EXPECT_EQ(m_profile.pendingPlayTime, std::chrono::milliseconds(500)) << "its fraction waits for the next fold";

    using Operation = void (Analytics::*)();
    // The names are matched letter by letter: the email event ends in "cancelled", the Facebook
    // and Twitter ones in "canceled".
    const std::pair<Operation, const char*> shares[] = {
        {&Analytics::OnEmailInitiated, "Email_initiated"},
        {&Analytics::OnEmailConfirmed, "Email_confirmed"},
        {&Analytics::OnEmailCancelled, "Email_cancelled"},
        {&Analytics::OnFacebookInitiated, "Facebook_initiated"},
        {&Analytics::OnFacebookConfirmed, "Facebook_confirmed"},
        {&Analytics::OnFacebookCanceled, "Facebook_canceled"},
        {&Analytics::OnTwitterInitiated, "Twitter_initiated"},
        {&Analytics::OnTwitterConfirmed, "Twitter_confirmed"},
        {&Analytics::OnTwitterCanceled, "Twitter_canceled"},
    };
    // Level 5 is still open, yet 6 + 1 = 7 is reported, a number beyond the six levels of the
    // catalogue.
    Level(6).SetFlag(LevelProfile::FlagCompleted); // the highest completed counts, gaps or not
    // 95 + 0.5 + 25 = 120.5 seconds, so the first share folds up to 120 and reports 2 minutes. The
    // later ones find only the half second pending and report the same.
    m_profile.AddPlayTime(25.0f);
    for (const auto& [operation, name] : shares) {
        (m_analytics.*operation)();
        EXPECT_EQ(Take(), (std::vector<Event>{{name, {{"Level_ID", "7"}, {"TimePlay", "2"}}}})) << name;
    }
}

TEST_F(AnalyticsTest, EventsWithoutParameters)
{
    m_analytics.OnTutorialComplete();
    m_analytics.OnGameStartAfterVictory();
    EXPECT_EQ(Take(), (std::vector<Event>{{"Tutorial_Complete", {}}, {"Game_Start_After_Victory", {}}}));
}

TEST_F(AnalyticsTest, BackEndsHearEveryEventInTheirOrder)
{
    auto second = std::make_unique<Recorder>(&m_events, "second:");
    // The raw pointer is taken before the move, because it is the key by which RemoveBackend finds
    // the back end later.
    Recorder* plugged = second.get();
    m_analytics.AddBackend(std::move(second));
    // A null back end is not added, so the count stays at two.
    m_analytics.AddBackend(nullptr);
    EXPECT_EQ(m_analytics.BackendCount(), 2u);
    // The caller's own parameters follow the three fixed ones. No level was started, so no first
    // exit is pending and each back end hears one event.
    m_analytics.OnLevelExit(1, "Custom", true, {{"Extra", "1"}, {"More", "x"}});
    const Parameters list = {{"Reason", "Custom"}, {"Passed", "yes"}, {"Level", "1"}, {"Extra", "1"}, {"More", "x"}};
    EXPECT_EQ(Take(), (std::vector<Event>{{"Level_Exit", list}, {"second:Level_Exit", list}}));

    // Removal hands ownership back to the caller. Holding the result keeps the recorder alive, so
    // the second removal is asked for an existing object that is merely no longer listed.
    const std::unique_ptr<AnalyticsBackend> unplugged = m_analytics.RemoveBackend(plugged);
    EXPECT_EQ(unplugged.get(), plugged);
    EXPECT_EQ(m_analytics.RemoveBackend(plugged), nullptr) << "no longer listed";
    m_analytics.OnTutorialComplete();
    EXPECT_EQ(Take(), (std::vector<Event>{{"Tutorial_Complete", {}}}));
}

// Folding the play time and arming the first exit change state that outlives the event, so they
// must happen even when nobody listens.
TEST_F(AnalyticsTest, WithoutBackEndsTheParametersAreStillComputed)
{
    Analytics silent(m_profile);
    EXPECT_EQ(silent.BackendCount(), 0u);
    m_profile.AddPlayTime(3.7f);
    silent.OnTwitterConfirmed();
    EXPECT_EQ(m_profile.playTime, 3u);
    // Compared with a tolerance because 3.7f is not exactly 3.7.
    EXPECT_NEAR(std::chrono::duration<double>(m_profile.pendingPlayTime).count(), 0.7, 1e-6);
    silent.OnLevelStart(6);
    EXPECT_TRUE(silent.IsFirstExitPending());
}

// 0 and 7 lie just outside the six levels. The catalogue's exception passes through OnLevelStars
// unchanged, and the empty list at the end shows that the record is looked up before anything is
// sent.
TEST_F(AnalyticsTest, ALevelWithoutARecordFailsAsTheCatalogueDoes)
{
    for (int number : {0, 7}) {
        try {
            m_analytics.OnLevelStars(number);
            FAIL() << number;
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, "LevelManager::GetLevelProfile");
            EXPECT_EQ(error.description, "Unable to find level with number = " + std::to_string(number));
        }
    }
    EXPECT_TRUE(Take().empty());
}

TEST(AnalyticsHelpers, YesNo)
{
    // The results are C strings, so their text is compared, not their addresses.
    EXPECT_STREQ(Analytics::YesNo(true), "yes");
    EXPECT_STREQ(Analytics::YesNo(false), "no");
}

} // namespace
