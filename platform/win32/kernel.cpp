#include "platform/win32/kernel.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::atomic<bool> g_counterAvailable{true};
std::atomic<bool> g_frequencyAvailable{true};

struct ThreadObject {
    std::thread thread;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool closed = false; // handle closed while running: the thread frees the record
};

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

} // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    cs->impl = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION* cs)
{
    delete static_cast<std::recursive_mutex*>(cs->impl);
    cs->impl = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* cs)
{
    static_cast<std::recursive_mutex*>(cs->impl)->lock();
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs)
{
    return static_cast<std::recursive_mutex*>(cs->impl)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(CRITICAL_SECTION* cs)
{
    static_cast<std::recursive_mutex*>(cs->impl)->unlock();
}

LONG InterlockedIncrement(volatile LONG* target)
{
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(volatile LONG* target)
{
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    DWORD* threadId)
{
    auto* object = new ThreadObject;
    const DWORD id = g_nextThreadId.fetch_add(1);
    try {
        object->thread = std::thread([object, start, parameter, id] {
            t_threadId = id;
            start(parameter);
            bool release;
            {
                std::lock_guard<std::mutex> guard(object->lock);
                object->finished = true;
                object->done.notify_all();
                release = object->closed;
            }
            if (release)
                delete object;
        });
    } catch (...) {
        delete object;
        return nullptr;
    }
    if (threadId)
        *threadId = id;
    return object;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    auto* object = static_cast<ThreadObject*>(handle);
    if (!object)
        return WAIT_FAILED;
    std::unique_lock<std::mutex> guard(object->lock);
    if (milliseconds == INFINITE) {
        object->done.wait(guard, [object] { return object->finished; });
    } else if (!object->done.wait_for(guard, std::chrono::milliseconds(milliseconds),
                                      [object] { return object->finished; })) {
        return WAIT_TIMEOUT;
    }
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE handle)
{
    auto* object = static_cast<ThreadObject*>(handle);
    if (!object)
        return FALSE;
    {
        std::lock_guard<std::mutex> guard(object->lock);
        if (!object->finished) {
            // Still running: it goes on by itself and frees its record when done.
            object->closed = true;
            object->thread.detach();
            return TRUE;
        }
    }
    if (object->thread.joinable())
        object->thread.join();
    delete object;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!g_counterAvailable)
        return FALSE;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!g_counterAvailable || !g_frequencyAvailable) {
        frequency->QuadPart = 0;
        return FALSE;
    }
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

DWORD GetTickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<DWORD>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

void Sleep(DWORD milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace platform::kernel_test {
void SetPerformanceCounterAvailable(bool available) { g_counterAvailable = available; }
void SetPerformanceFrequencyAvailable(bool available) { g_frequencyAvailable = available; }
} // namespace platform::kernel_test
