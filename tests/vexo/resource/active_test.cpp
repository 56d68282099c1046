/*
 * Drives the background resource loader with a scripted provider that can block inside the opening
 * of one name, so that a test decides when the loader thread is busy and what waits behind it.
 * Constructing a resource queues it; the test then polls or waits for completion and checks which
 * thread opened which name, and how often. A test that holds the loader thread has to release it
 * before anything that waits for that thread can finish. The last test has no loader service, so
 * waiting does the load itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vexo/gluck.h"
#include "vexo/resource/active.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace vfs = vexo::filesystem;
namespace res = vexo::resource;

namespace {

// Waits for a condition with a generous bound; false when it never held.
template <class Condition>
bool Eventually(Condition condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    // The condition is tested before the clock, so one that already holds returns at once and the
    // bound only costs time in a failing run.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Serves fixed contents by name, records which thread opened what, and can
// hold the opening of one name until the test lets it go.
class Scripted : public res::ResourceProvider {
public:
    // Takes no lock, so contents must be in place before another thread can call Open. The fixture
    // fills them before any resource exists.
    void Set(const std::string& name, const std::string& content) { m_contents[name] = content; }

    void Hold(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held = name;
        m_released = false;
    }
    void ReleaseHold()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    bool HoldReached()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_holdReached;
    }

    int Opens(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        int count = 0;
        for (const auto& [opened, thread] : m_opens)
            count += opened == name;
        return count;
    }
    // Gives the thread of the first opening only. A name never opened gives the default id, which
    // equals no running thread.
    std::thread::id OpenedBy(const std::string& name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& [opened, thread] : m_opens)
            if (opened == name)
                return thread;
        return std::thread::id();
    }

    std::unique_ptr<res::Resource> Open(const vfs::String& name) override
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // Recorded before the hold and the lookup, so a blocked opening and one that finds nothing
        // both count in Opens.
        m_opens.emplace_back(name.str(), std::this_thread::get_id());
        if (name == m_held) {
            m_holdReached = true;
            // The wait gives up the lock, which lets the test call HoldReached and ReleaseHold,
            // and other threads open other names. The predicate covers spurious wakeups, and a
            // release that came first passes straight through.
            m_changed.wait(guard, [this] { return m_released; });
        }
        auto it = m_contents.find(name.str());
        if (it == m_contents.end())
            return nullptr;
        return std::make_unique<res::Memory>(it->second.data(), it->second.size());
    }
    vfs::String Resolve(const vfs::String&) override { return vfs::String(); }

private:
    std::map<std::string, std::string> m_contents;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_held;
    bool m_released = true;
    bool m_holdReached = false;
    std::vector<std::pair<std::string, std::thread::id>> m_opens;
};

// The background loader with a root that reaches the scripted provider.
struct Services : res::ActiveMultithreaded::Creator {
    // Manager::Creator can be initialised from here because it is a virtual base, so it is built
    // before the loader's part. The root refers to the scripted provider without owning it, so
    // that provider must outlive the service.
    explicit Services(Scripted& scripted)
        : res::Manager::Creator([&scripted] {
              auto root = std::make_unique<res::PriorityProvider>();
              root->AddUnowned(scripted);
              return root;
          })
    {
    }
};

std::string Data(res::ActiveMultithreaded& resource)
{
    std::string out(static_cast<std::size_t>(resource.GetSize()), '\0');
    resource.Seek(0);
    resource.Read(out.data(), resource.GetSize());
    return out;
}

class Loader : public ::testing::Test {
protected:
    Loader()
    {
        scripted.Set("a.png", "alpha");
        scripted.Set("b.png", "bravo");
        scripted.Set("c.png", "charlie");
        scripted.Set("slow.png", "slow content");
    }

    // Holds the loader thread inside the load of "slow.png".
    std::unique_ptr<res::ActiveMultithreaded> Busy()
    {
        // The hold comes before the construction, since the loader thread may open the name as
        // soon as it is queued. Returning only once the hold is reached means that later resources
        // really do queue behind this one.
        scripted.Hold("slow.png");
        auto slow = std::make_unique<res::ActiveMultithreaded>(vfs::String("slow.png"));
        EXPECT_TRUE(Eventually([&] { return scripted.HoldReached(); }));
        return slow;
    }

    // Declared before the service, so it is destroyed after it and outlives the loader thread that
    // calls it.
    Scripted scripted;
    std::unique_ptr<Services> services = std::make_unique<Services>(scripted);
};

TEST_F(Loader, QueuedResourcesAreReadWholeOnTheLoaderThread)
{
    res::ActiveMultithreaded a(vfs::String("a.png")), b(vfs::String("b.png")), missing(vfs::String("none.png"));
    EXPECT_TRUE(Eventually([&] { return a.IsDone() && b.IsDone() && missing.IsDone(); }));
    EXPECT_TRUE(a.IsOk());
    EXPECT_EQ(Data(a), "alpha");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), 5), "bravo");
    EXPECT_NE(scripted.OpenedBy("a.png"), std::this_thread::get_id());
    EXPECT_EQ(scripted.OpenedBy("a.png"), scripted.OpenedBy("b.png"));

    EXPECT_FALSE(missing.IsOk());
    EXPECT_EQ(missing.GetSize(), 0);
    EXPECT_EQ(missing.GetData(), nullptr);

    // Reads stay inside the data.
    char buffer[8];
    // With the 5 bytes of "alpha", position 3 leaves 2 to read. From the end, -2 goes back to 3,
    // reading 'h' moves to 4, and -9 is cut to -4. Seeking to 100 stops at 5.
    a.Seek(3);
    EXPECT_EQ(a.Read(buffer, 8), 2);
    EXPECT_EQ(a.Skip(5), 0);
    EXPECT_EQ(a.Skip(-2), -2); // backward, never before the start
    EXPECT_EQ(a.Read(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'h');
    EXPECT_EQ(a.Skip(-9), -4);
    EXPECT_EQ(a.Tell(), 0);
    a.Seek(100);
    EXPECT_EQ(a.Tell(), 5);
}

TEST_F(Loader, ResourceDestroyedWhileQueuedIsNeverOpened)
{
    auto slow = Busy();
    auto doomed = std::make_unique<res::ActiveMultithreaded>(vfs::String("b.png"));
    doomed.reset();
    res::ActiveMultithreaded after(vfs::String("c.png"));
    scripted.ReleaseHold();
    // The queue is first in, first out: once "c.png" is loaded, "b.png" would have been too.
    EXPECT_TRUE(Eventually([&] { return after.IsDone(); }));
    EXPECT_TRUE(slow->IsDone());
    EXPECT_EQ(scripted.Opens("b.png"), 0);
    EXPECT_EQ(Data(*slow), "slow content");
}

TEST_F(Loader, WaitOnTheResourceBeingLoadedBlocksAndDoesNotLoadAgain)
{
    auto slow = Busy();
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        slow->Wait();
        returned = true;
    });
    // The pause gives a Wait that returns too early time to show itself; a waiter that starts late
    // still passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned.load()); // still inside the load on the loader thread
    scripted.ReleaseHold();
    waiter.join();
    EXPECT_TRUE(slow->IsDone());
    EXPECT_TRUE(slow->IsOk());
    EXPECT_EQ(Data(*slow), "slow content");
    EXPECT_EQ(scripted.Opens("slow.png"), 1);
}

TEST_F(Loader, WaitOnAQueuedResourceLoadsItOnTheCallingThread)
{
    auto slow = Busy();
    res::ActiveMultithreaded queued(vfs::String("b.png"));
    queued.Wait();
    EXPECT_TRUE(queued.IsDone());
    EXPECT_EQ(Data(queued), "bravo");
    // The loader thread is stuck in "slow.png", so Wait can finish only by loading here.
    EXPECT_EQ(scripted.OpenedBy("b.png"), std::this_thread::get_id());
    scripted.ReleaseHold();
    res::ActiveMultithreaded after(vfs::String("c.png"));
    EXPECT_TRUE(Eventually([&] { return after.IsDone(); }));
    EXPECT_EQ(scripted.Opens("b.png"), 1); // the thread never saw it
    queued.Wait(); // done already: nothing more
    EXPECT_EQ(scripted.Opens("b.png"), 1);
}

TEST_F(Loader, TeardownStopsAfterTheLoadInProgressAndLeavesTheQueueUnloaded)
{
    auto slow = Busy();
    auto b = std::make_unique<res::ActiveMultithreaded>(vfs::String("b.png"));
    auto c = std::make_unique<res::ActiveMultithreaded>(vfs::String("c.png"));
    std::thread teardown([&] { services.reset(); });
    // The service is gone from view only after its thread was told to stop.
    EXPECT_TRUE(Eventually([] { return !res::ActiveMultithreaded::HasLoader(); }));
    // Released only after the stop was signalled; earlier, the loader could finish "slow.png" and
    // go on to "b.png".
    scripted.ReleaseHold();
    teardown.join();
    EXPECT_TRUE(slow->IsDone());
    EXPECT_FALSE(b->IsDone());
    EXPECT_FALSE(c->IsDone());
    EXPECT_EQ(scripted.Opens("b.png"), 0);
    EXPECT_EQ(scripted.Opens("c.png"), 0);
    // Destroyed after the service is gone: their cancel does nothing.
    b.reset();
    c.reset();
}

TEST_F(Loader, ASecondServiceIsRefusedAndTheFirstKeepsWorking)
{
    try {
        // The refusal is thrown after the Manager::Creator base was built, so unwinding destroys
        // that base and the first root is back in place for the load below.
        res::ActiveMultithreaded::Creator second;
        ADD_FAILURE() << "no refusal";
    } catch (const vexo::Gluck& g) {
        EXPECT_EQ(g.place, "vexo::resource::ActiveMultithreaded::Creator::Creator");
        EXPECT_EQ(g.description, "ActiveMultithreadedLoader::loader already exist");
    }
    res::ActiveMultithreaded a(vfs::String("a.png"));
    EXPECT_TRUE(Eventually([&] { return a.IsDone(); }));
    EXPECT_EQ(Data(a), "alpha");
}

TEST(LoaderWithoutService, WaitLoadsOnTheCallingThread)
{
    Scripted scripted;
    scripted.Set("a.png", "alpha");
    res::Manager::Creator resources([&scripted] {
        auto root = std::make_unique<res::PriorityProvider>();
        root->AddUnowned(scripted);
        return root;
    });
    res::ActiveMultithreaded a(vfs::String("a.png"));
    EXPECT_FALSE(a.IsDone());
    a.Wait();
    EXPECT_TRUE(a.IsDone());
    EXPECT_EQ(Data(a), "alpha");
}

} // namespace
