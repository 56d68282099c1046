#pragma once
// The delayed-action service: work that runs at the start of a later frame,
// such as screen changes, window closes and anything that must not run
// inside the handler that asks for it.
#include <functional>

#include "game/src/service.h"

namespace game::services {

class DelayedActions : public Service<DelayedActions> {
public:
    using Action = std::function<void()>;

    ~DelayedActions() override;
    // Post(0, action): runs at the next frame.
    virtual void Post(Action action) = 0;
    // Runs the action once `delay` seconds of game time have passed, at the
    // start of a frame. An empty action is a caller error: running it throws
    // std::bad_function_call.
    virtual void Post(float delay, Action action) = 0;
};

} // namespace game::services
