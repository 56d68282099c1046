// The advertisement screen.
#include "sources/Game/Screens/AdScreen.h"

#include <optional>

#include "game/src/root.h"
#include "game/src/services/screen_switcher.h"
#include "sources/Game/Services/AdsManager.h"
#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/Preloader.h"
#include "sources/Game/Services/SoundManager.h"

namespace {

// Static, so the name can be set before the advertisement screen exists and stays until it is set
// again.
std::string& ProviderName()
{
    static std::string name;
    return name;
}

} // namespace

// Holds a pointer to this screen without owning it; only its lifetime matters, as a sign that the
// screen still exists.
AdScreen::AdScreen() : m_self(std::make_shared<AdScreen*>(this)) {}

AdScreen::~AdScreen() = default;

void AdScreen::SetProvider(const std::string& name)
{
    ProviderName() = name;
}

const std::string& AdScreen::GetProvider()
{
    return ProviderName();
}

void AdScreen::OnActivate()
{
    // With no settings for the provider the music is left as it is.
    const std::optional<AdSettings> settings = AppProfile::Instance().FindAdSettings(ProviderName());
    if (settings && settings->mutesMusic) {
        SoundManager::Instance().SetMusicPaused(true);
        m_musicPaused = true;
    }
    if (Preloader* preloader = Preloader::Get())
        preloader->Clear();
    // Weak, so that the callback does not keep the pointer alive: once the screen is destroyed,
    // lock gives null and a late answer does nothing.
    std::weak_ptr<AdScreen*> self = m_self;
    auto finished = [self] {
        if (std::shared_ptr<AdScreen*> screen = self.lock())
            (*screen)->OnAdFinished();
    };
    // Comes last, so that the music flag and the preloader are already settled if a callback runs
    // within this call.
    AdsManager::Instance().ShowAd(ProviderName(), finished, finished);
}

void AdScreen::OnAdFinished()
{
    if (Preloader* preloader = Preloader::Get())
        preloader->LoadAtlases();
    if (auto* switcher = GetSite()->GetRoot().GetService<game::services::ScreenSwitcher>())
        switcher->Exit("Dismiss");
    if (m_musicPaused)
        SoundManager::Instance().SuspendMusic(false);
}
