#pragma once
// Pumping the main thread's scheduler in the network tests, always bounded.
#include <chrono>
#include <functional>
#include <thread>

#include "vexo/animate/scheduler.h"

namespace web_test {

inline vexo::animate::Scheduler& Scheduler()
{
    return vexo::animate::Scheduler::Instance();
}

// One pump, as a frame does it.
inline void Pump()
{
    Scheduler().Run(0.0f);
}

// Runs whatever earlier tests left queued.
inline void DrainScheduler()
{
    for (int i = 0; i < 10 && Scheduler().GetCount() > 0; ++i)
        Scheduler().Run(1e6f);
}

// Waits, without pumping, until `done` holds or `limit` passes; true when it held.
inline bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(90))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Pumps every millisecond until `done` holds or `limit` passes; true when it held.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        Pump();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Waits until something is posted to the scheduler (a result of another
// thread), then pumps exactly once.
inline bool PumpOnceWhenPosted(std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    if (!WaitFor([] { return Scheduler().GetCount() > 0; }, limit))
        return false;
    Pump();
    return true;
}

} // namespace web_test
