#pragma once
// A listener of one input event bus: an object that hears every event of
// its type from construction until it is destroyed.
//
// The connection is made when the listener is constructed and taken down in
// its destructor; a listener destroyed while the bus is delivering is
// silenced at once and not called again. Events reach OnEvent on the thread
// that delivers the bus (the main thread, at the frame's input delivery).
#include "vexo/input/event_bus.h"
#include "vexo/input/events.h"
#include "vexo/yacsi/signal.h"

namespace vexo::input {

template <class E>
class Listener {
public:
    Listener() { m_slot = EventBus<E>::Instance().Connect(this, &Listener::Deliver); }
    virtual ~Listener() { EventBus<E>::Instance().Disconnect(m_slot); }

    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // One delivered event.
    virtual void OnEvent(E& event) = 0;

private:
    // The bus calls a non-virtual member; the virtual call is made here.
    void Deliver(E& event) { OnEvent(event); }

    yacsi::SlotId m_slot = 0;
};

} // namespace vexo::input
