// The per-frame pump: scheduled work first, then souls in registration
// order, then the deletions queued during the frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vexo/animate/scheduler.h"
#include "vexo/animate/soul.h"
#include "vexo/gluck.h"

namespace {

using vexo::animate::Scheduler;
using vexo::animate::Soul;

std::vector<std::string> g_log;
int g_destroyed = 0;

class SoulProbe : public Soul {
public:
    SoulProbe(std::string name, bool registerNow = true) : Soul(registerNow), m_name(std::move(name)) {}
    ~SoulProbe() override
    {
        ++g_destroyed;
        g_log.push_back("~" + m_name);
        if (onDestroy)
            onDestroy();
    }
    void update(float) override
    {
        g_log.push_back(m_name);
        if (onUpdate) {
            auto action = onUpdate;
            action();
        }
    }

    std::function<void()> onUpdate;
    std::function<void()> onDestroy;

private:
    std::string m_name;
};

class Pump : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        g_destroyed = 0;
    }
    std::vector<std::string> Frame()
    {
        g_log.clear();
        Soul::Creator::Update(0.016f);
        return g_log;
    }
    Soul::Creator lists;
};

using Log = std::vector<std::string>;

TEST_F(Pump, SecondCreatorIsRefused)
{
    try {
        Soul::Creator again;
        FAIL() << "no throw";
    } catch (const vexo::Gluck& gluck) {
        EXPECT_EQ(gluck.place, "vexo::animate::Soul::Creator::Creator");
        EXPECT_EQ(gluck.description, "Souls already created");
    }
    SoulProbe a("A");
    EXPECT_EQ(Frame(), Log({"A"})); // the existing lists are untouched
}

TEST_F(Pump, ScheduledWorkFirstThenSoulsInRegistrationOrder)
{
    SoulProbe a("A"), b("B"), c("C");
    SoulProbe dormant("D", false);
    Scheduler::Instance().Post([] { g_log.push_back("task"); }, 0.0f);
    EXPECT_EQ(Frame(), Log({"task", "A", "B", "C"}));

    dormant.SetActive(true);
    dormant.SetActive(true);
    EXPECT_EQ(Frame(), Log({"A", "B", "C", "D"}));
    a.SetActive(false);
    a.SetActive(false);
    EXPECT_FALSE(a.IsRegistered());
    a.SetActive(true);
    EXPECT_EQ(Frame(), Log({"B", "C", "D", "A"}));
}

TEST_F(Pump, LeavingAndJoiningDuringThePump)
{
    SoulProbe a("A"), b("B"), c("C");
    SoulProbe* late = nullptr;
    SoulProbe* last = nullptr;
    b.onUpdate = [&] { b.SetActive(false); };
    a.onUpdate = [&] {
        if (late)
            return;
        late = new SoulProbe("late");
        late->onUpdate = [&] {
            if (!last)
                last = new SoulProbe("last");
        };
    };
    // B leaves during its own update: C still runs. A soul made while the
    // first runs is updated in the same pump; one made while the last runs
    // waits for the next pump.
    EXPECT_EQ(Frame(), Log({"A", "B", "C", "late"}));
    EXPECT_EQ(Frame(), Log({"A", "C", "late", "last"}));
    delete late;
    delete last;
}

TEST_F(Pump, DestroyingTheNextSoulDuringThePumpSkipsIt)
{
    SoulProbe a("A");
    auto* b = new SoulProbe("B");
    SoulProbe c("C");
    b->DeleteLater(); // queued and then destroyed by someone else: never freed twice
    a.onUpdate = [&] {
        delete b;
        b = nullptr;
    };
    EXPECT_EQ(Frame(), Log({"A", "~B", "C"}));
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(Frame(), Log({"A", "C"}));
}

TEST_F(Pump, DeleteLaterDeletesOnceAtTheEndOfThePump)
{
    SoulProbe a("A");
    auto* b = new SoulProbe("B");
    auto* chained = new SoulProbe("chained", false);
    SoulProbe c("C");
    b->onUpdate = [&] {
        b->DeleteLater();
        b->DeleteLater();
    };
    // A destructor run at the end of the pump may queue another soul: it goes in the same pump.
    b->onDestroy = [&] { chained->DeleteLater(); };
    EXPECT_EQ(Frame(), Log({"A", "B", "C", "~B", "~chained"}));
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(Frame(), Log({"A", "C"}));

    // Queued outside a pump: deleted at the end of the next one, after being updated once more.
    auto* d = new SoulProbe("D");
    d->DeleteLater();
    EXPECT_EQ(Frame(), Log({"A", "C", "D", "~D"}));
}

TEST_F(Pump, AnErrorLeavesThePumpAndKeepsTheQueuedDeletions)
{
    SoulProbe a("A"), c("C");
    auto* b = new SoulProbe("B", false);
    b->DeleteLater();
    a.onUpdate = [] { throw vexo::Gluck("test", "update failed"); };
    EXPECT_THROW(Frame(), vexo::Gluck);
    EXPECT_EQ(g_log, Log({"A"}));
    a.onUpdate = nullptr;
    EXPECT_EQ(Frame(), Log({"A", "C", "~B"}));
}

} // namespace
