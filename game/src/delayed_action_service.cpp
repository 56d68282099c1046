// The delayed-action service.
#include "game/src/delayed_action_service.h"

#include <utility>

namespace game {

// Keeps posted actions in one vector and lets Run take that vector out before calling the due
// ones, so an action may itself post more.
services::DelayedActions::~DelayedActions() = default;

DelayedActionServiceImpl::DelayedActionServiceImpl() = default;
DelayedActionServiceImpl::~DelayedActionServiceImpl() = default;

void DelayedActionServiceImpl::Post(Action action)
{
    Post(0.0f, std::move(action));
}

void DelayedActionServiceImpl::Post(float delay, Action action)
{
    m_entries.push_back(Entry{delay, std::move(action)});
}

void DelayedActionServiceImpl::Run(float dt)
{
    for (Entry& entry : m_entries)
        entry.delay -= dt;
    // Actions run from this local vector, so a Post that makes m_entries reallocate leaves the
    // entry being run intact.
    std::vector<Entry> current = std::move(m_entries);
    m_entries.clear();
    const std::size_t count = current.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& entry = current[i];
        if (entry.delay <= 0.0f)
            entry.action();
        else
            m_entries.push_back(std::move(entry));
    }
}

} // namespace game
