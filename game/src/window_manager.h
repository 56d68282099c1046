#pragma once
// The windows open over one screen: opening, closing, updating and drawing
// them, and which controls receive touches. While a modal window is open,
// the most recent one's controls alone do; otherwise the screen's and every
// open window's, in one aggregate, the screen's first. Every change of that
// collection is signalled (the screen hands it on to its touch dispatcher).
#include <memory>
#include <vector>

#include "game/src/screen_definition.h"
#include "vexo/nocopy.h"
#include "vexo/yacsi/signal.h"

namespace vexo::lib3d::hard {
class Hardware;
}

namespace game {

class LayerSet;
class ScreenWindows;

namespace controls {
class AggregateControlCollection;
class ControlCollection;
} // namespace controls

namespace windows {
class WindowBase;
}

class WindowManager : private vexo::Nocopy {
public:
    WindowManager(controls::ControlCollection* screenControls, ScreenWindows* definitions);
    // Every open window, last opened first, is closed without hiding it.
    ~WindowManager();

    void Show(std::shared_ptr<windows::WindowBase> window, bool modal, const CameraMap& cameras);
    // Nothing for a window that is not open.
    void Remove(windows::WindowBase* window);
    // Over a copy of the open list: windows closed meanwhile are skipped.
    void Update(float dt);
    void Render(vexo::lib3d::hard::Hardware& hardware);

    controls::ControlCollection* GetControls() const { return m_current; }
    const std::vector<LayerSet*>& GetLayerSets() const { return m_layerSets; }
    const std::vector<std::shared_ptr<windows::WindowBase>>& GetOpenWindows() const { return m_open; }
    yacsi::Signal<>& GetChangedSignal() { return m_changed; }
    void SetDefaultCamera(vexo::lib3d::node::Camera* camera) { m_defaultCamera = camera; }

private:
    void RebuildCollection();

    controls::ControlCollection* m_screenControls;
    ScreenWindows* m_definitions;
    vexo::lib3d::node::Camera* m_defaultCamera = nullptr;
    yacsi::Signal<> m_changed;
    controls::ControlCollection* m_current;
    std::vector<LayerSet*> m_layerSets;
    std::unique_ptr<controls::AggregateControlCollection> m_aggregate;
    std::vector<windows::WindowBase*> m_modal;
    std::vector<std::shared_ptr<windows::WindowBase>> m_open;
};

} // namespace game
