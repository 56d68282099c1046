#pragma once
// A pause that reports what happens to it, for the tests of animation hosts
// and composites: each update and its own destruction go to a shared log,
// and hooks run inside the update and the destructor. And fresh names for
// animation files.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vexo/animation/composite.h"

namespace animationtest {

// A resource name not used before in this process ("<stem>.<n>.anim"): the
// animation-file cache keeps every name it parsed until the process ends.
inline std::string FreshName(const std::string& stem = "test")
{
    static int counter = 0;
    return stem + "." + std::to_string(++counter) + ".anim";
}

using Log = std::vector<std::string>;

class Probe : public vexo::animation::Pause {
public:
    // Logs "<name>" per update and "~<name>" when destroyed.
    Probe(std::string name, float duration, Log& log) : Pause(duration), m_name(std::move(name)), m_log(log) {}
    ~Probe() override
    {
        m_log.push_back("~" + m_name);
        if (onDestroy)
            onDestroy();
    }

    float Update(float dt) override
    {
        m_log.push_back(m_name);
        ++updates;
        if (onUpdate) {
            const auto hook = onUpdate; // the hook may replace itself
            hook();
        }
        return Pause::Update(dt);
    }

    // Runs inside Update, before the pause advances.
    std::function<void()> onUpdate;
    std::function<void()> onDestroy;
    int updates = 0;

private:
    std::string m_name;
    Log& m_log;
};

} // namespace animationtest
