/*
 * Implements the kernel calls on pthread-backed C++ primitives and the POSIX monotonic clock. A
 * thread handle points to a heap record shared by the new thread, its waiters and the closer; the
 * record's lock decides whether CloseHandle or the finishing thread frees it. Critical sections
 * keep a recursive mutex behind their opaque pointer, so initialisation has to come first. The
 * counter functions consult atomic switches that the test hooks set, while the tick count reads
 * the real clock regardless. The code page functions convert between UTF-8 and wide text one code
 * point at a time, and with a target size of 0 they only count.
 */
#include "platform/win32/kernel.h"
#include "platform/win32/kernel_test_hooks.h"

#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "unicode/utf8.h"

namespace {

std::atomic<bool> g_counterAvailable{true};
std::atomic<bool> g_frequencyAvailable{true};
// Tests may replace the counter by one they advance themselves.
std::atomic<bool> g_virtualCounter{false};
std::atomic<long long> g_virtualTicks{0};

// Shared between the running thread and the holder of the handle; lock guards finished and closed.
struct ThreadObject {
    std::thread thread;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    bool closed = false; // handle closed while running: the thread frees the record
};

// Starts at 1 because 0 in t_threadId marks a thread that has no id yet.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

} // namespace

void InitializeCriticalSection(CRITICAL_SECTION* cs)
{
    // The other critical section calls use impl unchecked, so this must run before them.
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

// Also succeeds when the calling thread already owns the section; each success needs its own
// LeaveCriticalSection.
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

// Unlike the increment and decrement, this returns the value held before the call.
LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

// Security, stack size and flags are ignored, so the thread starts at once. The return value of
// start is dropped, and a wait learns only that the thread ended.
HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD,
                    DWORD* threadId)
{
    auto* object = new ThreadObject;
    // Taken before the thread exists so that the lambda can carry it; a failed creation still uses
    // up the number.
    const DWORD id = g_nextThreadId.fetch_add(1);
    try {
        object->thread = std::thread([object, start, parameter, id] {
            // Set before start runs, so GetCurrentThreadId inside it agrees with the id handed to
            // the creator.
            t_threadId = id;
            start(parameter);
            bool release;
            {
                std::lock_guard<std::mutex> guard(object->lock);
                object->finished = true;
                // Notified under the lock: a woken waiter cannot go on to close the handle and
                // free the record while done is still in use here.
                object->done.notify_all();
                release = object->closed;
            }
            // Decided from the copy and done after the guard's scope, since the lock is a member
            // of the record being deleted.
            if (release)
                delete object;
        });
    } catch (...) {
        delete object;
        return nullptr;
    }
    // The new thread may already be running, or finished, when this is stored.
    if (threadId)
        *threadId = id;
    return object;
}

// Waiting does not reset finished, so later waits on the same open handle succeed at once. A
// timeout of 0 just tests the state.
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
            // The record will be deleted by the thread itself, and destroying a std::thread that
            // is still joinable would terminate the program.
            object->thread.detach();
            return TRUE;
        }
    }
    // finished is set shortly before the thread leaves the lambda; joining makes sure it no longer
    // touches the record.
    if (object->thread.joinable())
        object->thread.join();
    delete object;
    return TRUE;
}

DWORD GetCurrentThreadId()
{
    // Threads not made by CreateThread, such as the main one, draw an id on their first call and
    // keep it.
    if (t_threadId == 0)
        t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!g_counterAvailable)
        return FALSE;
    if (g_virtualCounter) {
        count->QuadPart = g_virtualTicks.load();
        return TRUE;
    }
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanosecond ticks, matching the frequency of 1000000000: 2 s and 5 ns give 2000000005.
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
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days: 5 s and 250000000
    // ns give 5250, but 4294968 s gives 704.
    return static_cast<DWORD>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u + ts.tv_nsec / 1000000);
}

void Sleep(DWORD milliseconds)
{
    // INFINITE suspends the thread for good: signals run their handlers and
    // the thread sleeps on.
    if (milliseconds == INFINITE) {
        for (;;)
            pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace platform::kernel_test {
void SetPerformanceCounterAvailable(bool available) { g_counterAvailable = available; }
void SetPerformanceFrequencyAvailable(bool available) { g_frequencyAvailable = available; }
void SetVirtualCounter(bool on, long long start)
{
    // Stored before the switch goes on, so a reader that sees the virtual counter enabled does not
    // get older ticks.
    g_virtualTicks = start;
    g_virtualCounter = on;
}
void AdvanceVirtualCounter(double seconds)
{
    // The cast truncates towards zero, so half a tick is added away from zero first: 1.6 ticks
    // become 2, and -1.6 become -2.
    g_virtualTicks += static_cast<long long>(seconds * 1e9 + (seconds < 0 ? -0.5 : 0.5));
}
} // namespace platform::kernel_test

// ---- Code pages ----

namespace {

bool IsUtf8CodePage(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_UTF8;
}

} // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceLength,
                        wchar_t* target, int targetLength)
{
    if (!IsUtf8CodePage(codePage) || !source || sourceLength == 0 || sourceLength < -1 ||
        targetLength < 0 || (targetLength > 0 && !target))
        return 0;
    if (sourceLength == -1) {
        std::size_t n = 0;
        while (source[n] != '\0')
            ++n;
        // The terminator is counted as well, and n + 1 has to fit in an int.
        if (n >= 0x7FFFFFFF)
            return 0;
        sourceLength = static_cast<int>(n) + 1;
    }
    int written = 0;
    // Each pass drops one decoded sequence, so its length must be at least 1 for the loop to end.
    // "é" with length -1 is 3 bytes and yields 2 units, the terminator included.
    for (std::string_view rest(source, static_cast<std::size_t>(sourceLength)); !rest.empty();) {
        const unicode::Utf8Sequence sequence = unicode::DecodeUtf8Sequence(rest);
        rest.remove_prefix(sequence.length);
        if (!sequence.valid && (flags & MB_ERR_INVALID_CHARS))
            return 0;
        if (targetLength > 0) {
            // Checked only when another character is due, so an exact fit succeeds. On failure the
            // characters stored so far stay in the target.
            if (written == targetLength)
                return 0;
            target[written] = static_cast<wchar_t>(sequence.codePoint);
        }
        ++written;
    }
    return written;
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* source, int sourceLength,
                        char* target, int targetLength, const char*, BOOL* usedDefaultChar)
{
    if (!IsUtf8CodePage(codePage) || !source || sourceLength == 0 || sourceLength < -1 ||
        targetLength < 0 || (targetLength > 0 && !target))
        return 0;
    // Reset only after the arguments pass; a rejected call leaves it untouched.
    if (usedDefaultChar)
        *usedDefaultChar = FALSE;
    if (sourceLength == -1) {
        std::size_t n = 0;
        while (source[n] != L'\0')
            ++n;
        if (n >= 0x7FFFFFFF)
            return 0;
        sourceLength = static_cast<int>(n) + 1;
    }
    int written = 0;
    for (int i = 0; i < sourceLength; ++i) {
        const auto c = static_cast<char32_t>(source[i]);
        if (!unicode::IsScalarValue(c) && (flags & WC_ERR_INVALID_CHARS))
            return 0;
        std::string bytes;
        unicode::AppendUtf8(bytes, c);
        const int n = static_cast<int>(bytes.size());
        if (targetLength > 0) {
            // A character is stored whole or not at all: with 4 bytes of room, 3 used and a 2-byte
            // character next, the call fails.
            if (targetLength - written < n)
                return 0;
            for (int k = 0; k < n; ++k)
                target[written + k] = bytes[k];
        }
        // Matters when only counting: a character can take several bytes, so the total could pass
        // the int range although sourceLength does not.
        if (written > 0x7FFFFFFF - n)
            return 0;
        written += n;
    }
    return written;
}
