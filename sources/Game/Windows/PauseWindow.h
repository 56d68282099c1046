#pragma once
// The window over a paused level ("PauseWindow"): the goals and the current
// time and score, the stars held for the level, the music and sound volume
// sliders (snapped to their ends as the main menu's are,
// MainMenuScreen::SnapVolume; what is stored is the snapped value), and
// three ways on: "Back" (also the back key) resumes at once and the window
// closes after its hide; "Exit" and "Restart" resume, hide and leave through
// "Menu" or "Restart". The first of these choices stands.
#include <string>

#include "sources/Game/Windows/BaseWindow.h"

namespace game::controls {
class Slider;
}

class PauseWindow : public BaseWindow {
public:
    PauseWindow(Level* level, WindowScreen* screen);
    ~PauseWindow() override;

    void OnOpen() override;
    void OnAppear() override;

    // The game screen un-pauses, the window hides (and closes once hidden).
    void Resume();
    // Un-pauses, hides, and leaves through the exit once hidden; the game
    // screen leaves with the picture. Ignored while a hide is under way.
    void HideAndExit(const std::string& exitName, const std::string& picture);

    void OnBackButton();
    void OnExitButton();
    void OnRestartButton();
    void OnMusicSlider(game::controls::Slider* slider, float value);
    void OnSoundSlider(game::controls::Slider* slider, float value);
    void OnHidden();
    void SetupSoundControls();

    bool IsHiding() const { return m_hiding; }
    const std::string& GetPendingExit() const { return m_pendingExit; }

private:
    // Places the head and gives the sound manager the snapped value;
    // answers it.
    float MoveHead(game::controls::Slider& slider, const char* head, float value, bool music);

    std::string m_pendingExit;
    bool m_hiding = false;
};
