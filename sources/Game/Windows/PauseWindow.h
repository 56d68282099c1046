#pragma once
// The window over a paused level ("PauseWindow"): the goals and the current
// time and score, the stars held for the level, the music and sound volume
// sliders (VolumeSlider, as the main menu's: snapped to their ends, and what
// a move stores is the snapped value), and three ways on: "Back" (also the back key) resumes at once and the window
// closes after its hide; "Exit" and "Restart" resume, hide and leave through
// "Menu" or "Restart". The first of these choices stands.
#include <string>

#include "sources/Game/Windows/BaseWindow.h"
#include "sources/Game/Services/VolumeSlider.h"
#include "vexo/yacsi/signal.h"

namespace game::controls {
class Control;
}

class PauseWindow : public BaseWindow {
public:
    PauseWindow(Level* level, WindowScreen* screen);
    ~PauseWindow() override;

    std::vector<scene_names::List> GetSceneNames() const override;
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
    // The player moved a slider (VolumeSlider::Move): knob, sound manager and
    // the snapped value stored.
    void OnMusicSlider(game::controls::Control* slider, float value);
    void OnSoundSlider(game::controls::Control* slider, float value);
    void OnHidden();
    void SetupSoundControls();

    bool IsHiding() const { return m_hiding; }
    const std::string& GetPendingExit() const { return m_pendingExit; }

private:
    std::string m_pendingExit;
    bool m_hiding = false;
    yacsi::ScopedConnection m_musicSlider;
    yacsi::ScopedConnection m_soundSlider;
    VolumePanels m_volumePanels;
};
