// The front of HTTP requests over a stand-in back end: the assertions without
// a back end, callbacks posted to the main thread's next pump in arrival
// order, empty callbacks, and the back end's ownership.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sources/Web/AsynchronousRequest.h"
#include "sources/Web/NetworkAccessManager.h"
#include "vexo/gluck.h"
#include "web_test_support.h"

namespace {

using web::NetApi;
using web::NetworkAccessManager;
using web_test::Pump;

// Answers each request on a thread of its own: a URL starting with "ok:"
// succeeds with the rest as body, any other fails. `get` waits for the
// thread, so results arrive in call order.
class ThreadJoiningNetApi : public NetApi {
public:
    explicit ThreadJoiningNetApi(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~ThreadJoiningNetApi() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }

    void get(const std::string& url, SuccessCallback success, FailureCallback failure) override
    {
        // The front always hands over both callbacks.
        wrappersEmpty = wrappersEmpty || !success || !failure;
        std::thread([&] {
            if (url.rfind("ok:", 0) == 0)
                success(url.substr(3));
            else
                failure();
        }).join();
    }

    bool wrappersEmpty = false;

private:
    bool* m_destroyed;
};

class NetworkAccessManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        web_test::DrainScheduler();
        api = std::make_shared<ThreadJoiningNetApi>();
        NetworkAccessManager::Instance().setNetApi(api);
    }
    void TearDown() override { NetworkAccessManager::Instance().setNetApi(nullptr); }

    std::shared_ptr<ThreadJoiningNetApi> api;
};

TEST(NetworkAccessManagerAssertions, NoBackEndAndNoOwnerFailTheirAssertions)
{
    NetworkAccessManager::Instance().setNetApi(nullptr);
    try {
        NetworkAccessManager::Instance().get(
            "http://127.0.0.1/", [](const std::string&) {}, [] {});
        FAIL() << "no assertion";
    } catch (const vexo::Gluck& e) {
        EXPECT_EQ(e.place, "sources/Web/NetworkAccessManager");
        EXPECT_EQ(e.description, "netApi.get()");
    }
    // A request started without a back end fails before any thread exists.
    web::AsynchronousRequest request("http://127.0.0.1/");
    try {
        request.Start();
        FAIL() << "no assertion";
    } catch (const vexo::Gluck& e) {
        EXPECT_EQ(e.place, "sources/Web/AsynchronousRequest");
        EXPECT_EQ(e.description, "netApi");
    }
}

TEST_F(NetworkAccessManagerTest, CallbacksRunOnTheMainThreadAtTheNextPumpInArrivalOrder)
{
    std::vector<std::string> heard;
    const auto mainThread = std::this_thread::get_id();
    bool onMainThread = true;
    auto& front = NetworkAccessManager::Instance();
    front.get(
        "fail:", [&](const std::string&) { heard.push_back("wrong"); },
        [&] {
            onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
            heard.push_back("failure");
        });
    front.get("ok:first body", [&](const std::string& body) {
        onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
        heard.push_back(body);
    });
    front.get("ok:second", [&](const std::string& body) { heard.push_back(body); });
    // Nothing runs inside `get`, on the answering thread.
    EXPECT_TRUE(heard.empty());
    Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"failure", "first body", "second"}));
    EXPECT_TRUE(onMainThread);
    EXPECT_FALSE(api->wrappersEmpty);
}

TEST_F(NetworkAccessManagerTest, EmptyCallbacksPostNothing)
{
    auto& front = NetworkAccessManager::Instance();
    front.get("ok:body", {}, {});
    front.get("fail:", {}, {});
    front.get("fail:", [](const std::string&) {});
    EXPECT_EQ(web_test::Scheduler().GetCount(), 0u);
    EXPECT_FALSE(api->wrappersEmpty);
}

TEST_F(NetworkAccessManagerTest, TheBackEndIsReleasedThroughItsInterface)
{
    bool destroyed = false;
    // Owned only as the interface: the back end's own destructor must run.
    NetApi* asInterface = new ThreadJoiningNetApi(&destroyed);
    NetworkAccessManager::Instance().setNetApi(std::shared_ptr<NetApi>(asInterface));
    api.reset();
    EXPECT_FALSE(destroyed);
    NetworkAccessManager::Instance().setNetApi(std::make_shared<ThreadJoiningNetApi>());
    EXPECT_TRUE(destroyed);
}

} // namespace
