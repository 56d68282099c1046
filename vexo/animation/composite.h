#pragma once
// The structural animations: Sequence runs its children one after another,
// Combine side by side, Loop repeats one child, ExecuteAction calls a
// function once, Pause waits and Null ends at once.
//
// All keep the update contract of AbstractAnimation and pass left-over time
// on: when a child ends part-way through a step, the rest of the step goes to
// what follows, so a chain of short children loses no time. Children are
// owned; a null child given to Add is ignored (animation files leave out
// children whose target was not found that way).
//
// An error thrown by a child or an action leaves the composite at once; the
// composite keeps its position.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "vexo/animation/abstract_animation.h"

namespace vexo::animation {

// What Sequence and Combine share: the owned children and the speed.
class Composite : public AbstractAnimation {
public:
    ~Composite() override;

    // Appends the child; null is ignored.
    void Add(std::unique_ptr<AbstractAnimation> child);
    // Resets every child in order; the composite runs again.
    void Reset() override;

    std::size_t GetChildCount() const { return m_children.size(); }
    // Child i (below GetChildCount), for inspection.
    AbstractAnimation* GetChild(std::size_t i) const { return m_children[i].get(); }

    // Time factor of the children. Set directly by whoever builds the
    // composite; a value that is not a positive finite number runs at 1.
    float speed = 1.0f;

protected:
    Composite();
    // The speed the children run at (speed, or 1 for a value that is not a
    // positive finite number).
    float Factor() const;

    std::vector<std::unique_ptr<AbstractAnimation>> m_children;
    bool m_running = true;
};

class Sequence : public Composite {
public:
    Sequence();
    ~Sequence() override;

    // Gives dt x speed to the current child and each following one while
    // time is left over; answers 0 while a child runs, then the last child's
    // left-over divided back by speed, then all of dt. The first child added
    // is the current one at the start.
    float Update(float dt) override;
    // Resets every child in order and starts again at the first.
    void Reset() override;

private:
    std::size_t m_current = 0;
};

class Combine : public Composite {
public:
    Combine();
    ~Combine() override;

    // Gives every child, in order, the same dt x speed; answers 0 while any
    // child runs, else the smallest left-over divided back by speed (the
    // time left after the child that ended last). Children that ended in
    // earlier steps go on being updated and answer all of the step. An
    // empty combine ends at once.
    float Update(float dt) override;
};

class Loop : public AbstractAnimation {
public:
    // Repeats the child (owned) forever until SetRepeats gives a count.
    explicit Loop(std::unique_ptr<AbstractAnimation> child);
    ~Loop() override;

    // A count of 0 or more sets repeats and remaining; a negative count is
    // ignored. 0 means forever.
    void SetRepeats(int count);

    // Runs the child, resetting it and going on with the left-over whenever
    // it ends: a counted loop runs its child exactly repeats times (within
    // one update if time allows) and then answers the last run's left-over.
    // An endless loop whose child run used none of the time it was given
    // (an action, a null, a pause of no length) resets the child and answers
    // 0, so such a child runs once a step instead of without end. All the
    // loops inside one update of an outermost loop share at most 10,000
    // repetitions; beyond that a loop resets its child, answers 0 and goes on
    // in the next update (so nested counts or huge speeds cannot make a step
    // that never ends). Without a child the loop ends at once.
    float Update(float dt) override;
    // remaining = repeats; resets the child.
    void Reset() override;

    AbstractAnimation* GetChild() const { return m_child.get(); }

    int repeats = 0;
    int remaining = 0;

private:
    std::unique_ptr<AbstractAnimation> m_child;
};

class ExecuteAction : public AbstractAnimation {
public:
    using Action = std::function<void()>;

    explicit ExecuteAction(Action action);
    ~ExecuteAction() override;

    // Calls the action in the first update after construction or Reset
    // (an empty action throws std::bad_function_call) and answers dt, so it
    // ends in that update whenever dt > 0.
    float Update(float dt) override;
    // The action runs again at the next update.
    void Reset() override;

    bool pending = true;

private:
    Action m_action;
};

// Waits for its duration: ends in the update that takes elapsed strictly past
// duration; reaching it exactly answers 0, and the next update ends it with
// all of its dt.
class Pause : public DurableAnimation {
public:
    explicit Pause(float duration_) : DurableAnimation(duration_) {}

    float Update(float dt) override;
};

// Ends at once: answers dt.
class Null : public AbstractAnimation {
public:
    float Update(float dt) override { return dt; }
    void Reset() override {}
};

} // namespace vexo::animation
