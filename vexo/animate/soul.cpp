#include "vexo/animate/soul.h"

#include <algorithm>
#include <vector>

#include "vexo/animate/scheduler.h"
#include "vexo/gluck.h"
#include "vexo/service_trace.h"

namespace vexo::animate {

namespace {

// The two per-frame lists. They live for the whole run; the creator decides
// when they may be used. An entry that leaves while a pump walks the list is
// set to null and taken out when the walk is over, so the walk never reaches
// a soul that has left (or been destroyed).
struct Lists {
    std::vector<Soul*> live;
    std::vector<Soul*> doomed;
    int walking = 0;
    bool holes = false;
    bool created = false;
};

Lists& L()
{
    static Lists* lists = new Lists;
    return *lists;
}

void RemoveLive(Soul* soul)
{
    auto& l = L();
    if (l.walking > 0) {
        for (auto& entry : l.live)
            if (entry == soul) {
                entry = nullptr;
                l.holes = true;
            }
    } else {
        std::erase(l.live, soul);
    }
}

struct WalkGuard {
    WalkGuard() { ++L().walking; }
    ~WalkGuard()
    {
        auto& l = L();
        if (--l.walking == 0 && l.holes) {
            std::erase(l.live, nullptr);
            l.holes = false;
        }
    }
};

std::size_t NextLive(std::size_t i)
{
    const auto& live = L().live;
    while (i < live.size() && !live[i])
        ++i;
    return i;
}

} // namespace

Soul::Creator::Creator()
{
    auto& l = L();
    if (l.created)
        throw Gluck("vexo::animate::Soul::Creator::Creator", "Souls already created");
    l.live.clear();
    l.doomed.clear();
    l.created = true;
    TraceService("vexo::animate::Soul::Creator", true);
}

Soul::Creator::~Creator()
{
    // The lists forget their entries; the souls themselves are not touched
    // beyond learning that they stand in no list any more.
    auto& l = L();
    for (Soul* soul : l.live)
        if (soul)
            soul->registered = false;
    for (Soul* soul : l.doomed)
        if (soul)
            soul->m_queuedForDeletion = false;
    l.live.clear();
    l.doomed.clear();
    l.holes = false;
    l.created = false;
    TraceService("vexo::animate::Soul::Creator", false);
}

void Soul::Creator::Update(float dt)
{
    Scheduler::Instance().Run(dt);

    auto& l = L();
    {
        WalkGuard guard;
        std::size_t i = NextLive(0);
        while (i < l.live.size()) {
            // The successor is noted before the call: a soul that joins while
            // the last one runs waits for the next pump.
            const std::size_t next = NextLive(i + 1);
            const bool last = next >= l.live.size();
            l.live[i]->update(dt);
            if (last)
                break;
            i = NextLive(next);
        }
    }

    // Destructors run here may queue further souls; they go in the same walk.
    for (std::size_t i = 0; i < l.doomed.size(); ++i) {
        Soul* soul = l.doomed[i];
        if (!soul)
            continue;
        l.doomed[i] = nullptr;
        soul->m_queuedForDeletion = false;
        delete soul;
    }
    l.doomed.clear();
}

Soul::Soul(bool registerNow) : registered(registerNow)
{
    if (registerNow)
        L().live.push_back(this);
}

Soul::~Soul()
{
    if (registered)
        RemoveLive(this);
    if (m_queuedForDeletion)
        std::replace(L().doomed.begin(), L().doomed.end(), this, static_cast<Soul*>(nullptr));
}

void Soul::SetActive(bool active)
{
    if (active && !registered)
        L().live.push_back(this);
    else if (!active && registered)
        RemoveLive(this);
    registered = active;
}

void Soul::DeleteLater()
{
    if (m_queuedForDeletion)
        return;
    m_queuedForDeletion = true;
    L().doomed.push_back(this);
}

} // namespace vexo::animate
