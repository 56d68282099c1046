#pragma once
// Input event buses: one queue per event type, delivered once a frame.
#include <deque>

#include "vexo/hardware_manager.h"
#include "vexo/input/events.h"
#include "vexo/nocopy.h"
#include "vexo/threads/lock.h"
#include "vexo/yacsi/signal.h"

namespace vexo::input {

namespace hard {
class Hardware;
}

class EventBusBase {
public:
    virtual ~EventBusBase() = default;
    // Calls the listeners with every queued event, oldest first.
    virtual void Deliver() = 0;
    // Drops every queued event without delivering it.
    virtual void Clear() = 0;

protected:
    EventBusBase();
};

// The list of every bus, in the order in which they were first used.
class Manager {
public:
    // The event-bus list service; a second one at the same time is refused.
    // The list of input hardwares comes up before it.
    class Creator : public virtual HardwareManager<hard::Hardware>::Creator {
    public:
        Creator();
        ~Creator();
    };

    // Delivers every queued event of every bus, bus by bus in list order.
    static void Dispatch();

    // The process-wide lock of the bus list (held while a bus is first made).
    static threads::Mutex& GetListLock();
};

// The process-wide bus of one event type. Listeners are (object, member
// function) pairs, called in connection order with the bus locked; an event
// queued by a listener on the same bus is delivered in the same call.
template <class E>
class EventBus : public EventBusBase, private Nocopy {
public:
    static EventBus& Instance()
    {
        threads::ScopedLock lock(Manager::GetListLock());
        static EventBus bus;
        return bus;
    }

    template <class C>
    yacsi::SlotId Connect(C* object, void (C::*function)(E&))
    {
        threads::ScopedLock lock(m_lock);
        return m_listeners.Add(object, function);
    }

    void Disconnect(yacsi::SlotId id)
    {
        threads::ScopedLock lock(m_lock);
        m_listeners.Remove(id);
    }

    void DisconnectObject(const void* object)
    {
        threads::ScopedLock lock(m_lock);
        m_listeners.RemoveObject(object);
    }

    // Queues an event; any thread.
    void Push(const E& event)
    {
        threads::ScopedLock lock(m_lock);
        m_queue.push_back(event);
    }

    void Deliver() override
    {
        threads::ScopedLock lock(m_lock);
        while (!m_queue.empty()) {
            // Taken off the queue before the listeners run, so that a listener
            // that clears or refills the bus cannot pull the event away.
            E event = std::move(m_queue.front());
            m_queue.pop_front();
            m_listeners.Call(event);
        }
    }

    void Clear() override
    {
        threads::ScopedLock lock(m_lock);
        m_queue.clear();
    }

    std::size_t GetQueuedCount()
    {
        threads::ScopedLock lock(m_lock);
        return m_queue.size();
    }

private:
    EventBus() = default;

    threads::Mutex m_lock;
    yacsi::PlainSlots<E&> m_listeners;
    std::deque<E> m_queue;
};

extern template class EventBus<GenericEvent>;
extern template class EventBus<TouchEvent>;

} // namespace vexo::input
