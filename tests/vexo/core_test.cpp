#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/win32/kernel.h"
#include "platform/win32/kernel_test_hooks.h"
#include "vexo/com_handle.h"
#include "vexo/creator.h"
#include "vexo/factory.h"
#include "vexo/gluck.h"
#include "vexo/random.h"
#include "vexo/singleton.h"
#include "vexo/threads/lock.h"
#include "vexo/threads/thread.h"
#include "vexo/time.h"
#include "vexo/wow_ptr.h"
#include "vexo/yacsi/signal.h"

namespace {

TEST(Gluck, AssertionCarriesSourcePathAndExpression)
{
    try {
        int primaryCollection = 0;
        VEXO_ASSERT(primaryCollection);
        FAIL() << "no throw";
    } catch (const vexo::Gluck& g) {
        EXPECT_EQ(g.description, "primaryCollection");
        // The same on every machine: no trace of where the project was checked out.
        EXPECT_EQ(g.place, "tests/vexo/core_test.cpp");
    }
    try {
        throw vexo::GluckBadResource("vexo::xml::Load", "error parsing resource", "data/a.xml");
    } catch (const vexo::Gluck& g) {
        auto* bad = dynamic_cast<const vexo::GluckBadResource*>(&g);
        ASSERT_NE(bad, nullptr);
        EXPECT_EQ(bad->place, "vexo::xml::Load");
        EXPECT_EQ(bad->resource, "data/a.xml");
    }
}

// Every engine error is a std::exception: a caller that catches the one
// root gets the place and the description.
TEST(Gluck, IsAStdExceptionWhoseWhatIsThePlaceAndTheDescription)
{
    const struct {
        std::function<void()> raise;
        const char* what;
    } cases[] = {
        {[] { throw vexo::Gluck("vexo::Window::Create", "CreateWindowEx() failed"); },
         "vexo::Window::Create: CreateWindowEx() failed"},
        {[] { throw vexo::GluckBadResource("vexo::xml::Load", "error parsing resource", "data/a.xml"); },
         "vexo::xml::Load: error parsing resource"},
        {[] { VEXO_ASSERT_AT(1 + 1 == 3, "vexo\\resource\\PrefixAdapter"); },
         "vexo\\resource\\PrefixAdapter: 1 + 1 == 3"},
        {[] { throw vexo::Gluck("", "Gr\u00fc\u00dfe \u20ac"); }, ": Gr\u00fc\u00dfe \u20ac"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << "no throw: " << c.what;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
    }
    // A copy (as a rethrow makes) says the same.
    const vexo::Gluck original("here", "broken");
    const vexo::Gluck copy = original;
    EXPECT_STREQ(copy.what(), "here: broken");
}

// The owning handle of a COM-style object: one Release for each reference it
// was given, whichever way it lets go, and none for what it handed over.
TEST(ComHandle, ReleasesEachReferenceItHoldsOnce)
{
    struct Counted {
        int references = 1;
        int released = 0;
        unsigned long Release()
        {
            ++released;
            return static_cast<unsigned long>(--references);
        }
    };
    Counted a, b, c, d;
    {
        vexo::ComHandle<Counted> held(&a);
        EXPECT_EQ(held.Get(), &a);
        EXPECT_TRUE(held);
        // A creating call writes through Put: what was held goes first.
        Counted** slot = held.Put();
        EXPECT_EQ(a.released, 1);
        EXPECT_FALSE(held);
        *slot = &b;
        EXPECT_EQ(held.Get(), &b);
        vexo::ComHandle<Counted> moved(std::move(held));
        EXPECT_FALSE(held);
        EXPECT_EQ(moved.Get(), &b);
        vexo::ComHandle<Counted> other(&c);
        other = std::move(moved); // c goes, b is held by other
        EXPECT_EQ(c.released, 1);
        EXPECT_EQ(b.released, 0);
        other.Reset(&d);
        EXPECT_EQ(b.released, 1);
        Counted* handed = other.Detach();
        EXPECT_EQ(handed, &d);
        EXPECT_FALSE(other);
        other.Reset(); // nothing held: nothing released
    }
    EXPECT_EQ(a.released, 1);
    EXPECT_EQ(b.released, 1);
    EXPECT_EQ(c.released, 1);
    EXPECT_EQ(d.released, 0);
    {
        vexo::ComHandle<Counted> last(&d);
    }
    EXPECT_EQ(d.released, 1);
}

struct Target : vexo::WowPointable {};

TEST(WowPtr, AllPointersReadNullAfterTargetDies)
{
    auto t = std::make_unique<Target>();
    vexo::WowPtr<Target> a(t.get()), b(t.get());
    auto c = std::make_unique<vexo::WowPtr<Target>>(t.get());
    c.reset(); // destroying one pointer first leaves the others linked
    vexo::WowPtr<Target> d = a;
    d = t.get(); // its own target again: still linked once
    EXPECT_EQ(a.get(), t.get());
    EXPECT_EQ(d.get(), t.get());
    t.reset();
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(d.get(), nullptr);
}

TEST(WowPtr, ReassignMovesBetweenTargets)
{
    Target x;
    auto y = std::make_unique<Target>();
    vexo::WowPtr<Target> p(y.get());
    p = &x;
    y.reset();
    EXPECT_EQ(p.get(), &x);
    p = nullptr;
    EXPECT_FALSE(p);
}

class CountingThread : public vexo::threads::Thread {
public:
    std::atomic<int> runs{0};
    std::atomic<bool> release{false};

protected:
    void Run() override
    {
        ++runs;
        while (!release && !IsStopRequested())
            vexo::threads::Sleep(1);
    }
};

TEST(Thread, StartTwiceWithoutJoinAnswersFalse)
{
    CountingThread c;
    EXPECT_TRUE(c.Start());
    EXPECT_FALSE(c.Start());
    c.RequestStop();
    EXPECT_TRUE(c.IsStopRequested());
    c.Join();
    EXPECT_EQ(c.runs.load(), 1);
    EXPECT_TRUE(c.Start()); // after Join a new thread runs
    c.Join();
    EXPECT_EQ(c.runs.load(), 2);
}

TEST(Thread, BoundedJoinAnswersWhetherTheThreadEnded)
{
    CountingThread c;
    EXPECT_TRUE(c.Join(0)); // none running
    EXPECT_TRUE(c.Start());
    EXPECT_FALSE(c.Join(0));
    EXPECT_FALSE(c.Join(20));
    c.release = true;
    EXPECT_TRUE(c.Join(10000));
    EXPECT_TRUE(c.Start()); // released: startable again
    c.RequestStop();
    c.Join();
    EXPECT_EQ(c.runs.load(), 2);
}

// Idles an hour at a time until asked to stop, as the picture loader idles.
class IdlingThread : public vexo::threads::Thread {
public:
    std::atomic<int> sleeps{0};

protected:
    void Run() override
    {
        while (!IsStopRequested()) {
            ++sleeps;
            SleepUnlessStopped(3600 * 1000);
        }
    }
};

TEST(Thread, StopRequestCutsAnIdleSleepShort)
{
    IdlingThread idle;
    ASSERT_TRUE(idle.Start());
    while (idle.sleeps.load() == 0)
        vexo::threads::Sleep(1);
    EXPECT_FALSE(idle.Join(0));
    idle.RequestStop();
    // Far below the hour the body asked for: the request woke it.
    EXPECT_TRUE(idle.Join(60 * 1000));
    EXPECT_EQ(idle.sleeps.load(), 1);
    // Stop stays requested: a new run of the body ends at once.
    ASSERT_TRUE(idle.Start());
    EXPECT_TRUE(idle.Join(60 * 1000));
    EXPECT_EQ(idle.sleeps.load(), 1);
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    vexo::threads::Mutex m;
    int value = 0;
    {
        vexo::threads::ScopedLock a(m);
        vexo::threads::ScopedLock b(m);
        value = 1;
    }
    class Adder : public vexo::threads::Thread {
    public:
        Adder(vexo::threads::Mutex& m, int& v) : m_(m), v_(v) {}
        vexo::threads::Mutex& m_;
        int& v_;
        void Run() override
        {
            for (int i = 0; i < 10000; ++i) {
                vexo::threads::ScopedLock l(m_);
                ++v_;
            }
        }
    } t1(m, value), t2(m, value);
    t1.Start();
    t2.Start();
    t1.Join();
    t2.Join();
    EXPECT_EQ(value, 20001);
    std::int32_t counter = 0;
    EXPECT_EQ(vexo::threads::AtomicIncrement(&counter), 1);
    EXPECT_EQ(vexo::threads::AtomicDecrement(&counter), 0);
}

TEST(Time, FallsBackToMillisecondsWithoutCounter)
{
    EXPECT_DOUBLE_EQ(vexo::GetSecondsPerTick(), 1e-9);
    platform::kernel_test::SetPerformanceFrequencyAvailable(false);
    EXPECT_DOUBLE_EQ(vexo::GetSecondsPerTick(), 0.001);
    platform::kernel_test::SetPerformanceFrequencyAvailable(true);
    platform::kernel_test::SetPerformanceCounterAvailable(false);
    const auto t0 = vexo::GetTicks();
    vexo::threads::Sleep(20);
    const auto t1 = vexo::GetTicks();
    platform::kernel_test::SetPerformanceCounterAvailable(true);
    EXPECT_GE(t1 - t0, 15u);
    EXPECT_LT(t1 - t0, 2000u); // milliseconds, not nanoseconds
}

TEST(Random, FollowsTheClassicSequence)
{
    vexo::SeedRand(1);
    EXPECT_EQ(vexo::Rand(), 41);
    EXPECT_EQ(vexo::Rand(), 18467);
    EXPECT_EQ(vexo::Rand(), 6334);
    vexo::SeedRand(1);
    EXPECT_EQ(vexo::Rand(), 41);
}

struct Listener {
    std::vector<std::string>* log;
    void A(int v) { log->push_back("plainA" + std::to_string(v)); }
    void B() { log->push_back("plainB"); }
    void C(int v) { log->push_back("plainC" + std::to_string(v)); }
};

TEST(Signal, PlainSlotsFirstThenCallablesInConnectionOrder)
{
    std::vector<std::string> log;
    Listener l{&log};
    yacsi::Signal<int> s;
    s.Connect([&](int v) { log.push_back("call1_" + std::to_string(v)); });
    s.ConnectPlain(&l, &Listener::A);
    s.Connect([&] { log.push_back("call2"); }); // fewer arguments
    s.ConnectPlain(&l, &Listener::B);
    s.ConnectPlain(&l, &Listener::C); // third plain slot: overflow list
    s(7);
    EXPECT_EQ(log, (std::vector<std::string>{"plainA7", "plainB", "plainC7", "call1_7", "call2"}));
}

TEST(Signal, ScopedConnectionDisconnects)
{
    std::vector<std::string> log;
    Listener l{&log};
    yacsi::Signal<int> s;
    {
        yacsi::ScopedConnection c1 = s.ConnectPlain(&l, &Listener::A);
        yacsi::ScopedConnection c2 = s.Connect([&](int) { log.push_back("call"); });
        s.ConnectPlain(&l, &Listener::C);
        s(1);
    }
    s(2);
    EXPECT_EQ(log, (std::vector<std::string>{"plainA1", "plainC1", "call", "plainC2"}));
    // A connection outliving its signal does nothing.
    yacsi::Connection late;
    {
        yacsi::Signal<> t;
        late = t.Connect([] {});
    }
    late.Disconnect();
    EXPECT_FALSE(late.IsConnected());
}

TEST(Signal, SlotMayDisconnectItselfDuringEmission)
{
    yacsi::Signal<> s;
    int calls = 0;
    yacsi::Connection self;
    self = s.Connect([&] {
        ++calls;
        self.Disconnect();
    });
    s.Connect([&] { ++calls; });
    s();
    s();
    EXPECT_EQ(calls, 3);
}

TEST(Signal, SlotDisconnectingItselfKeepsItsStateUntilItReturns)
{
    yacsi::Signal<> s;
    auto state = std::make_shared<int>(5);
    std::weak_ptr<int> watch = state;
    bool aliveAfterDisconnect = false;
    yacsi::Connection self;
    self = s.Connect([state, &self, &watch, &aliveAfterDisconnect] {
        self.Disconnect();
        // The running slot (and what it captured) must still exist here.
        aliveAfterDisconnect = !watch.expired();
    });
    state.reset();
    s();
    EXPECT_TRUE(aliveAfterDisconnect);
    EXPECT_TRUE(watch.expired()); // released once the emission is over
    EXPECT_TRUE(s.empty());
}

TEST(Signal, SlotMayClearTheWholeSignalDuringEmission)
{
    // Plain slots in the inline pair and in the overflow list, then a
    // callable: a slot in the overflow list disconnects everything, so no
    // later slot runs and the signal ends empty.
    struct CountingThread {
        yacsi::Signal<>* signal;
        int calls = 0;
        void Count() { ++calls; }
        void ClearAll()
        {
            ++calls;
            signal->DisconnectAll();
        }
    };
    yacsi::Signal<> s;
    CountingThread c{&s};
    s.ConnectPlain(&c, &CountingThread::Count);
    s.ConnectPlain(&c, &CountingThread::Count);
    s.ConnectPlain(&c, &CountingThread::ClearAll);
    s.ConnectPlain(&c, &CountingThread::Count);
    int callables = 0;
    s.Connect([&] { ++callables; });
    s();
    EXPECT_EQ(c.calls, 3);
    EXPECT_EQ(callables, 0);
    EXPECT_TRUE(s.empty());
    s();
    EXPECT_EQ(c.calls, 3);
    // The cleared signal takes new slots as usual.
    s.ConnectPlain(&c, &CountingThread::Count);
    s();
    EXPECT_EQ(c.calls, 4);
}

TEST(Signal, EmptyCallableThrows)
{
    yacsi::Signal<> s;
    s.Connect(std::function<void()>());
    EXPECT_THROW(s(), std::bad_function_call);
}

struct Product {
    virtual ~Product() = default;
    virtual int Kind() const = 0;
};
struct One : Product {
    int Kind() const override { return 1; }
};
struct Products : vexo::Factory<Product, Products> {
    Products() { Register<One>("One"); }
};

TEST(Factory, CreatesByNameOrNothing)
{
    auto p = Products::Instance().Create("One");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Kind(), 1);
    EXPECT_EQ(Products::Instance().Create("Two"), nullptr);
    EXPECT_EQ(&Products::Instance(), &Products::Instance());
}

} // namespace
