#include "vexo/resource/active.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <new>

#include "platform/dump/dump.h"
#include "vexo/gluck.h"
#include "vexo/nocopy.h"
#include "vexo/service_trace.h"
#include "vexo/threads/lock.h"
#include "vexo/threads/thread.h"

namespace vexo::resource {

// The loader thread: takes queued resources one at a time, oldest first, and
// reads each whole; sleeps 100 ms when the queue is empty (a stop request
// cuts the sleep short, so shutting down waits for a load in progress at
// most, never for the idle sleep). The queue lock
// guards the queue and the hand-over of the current resource; the work lock
// is held while a load runs (and during the idle sleep), so a cancel either
// removes a queued entry or waits for the one load in progress.
class ActiveMultithreadedLoader : public threads::Thread {
public:
    ActiveMultithreadedLoader() { Start(); }

    ~ActiveMultithreadedLoader() override
    {
        RequestStop();
        Join();
        threads::ScopedLock guard(m_queueLock);
        m_queue.clear(); // the resources are not ours
    }

    void Enqueue(ActiveMultithreaded* resource)
    {
        threads::ScopedLock guard(m_queueLock);
        m_queue.push_back(resource);
    }

    // Queue lock, then work lock; the thread never holds both.
    void Cancel(ActiveMultithreaded* resource)
    {
        threads::ScopedLock queue(m_queueLock);
        if (m_current.load(std::memory_order_acquire) == resource) {
            threads::ScopedLock work(m_workLock);
            m_current.store(nullptr, std::memory_order_release);
        }
        // Also when it matched as current: a finished resource's address may
        // have been reused by a new one before the thread cleared it.
        auto it = std::find(m_queue.begin(), m_queue.end(), resource);
        if (it != m_queue.end())
            m_queue.erase(it);
    }

protected:
    void Run() override
    {
        while (!IsStopRequested()) {
            {
                threads::ScopedLock queue(m_queueLock);
                if (!m_queue.empty()) {
                    m_current.store(m_queue.front(), std::memory_order_release);
                    m_queue.pop_front();
                }
            }
            threads::ScopedLock work(m_workLock);
            // Read again under the work lock: a cancel in between clears it.
            if (ActiveMultithreaded* resource = m_current.load(std::memory_order_acquire)) {
                resource->Load();
                m_current.store(nullptr, std::memory_order_release);
            } else {
                SleepUnlessStopped(100);
            }
        }
    }

private:
    threads::Mutex m_queueLock;
    threads::Mutex m_workLock;
    std::list<ActiveMultithreaded*> m_queue;
    std::atomic<ActiveMultithreaded*> m_current{nullptr};
};

namespace {
std::atomic<ActiveMultithreadedLoader*> g_loader{nullptr};
} // namespace

ActiveMultithreaded::ActiveMultithreaded(const filesystem::String& name, std::int32_t maxSize)
    : m_name(name), m_maxSize(maxSize)
{
    if (ActiveMultithreadedLoader* loader = g_loader.load(std::memory_order_acquire))
        loader->Enqueue(this);
}

ActiveMultithreaded::~ActiveMultithreaded()
{
    if (!m_done.load(std::memory_order_acquire))
        Cancel();
}

void ActiveMultithreaded::Cancel()
{
    // After the service is gone there is nothing to cancel: its thread has
    // been joined and its queue dropped.
    if (ActiveMultithreadedLoader* loader = g_loader.load(std::memory_order_acquire))
        loader->Cancel(this);
}

void ActiveMultithreaded::Wait()
{
    Cancel();
    if (!m_done.load(std::memory_order_acquire))
        Load();
}

void ActiveMultithreaded::Load()
{
    bool ok = true;
    try {
        m_opened = Manager::CreateResource(m_name);
        if (!m_opened) {
            ok = false;
        } else {
            const std::int32_t size = std::max<std::int32_t>(0, m_opened->GetSize());
            if (size > m_maxSize) {
                // Refused before a byte is read or a buffer is made.
                ok = false;
                m_oversized.store(true, std::memory_order_release);
            } else {
                m_data.assign(static_cast<std::size_t>(size), 0);
                const std::int32_t got = size ? m_opened->Read(m_data.data(), size) : 0;
                if (got < size)
                    ok = false; // the data keeps its full size, the missing tail zero
            }
        }
    } catch (const std::bad_alloc&) {
        // Memory ran out, not the file: where that is told (the game), the
        // game ends naming the file, rather than its owner a bad one.
        if (platform::dump::WatchingMemoryFaults()) {
            char task[1024];
            std::snprintf(task, sizeof task, "load %s", m_name.c_str());
            platform::dump::EndForMemory(task);
        }
        ok = false;
        m_data.clear();
    } catch (...) {
        // Nothing may leave the loader thread; the owner sees a failed load.
        ok = false;
        m_data.clear();
    }
    // Before m_done is published, as everything the owner reads.
    m_looseFile = dynamic_cast<File*>(m_opened.get()) != nullptr;
    m_opened.reset();
    m_ok.store(ok, std::memory_order_relaxed);
    m_done.store(true, std::memory_order_release);
}

bool ActiveMultithreaded::IsDone()
{
    return m_done.load(std::memory_order_acquire);
}

bool ActiveMultithreaded::IsOk()
{
    return m_ok.load(std::memory_order_relaxed);
}

std::int32_t ActiveMultithreaded::GetSize()
{
    return IsDone() ? static_cast<std::int32_t>(m_data.size()) : 0;
}

const std::uint8_t* ActiveMultithreaded::GetData()
{
    return IsDone() && !m_data.empty() ? m_data.data() : nullptr;
}

std::int32_t ActiveMultithreaded::Read(void* buffer, std::int32_t count)
{
    // The size is read first: it is 0 (and the data untouched) until the load is done.
    const std::int32_t size = GetSize();
    return detail::ReadHeld(size > 0 ? m_data.data() : nullptr, size, m_position, buffer, count);
}

std::int32_t ActiveMultithreaded::Skip(std::int32_t count)
{
    return detail::SkipHeld(GetSize(), m_position, count);
}

void ActiveMultithreaded::Seek(std::int32_t position)
{
    detail::SeekHeld(GetSize(), m_position, position);
}

ActiveMultithreaded::Creator::Creator()
{
    if (g_loader.load(std::memory_order_acquire))
        throw Gluck("vexo::resource::ActiveMultithreaded::Creator::Creator",
                    "ActiveMultithreadedLoader::loader already exist");
    g_loader.store(new ActiveMultithreadedLoader, std::memory_order_release);
    TraceService("vexo::resource::ActiveMultithreaded::Creator", true);
}

ActiveMultithreaded::Creator::~Creator()
{
    ActiveMultithreadedLoader* loader = g_loader.load(std::memory_order_acquire);
    if (loader) {
        loader->RequestStop();
        g_loader.store(nullptr, std::memory_order_release);
        delete loader; // joins the thread after the load in progress, if any
    }
    TraceService("vexo::resource::ActiveMultithreaded::Creator", false);
}

bool ActiveMultithreaded::HasLoader()
{
    return g_loader.load(std::memory_order_acquire) != nullptr;
}

} // namespace vexo::resource
