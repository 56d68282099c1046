#pragma once
// Screen back ends: the game's code behind a screen, the interface by which
// it reaches its screen, and the registry of back-end classes by name that
// screen files name in "BackendClass".
//
// Hook order of an ordinary screen: OnActivate (once, when it becomes
// current), OnStart (its first update), Update every frame after that,
// Render with the "Default" layer's list before the layers are drawn,
// OnPause / OnResume around screens pushed over it, OnDeactivate.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vexo::lib3d::hard {
class Hardware;
class RenderList;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {
class Camera;
class Root;
} // namespace vexo::lib3d::node

namespace game {

class Properties;
class Root;
class ScreenBackend;

namespace controls {
class ControlCollection;
class ControlFactory;
} // namespace controls

namespace windows {
class WindowBase;
}

// What a back end sees of its screen.
class ScreenBackendSite {
public:
    virtual ~ScreenBackendSite() = default;

    virtual controls::ControlFactory& GetControlFactory() = 0;
    // The screen's own controls (null when it has none).
    virtual controls::ControlCollection* GetControls() = 0;
    // The root of the screen's first layer of that name, or null.
    virtual vexo::lib3d::node::Root* FindNode(const std::string& layerName) = 0;
    // Null when the screen file had no "Properties".
    virtual Properties* GetProperties() = 0;
    virtual Root& GetRoot() = 0;
    virtual void EnableInput(bool enabled) = 0;
    virtual void SetMultitouch(bool multitouch) = 0;
    // The screen's camera of that name, or null.
    virtual vexo::lib3d::node::Camera* GetCamera(const std::string& name) = 0;
    // Opens the window over the screen; nothing on a screen without a window
    // manager (no layers, window definitions or controls).
    virtual void ShowWindow(std::shared_ptr<windows::WindowBase> window, bool modal) = 0;
    // One frame; always true.
    virtual bool Update(float dt) = 0;
    virtual ScreenBackend* GetBackend() = 0;
    // The file the screen was read from ("" when not known).
    virtual std::string GetDefinedAt() const { return std::string(); }
};

class ScreenBackend {
public:
    ScreenBackend() = default;
    ScreenBackend(const ScreenBackend&) = delete;
    ScreenBackend& operator=(const ScreenBackend&) = delete;
    virtual ~ScreenBackend() = default;

    virtual void Update(float dt) = 0;
    // The render list of the screen's "Default" layer, filled and about to
    // be drawn: what the back end adds is drawn with that layer.
    virtual void Render(vexo::lib3d::hard::Hardware& hardware, vexo::lib3d::hard::RenderList& list);
    virtual void OnResume() {}
    virtual void OnPause() {}
    virtual void OnStart() {}
    virtual void OnActivate() = 0;
    virtual void OnDeactivate() {}

    // Set by the screen that takes the back end; null before.
    ScreenBackendSite* GetSite() const { return m_site; }
    void SetSite(ScreenBackendSite* site) { m_site = site; }

private:
    ScreenBackendSite* m_site = nullptr;
};

// The back end of a loading screen: told when it is shown and how far the
// loading has come.
class LoadingScreenBackend : public ScreenBackend {
public:
    void Update(float) override {}
    void OnActivate() override {}
    // The loading screen is shown (again): its initial state.
    virtual void OnLoadingFinished() = 0;
    // 0 .. 100.
    virtual void SetProgress(float percent) = 0;
};

class ScreenBackendFactory {
public:
    // A new back end owned by the caller, or null.
    using Creator = std::function<ScreenBackend*()>;

    // Throws vexo::Gluck ("game::ScreenBackendFactory::RegisterBackend",
    // "Tried to register more than one backend creator with the name "N"")
    // for a name already registered, which keeps its first creator.
    void RegisterBackend(const std::string& name, Creator creator);
    template <class T>
    void RegisterBackend(const std::string& name)
    {
        RegisterBackend(name, [] { return static_cast<ScreenBackend*>(new T()); });
    }
    // The registered creator's back end; null for a name not registered.
    ScreenBackend* CreateBackend(const std::string& name) const;
    bool IsRegistered(const std::string& name) const { return m_creators.count(name) != 0; }
    void Clear() { m_creators.clear(); }

private:
    std::map<std::string, Creator> m_creators;
};

} // namespace game
