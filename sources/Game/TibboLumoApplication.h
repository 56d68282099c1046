#pragma once
// The game's application object: the framework application with the game's
// services, its initialise and per-frame hooks, the Alt+Enter fullscreen
// toggle and the exit request. One instance, made by the entry point
// (GameEntry.h).
//
// Construction, after the engine services (the resource manager opens every
// name through the game's resource layout, the text library keeps at most
// 10000 faces, 10000 sizes and 100000000 bytes of glyphs): the framework
// application, the global settings from "data/settings.xml", the network
// back end, the keyboard handler on the generic input bus, and a window hook
// that saves the profile when the session ends (WM_ENDSESSION: the display
// went away under the game, which ends without its destruction).
//
// DoInitialize, in this order: the tutorial node types, the main menu's
// first-show flag (these two arrive with their classes), the links
// renderer; the profile's music and sound switches and the main theme; the
// random generator seeded from the performance counter; "data/tibbolumo.game"
// opened; the screen back-end classes registered (as they arrive); the
// particle system over "data/game/"; the game file parsed (a file that does
// not read as a "Game" document is a GluckBadResource); the balance
// constants; the sound and music volumes from the profile; the remote
// settings requested; "Game_Start_After_Victory" sent after a completed
// game; the game file released.
//
// Each frame: nothing more once an exit was requested (Update answers
// false); else, while the window is minimised or hidden, the music is muted
// and a running level paused (its pause window open for the player's
// return); the sound manager gets the frame time as measured, the profile's
// play time the frame time the framework limits it to (ClampFrameTime: a
// clock set forward, a frame the machine held, plays no longer than the
// game), then the framework updates. Render keeps the particle
// atlases, then draws through the framework.
//
// Destruction, in this order: the keyboard handler disconnected, the
// profile saved, the preloaded resources released, the fullscreen-changed
// signal emptied; then the framework application and the engine services.
#include <memory>
#include <optional>

#include "game/src/game_application.h"
#include "sources/Game/Screens/MainMenuApplication.h"
#include "vexo/resource/manager.h"
#include "vexo/yacsi/signal.h"

namespace vexo {
class Settings;
}
namespace vexo::lib3d::hard {
class RendererBase;
}
namespace vexo::input {
struct GenericEvent;
}
namespace vexo::resource {
class ResourceProvider;
}

// The main menu reaches it as its MainMenuApplication.
class TibboLumoApplication : public game::GameApplication, public MainMenuApplication {
public:
    // The game's own root provider: the resource layout over the data package.
    static std::unique_ptr<vexo::resource::ResourceProvider> CreateRootProvider();

    explicit TibboLumoApplication(Parameters parameters);
    // The same over another root provider (tests and tools).
    TibboLumoApplication(Parameters parameters, vexo::resource::Manager::Factory resources);
    ~TibboLumoApplication() override;

    bool Update(float dt) override;
    void Render() override;
    // Whether an exit may be requested now; always.
    virtual bool CanExit();
    // A new links renderer, owned by the caller: the renderer creator that
    // DoInitialize adds to the engine's renderer factory (once per process).
    static vexo::lib3d::hard::RendererBase* CreateLinksRenderer();

    // Between fullscreen and a centred window; the new state is stored in
    // the profile (saved with it later), signalled and answered.
    bool ToggleFullscreen() override;
    // Asks the main loop to end: the current frame finishes, the next update
    // answers false (that frame is still rendered), then only window messages
    // are handled until the window has closed.
    void RequestExit() override;
    bool IsRunning() const { return m_running; }

    // Emitted by ToggleFullscreen with the new state.
    yacsi::Signal<bool>& GetFullscreenChangedSignal() override { return m_fullscreenChanged; }

    // The keyboard handler: "Keyboard" events only; Alt pressed or released
    // sets or clears the process-wide Alt flag, each Enter pressed while it
    // is set toggles fullscreen; Esc pressed emits the back signal (the
    // desktop's back key). Key names are compared whole.
    void OnKeyboardEvent(vexo::input::GenericEvent& event);
    // The process-wide Alt flag (false at start).
    static bool IsAltDown();
    static void SetAltDown(bool down);
    // Whether the save of the last application that ended (its destructor's)
    // failed (Profile::SaveFailed): the game's exit status says so.
    static bool ExitSaveFailed();

    // Tests follow start-up and shutdown through this hook: every step of
    // DoInitialize and of the destructor reports its name when it is done
    // (see the .cpp for the names). Null removes it; the previous is answered.
    using StepHook = void (*)(const char* step);
    static StepHook SetStepHook(StepHook hook);

protected:
    void DoInitialize(game::GameDefinition& definition) override;
    // The profile's fullscreen flag, which the settings dialog opens on
    // when nothing chose a mode for this start.
    std::optional<bool> remembered_fullscreen() const override;
    // The client size the window takes in window mode (the settings
    // dialog's size rows): game_entry::WindowModeSize over the game file's
    // window size, read for it (0 x 0 where the file does not read).
    void window_mode_size(int& width, int& height) override;

private:
    // At the start of each update: the music muted while the window is
    // minimised or hidden (one suspension of the sound manager's, released
    // when the window shows again), and a level that runs meanwhile paused
    // as its pause button pauses it (the pause window open).
    void FollowMinimised();

    bool m_running = true;
    // The window is minimised or hidden (WM_SIZE SIZE_MINIMIZED until the
    // next WM_SIZE); the music is muted for it.
    bool m_minimised = false;
    bool m_musicMutedAway = false;
    yacsi::Signal<bool> m_fullscreenChanged;
    // The keyboard handler's slot on the generic input bus; 0 once disconnected.
    yacsi::SlotId m_keyboardSlot = 0;
    std::unique_ptr<vexo::Settings> m_settings;
};
