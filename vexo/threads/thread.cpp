/*
 * Runs a virtual body on a Win32 thread and lets its owner stop and join it. The handle cell marks
 * the state: Start fills it, a successful Join empties it, and a filled cell blocks another Start.
 */
#include "vexo/threads/thread.h"

#include <chrono>

#include "platform/win32/kernel.h"

namespace vexo::threads {

Thread::Thread() = default;

Thread::~Thread()
{
    // Closing the handle neither stops the thread nor waits for it, so a running body must be
    // joined before destruction.
    if (m_handle) {
        CloseHandle(*m_handle);
        m_handle.reset();
    }
}

DWORD Thread::Entry(void* self)
{
    static_cast<Thread*>(self)->Run();
    return 0;
}

bool Thread::Start()
{
    if (m_handle)
        return false;
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, &Thread::Entry, this, 0, &id);
    if (!h)
        return false;
    m_id = id;
    m_handle = std::make_unique<void*>(h);
    return true;
}

void Thread::Join()
{
    if (!m_handle)
        return;
    WaitForSingleObject(*m_handle, INFINITE);
    CloseHandle(*m_handle);
    m_handle.reset();
}

bool Thread::Join(unsigned milliseconds)
{
    if (!m_handle)
        return true;
    if (WaitForSingleObject(*m_handle, milliseconds) != WAIT_OBJECT_0)
        return false;
    CloseHandle(*m_handle);
    m_handle.reset();
    return true;
}

void Thread::RequestStop()
{
    {
        // Without the lock, the request could land between a sleeper's test and its wait, and the
        // notification would be lost.
        std::lock_guard<std::mutex> guard(m_stopLock);
        m_stopRequested.store(true);
    }
    m_stopSignal.notify_all();
}

void Thread::SleepUnlessStopped(unsigned milliseconds)
{
    std::unique_lock<std::mutex> lock(m_stopLock);
    // The predicate also keeps spurious wake-ups from ending the sleep early.
    m_stopSignal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_stopRequested.load(); });
}

std::int32_t AtomicIncrement(volatile std::int32_t* counter)
{
    return InterlockedIncrement(counter);
}

std::int32_t AtomicDecrement(volatile std::int32_t* counter)
{
    return InterlockedDecrement(counter);
}

void Sleep(unsigned milliseconds)
{
    ::Sleep(milliseconds);
}

} // namespace vexo::threads
