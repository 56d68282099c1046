#pragma once
// The advertisement screen: a full-screen advertisement between levels. It
// silences the music when the provider's settings ask for it, releases the
// preloaded atlases while the advertisement runs and leaves through the
// exit "Dismiss" when the advertisement ends or fails.
#include <memory>
#include <string>

#include "game/src/screen_backend.h"

class AdScreen : public game::ScreenBackend {
public:
    AdScreen();
    ~AdScreen() override;

    // The provider whose advertisement the next advertisement screen shows
    // (one for the process; the game screen sets it before raising "Ad").
    static void SetProvider(const std::string& name);
    static const std::string& GetProvider();

    void Update(float) override {}
    // Pauses the music (with the provider's mutes-music flag), clears the
    // preloader and asks the advertising front for the provider's
    // advertisement, with OnAdFinished as both its callbacks.
    void OnActivate() override;
    // The atlases are loaded again, "Dismiss" is raised and, when this screen
    // paused the music, one suspension is released.
    void OnAdFinished();

    bool IsMusicPaused() const { return m_musicPaused; }

private:
    bool m_musicPaused = false;
    // Lives as long as the screen: a provider that answers after the screen
    // has gone (the game closed during the advertisement) finds it expired.
    std::shared_ptr<AdScreen*> m_self;
};
