#pragma once
// The base of pop-up windows shown over a screen.
//
// A window is made by the game with its name (the "ExternalWindow" it
// shows) and opened through its screen's ShowWindow. Open, it is invisible
// until its first update at which nothing waits to be precached: then its
// roots are sized to its camera (when they have no width), laid out,
// OnAppear runs and they are shown. Close asks the window manager to close
// it; a window never opened fails the assertion "windowManager".
#include "game/src/panel.h"
#include "vexo/atom.h"

namespace game {
class WindowManager;
}

namespace game::windows {

class WindowBase : public Panel {
public:
    explicit WindowBase(const vexo::Atom& name);
    ~WindowBase() override;

    // The window is set up and open: bind buttons and fill texts here.
    virtual void OnOpen() = 0;
    // The window is being closed.
    virtual void OnClose() = 0;
    // Once, before the layers first show.
    virtual void OnAppear() {}
    virtual void Update(float dt);

    void Close();
    // Centres every layer root on the default camera.
    void AlignToCamera();

    const vexo::Atom& GetName() const { return m_name; }
    bool IsActive() const { return m_active; }
    bool HasAppeared() const { return m_appeared; }
    WindowManager* GetWindowManager() const { return m_windowManager; }

private:
    friend class game::WindowManager;

    vexo::Atom m_name;
    WindowManager* m_windowManager = nullptr;
    bool m_active = true;
    bool m_appeared = false;
};

} // namespace game::windows
