#pragma once
// The advertising front: advertising providers by name in two registries
// (the advertisements of the game and advertisement screens, and those of
// the level-selection pages). The game registers no provider, so a request
// to show one fails at once and the other operations do nothing.
#include <functional>
#include <map>
#include <string>

#include "vexo/singleton.h"

class AdProvider;

class AdsManager : public vexo::Singleton<AdsManager> {
public:
    using Callback = std::function<void()>;

    // Public so that tests can hold one of their own; the game uses Instance().
    AdsManager();
    // Leaves the providers alone (it does not own them).
    ~AdsManager() override;

    // Registers a provider, not owned, under the name (replacing the one of
    // that name); null removes the name. Main thread.
    void SetScreenProvider(const std::string& name, AdProvider* provider);
    void SetPageProvider(const std::string& name, AdProvider* provider);

    // Shows an advertisement of the screen provider of exactly that name: its
    // Show gets the two callbacks, an empty one replaced by one that does
    // nothing. A name without provider calls `failed`, when given, before
    // returning.
    void ShowAd(const std::string& name, Callback done, Callback failed);
    // The same over the page providers.
    void ShowPageAd(const std::string& name, Callback done, Callback failed);
    // Every screen provider, then every page provider, in name order: Load
    // when it is not ready.
    void CacheAll();
    // Every screen provider, then every page provider, in name order: Hide.
    void HideAll();
    // The provider whose advertisement is due now; always none (the empty
    // text) in this game, which shows no advertisement between levels.
    std::string GetDueProvider() const;

private:
    using Providers = std::map<std::string, AdProvider*>;

    static void Show(const Providers& providers, const std::string& name, Callback done, Callback failed);
    static void Set(Providers& providers, const std::string& name, AdProvider* provider);

    Providers m_screenProviders;
    Providers m_pageProviders;
};
