#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "vexo/nocopy.h"

namespace vexo::threads {

// A thread object with a virtual body. Idle (no thread), running, or joined
// (and then startable again).
class Thread : private Nocopy {
public:
    Thread();
    virtual ~Thread();

    // False when a thread of this object is already running (not yet joined),
    // or when the thread could not be created.
    bool Start();
    // Waits without limit for the running thread, if any, and releases it.
    void Join();
    // Waits at most `milliseconds` (0: only looks); true when no thread runs
    // any more (then released), false when it still runs.
    bool Join(unsigned milliseconds);
    // Sets the stop request (it stays set) and wakes a SleepUnlessStopped.
    void RequestStop();
    bool IsStopRequested() const { return m_stopRequested.load(); }
    std::uint32_t GetId() const { return m_id; }

protected:
    virtual void Run() = 0;
    // For the body: sleeps `milliseconds`, or returns as soon as a stop is
    // requested (at once when one already is), so that a Join after
    // RequestStop does not wait out an idle sleep.
    void SleepUnlessStopped(unsigned milliseconds);

private:
    static std::uint32_t Entry(void* self);

    std::uint32_t m_id = 0;
    std::atomic<bool> m_stopRequested{false};
    std::mutex m_stopLock; // orders the request against a sleeper's test
    std::condition_variable m_stopSignal;
    std::unique_ptr<void*> m_handle; // the thread handle cell; empty when no thread runs
};

// Interlocked counters, returning the new value.
std::int32_t AtomicIncrement(volatile std::int32_t* counter);
std::int32_t AtomicDecrement(volatile std::int32_t* counter);

// Suspends the calling thread.
void Sleep(unsigned milliseconds);

} // namespace vexo::threads
