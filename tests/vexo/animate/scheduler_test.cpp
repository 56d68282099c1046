// The scheduler of delayed work: posted from any thread, run on the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "vexo/animate/scheduler.h"
#include "tests/support/wait.h"

namespace {

using vexo::animate::Scheduler;

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One scheduler per process: start from an empty queue.
        for (int i = 0; i < 100 && Scheduler::Instance().GetCount() > 0; ++i)
            Scheduler::Instance().Run(1e9f);
    }
    Scheduler& scheduler = Scheduler::Instance();
    std::vector<std::string> log;
};

TEST_F(SchedulerTest, DueTasksRunInPostingOrderAfterTheirDelays)
{
    struct Case {
        float delay;
        int dueInRun; // with runs of 0.1 s
    };
    const Case cases[] = {{0.0f, 1}, {0.1f, 1}, {0.15f, 2}, {0.25f, 3}};
    std::vector<int> ranIn(std::size(cases), 0);
    int run = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        scheduler.Post([&, i] { ranIn[i] = run; }, cases[i].delay);
    for (run = 1; run <= 4; ++run)
        scheduler.Run(0.1f);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ranIn[i], cases[i].dueInRun) << "delay " << cases[i].delay;

    for (const char* name : {"A", "B", "C"})
        scheduler.Post([this, name] { log.push_back(name); }, 0.0f);
    scheduler.Run(0.0f); // delay 0 is due even in a run of no time
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));
    scheduler.Run(0.0f); // an empty queue does nothing
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(SchedulerTest, TaskPostedByATaskWaitsForTheNextRun)
{
    std::function<void()> again = [&] {
        log.push_back("tick");
        if (log.size() < 3)
            scheduler.Post(again, 0.0f);
    };
    scheduler.Post(again, 0.0f);
    scheduler.Run(0.1f);
    EXPECT_EQ(log.size(), 1u);
    scheduler.Run(0.1f);
    EXPECT_EQ(log.size(), 2u);
    scheduler.Run(0.1f);
    scheduler.Run(0.1f);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(SchedulerTest, WorkerThreadsPostWhileATaskRunsWithoutTheLock)
{
    // The task waits for a worker that posts: if the queue were locked while
    // tasks run, the worker could not post and the wait would time out.
    std::promise<void> posted;
    std::thread worker;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    scheduler.Post(
        [&] {
            worker = std::thread([&] {
                scheduler.Post([&] { ranOn = std::this_thread::get_id(); }, 0.0f);
                posted.set_value();
            });
            EXPECT_EQ(posted.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
        },
        0.0f);
    scheduler.Run(0.0f);
    worker.join();
    EXPECT_EQ(ranOn, std::thread::id()); // posted during the run: not run by it
    scheduler.Run(0.0f);
    EXPECT_EQ(ranOn, mainThread);

    // Many threads posting at once lose nothing.
    std::atomic<int> count{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                scheduler.Post([&] { ++count; }, 0.0f);
        });
    // (The posting threads may be slow to start on a busy machine.)
    EXPECT_TRUE(vexo_test::WaitFor("the 2000 posted tasks to run", [&count] { return count >= 2000; },
                                   [this] { scheduler.Run(0.016f); }));
    for (auto& t : threads)
        t.join();
    scheduler.Run(0.016f);
    EXPECT_EQ(count, 2000);
}

TEST_F(SchedulerTest, AFailingTaskStopsTheRunWithoutLosingTheOthers)
{
    scheduler.Post([this] { log.push_back("before"); }, 0.0f);
    scheduler.Post([this] { log.push_back("later"); }, 1.0f);
    scheduler.Post([] { throw std::runtime_error("task failed"); }, 0.0f);
    scheduler.Post([this] { log.push_back("after"); }, 0.0f);
    scheduler.Post(Scheduler::Function(), 0.0f);
    EXPECT_THROW(scheduler.Run(0.5f), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"before"}));
    EXPECT_EQ(scheduler.GetCount(), 3u);
    // The empty function fails as an empty call when it comes due.
    EXPECT_THROW(scheduler.Run(0.0f), std::bad_function_call);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after"}));
    scheduler.Run(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"before", "after", "later"}));
}

} // namespace
