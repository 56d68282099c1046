#pragma once
// The framework's application: the engine's scene application with the
// sound animation action (the last engine service), DirectSound on the main
// window, a fading music player, the game definition read from the game
// file and the run-time root that runs its screens. The game derives from
// it and plugs in through DoInitialize, where it registers its screen
// back-end classes and reads its game file into the definition.
//
// Each frame, Update: the sound hardware with the frame time as given, the
// queued input (touches reach the current screen here), then, with the
// frame time clamped to 0.1 s, the free-running animations, the run-time
// root and the music player, and last the scene application's own update.
// Render: the frame started (nothing at all when that fails), the screens,
// the cursor over them (always), and the frame presented only when a screen
// drew. A frame that was not presented (the device not ready, the window
// without area, the pictures still loading after a device reset) is followed
// by a wait for the next message of at most kUndrawnFrameWaitMs: a presented
// frame waits for the display, and without that wait the main loop would
// turn as fast as the processor lets it, drawing nothing.
//
// A still screen is not drawn again. Once the last frames shown were alike
// (the hardware's frame check is due), the main loop's frame is first drawn
// as a check that reaches no pixels; when it equals what the window shows,
// that frame is done: nothing is filled or presented. Otherwise it is drawn
// again at once, as usual, and presented in the same frame. Tools that call
// DrawFrame themselves get every frame drawn and presented.
//
// Destruction: the root (its screens and services), the free-running
// animation manager (made anew on next use), the music player, the
// definition, then the scene application and the engine services.
#include <memory>

#include "vexo/lib3d/application.h"
#include "vexo/noise/animation/creator.h"

namespace vexo::noise {
class MusicPlayer;
}

namespace game {

class GameDefinition;
class Root;

class GameApplication : public vexo::lib3d::Application, public virtual vexo::noise::animation::Creator {
public:
    // Frames longer than this are run as this long (after the sound).
    static constexpr float kMaxFrameTime = 0.1f;
    // Music fades over this many seconds.
    static constexpr double kMusicFadeTime = 3.0;
    // How long the main loop waits for a message after a frame it could not
    // present: one refresh of a 60 Hz display.
    static constexpr unsigned kUndrawnFrameWaitMs = 16;

    // Tries DirectSound on the main window; the silent hardware stays when
    // that fails.
    explicit GameApplication(Parameters parameters);
    ~GameApplication() override;

    // The music player, the definition, the video settings, DoInitialize,
    // the run-time root (its start screen exists on return), the cursor
    // scene the game file names. Errors of the game's files pass.
    void Initialize() override;
    // False asks the main loop to close the window.
    bool Update(float dt) override;
    // The frame drawn unless it shows what the window shows already (see
    // above), then the wait after a frame that was neither presented nor
    // found unchanged; the main loop has no use for an answer.
    void Render() override;
    // True when the frame was presented or could not be started; false when
    // no screen drew (the frame is then not presented).
    bool DrawFrame();
    // Whether the last frame (DrawFrame or Render) was presented.
    bool WasFramePresented() const { return m_presented; }
    // Whether the last Render found its frame unchanged, and so neither
    // drew nor presented it.
    bool WasFrameUnchanged() const { return m_unchanged; }

    // The frame time the animations, screens and music get.
    static float ClampFrameTime(float dt);

    // The live application: the one constructed last and not yet destroyed
    // (null outside its lifetime). The game's services reach the music
    // player through it.
    static GameApplication* GetInstance();

    vexo::noise::MusicPlayer* GetMusicPlayer() const { return m_music.get(); }
    GameDefinition* GetDefinition() const { return m_definition.get(); }
    Root* GetRoot() const { return m_root.get(); }

protected:
    // The game's hook: registers its back ends and reads its game file
    // (root element "Game") into the definition.
    virtual void DoInitialize(GameDefinition& definition) = 0;
    // The sound hardware's part of a frame, with the frame time as given.
    virtual void UpdateSound(double dt);
    // The music player's part of a frame.
    virtual void UpdateMusic(float dt);
    // Shows the drawn frame (the hardware's end_frame); tools read the
    // frame back first.
    virtual void PresentFrame(vexo::lib3d::hard::Hardware& hardware);

private:
    // DrawFrame, first checking the frame against the window when the
    // hardware has a check due and checkUnchanged is set.
    bool DrawFrame(bool checkUnchanged);
    // The screens and the cursor; whether a screen drew.
    bool DrawScene(vexo::lib3d::hard::Hardware& hardware);

    std::unique_ptr<GameDefinition> m_definition;
    std::unique_ptr<Root> m_root;
    std::unique_ptr<vexo::noise::MusicPlayer> m_music;
    bool m_presented = false;
    bool m_unchanged = false;
};

} // namespace game
