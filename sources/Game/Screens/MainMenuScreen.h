#pragma once
// The main menu (registered as "MainMenuScreen", made with the application).
//
// Play leaves through "Game", information through "Credits" (both after the
// hide animation), close ends the program. The sound and music check buttons
// open their volume panels and uncheck each other; the sliders set the
// volumes and place their knobs (VolumeSlider, as the pause window's). The
// fullscreen button toggles the window mode, and the button's node hears
// "SetChecked" / "SetUnchecked" at set-up and on every change of the mode
// (Alt+Enter too). The share buttons send the store phrases and link by
// e-mail, Twitter and Facebook. In publisher builds the publisher's
// logo gets its pictures from "%app_path%/fsdata/" and opens
// "%app_path%/website.url" (an Internet shortcut: only its http or https
// address, handed to the desktop's opener as one argument).
//
// The menu shows with "ShowFromLogo" the first time after start-up or the
// splash screen, else with "Show". It leaves the back key to others. Entered
// while the profile holds the ending due (Profile::IsEndingDue: a quit came
// between the win that completed the game and its completion screen), it
// leaves through "GameComplete", the flow's way to that screen, at once.
//
// Volumes: opening the menu shows the stored volumes without storing
// anything; a slider the player moves stores the value it snapped to.
#include <string>

#include "sources/Game/Screens/MainMenuApplication.h"
#include "sources/Game/Screens/MenuScreen.h"
#include "sources/Game/Services/VolumeSlider.h"
#include "vexo/yacsi/signal.h"

namespace game::controls {
class Control;
}
namespace vexo::input {
struct TouchEvent;
}

// The phrase of the installed dictionary, as UTF-8.
std::string GetPhraseUtf8(const std::string& key);

class MainMenuScreen : public MenuScreen {
public:
    static constexpr const char* kWebsiteLink = "%app_path%/website.url";

    // The application (TibboLumoApplication) may be null (tests): no
    // fullscreen switch and no exit then.
    explicit MainMenuScreen(MainMenuApplication* application);
    ~MainMenuScreen() override;

    void OnResume() override;
    void OnStart() override;
    std::vector<scene_names::List> GetSceneNames() const override;
    void Setup() override;
    void OnBack() override {}
    // Leaves the back key unhandled.
    void OnBackKey(HotkeyEvent* event) override;

    void OnPlayButton();
    void OnInfoButton();
    void OnCloseButton();
    void OnMailButton();
    void OnTwitterButton();
    void OnFacebookButton();
    void OnFullscreenButton();
    void OnZephButton();
    // A short message to the player over the menu: the node "LinkNotice"
    // shows the phrase (a "Section/Phrase" key) and fades away by itself
    // ("ShowNotice"). Where a link cannot be opened (no program for web
    // addresses, or it failed: "Menu/LinkNotOpened") or a share goes
    // nowhere ("Menu/SharingNotAvailable").
    void ShowNotice(const std::string& phrase);
    static constexpr const char* kLinkNotOpened = "Menu/LinkNotOpened";
    static constexpr const char* kSharingNotAvailable = "Menu/SharingNotAvailable";
    // The player moved a slider (VolumeSlider::Move).
    void OnMusicSlider(game::controls::Control* slider, float value);
    void OnSoundSlider(game::controls::Control* slider, float value);
    void ShowFullscreenState(bool fullscreen);
    void OnTouch(vexo::input::TouchEvent& event);

private:
    void BindButton(const scene_names::Name& name, void (MainMenuScreen::*handler)());
    void BindButton(game::controls::Button& button, void (MainMenuScreen::*handler)());
    void SetupZephButton();
    void SetupOptions();
    MainMenuApplication* m_application;
    // Engine touch bus slot (publisher builds), 0 when none.
    unsigned long long m_touchSlot = 0;
    yacsi::ScopedConnection m_fullscreenConnection;
    yacsi::ScopedConnection m_soundToggle;
    yacsi::ScopedConnection m_musicToggle;
    yacsi::ScopedConnection m_musicSlider;
    yacsi::ScopedConnection m_soundSlider;
    VolumePanels m_volumePanels;
    // Cleared by the destructor: click handlers check it.
    std::shared_ptr<MainMenuScreen*> m_self;
};
