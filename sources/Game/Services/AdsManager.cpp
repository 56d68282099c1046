// The advertising front: the two provider registries.
#include "sources/Game/Services/AdsManager.h"

#include <utility>

#include "sources/Game/Services/AdProvider.h"

// Routes the calls for two separate name-to-provider maps through the shared Show and Set helpers,
// so that both registries follow the same rules. The maps hold plain pointers: a provider must be
// unregistered with null before it is destroyed, or a later CacheAll, HideAll or show request
// would reach a dead object.
AdsManager::AdsManager() = default;
AdsManager::~AdsManager() = default;

void AdsManager::SetScreenProvider(const std::string& name, AdProvider* provider)
{
    Set(m_screenProviders, name, provider);
}

void AdsManager::SetPageProvider(const std::string& name, AdProvider* provider)
{
    Set(m_pageProviders, name, provider);
}

void AdsManager::ShowAd(const std::string& name, Callback done, Callback failed)
{
    Show(m_screenProviders, name, std::move(done), std::move(failed));
}

void AdsManager::ShowPageAd(const std::string& name, Callback done, Callback failed)
{
    Show(m_pageProviders, name, std::move(done), std::move(failed));
}

void AdsManager::CacheAll()
{
    for (const Providers* providers : {&m_screenProviders, &m_pageProviders})
        for (const auto& [name, provider] : *providers)
            if (!provider->IsReady())
                provider->Load();
}

void AdsManager::HideAll()
{
    for (const Providers* providers : {&m_screenProviders, &m_pageProviders})
        for (const auto& [name, provider] : *providers)
            provider->Hide();
}

std::string AdsManager::GetDueProvider() const
{
    return std::string();
}

void AdsManager::Show(const Providers& providers, const std::string& name, Callback done, Callback failed)
{
    const auto found = providers.find(name);
    if (found == providers.end()) {
        if (failed)
            failed();
        return;
    }
    if (!done)
        done = [] {};
    if (!failed)
        failed = [] {};
    found->second->Show(std::move(done), std::move(failed));
}

void AdsManager::Set(Providers& providers, const std::string& name, AdProvider* provider)
{
    // Null never enters a map, which is why CacheAll, HideAll and Show use the stored pointers
    // untested.
    if (provider)
        providers[name] = provider;
    else
        providers.erase(name);
}
