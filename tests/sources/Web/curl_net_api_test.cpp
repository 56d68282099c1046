// The libcurl back end behind the front, against servers on 127.0.0.1: bodies
// at the next pump, what fails (status, size, scheme, time-out, closed port,
// TLS verification), empty failure callbacks, the list of running requests,
// aborting on destruction, and libcurl's process-wide set-up.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "sources/Web/AsynchronousRequest.h"
#include "sources/Web/CurlNetApi.h"
#include "sources/Web/NetworkAccessManager.h"
#include "sources/Web/private/AsynchronousRequestPrivates.h"
#include "tests/support/http_test_server.h"
#include "tls_server_support.h"
#include "web_test_support.h"

namespace {

using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;
using Clock = std::chrono::steady_clock;
using vexo_test::Answer;
using vexo_test::Gated;
using vexo_test::Hanging;
using vexo_test::HttpGate;
using vexo_test::HttpReply;
using vexo_test::Trickled;
using web::CurlNetApi;
using web_test::Pump;
using web_test::PumpUntil;
using web_test::WaitFor;

// The front is process-wide, so a back end set in one test stays current until it is replaced;
// TearDown clears it.
web::NetworkAccessManager& Front()
{
    return web::NetworkAccessManager::Instance();
}

// What one request's callbacks heard (shared with them, so that a late
// callback never outlives it).
struct Outcome {
    // Counters rather than flags, so a callback that runs twice shows up as 2.
    int successes = 0;
    int failures = 0;
    std::string body;
    // Starts true and is only ever ANDed, so one callback on another thread leaves it false for
    // good.
    bool onMainThread = true;

    bool Reported() const { return successes + failures > 0; }
};

// Starts a request through the front and returns at once; the outcome fills in at a later pump.
// Call it on the main thread, because the calling thread's id is what the callbacks are compared
// with. With `withFailure` false the front gets an empty function.
std::shared_ptr<Outcome> Get(const std::string& url, bool withFailure = true)
{
    auto outcome = std::make_shared<Outcome>();
    const auto mainThread = std::this_thread::get_id();
    web::NetApi::FailureCallback failure;
    if (withFailure)
        failure = [outcome, mainThread] {
            ++outcome->failures;
            outcome->onMainThread = outcome->onMainThread && std::this_thread::get_id() == mainThread;
        };
    Front().get(
        url,
        [outcome, mainThread](const std::string& body) {
            ++outcome->successes;
            outcome->body = body;
            outcome->onMainThread = outcome->onMainThread && std::this_thread::get_id() == mainThread;
        },
        failure);
    return outcome;
}

// The header line carries its own line end, and `to` goes in as an absolute address.
HttpReply Redirect(const std::string& to)
{
    HttpReply reply = Answer("gone", 301);
    reply.headers = "Location: " + to + "\r\n";
    return reply;
}

// Cycles through a to z, so Bytes(28) ends in "zab": index 26 gives 'a' again and 27 gives 'b'.
// The changing content lets a body comparison notice most lost or shifted pieces, which a run of
// one letter would hide.
std::string Bytes(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

class CurlNetApiTest : public ::testing::Test {
protected:
    // A leftover callback would make the checks on the scheduler's count see a result that is not
    // theirs.
    void SetUp() override { web_test::DrainScheduler(); }
    void TearDown() override
    {
        // The back end goes first, so its requests are aborted or reported before the queue is
        // drained. The fixture's server is a member and is destroyed only after this, so it
        // outlives the back end.
        Front().setNetApi(nullptr);
        web::SetAfterTransferHookForTests({});
        web_test::DrainScheduler();
    }

    // Makes a new back end current; the front owns it.
    CurlNetApi& Use(CurlNetApi::Settings settings = Quick())
    {
        // The returned reference is good only until the next setNetApi call, since the local
        // pointer ends here.
        auto api = std::make_shared<CurlNetApi>(settings);
        Front().setNetApi(api);
        return *api;
    }
    // The total of 5 s lies below the 10 s that PumpUntil allows by default, so a stuck transfer
    // fails by its own time-out before Settle gives up.
    static CurlNetApi::Settings Quick()
    {
        CurlNetApi::Settings settings;
        settings.connectTimeout = 2s;
        settings.totalTimeout = 5s;
        return settings;
    }

    // Pumps until the request reported and the list is empty again.
    static bool Settle(CurlNetApi& api, const Outcome& outcome)
    {
        // Both conditions are needed: the callback and the removal of the finished request are
        // separate events, and a later check of the count could otherwise still see the old entry.
        return PumpUntil([&] { return outcome.Reported() && api.GetRequestCount() == 0; });
    }

    vexo_test::HttpTestServer server;
};

TEST_F(CurlNetApiTest, TheBodyReachesTheMainThreadAtTheNextPump)
{
    server.Route("/doc", Answer("hello, world\n"));
    CurlNetApi& api = Use();
    auto outcome = Get(server.Url("/doc"));
    // Holds even if the answer is already in, because a finished request leaves the list only when
    // the main thread reaps it.
    EXPECT_EQ(api.GetRequestCount(), 1u);
    // WaitFor does not pump, so the result stays in the queue for the check that follows.
    ASSERT_TRUE(WaitFor([] { return web_test::Scheduler().GetCount() > 0; }));
    EXPECT_FALSE(outcome->Reported()); // posted, not called
    Pump();
    EXPECT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->failures, 0);
    EXPECT_EQ(outcome->body, "hello, world\n");
    EXPECT_TRUE(outcome->onMainThread);
    // The main thread joins and deletes the finished request.
    EXPECT_TRUE(PumpUntil([&] { return api.GetRequestCount() == 0; }));
}

TEST_F(CurlNetApiTest, TwoRequestsReportAtTheirOwnPumps)
{
    auto first = std::make_shared<HttpGate>();
    auto second = std::make_shared<HttpGate>();
    server.Route("/first", Gated("one", first));
    server.Route("/second", Gated("two", second));
    CurlNetApi& api = Use();
    auto one = Get(server.Url("/first"));
    auto two = Get(server.Url("/second"));
    // Both requests must have reached the server before a gate opens; from then on the gates alone
    // decide the order of the answers.
    ASSERT_TRUE(WaitFor([&] { return server.GetRequestCount() == 2; }));
    EXPECT_EQ(api.GetRequestCount(), 2u);
    // The later request is answered first, which shows that neither waits for the other.
    second->open = true;
    ASSERT_TRUE(web_test::PumpOnceWhenPosted());
    EXPECT_EQ(two->body, "two");
    EXPECT_FALSE(one->Reported());
    first->open = true;
    ASSERT_TRUE(Settle(api, *one));
    EXPECT_EQ(one->body, "one");
    EXPECT_EQ(two->successes, 1);
}

TEST_F(CurlNetApiTest, OnlyA2xxAnswerWithinTheSizeLimitSucceeds)
{
    struct Case {
        const char* name;
        HttpReply reply;
        bool succeeds;
    };
    // Exactly this many bytes still succeed; one more fails.
    const std::string limit = Bytes(CurlNetApi::kMaxBodySize);
    // The "moved" row points at /ok, which the first row has already routed. Following the
    // redirect would therefore succeed and add a second request, and both checks would notice.
    const Case cases[] = {
        {"ok", Answer("fine"), true},
        {"empty", Answer(""), true},
        {"no_content", Answer("", 204), true},
        {"not_found", Answer("missing page", 404), false},
        {"server_error", Answer("broken", 500), false},
        {"moved", Redirect(server.Url("/ok")), false},
        {"at_the_limit", Answer(limit), true},
        {"one_byte_over", Answer(limit + "x"), false},
        {"far_over", Answer(Bytes(1 << 20)), false},
        // 2,000 bytes over about half a second.
        {"trickled", Trickled(Bytes(2000), 100, 25), true},
    };
    CurlNetApi& api = Use();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route(std::string("/") + c.name, c.reply);
        // The server counts across all rows, so each row compares against the count from before
        // its own request.
        const int served = server.GetRequestCount();
        auto outcome = Get(server.Url(std::string("/") + c.name));
        ASSERT_TRUE(Settle(api, *outcome));
        EXPECT_EQ(outcome->successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(outcome->failures, c.succeeds ? 0 : 1);
        if (c.succeeds) {
            EXPECT_EQ(outcome->body, c.reply.body);
        }
        // Redirects are not followed: one request per case.
        EXPECT_EQ(server.GetRequestCount(), served + 1);
    }
}

TEST_F(CurlNetApiTest, OnlyWebAddressesStartARequest)
{
    server.Route("/doc", Answer("doc"));
    // The port and the /doc route are real, so an ftp or dict address that was let through would
    // connect to this server and could show in the count after the loop.
    const std::string port = std::to_string(server.GetPort());
    CurlNetApi& api = Use();
    // Refused without a thread; the failure still comes at the next pump.
    for (const std::string& url : {"ftp://127.0.0.1:" + port + "/doc", std::string("file:///etc/hostname"),
                                   std::string(""), std::string("http:/127.0.0.1/doc"), "127.0.0.1:" + port + "/doc",
                                   std::string("http://"), "dict://127.0.0.1:" + port + "/doc"}) {
        SCOPED_TRACE(url);
        auto outcome = Get(url);
        EXPECT_EQ(api.GetRequestCount(), 0u);
        EXPECT_FALSE(outcome->Reported());
        Pump();
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->successes, 0);
    }
    EXPECT_EQ(server.GetRequestCount(), 0);
    // The scheme is read without regard to case.
    auto upper = Get("HTTP://127.0.0.1:" + port + "/doc");
    ASSERT_TRUE(Settle(api, *upper));
    EXPECT_EQ(upper->body, "doc");
    // A port where nothing listens fails on the request's thread.
    auto closed = Get("http://127.0.0.1:" + std::to_string(vexo_test::ClosedLocalPort()) + "/doc");
    // This address passes the scheme check, so unlike the refused ones it does get a thread and an
    // entry in the list.
    ASSERT_TRUE(Settle(api, *closed));
    EXPECT_EQ(closed->failures, 1);
    EXPECT_TRUE(closed->onMainThread);
}

TEST_F(CurlNetApiTest, ARequestStartsOnce)
{
    // The closed gate keeps the request running, so the second StartRequest meets it in flight.
    auto gate = std::make_shared<HttpGate>();
    server.Route("/doc", Gated("doc", gate));
    CurlNetApi& api = Use();
    // Ownership passes to the back end with the successful StartRequest, so the test does not
    // delete it.
    auto* request = new web::AsynchronousRequest(server.Url("/doc"));
    auto outcome = std::make_shared<Outcome>();
    request->successSignal.Connect([outcome](const std::string&) { ++outcome->successes; });
    EXPECT_TRUE(api.StartRequest(request));
    // The list owns the running request: starting it again leaves it alone.
    EXPECT_FALSE(api.StartRequest(request));
    EXPECT_EQ(api.GetRequestCount(), 1u);
    gate->open = true;
    // Without the front the signal is emitted on the request's thread.
    EXPECT_TRUE(PumpUntil([&] { return api.GetRequestCount() == 0; }));
    // Read only once the list is empty: the request's thread has been joined by then and no longer
    // writes the plain int.
    EXPECT_EQ(outcome->successes, 1);
}

TEST_F(CurlNetApiTest, NoExceptionLeavesARequestThread)
{
    server.Route("/doc", Answer("doc"));
    CurlNetApi& api = Use();
    // Slots that throw on the request's thread (which would end the process
    // if anything let it out); the thread still ends and is reaped.
    api.get(
        server.Url("/doc"), [](const std::string&) { throw std::runtime_error("slot"); }, [] {});
    // Throws an int, which a handler for std::exception alone would miss. Both calls go to the
    // back end directly, as the front would move the callbacks to the main thread.
    api.get(
        "http://127.0.0.1:" + std::to_string(vexo_test::ClosedLocalPort()) + "/", [](const std::string&) {},
        [] { throw 42; });
    EXPECT_TRUE(PumpUntil([&] { return api.GetRequestCount() == 0; }));
    // Only the first request counts here; the one to the closed port never reaches this server.
    EXPECT_EQ(server.GetRequestCount(), 1);
}

TEST_F(CurlNetApiTest, AHungServerFailsAtTheTimeOut)
{
    server.Route("/hang", Hanging());
    CurlNetApi::Settings settings = Quick();
    settings.totalTimeout = 400ms;
    CurlNetApi& api = Use(settings);
    const auto start = Clock::now();
    auto outcome = Get(server.Url("/hang"));
    ASSERT_TRUE(Settle(api, *outcome));
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(outcome->failures, 1);
    // The lower bound shows that the time-out ended the request and not an early error. The upper
    // one stays below Quick's 5 s total, so the 400 ms setting must have been used.
    EXPECT_GE(elapsed, 390ms);
    EXPECT_LT(elapsed, 3s);
}

TEST_F(CurlNetApiTest, AConnectionThatDoesNotOpenFailsAtTheConnectTimeOut)
{
    vexo_test::StalledLocalPort stalled;
    CurlNetApi::Settings settings = Quick();
    settings.connectTimeout = 300ms;
    // Longer than the 10 s Settle waits, so only the 300 ms connect time-out can end this request
    // in time.
    settings.totalTimeout = 20s;
    CurlNetApi& api = Use(settings);
    const auto start = Clock::now();
    auto outcome = Get("http://127.0.0.1:" + std::to_string(stalled.GetPort()) + "/");
    ASSERT_TRUE(Settle(api, *outcome));
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(outcome->failures, 1);
    EXPECT_GE(elapsed, 290ms);
    EXPECT_LT(elapsed, 5s);
}

TEST_F(CurlNetApiTest, AnEmptyFailureCallbackHearsNothing)
{
    CurlNetApi& api = Use();
    // The two take different paths: this one fails on its thread, the ftp one is refused before a
    // thread exists.
    auto closed = Get("http://127.0.0.1:" + std::to_string(vexo_test::ClosedLocalPort()) + "/", false);
    auto refused = Get("ftp://127.0.0.1/", false);
    ASSERT_TRUE(PumpUntil([&] { return api.GetRequestCount() == 0; }));
    Pump();
    EXPECT_EQ(web_test::Scheduler().GetCount(), 0u);
    EXPECT_FALSE(closed->Reported());
    EXPECT_FALSE(refused->Reported());
}

TEST_F(CurlNetApiTest, AHundredInstantRequestsLeaveTheListEmpty)
{
    server.Route("/instant", Answer("now"));
    CurlNetApi& api = Use();
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 100; ++i)
        outcomes.push_back(Get(server.Url("/instant")));
    // Asks for exactly one success each, so a request reporting twice keeps this false until the
    // limit passes.
    const auto allReported = [&] {
        for (const auto& o : outcomes)
            if (o->successes != 1)
                return false;
        return true;
    };
    EXPECT_TRUE(PumpUntil([&] { return allReported() && api.GetRequestCount() == 0; }, 30s));
    EXPECT_EQ(server.GetRequestCount(), 100);
}

TEST_F(CurlNetApiTest, DestroyingTheBackEndAbortsHungRequestsWithinTheBound)
{
    server.Route("/hang", Hanging());
    // The game's own time-outs: only the abort can end these transfers.
    CurlNetApi& api = Use(CurlNetApi::Settings{});
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 8; ++i)
        outcomes.push_back(Get(server.Url("/hang")));
    // All eight must be in flight, so that the destruction meets running transfers and not threads
    // still starting.
    ASSERT_TRUE(WaitFor([&] { return server.GetRequestCount() == 8; }));
    EXPECT_EQ(api.GetRequestCount(), 8u);
    const auto start = Clock::now();
    // Drops the last owner, so the destructor runs inside this call and `api` must not be used
    // afterwards.
    Front().setNetApi(nullptr);
    // One bound for all eight: waiting kAbortWait for each in turn would exceed it.
    EXPECT_LT(Clock::now() - start, CurlNetApi::kAbortWait + 500ms);
    // An aborted request reports nothing.
    for (int i = 0; i < 20; ++i) {
        Pump();
        std::this_thread::sleep_for(5ms);
    }
    for (const auto& o : outcomes)
        EXPECT_FALSE(o->Reported());
}

TEST_F(CurlNetApiTest, AThreadOutlivingTheWaitGoesOnDetachedAndFreesItsRequest)
{
    server.Route("/doc", Answer("late"));
    // Atomic because the hook runs on the request's thread while the test reads and sets them.
    std::atomic<bool> stuck{false};
    std::atomic<bool> release{false};
    // Stands for a thread stuck where libcurl does not call back.
    web::SetAfterTransferHookForTests([&] {
        stuck = true;
        WaitFor([&] { return release.load(); }, 20s);
    });
    Use();
    // The callbacks own `token`: it is freed with the request.
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> freed = token;
    auto outcome = std::make_shared<Outcome>();
    Front().get(
        server.Url("/doc"), [token, outcome](const std::string&) { ++outcome->successes; },
        [token, outcome] { ++outcome->failures; });
    // From here only the callbacks hold the token, so `freed` expires when the request has let go
    // of them.
    token.reset();
    ASSERT_TRUE(WaitFor([&] { return stuck.load(); }));
    const auto start = Clock::now();
    Front().setNetApi(nullptr);
    const auto waited = Clock::now() - start;
    // The lower bound proves that the destructor really waited for the stuck thread before giving
    // it up.
    EXPECT_GE(waited, CurlNetApi::kAbortWait - 50ms);
    EXPECT_LT(waited, CurlNetApi::kAbortWait + 1s);
    // The detached thread still needs its request, so the destructor must not have freed it.
    EXPECT_FALSE(freed.expired());
    release = true;
    EXPECT_TRUE(WaitFor([&] { return freed.expired(); }));
    for (int i = 0; i < 10; ++i) {
        Pump();
        std::this_thread::sleep_for(5ms);
    }
    // The transfer was over before the back end went, yet its result must not arrive afterwards.
    EXPECT_FALSE(outcome->Reported());
}

TEST_F(CurlNetApiTest, LibcurlIsInitialisedOnceOnTheMainThread)
{
    server.Route("/doc", Answer("doc"));
    CurlNetApi& first = Use();
    auto outcome = Get(server.Url("/doc"));
    ASSERT_TRUE(Settle(first, *outcome));
    // Replaces and destroys the first back end, so `first` is dangling from here on.
    CurlNetApi& second = Use();
    outcome = Get(server.Url("/doc"));
    ASSERT_TRUE(Settle(second, *outcome));
    // The count is process-wide: it stays 1 after a second back end and after whatever tests ran
    // earlier.
    EXPECT_EQ(web::GetCurlInitialisationCount(), 1);
    EXPECT_EQ(web::GetCurlInitialisationThread(), std::this_thread::get_id());
}

// Does nothing; its address is the marker the test looks for, distinct from SIG_IGN.
void IgnorePipe(int) {}

TEST_F(CurlNetApiTest, TransfersLeaveTheProcessSignalHandlersAlone)
{
    // libcurl, unless told otherwise, ignores SIGPIPE for the duration of a
    // transfer: process-wide, racing every other thread.
    struct sigaction mine = {};
    struct sigaction old = {};
    mine.sa_handler = &IgnorePipe;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(sigaction(SIGPIPE, &mine, &old), 0);
    server.Route("/hang", Hanging());
    Use();
    Get(server.Url("/hang"));
    // The hanging answer keeps the transfer running while the handler is sampled, 20 times at 5
    // ms, about 100 ms.
    ASSERT_TRUE(WaitFor([&] { return server.GetRequestCount() == 1; }));
    bool untouched = true;
    for (int i = 0; i < 20; ++i) {
        struct sigaction now = {};
        // A null new action only reads the current one.
        sigaction(SIGPIPE, nullptr, &now);
        untouched = untouched && now.sa_handler == &IgnorePipe;
        std::this_thread::sleep_for(5ms);
    }
    // The transfer ends before the old handler returns, so the marker is in place for its whole
    // length.
    Front().setNetApi(nullptr);
    sigaction(SIGPIPE, &old, nullptr);
    EXPECT_TRUE(untouched);
}

TEST_F(CurlNetApiTest, HttpsVerifiesThePeerAndTheHostName)
{
    web_test::TlsTestServer tls;
    const std::string port = std::to_string(tls.GetPort());
    // Trusts the server's own self-signed certificate as its authority.
    CurlNetApi::Settings trusting = Quick();
    trusting.caFile = web_test::TlsTestServer::CertificateFile();
    struct Case {
        const char* name;
        CurlNetApi::Settings settings;
        std::string url;
        bool succeeds;
        // Handshakes the server completed so far: an untrusted certificate
        // ends the handshake, a wrong host name is found after it.
        int handshakes;
    };
    // The order matters, as the handshake numbers are running totals: 0, then 1, then 2.
    const Case cases[] = {
        {"self_signed", Quick(), "https://localhost:" + port + "/", false, 0},
        // The certificate names "localhost" only.
        {"wrong_host", trusting, "https://127.0.0.1:" + port + "/", false, 1},
        {"trusted", trusting, "https://localhost:" + port + "/", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurlNetApi& api = Use(c.settings);
        auto outcome = Get(c.url);
        ASSERT_TRUE(Settle(api, *outcome));
        EXPECT_EQ(outcome->successes, c.succeeds ? 1 : 0);
        if (c.succeeds) {
            EXPECT_EQ(outcome->body, web_test::TlsTestServer::kBody);
        }
        // The server counts on its own thread and may lag behind the client's report, so this
        // waits for the number; the exact comparison after it catches a surplus.
        EXPECT_TRUE(WaitFor([&] { return tls.GetHandshakeCount() >= c.handshakes; }, 1s));
        EXPECT_EQ(tls.GetHandshakeCount(), c.handshakes);
    }
}

} // namespace
