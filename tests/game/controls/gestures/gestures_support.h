#pragma once
// A virtual high-resolution counter and a frame pump for the gesture tests:
// every Frame advances the counter by the frame time and runs the pump.
#include <memory>

#include "game/src/input/touch_event.h"
#include "vexo/animate/soul.h"

namespace gestures_test {

class VirtualFrames {
public:
    // Makes the per-frame lists unless a service chain already has them.
    explicit VirtualFrames(bool ownLists = true);
    ~VirtualFrames();
    // Advances the counter by dt, then runs the per-frame pump with dt.
    void Frame(float dt = 1.0f / 60.0f);
    void Frames(int count, float dt = 1.0f / 60.0f);

private:
    std::unique_ptr<vexo::animate::Soul::Creator> m_souls;
};

game::input::TouchEvent At(float x, float y, int id = 0);

} // namespace gestures_test
