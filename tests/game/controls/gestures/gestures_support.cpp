// A virtual counter and a frame pump for the gesture tests.
#include "gestures_support.h"

#include "platform/win32/kernel_test_hooks.h"

namespace gestures_test {

// Replaces real time with a counter that moves only when a test asks, and gives the real one back
// on destruction, since the switch outlives the object.
VirtualFrames::VirtualFrames(bool ownLists)
{
    if (ownLists)
        m_souls = std::make_unique<vexo::animate::Soul::Creator>();
    platform::kernel_test::SetVirtualCounter(true, 1000000000LL);
}

VirtualFrames::~VirtualFrames()
{
    platform::kernel_test::SetVirtualCounter(false);
}

void VirtualFrames::Frame(float dt)
{
    // The counter goes first, so code run by the pump reads the time at the end of this frame.
    platform::kernel_test::AdvanceVirtualCounter(dt);
    vexo::animate::Soul::Creator::Update(dt);
}

void VirtualFrames::Frames(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        Frame(dt);
}

game::input::TouchEvent At(float x, float y, int id)
{
    game::input::TouchEvent event;
    event.position = {x, y};
    event.localPosition = {x, y};
    event.touchId = id;
    return event;
}

} // namespace gestures_test
