// The application profile's remote settings: the documents an answer may
// bring and what each leaves in the profile, stale answers, and the request
// through a back end that answers on its own thread.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/PlatformSpecific.h"
#include "sources/Web/NetApi.h"
#include "sources/Web/NetworkAccessManager.h"
#include "vexo/animate/scheduler.h"

// Found by argument-dependent lookup when a comparison fails.
static std::ostream& operator<<(std::ostream& out, const AdSettings& s)
{
    // Prints the fields in the order in which Ad takes them, so a failure can be read against the
    // table of cases.
    return out << "{" << s.showCooldown << ", " << s.firstAdLevel << ", " << s.priority << ", "
               << s.considerMemoryIntensive << ", " << s.mutesMusic << "}";
}

namespace {

// No answer in these tests brings this link, so reading it back proves that the profile holds no
// link of its own.
constexpr const char* kPlatformLink = "https://example.org/platform";

// Spells out all five fields. The default settings are 1.5, 5, 0, false, true, as the cases that
// set a single field show, so a value differing from these in the table is one the document
// brought.
AdSettings Ad(float cooldown, int first, int priority, bool memory, bool mutes)
{
    return {cooldown, first, priority, memory, mutes};
}

// Answers a profile of its own with the current request number.
void Answer(AppProfile& profile, const std::string& body)
{
    // Passing the current number makes the body count as the latest answer without any request
    // being sent. The number is static, shared by all profiles.
    profile.OnRemoteProfile(body, AppProfile::GetRemoteProfileRequest());
}

// The platform's store link is the fallback of the profile's.
class AppProfileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // PlatformSpecific is one instance for the whole program, so the link must be loaded
        // before a profile is asked for it, and TearDown has to replace the text to keep it out of
        // other tests.
        PlatformSpecific::Instance().LoadText(std::string("<P><StoreLink Url='") + kPlatformLink + "'/></P>");
    }
    void TearDown() override { PlatformSpecific::Instance().LoadText(""); }
};

// These values recur in the table below: 10 and 10 with no providers means that a document changed
// nothing.
TEST_F(AppProfileTest, WithoutAnAnswerTheDefaultsHold)
{
    AppProfile profile;
    EXPECT_EQ(profile.GetStoreLink(), kPlatformLink);
    EXPECT_EQ(profile.GetRateNagFirstLevel(), 10);
    EXPECT_EQ(profile.GetRateNagLevelInterval(), 10);
    EXPECT_FALSE(profile.FindAdSettings("any"));
    EXPECT_TRUE(profile.GetAdSettings().empty());
}

// An error ends the reading but does not undo what was taken before it. Social is read ahead of
// ads, and providers go in name order, not document order: of "c", "a", "b" with a wrong type in
// "b", only "a" is kept, "b" is not stored even in part, and "c" is never reached. Text that does
// not parse as a whole, such as one with trailing garbage, leaves nothing.
TEST_F(AppProfileTest, DocumentsAreTakenUpToTheirFirstError)
{
    // One row gives the answers and the state expected after the last of them, so a row with
    // several answers also checks what survives from one to the next.
    struct Case {
        const char* name;
        std::vector<std::string> answers; // in order, each to the latest request
        // A link that is refused leaves the former one in place. After a good link, the four bad
        // ones in the schemes row change nothing, though the rate number beside one of them is
        // still taken.
        std::string storeLink;
        // Cut to its low 32 bits first and raised to at least 1 afterwards: 4294967298 becomes 2,
        // while 4294967296 becomes 0 and then 1. Both rate numbers are read only after a link has
        // been found in social.
        int first;
        // Read after the first level, so a wrong type here, such as the string "4", leaves 10
        // while the first level already holds its new value 3.
        int interval;
        // Numbers here wrap the same way but have no lower bound: 4294967295 becomes -1 and
        // -4294967290 becomes 6. A later answer replaces a named provider as a whole, so "b" loses
        // its priority 2 and returns to 0 when the second answer gives only mutes_music.
        std::map<std::string, AdSettings> ads;
    };
    const AdSettings defaults;
    // The prefix is 20 characters long, so 492 letters bring the link to exactly 512, the longest
    // that passes. The 513 case appends one more.
    const std::string link512 = "https://example.org/" + std::string(512 - 20, 'a');
    std::string wide512 = "https://example.org/";
    // Gives 512 characters in 20 + 2 * 492 = 1004 bytes. That this link passes shows the limit
    // counts characters, not bytes.
    for (int i = 0; i < 512 - 20; ++i)
        wide512 += "\xC3\xA9"; // e acute: 2 bytes, 1 character
    // clang-format off
    const std::vector<Case> cases = {
        {"everything",
         {R"j({"social": {"store_link": "https://example.org/s", "rate_nag_first_level": 3,
                         "rate_nag_level_interval": 4},
              "ads": {"b": {"show_cooldown": 0.25, "first_ad_level": 7, "priority": -2,
                            "consider_memory_intensive": true, "mutes_music": false},
                      "a": {}}, "other": [1, 2]})j"},
         "https://example.org/s", 3, 4, {{"a", defaults}, {"b", Ad(0.25f, 7, -2, true, false)}}},
        {"social with only the link", {R"j({"social": {"store_link": "https://example.org/s"}})j"},
         "https://example.org/s", 10, 10, {}},
        {"social without the link takes nothing",
         {R"j({"social": {"rate_nag_first_level": 3}, "ads": {"a": {}}})j"}, kPlatformLink, 10, 10, {}},
        {"an empty provider gets the defaults", {R"j({"ads": {"p": {}}})j"}, kPlatformLink, 10, 10, {{"p", defaults}}},
        {"a wrong type ends reading in name order",
         {R"j({"ads": {"c": {}, "a": {"priority": 1}, "b": {"priority": 2, "mutes_music": 1}}})j"}, kPlatformLink, 10,
         10, {{"a", Ad(1.5f, 5, 1, false, true)}}},
        {"an integer cooldown is a number", {R"j({"ads": {"p": {"show_cooldown": 2}}})j"}, kPlatformLink, 10, 10,
         {{"p", Ad(2.0f, 5, 0, false, true)}}},
        {"a real level is an error", {R"j({"ads": {"p": {"first_ad_level": 7.5}}})j"}, kPlatformLink, 10, 10, {}},
        {"a real without fraction is still a real", {R"j({"ads": {"p": {"priority": 7.0}}})j"}, kPlatformLink, 10, 10,
         {}},
        {"a string cooldown is an error", {R"j({"ads": {"p": {"show_cooldown": "1"}}})j"}, kPlatformLink, 10, 10, {}},
        {"an error in social keeps what came before it",
         {R"j({"social": {"store_link": "https://example.org/s", "rate_nag_first_level": 3,
                         "rate_nag_level_interval": "4"}, "ads": {"a": {}}})j"},
         "https://example.org/s", 3, 10, {}},
        {"social of the wrong type", {R"j({"social": ["https://example.org/s"], "ads": {"a": {}}})j"}, kPlatformLink,
         10, 10, {}},
        {"ads of the wrong type after social",
         {R"j({"social": {"store_link": "https://example.org/s"}, "ads": [{}]})j"}, "https://example.org/s", 10, 10,
         {}},
        {"providers that are not objects are skipped", {R"j({"ads": {"a": 3, "b": null, "c": {"priority": 2}}})j"},
         kPlatformLink, 10, 10, {{"c", Ad(1.5f, 5, 2, false, true)}}},
        {"integers keep their low 32 bits",
         {R"j({"ads": {"p": {"priority": 4294967295, "first_ad_level": -4294967290}, "q": {"priority": 18446744073709551615}}})j"},
         kPlatformLink, 10, 10, {{"p", Ad(1.5f, 6, -1, false, true)}, {"q", Ad(1.5f, 5, -1, false, true)}}},
        {"rate numbers are at least 1",
         {R"j({"social": {"store_link": "", "rate_nag_first_level": 0, "rate_nag_level_interval": -3}})j"},
         kPlatformLink, 1, 1, {}},
        {"rate numbers after their low 32 bits",
         {R"j({"social": {"store_link": "", "rate_nag_first_level": 4294967298, "rate_nag_level_interval": 4294967296}})j"},
         kPlatformLink, 2, 1, {}},
        {"comments are allowed",
         {"// remote settings\n{ /* social */ \"social\": {\"store_link\": \"https://example.org/c\"} }"},
         "https://example.org/c", 10, 10, {}},
        {"not JSON", {"<html><body>404 Not Found</body></html>"}, kPlatformLink, 10, 10, {}},
        {"trailing garbage", {R"j({"social": {"store_link": "https://example.org/s"}} x)j"}, kPlatformLink, 10, 10, {}},
        {"a root that is no object", {R"j([{"social": {"store_link": "https://example.org/s"}}])j"}, kPlatformLink, 10,
         10, {}},
        {"empty", {""}, kPlatformLink, 10, 10, {}},
        {"a later answer replaces named providers and keeps the others",
         {R"j({"ads": {"a": {"priority": 1}, "b": {"priority": 2}}})j", R"j({"ads": {"b": {"mutes_music": false}}})j"},
         kPlatformLink, 10, 10, {{"a", Ad(1.5f, 5, 1, false, true)}, {"b", Ad(1.5f, 5, 0, false, false)}}},
        {"an empty link restores the platform's",
         {R"j({"social": {"store_link": "https://example.org/s", "rate_nag_first_level": 3}})j",
          R"j({"social": {"store_link": ""}})j"},
         kPlatformLink, 3, 10, {}},
        // Store links that are no web address, too long or with control
        // characters are passed over; the rest of the document is read.
        {"other schemes are passed over",
         {R"j({"social": {"store_link": "https://example.org/s"}})j",
          R"j({"social": {"store_link": "javascript:alert(1)", "rate_nag_first_level": 4}, "ads": {"a": {}}})j",
          R"j({"social": {"store_link": "ftp://example.org/"}})j", R"j({"social": {"store_link": "https://"}})j",
          R"j({"social": {"store_link": "example.org/s"}})j"},
         "https://example.org/s", 4, 10, {{"a", defaults}}},
        {"the scheme in any case", {R"j({"social": {"store_link": "HTTP://EXAMPLE.ORG/"}})j"}, "HTTP://EXAMPLE.ORG/", 10,
         10, {}},
        {"512 characters pass", {R"j({"social": {"store_link": ")j" + link512 + R"j("}})j"}, link512, 10, 10, {}},
        {"513 characters are passed over", {R"j({"social": {"store_link": ")j" + link512 + R"j(b"}})j"}, kPlatformLink, 10,
         10, {}},
        {"512 characters of two bytes pass", {R"j({"social": {"store_link": ")j" + wide512 + R"j("}})j"}, wide512,
         10, 10, {}},
        {"control characters are passed over",
         {R"j({"social": {"store_link": "https://example.org/a\nBcc: x"}})j",
          R"j({"social": {"store_link": "https://example.org/\u0007"}})j",
          R"j({"social": {"store_link": "https://example.org/\u007f"}})j",
          R"j({"social": {"store_link": "https://example.org/\u0085"}})j",
          R"j({"social": {"store_link": "https://example.org/\u0000"}})j"},
         kPlatformLink, 10, 10, {}},
        {"other characters beyond ASCII pass", {R"j({"social": {"store_link": "https://example.org/\u00a0\u00e9"}})j"},
         "https://example.org/\xC2\xA0\xC3\xA9", 10, 10, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Names the row in every failure below, since the line numbers are the same for all of
        // them.
        SCOPED_TRACE(c.name);
        // A new profile for each row, so the only state carried along is what the row's own
        // answers leave.
        AppProfile profile;
        for (const std::string& answer : c.answers)
            Answer(profile, answer);
        EXPECT_EQ(profile.GetStoreLink(), c.storeLink);
        EXPECT_EQ(profile.GetRateNagFirstLevel(), c.first);
        EXPECT_EQ(profile.GetRateNagLevelInterval(), c.interval);
        // Comparing the whole map also catches a provider that should have been skipped or
        // dropped.
        EXPECT_EQ(profile.GetAdSettings(), c.ads);
        for (const auto& [name, settings] : c.ads) {
            // Must stop on a miss, because the next line dereferences the result.
            ASSERT_TRUE(profile.FindAdSettings(name));
            EXPECT_EQ(*profile.FindAdSettings(name), settings);
        }
    }
}

// Neither case nor a trailing space is forgiven: a provider asked for under a slightly different
// name has no settings at all, not the defaults.
TEST_F(AppProfileTest, ProviderNamesMatchExactly)
{
    AppProfile profile;
    Answer(profile, R"j({"ads": {"Screen": {"priority": 3}}})j");
    ASSERT_TRUE(profile.FindAdSettings("Screen"));
    EXPECT_EQ(profile.FindAdSettings("Screen")->priority, 3);
    EXPECT_FALSE(profile.FindAdSettings("screen"));
    EXPECT_FALSE(profile.FindAdSettings("Screen "));
}

TEST_F(AppProfileTest, AnAnswerToAnOlderRequestIsDropped)
{
    AppProfile profile;
    // One below the current number stands for an answer whose request has been overtaken. It is
    // dropped whole although the document itself is valid, and the same profile still takes the
    // current answer afterwards.
    profile.OnRemoteProfile(R"j({"social": {"store_link": "https://example.org/old"}})j",
                            AppProfile::GetRemoteProfileRequest() - 1);
    EXPECT_EQ(profile.GetStoreLink(), kPlatformLink);
    Answer(profile, R"j({"social": {"store_link": "https://example.org/new"}})j");
    EXPECT_EQ(profile.GetStoreLink(), "https://example.org/new");
}

// Keeps every request and answers it from a thread of its own, as a
// transfer would.
class ThreadedNetApi : public web::NetApi {
public:
    // Only stores the callbacks and never answers by itself, so the test decides when, in which
    // order and with what result each request ends. The three lists grow together: one index, from
    // 0, means the same request in all of them.
    void get(const std::string& url, SuccessCallback success, FailureCallback failure) override
    {
        urls.push_back(url);
        successes.push_back(std::move(success));
        failures.push_back(std::move(failure));
    }
    void Succeed(std::size_t request, const std::string& body)
    {
        // Joined before returning, so the references the lambda captures stay valid and the
        // callback has finished by the time the test goes on. The index must belong to an earlier
        // get: at() throwing inside the thread would end the program.
        std::thread([&] { successes.at(request)(body); }).join();
    }
    void Fail(std::size_t request)
    {
        std::thread([&] {
            // A caller may pass no failure callback, so it is tested before it is called.
            if (failures.at(request))
                failures.at(request)();
        }).join();
    }

    std::vector<std::string> urls;
    std::vector<SuccessCallback> successes;
    std::vector<FailureCallback> failures;
};

TEST_F(AppProfileTest, OnlyTheAnswerToTheLatestRequestCounts)
{
    // Replaces the text loaded by SetUp, so that the requests have an address to go to.
    PlatformSpecific::Instance().LoadText("<P><WebConf Url='https://example.org/conf.json'/></P>");
    web::NetworkAccessManager& network = web::NetworkAccessManager::Instance();
    // The manager is shared by the whole program, so the former back end is kept here and put back
    // at the end.
    const std::shared_ptr<web::NetApi> previous = network.getNetApi();
    const auto api = std::make_shared<ThreadedNetApi>();
    network.setNetApi(api);
    vexo::animate::Scheduler& scheduler = vexo::animate::Scheduler::Instance();
    // Runs whatever is already queued, so the later pumps bring only what this test causes.
    scheduler.Run(0.0f);

    AppProfile profile;
    // The counter is static and earlier tests may have moved it, so only its growth is checked.
    const std::int32_t before = AppProfile::GetRemoteProfileRequest();
    profile.RequestRemoteProfile();
    // Asking again before any answer has come makes the first request stale: it belongs to number
    // before + 1, while the current one is now before + 2.
    profile.RequestRemoteProfile();
    EXPECT_EQ(AppProfile::GetRemoteProfileRequest(), before + 2);
    // Both requests must have arrived, as the steps below address them by index: 0 is the older
    // one, 1 the latest.
    ASSERT_EQ(api->urls, (std::vector<std::string>{"https://example.org/conf.json", "https://example.org/conf.json"}));

    // A failure changes nothing and calls nothing.
    api->Fail(1);
    // Pumped although nothing is expected, since an effect of the failure might otherwise still be
    // waiting in the queue unseen.
    scheduler.Run(0.0f);
    EXPECT_EQ(profile.GetRateNagFirstLevel(), 10);

    // The answer is taken on the main thread at the next pump.
    api->Succeed(1, R"j({"social": {"store_link": "https://example.org/new", "rate_nag_first_level": 4}})j");
    // The callback has already run on its own thread, yet the profile is unchanged: the thread
    // only hands the body over, and the profile is written during the scheduler's run.
    EXPECT_EQ(profile.GetRateNagFirstLevel(), 10);
    scheduler.Run(0.0f);
    EXPECT_EQ(profile.GetStoreLink(), "https://example.org/new");
    EXPECT_EQ(profile.GetRateNagFirstLevel(), 4);

    // The first request's answer comes late: void.
    api->Succeed(0, R"j({"social": {"store_link": "https://example.org/old", "rate_nag_first_level": 7}})j");
    // The late answer has to be pumped as well, or the checks below would pass merely because it
    // was never delivered. It is turned away by its number, leaving both the link and the 4 of the
    // newer answer.
    scheduler.Run(0.0f);
    EXPECT_EQ(profile.GetStoreLink(), "https://example.org/new");
    EXPECT_EQ(profile.GetRateNagFirstLevel(), 4);

    network.setNetApi(previous);
}

} // namespace
