#pragma once
// Screens: the live object the screen switcher keeps current. A screen is a
// panel (layers, controls) with its cameras, properties, window definitions
// and window manager, a touch dispatcher, and the back end that drives it.
//
// An ordinary screen does nothing before Activate; its first update lays
// its roots out and calls OnStart; input comes on at the first update at
// which the 0.2-second countdown (started at activation, reduced by each
// update's dt) is no longer positive, after the input still queued has been
// delivered to the dispatcher while it is off (so it is dropped).
//
// A loading screen reports (1 - pending / total) x 100 percent of the scene
// application's precache items to its back end (100 for a total of 0) and
// finishes when nothing is pending; its back end's Update is never called.
#include <functional>
#include <memory>
#include <string>

#include "game/src/panel.h"
#include "game/src/screen_backend.h"
#include "game/src/screen_definition.h"

namespace vexo::lib3d::node {
class Node;
}

namespace game {

class ScreenWindows;
class WindowManager;

namespace input {
class TouchDispatcher;
}

class BaseScreen : public ScreenBackendSite, public Panel {
public:
    explicit BaseScreen(Root& root);
    ~BaseScreen() override;

    // ScreenBackendSite.
    controls::ControlFactory& GetControlFactory() override;
    controls::ControlCollection* GetControls() override;
    vexo::lib3d::node::Root* FindNode(const std::string& layerName) override;
    Properties* GetProperties() override;
    Root& GetRoot() override;
    void EnableInput(bool enabled) override;
    void SetMultitouch(bool multitouch) override;
    vexo::lib3d::node::Camera* GetCamera(const std::string& name) override;
    void ShowWindow(std::shared_ptr<windows::WindowBase> window, bool modal) override;
    std::string GetDefinedAt() const override { return Panel::GetDefinedAt(); }

    // Panel: the dispatcher gets the collection and the screen's own set.
    void SetControls(std::unique_ptr<controls::ControlCollection> controls) override;

    // The first call calls the back end's OnActivate.
    void Activate();
    void Deactivate();
    // Input off, then OnPause.
    void Pause();
    // Input on, then OnResume.
    void Resume();
    bool IsActivated() const { return m_activated; }

    // Entries under a name already present are dropped.
    void SetCameras(CameraMap cameras);
    void SetProperties(std::unique_ptr<Properties> properties);
    // Takes the definitions and rebuilds the window manager.
    void SetWindows(std::unique_ptr<ScreenWindows> windows);
    // Takes ownership; the back end's site becomes this screen.
    virtual void SetBackend(std::unique_ptr<ScreenBackend> backend) = 0;

    input::TouchDispatcher& GetTouchDispatcher() { return *m_dispatcher; }
    WindowManager* GetWindowManager() const { return m_windowManager.get(); }

protected:
    // The "Default" layer's list handed to the back end, then every list drawn.
    void RenderLayers(vexo::lib3d::hard::Hardware& hardware, ScreenBackend* backend);
    // Every window closed and the manager gone (before the back end goes).
    void DropWindows();

private:
    void RebuildWindowManager();
    void OnWindowsChanged();

    std::unique_ptr<input::TouchDispatcher> m_dispatcher;
    std::unique_ptr<Properties> m_properties;
    std::unique_ptr<ScreenWindows> m_windows;
    std::unique_ptr<WindowManager> m_windowManager;
    Root* m_root;
    CameraMap m_cameras;
    bool m_activated = false;
};

class Screen : public BaseScreen {
public:
    explicit Screen(Root& root);
    ~Screen() override;

    bool Update(float dt) override;
    ScreenBackend* GetBackend() override { return m_backend.get(); }
    void SetBackend(std::unique_ptr<ScreenBackend> backend) override;
    // Nothing before the start; else the layers (the back end adding to
    // "Default") and the open windows over them.
    void Render(vexo::lib3d::hard::Hardware& hardware) override;

    bool IsStarted() const { return m_started; }
    float GetInputCountdown() const { return m_inputCountdown; }

private:
    std::unique_ptr<ScreenBackend> m_backend;
    bool m_started = false;
    float m_inputCountdown = 0.2f;
};

class LoadingScreen : public BaseScreen {
public:
    explicit LoadingScreen(Root& root);
    ~LoadingScreen() override;

    bool Update(float dt) override;
    ScreenBackend* GetBackend() override { return m_backend.get(); }
    // Throws "ScreenBackend of LoadingScreen is not LoadingScreenBackend"
    // for any other kind of back end.
    void SetBackend(std::unique_ptr<ScreenBackend> backend) override;
    void Render(vexo::lib3d::hard::Hardware& hardware) override;

    // Precaches every node (or the subtree of node), then shows the back
    // end's initial state: OnActivate, layout, OnLoadingFinished.
    void Prepare(vexo::lib3d::node::Node* node);
    void StartLoading();
    void FinishLoading();
    bool IsFinished() const { return m_finished; }
    bool IsLoading() const { return m_loading; }
    int GetTotal() const { return m_total; }

private:
    std::unique_ptr<LoadingScreenBackend> m_backend;
    int m_total = 0;
    bool m_loading = false;
    bool m_finished = false;
};

// The scene application's count of pictures and atlases still to precache
// (0 without an application).
int PendingPrecacheCount();
// Textures still wait to be precached (the screen switcher does not update
// the current screen then).
bool IsPrecachePending();
// The scene application's last precache step still had work (the screen
// switcher does not draw the current screen then).
bool IsPrecaching();
// Replaces what PendingPrecacheCount, IsPrecachePending and IsPrecaching read (an empty function: the scene
// application again), for tools and tests that drive loading screens.
void SetPendingPrecacheSource(std::function<int()> source);

} // namespace game
