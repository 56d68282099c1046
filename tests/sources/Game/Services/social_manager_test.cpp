// The social sharing front over the base back end and over back ends that
// cancel or answer on a thread of their own: the events each share sends,
// the texts the back end receives, the callbacks handed back on the main
// thread at a later pump, and the rate page's record in the profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SocialApi.h"
#include "sources/Game/Services/SocialManager.h"
#include "tests/support/temp_folder.h"
#include "vexo/animate/scheduler.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

using Events = std::vector<std::string>;

// Records the events with their parameters flattened: "name k=v k=v".
class RecordingBackend : public AnalyticsBackend {
public:
    explicit RecordingBackend(Events& events) : m_events(events) {}
    void SendEvent(const std::string& event, const Analytics::Parameters& parameters) override
    {
        // An event without parameters stays the bare name; with them a line reads like
        // "Email_initiated Level_ID=3 TimePlay=2", in the order the parameters are iterated.
        std::string line = event;
        for (const auto& [name, value] : parameters)
            line += " " + name + "=" + value;
        m_events.push_back(line);
    }

private:
    Events& m_events;
};

// Records what reaches the actions; shares as the base class does unless
// told to cancel (then it calls the cancelled callback instead).
class RecordingApi : public SocialApi {
public:
    explicit RecordingApi(Events& calls, bool cancel = false) : m_calls(calls), m_cancel(cancel) {}

    void ShareEmail(const std::string& subject, const std::string& text, Callback confirmed,
                    Callback cancelled) override
    {
        // The qualified call reaches the base class; a plain ShareEmail would call this override
        // again without end. Capturing by reference is enough because Answer runs the lambda
        // before it returns.
        Answer([&] { SocialApi::ShareEmail(subject, text, confirmed, cancelled); }, cancelled);
    }
    void ShareTwitter(const std::string& text, const std::string& link, Callback confirmed,
                      Callback cancelled) override
    {
        Answer([&] { SocialApi::ShareTwitter(text, link, confirmed, cancelled); }, cancelled);
    }
    void ShareFacebook(const std::string& text, const std::string& link, Callback confirmed,
                       Callback cancelled) override
    {
        Answer([&] { SocialApi::ShareFacebook(text, link, confirmed, cancelled); }, cancelled);
    }
    // The base class's share ends up here, so m_calls holds the texts as the manager passed them
    // on, after any replacing.
    void DoShareEmail(const std::string& subject, const std::string& text) override
    {
        m_calls.push_back("email " + subject + "|" + text);
    }
    void DoShareTwitter(const std::string& text, const std::string& link) override
    {
        m_calls.push_back("twitter " + text + "|" + link);
    }
    void DoShareFacebook(const std::string& text, const std::string& link) override
    {
        m_calls.push_back("facebook " + text + "|" + link);
    }
    void DoOpenRatePage() override { m_calls.push_back("rate"); }

private:
    // Cancelling skips the share altogether, so no DoShare method is reached and m_calls gets no
    // entry. An empty cancelled callback is passed over.
    template <typename Share>
    void Answer(Share share, const Callback& cancelled)
    {
        if (!m_cancel)
            share();
        else if (cancelled)
            cancelled();
    }

    Events& m_calls;
    bool m_cancel;
};

// A back end whose answer comes from a thread of its own, as a real
// service's would; the test joins the thread before it pumps.
class ThreadedApi : public SocialApi {
public:
    void ShareTwitter(const std::string&, const std::string&, Callback confirmed, Callback) override
    {
        // The callback is captured by value, since the parameter is gone once this method returns
        // and the thread may run later. It is called unchecked, so a share through this class
        // needs a confirmed callback. A second share needs a Join first: assigning to a thread
        // that is still joinable ends the program.
        m_thread = std::thread([confirmed] { confirmed(); });
    }
    // Must be called after a share and before the object dies, as destroying a joinable
    // std::thread terminates the process. It also guarantees that the answer was given before the
    // test goes on.
    void Join() { m_thread.join(); }

private:
    std::thread m_thread;
};

int PumpScheduler()
{
    // Runs what was posted to the scheduler, with no time passing. A callback posted during one
    // pump waits for the next, which the threaded test below relies on.
    vexo::animate::Scheduler::Instance().Run(0.0f);
    return 0;
}

// A profile of 15 levels (none with a level file) and analytics over it;
// the profile lives in a temporary folder and is never saved there.
class SocialManagerTest : public testing::Test {
protected:
    // Members are built in the order they are declared: the folder before the profile whose path
    // lies in it, and the profile before the analytics that take it. Fifteen levels leave room for
    // the twelve the rate test completes.
    SocialManagerTest()
        : m_resources([] { return vexo::resource::ProviderFile::Create(); }),
          m_profile(m_folder / "profile.dat", LevelManager(std::vector<std::string>(15, "none"))),
          m_analytics(m_profile)
    {
        m_profile.SetSaveOnDestroy(false);
        m_analytics.AddBackend(std::make_unique<RecordingBackend>(m_events));
        PumpScheduler(); // nothing left over from other tests
    }

    // The manager takes over the back end, but analytics and profile are the fixture's. Events of
    // several managers in one test therefore gather in the same m_events.
    std::unique_ptr<SocialManager> Manager(std::unique_ptr<SocialApi> api)
    {
        return std::make_unique<SocialManager>(std::move(api), m_analytics, m_profile);
    }

    vexo_test::TempFolder m_folder;
    vexo::resource::Manager::Creator m_resources;
    Profile m_profile;
    Analytics m_analytics;
    Events m_events;
    Events m_calls;
};

TEST_F(SocialManagerTest, ReplaceAllSearchesOnAfterEachReplacement)
{
    struct Case {
        std::string text, what, with, expected;
    };
    // In these literals "\\n" is a backslash and an n, and "\n" a real line break, which is why
    // the third text stays as it is. For "aa" with "a" made "aa", the search goes on behind the
    // inserted text and yields "aaaa"; looking into it again would never end. "aaa" becomes "ba"
    // because the first two letters are used up. An empty search text changes nothing.
    const std::vector<Case> cases = {
        {"a\\nb", "\\n", "\n", "a\nb"},
        {"\\n\\n", "\\n", "\n", "\n\n"},
        {"a\nb", "\\n", "\n", "a\nb"},
        {"aa", "a", "aa", "aaaa"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"abab", "ab", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocialManager::ReplaceAll(c.text, c.what, c.with), c.expected) << c.text << " " << c.what;
}

TEST_F(SocialManagerTest, TheBaseBackEndConfirmsAndTheCallbackRunsAtTheNextPump)
{
    // With levels 1 and 2 completed the events carry Level_ID=3; tests that complete none expect
    // Level_ID=1.
    m_profile.levels.GetLevelProfile(1).SetFlag(LevelProfile::FlagCompleted);
    m_profile.levels.GetLevelProfile(2).SetFlag(LevelProfile::FlagCompleted);
    // The 150 is sent as TimePlay=2, so the events carry a scaled-down whole number and not the
    // stored value.
    m_profile.playTime = 150;
    auto manager = Manager(std::make_unique<RecordingApi>(m_calls));
    int confirmed = 0;
    int cancelled = 0;

    // Only the text has its backslash and n turned into a line break. The subject keeps them, and
    // the real line break before "c" passes through.
    manager->SendEmail("Subject\\n", "a\\nb\nc", [&] { ++confirmed; }, [&] { ++cancelled; });
    EXPECT_EQ(m_calls, Events{"email Subject\\n|a\nb\nc"});
    // Both events are there before any pump, because this back end answers on the calling thread
    // inside SendEmail. Just the caller's callback is put off.
    EXPECT_EQ(m_events, (Events{"Email_initiated Level_ID=3 TimePlay=2", "Email_confirmed Level_ID=3 TimePlay=2"}));
    EXPECT_EQ(confirmed, 0);
    PumpScheduler();
    EXPECT_EQ(confirmed, 1);
    // A second pump shows that the callback was posted once and is not kept.
    PumpScheduler();
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 0);

    // Facebook and Twitter texts pass unchanged.
    m_calls.clear();
    m_events.clear();
    manager->PostFacebook("f\\nx", "https://example.org/f", [&] { ++confirmed; }, {});
    manager->PostTwitter("t\\nx", "https://example.org/t", [&] { ++confirmed; }, {});
    EXPECT_EQ(m_calls, (Events{"facebook f\\nx|https://example.org/f", "twitter t\\nx|https://example.org/t"}));
    EXPECT_EQ(m_events, (Events{"Facebook_initiated Level_ID=3 TimePlay=2", "Facebook_confirmed Level_ID=3 TimePlay=2",
                                "Twitter_initiated Level_ID=3 TimePlay=2", "Twitter_confirmed Level_ID=3 TimePlay=2"}));
    // Still the 1 from the e-mail; the single pump that follows runs both waiting callbacks and
    // makes it 3.
    EXPECT_EQ(confirmed, 1);
    PumpScheduler();
    EXPECT_EQ(confirmed, 3);
}

TEST_F(SocialManagerTest, EachSideSendsItsEventOnlyWithACallback)
{
    struct Case {
        bool cancel;
        bool withConfirmed;
        bool withCancelled;
        Events events;
    };
    // An answer whose callback is missing leaves no event: a confirming share given only a
    // cancelled callback sends "initiated" and nothing more.
    const std::vector<Case> cases = {
        {false, false, false, {"initiated"}},
        {false, false, true, {"initiated"}},
        {false, true, false, {"initiated", "confirmed"}},
        {true, true, false, {"initiated"}},
        {true, false, true, {"initiated", "cancelled"}},
        {true, true, true, {"initiated", "cancelled"}},
    };
    for (const Case& c : cases) {
        for (const char* share : {"Email", "Facebook", "Twitter"}) {
            SCOPED_TRACE(std::string(share) + (c.cancel ? " cancels" : " confirms") + " confirmed " +
                         std::to_string(c.withConfirmed) + " cancelled " + std::to_string(c.withCancelled));
            auto manager = Manager(std::make_unique<RecordingApi>(m_calls, c.cancel));
            m_events.clear();
            int confirmed = 0;
            int cancelled = 0;
            // The lambda is wrapped in Callback because a lambda and nullptr have no common type
            // for the conditional; nullptr then becomes an empty callback.
            SocialManager::Callback onConfirmed = c.withConfirmed ? SocialManager::Callback([&] { ++confirmed; }) : nullptr;
            SocialManager::Callback onCancelled = c.withCancelled ? SocialManager::Callback([&] { ++cancelled; }) : nullptr;
            const std::string name = share;
            if (name == "Email")
                manager->SendEmail("s", "t", onConfirmed, onCancelled);
            else if (name == "Facebook")
                manager->PostFacebook("t", "l", onConfirmed, onCancelled);
            else
                manager->PostTwitter("t", "l", onConfirmed, onCancelled);
            // The callbacks hold references to the two counters of this round, so they have to run
            // before the round ends.
            PumpScheduler();

            Events expected;
            for (const std::string& kind : c.events) {
                // Facebook and Twitter spell it "canceled".
                const std::string spelled = kind == "cancelled" && name != "Email" ? "canceled" : kind;
                expected.push_back(name + "_" + spelled + " Level_ID=1 TimePlay=0");
            }
            EXPECT_EQ(m_events, expected);
            EXPECT_EQ(confirmed, c.withConfirmed && !c.cancel ? 1 : 0);
            EXPECT_EQ(cancelled, c.withCancelled && c.cancel ? 1 : 0);
        }
    }
}

TEST_F(SocialManagerTest, AnAnswerFromAnotherThreadReachesTheMainThreadEventFirst)
{
    auto api = std::make_unique<ThreadedApi>();
    // The reference is taken before the move and stays good, since moving a unique_ptr hands over
    // the pointer and leaves the object where it is.
    ThreadedApi& threaded = *api;
    auto manager = Manager(std::move(api));
    int confirmed = 0;
    const auto mainThread = std::this_thread::get_id();
    manager->PostTwitter("t", "l", [&] {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ++confirmed;
    }, {});
    // Without the join, the answer might come before or after the pump below, and the expected
    // events would depend on timing.
    threaded.Join();

    // The event was posted from the back end's thread: it is sent at the
    // next pump, which posts the callback for the pump after.
    EXPECT_EQ(m_events, Events{"Twitter_initiated Level_ID=1 TimePlay=0"});
    PumpScheduler();
    EXPECT_EQ(m_events, (Events{"Twitter_initiated Level_ID=1 TimePlay=0", "Twitter_confirmed Level_ID=1 TimePlay=0"}));
    EXPECT_EQ(confirmed, 0);
    // Two pumps are needed here, against one with RecordingApi: the first carries the event over
    // to the main thread, the second runs the callback.
    PumpScheduler();
    EXPECT_EQ(confirmed, 1);
}

TEST_F(SocialManagerTest, TheRatePageRecordsTheCompletedLevelsWithoutSaving)
{
    for (int level = 1; level <= 12; ++level)
        m_profile.levels.GetLevelProfile(level).SetFlag(LevelProfile::FlagCompleted);
    auto manager = Manager(std::make_unique<RecordingApi>(m_calls));
    // The value before any prompt; checking it shows that the 12 below was set by OpenRatePage and
    // was not there from the start.
    ASSERT_EQ(m_profile.GetLastRatePromptProgress(), -1);

    manager->OpenRatePage();
    EXPECT_EQ(m_profile.GetLastRatePromptProgress(), 12);
    EXPECT_EQ(m_calls, Events{"rate"});
    // Unlike the shares, opening the rate page sends no analytics event.
    EXPECT_TRUE(m_events.empty());
    // Checked while the profile is still alive, so it shows that OpenRatePage itself records the
    // progress in memory only.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "profile.dat"));
}

} // namespace
