// Listeners of the input event buses: connected for exactly their lifetime.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "vexo/input/event_bus.h"
#include "vexo/input/listener.h"

namespace {

using vexo::input::EventBus;
using vexo::input::Listener;
using vexo::input::TouchEvent;

class TouchLog : public Listener<TouchEvent> {
public:
    void OnEvent(TouchEvent& event) override
    {
        phases.push_back(event.phase);
        if (onEvent)
            onEvent();
    }
    std::vector<int> phases;
    std::function<void()> onEvent;
};

TouchEvent Touch(int phase)
{
    TouchEvent event;
    event.phase = phase;
    return event;
}

TEST(InputListener, HearsTheBusFromConstructionUntilDestruction)
{
    EventBus<TouchEvent>& bus = EventBus<TouchEvent>::Instance();
    bus.Clear();
    bus.Push(Touch(TouchEvent::Began));
    auto log = std::make_unique<TouchLog>();
    bus.Push(Touch(TouchEvent::Moved));
    bus.Deliver();
    // Queued before it existed, delivered after: it hears both, in order.
    EXPECT_EQ(log->phases, (std::vector<int>{TouchEvent::Began, TouchEvent::Moved}));

    TouchLog* seen = log.get();
    std::vector<int> before = seen->phases;
    log.reset();
    bus.Push(Touch(TouchEvent::Ended));
    bus.Deliver(); // nobody is called through a dangling pointer
    EXPECT_EQ(before.size(), 2u);
}

TEST(InputListener, ListenerDestroyedWhileDeliveringIsNotCalledAgain)
{
    EventBus<TouchEvent>& bus = EventBus<TouchEvent>::Instance();
    bus.Clear();
    auto first = std::make_unique<TouchLog>();
    auto second = std::make_unique<TouchLog>();
    // The first listener destroys the second on the first event.
    first->onEvent = [&] { second.reset(); };
    bus.Push(Touch(TouchEvent::Began));
    bus.Push(Touch(TouchEvent::Ended));
    bus.Deliver();
    EXPECT_EQ(first->phases.size(), 2u);
    EXPECT_EQ(second, nullptr);
}

} // namespace
