// The analytics front: the back ends, and the events that need nothing but
// their names. The events built from the profile are in
// AnalyticsProfileEvents.cpp.
#include "sources/Game/Services/Analytics.h"

Analytics::Analytics() = default;

Analytics::Analytics(Profile& profile) : m_profile(&profile) {}

Analytics::~Analytics() = default;

void Analytics::Send(const std::string& event, const Parameters& parameters)
{
    for (const std::unique_ptr<AnalyticsBackend>& backend : m_backends)
        backend->SendEvent(event, parameters);
}

void Analytics::AddBackend(std::unique_ptr<AnalyticsBackend> backend)
{
    if (backend)
        m_backends.push_back(std::move(backend));
}

std::unique_ptr<AnalyticsBackend> Analytics::RemoveBackend(AnalyticsBackend* backend)
{
    for (auto it = m_backends.begin(); it != m_backends.end(); ++it)
        if (it->get() == backend) {
            std::unique_ptr<AnalyticsBackend> removed = std::move(*it);
            m_backends.erase(it);
            return removed;
        }
    return nullptr;
}

const char* Analytics::YesNo(bool value)
{
    return value ? "yes" : "no";
}

void Analytics::OnTutorialComplete()
{
    Send("Tutorial_Complete", {});
}

void Analytics::OnGameStartAfterVictory()
{
    Send("Game_Start_After_Victory", {});
}
