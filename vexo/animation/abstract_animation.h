#pragma once
// The one contract of every animation: advanced by a time step, it answers
// with the part of that step it did not need.
//
// Update (dt >= 0, seconds):
// - while the animation still runs after the call it answers 0 (it used all
//   of dt);
// - in the call in which it finishes it answers the part of dt beyond its
//   end, which is greater than 0;
// - once finished it answers all of dt, until Reset;
// - the answer is never negative.
// So a host treats an answer greater than 0 as "finished" and hands that
// left-over time to whatever comes next within the same step. With dt 0
// every animation answers 0: nothing finishes in a step of no time.
//
// DurableAnimation is the base of every animation with a fixed duration.
#include "vexo/nocopy.h"

namespace vexo::animation {

class AbstractAnimation : private Nocopy {
public:
    AbstractAnimation() = default;
    virtual ~AbstractAnimation() = default;

    // Advances by dt and answers the left-over time (see above).
    virtual float Update(float dt) = 0;
    // Returns to the starting state, so that the animation can run again.
    virtual void Reset() = 0;

    // A paused animation stays in its host without being updated; other code
    // sets and clears it directly.
    bool paused = false;
};

class DurableAnimation : public AbstractAnimation {
public:
    explicit DurableAnimation(float duration_) : duration(duration_) {}

    // elapsed = 0.
    void Reset() override;

    // Seconds run so far.
    float elapsed = 0.0f;
    // Seconds; the animation ends in the update that takes elapsed strictly
    // past it.
    float duration;
};

} // namespace vexo::animation
