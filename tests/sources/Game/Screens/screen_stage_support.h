#pragma once
// The stage of the screen tests: the scene service with the Direct3D 9 set
// over the build's data package (with files in memory before it), a window
// with the first hardware started, the game's phrases, and a run-time root
// with the game's screen back ends, running a screen flow of the test's own
// frame by frame as the game's application does: touches, free-running
// animations, the root (delayed actions, the switcher, the screens), the
// precache step and the per-frame pump.
#include <functional>
#include <memory>
#include <string>

#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "tests/support/render_support.h"
#include "tests/support/xml_test_support.h"
#include "vexo/input/events.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/mp/creator.h"
#include "vexo/resource/manager.h"

namespace vexo::lib3d::node {
class Node;
class Root;
} // namespace vexo::lib3d::node

namespace screentest {

// The flow of the tests: the game's entries for the credits, achievements,
// completion and advertisement screens and the loading screen "Loading",
// with stand-in entries "MainMenu", "LevelSelect" and "Game" (the title
// screen, no back end). LevelSelect leads to Game through "Loading" by the
// exit "Game". Starts at `start`.
std::string TestFlow(const std::string& start);

class ScreenStage {
public:
    // Window of width x height pixels; the design camera is 1024 x 768.
    ScreenStage(int width = 512, int height = 384);
    ~ScreenStage();
    ScreenStage(const ScreenStage&) = delete;
    ScreenStage& operator=(const ScreenStage&) = delete;

    // Empty when the hardware is ready, else what failed.
    const std::string& Error() const { return m_error; }

    // A file in memory, found before the package's.
    void Add(const std::string& name, const std::string& bytes) { m_memory->files[name] = bytes; }
    // Reads the flow text (as "test.flow") and starts it.
    void Start(const std::string& flowText);
    // One frame of dt seconds.
    void Frame(float dt);
    // Frames of dt until `seconds` have passed (the last one shorter).
    void Run(float seconds, float dt = 1.0f / 60.0f);
    // Frames of no time until the condition holds (the pictures load on a
    // thread of their own, and a screen starts only once they are in);
    // false when it does not within a few seconds.
    bool WaitUntil(const std::function<bool()>& condition);
    // Frames until the current screen has started and takes input.
    void Settle();

    // The current entry's name ("" without one).
    std::string Entry() const;
    game::BaseScreen* Screen() const { return root->GetSwitcher().GetCurrentScreen(); }
    template <class T>
    T* Backend() const
    {
        game::BaseScreen* screen = Screen();
        return screen ? dynamic_cast<T*>(screen->GetBackend()) : nullptr;
    }
    // The named node below the current screen's Default root, or null.
    vexo::lib3d::node::Node* Find(const std::string& name) const;

    // Queues a touch on the engine's bus (position in -1 .. 1 of the
    // client area); it is delivered at the next frame.
    void Touch(int phase, float x = 0.0f, float y = 0.0f);

    // A frame drawn on black, once the pictures have loaded: by the root, or
    // of the given screen alone.
    render_support::Pixels Draw(game::BaseScreen* screen = nullptr);

    std::unique_ptr<game::Root> root;

private:
    struct Services : public virtual vexo::lib3d::Creator,
                      public virtual vexo::lib3d::hard::directx8::Creator,
                      public virtual mp::Creator {
        explicit Services(vexo::resource::Manager::Factory resources);
    };

    xmltest::MemoryProvider* m_memory = nullptr;
    std::unique_ptr<Services> m_services;
    HWND m_window = nullptr;
    render_support::Hardware* m_hardware = nullptr;
    std::string m_error;
};

} // namespace screentest
