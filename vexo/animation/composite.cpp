#include "vexo/animation/composite.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vexo::animation {

namespace {

// The speed a composite runs at: a factor that is not a positive finite
// number would divide by zero or spread NaN through the left-over time.
float EffectiveSpeed(float speed)
{
    return speed > 0.0f && std::isfinite(speed) ? speed : 1.0f;
}

// Loops run as many rounds within a step as the step allows, and counted
// ones every round that takes no time (actions, pauses of no length); nested
// loops multiply them, and a file's Loop Repeats="2000000000" around another
// such loop, or a huge Speed above a loop of short rounds, would never end
// its step. The loops inside one update of an outermost loop share this many
// repetitions; once they are used up, a loop goes on in the next update. No
// real content comes near it (a round every 1.7 microseconds of a 60 Hz
// frame). Main thread only, like every animation.
constexpr int kRoundsPerUpdate = 10000;
int g_loopDepth = 0;
int g_roundsLeft = 0;

class LoopDepth {
public:
    LoopDepth()
    {
        if (g_loopDepth++ == 0)
            g_roundsLeft = kRoundsPerUpdate;
    }
    ~LoopDepth() { --g_loopDepth; }
    LoopDepth(const LoopDepth&) = delete;
    LoopDepth& operator=(const LoopDepth&) = delete;
};

} // namespace

void DurableAnimation::Reset()
{
    elapsed = 0.0f;
}

// ---- Composite ----

Composite::Composite() = default;

Composite::~Composite() = default;

void Composite::Add(std::unique_ptr<AbstractAnimation> child)
{
    if (child)
        m_children.push_back(std::move(child));
}

void Composite::Reset()
{
    for (auto& child : m_children)
        child->Reset();
    m_running = true;
}

float Composite::Factor() const
{
    return EffectiveSpeed(speed);
}

// ---- Sequence ----

Sequence::Sequence() = default;

Sequence::~Sequence() = default;

float Sequence::Update(float dt)
{
    if (!m_running)
        return dt;
    if (m_current >= m_children.size()) {
        m_running = false;
        return dt;
    }
    const float factor = Factor();
    float x = dt * factor;
    while (x > 0.0f) {
        x = m_children[m_current]->Update(x);
        if (x > 0.0f && ++m_current >= m_children.size())
            break;
    }
    if (m_current >= m_children.size())
        m_running = false;
    return x / factor;
}

void Sequence::Reset()
{
    Composite::Reset();
    m_current = 0;
}

// ---- Combine ----

Combine::Combine() = default;

Combine::~Combine() = default;

float Combine::Update(float dt)
{
    if (!m_running)
        return dt;
    const float factor = Factor();
    const float x = dt * factor;
    float result = x;
    for (auto& child : m_children) {
        const float left = child->Update(x);
        result = left > 0.0f ? std::min(result, left) : 0.0f;
    }
    if (m_children.empty()) {
        m_running = false;
        return dt;
    }
    return result / factor;
}

// ---- Loop ----

Loop::Loop(std::unique_ptr<AbstractAnimation> child) : m_child(std::move(child)) {}

Loop::~Loop() = default;

void Loop::SetRepeats(int count)
{
    if (count < 0)
        return;
    repeats = count;
    remaining = count;
}

float Loop::Update(float dt)
{
    float x = dt;
    if (!(x > 0.0f) || !m_child)
        return x;
    if (repeats > 0 && remaining <= 0)
        return x; // the count has run out
    const LoopDepth depth;
    for (;;) {
        const float given = x;
        x = m_child->Update(x);
        if (!(x > 0.0f))
            return x; // the child runs on
        if (repeats > 0 && --remaining <= 0)
            return x;
        // Endless with a run that took no time, repeating now would never
        // end; otherwise only while the shared bound lasts. The next run
        // starts in the next update.
        if ((repeats == 0 && x >= given) || --g_roundsLeft < 0) {
            m_child->Reset();
            return 0.0f;
        }
        m_child->Reset();
    }
}

void Loop::Reset()
{
    remaining = repeats;
    if (m_child)
        m_child->Reset();
}

// ---- ExecuteAction ----

ExecuteAction::ExecuteAction(Action action) : m_action(std::move(action)) {}

ExecuteAction::~ExecuteAction() = default;

float ExecuteAction::Update(float dt)
{
    if (pending) {
        pending = false;
        m_action();
    }
    return dt;
}

void ExecuteAction::Reset()
{
    pending = true;
}

// ---- Pause ----

float Pause::Update(float dt)
{
    if (elapsed > duration)
        return dt;
    elapsed += dt;
    return elapsed > duration ? elapsed - duration : 0.0f;
}

} // namespace vexo::animation
