// The window manager: opening, closing, updating and drawing windows.
#include "game/src/window_manager.h"

#include <algorithm>

#include "game/src/controls/control_collection.h"
#include "game/src/layer.h"
#include "game/src/windows/window_base.h"
#include "game/src/windows/window_definition.h"

namespace game {

// Keeps the windows of one screen and the one control collection that receives touches. Show
// builds a window's layers and controls from its definition, enters it in the lists, recomputes
// that collection and only then lets the window react; Remove takes the same things down again.
// The open list shares ownership of the windows, while the modal list, the layer sets and the
// current collection are borrowed pointers, so they must be dropped or recomputed before what they
// point to is freed.
WindowManager::WindowManager(controls::ControlCollection* screenControls, ScreenWindows* definitions)
    : m_screenControls(screenControls), m_definitions(definitions), m_current(screenControls)
{}

// A caller may hold its own shared_ptr, so a window can outlive the manager. Clearing its manager
// pointer leaves it no way back to a destroyed object.
WindowManager::~WindowManager()
{
    for (auto window = m_open.rbegin(); window != m_open.rend(); ++window) {
        (*window)->m_active = false;
        (*window)->OnClose();
        (*window)->SetControls(nullptr);
        (*window)->m_windowManager = nullptr;
    }
    // The borrowed pointers go first, because clearing the open list may destroy the windows they
    // refer to.
    m_current = nullptr;
    m_aggregate.reset();
    m_modal.clear();
    m_layerSets.clear();
    m_open.clear();
}

void WindowManager::Show(std::shared_ptr<windows::WindowBase> window, bool modal, const CameraMap& cameras)
{
    windows::WindowDefinition& definition = m_definitions->Get(window->GetName().GetName());
    vexo::lib3d::node::Camera* camera = m_defaultCamera;
    // An empty camera name takes the default camera, but a name absent from the map gives null
    // rather than the default.
    if (!definition.GetCameraName().empty()) {
        auto found = cameras.find(definition.GetCameraName());
        camera = found == cameras.end() ? nullptr : found->second.get();
    }
    window->SetDefaultCamera(camera);
    window->SetDefinedAt(definition.GetDefinedAt());
    // Layers must be set before controls, since the controls are created over the roots of the
    // window's own layer set. Aligning needs both the camera and the layers.
    window->SetLayers(definition.CreateLayers(cameras, camera));
    window->SetControls(definition.CreateControls(window->GetLayers()));
    window->m_windowManager = this;
    if (definition.AlignsToCamera())
        window->AlignToCamera();
    m_open.push_back(window);
    if (modal) {
        // Done while m_current is still the old collection, which stops being current in
        // RebuildCollection below.
        if (m_current)
            m_current->DeactivateAll();
        m_modal.push_back(window.get());
    }
    m_layerSets.push_back(window->GetLayers());
    RebuildCollection();
    // Last, so that OnOpen finds the window listed and its controls current; a Close from there
    // can find it in the open list.
    window->OnOpen();
}

void WindowManager::Remove(windows::WindowBase* window)
{
    auto found = std::find_if(m_open.begin(), m_open.end(), [&](const auto& w) { return w.get() == window; });
    if (found == m_open.end())
        return;
    // Kept until the collection and the layer sets no longer name it.
    std::shared_ptr<windows::WindowBase> keep = *found;
    if (controls::ControlCollection* controls = window->GetControlCollection())
        controls->DeactivateAll();
    if (window->GetLayers())
        window->GetLayers()->SetVisibility(false);
    window->m_active = false;
    window->OnClose();
    // The controls leave the window but stay alive in this local, because m_current or the
    // aggregate may point to them until RebuildCollection has run.
    std::unique_ptr<controls::ControlCollection> dropped = window->TakeControls();

    m_layerSets.erase(std::remove(m_layerSets.begin(), m_layerSets.end(), window->GetLayers()), m_layerSets.end());
    m_open.erase(std::find(m_open.begin(), m_open.end(), keep));
    m_modal.erase(std::remove(m_modal.begin(), m_modal.end(), window), m_modal.end());
    RebuildCollection();
    dropped.reset();
}

void WindowManager::RebuildCollection()
{
    // With modal windows A then B open, B receives touches; removing B gives them to A, and
    // removing A brings the aggregate back. A non-modal window opened meanwhile joins the
    // aggregate only then.
    if (!m_modal.empty()) {
        m_current = m_modal.back()->GetControlCollection();
    } else if (!m_open.empty()) {
        auto aggregate = std::make_unique<controls::AggregateControlCollection>();
        if (m_screenControls)
            aggregate->AddCollection(m_screenControls);
        for (const auto& window : m_open)
            if (window->GetControlCollection())
                aggregate->AddCollection(window->GetControlCollection());
        m_aggregate = std::move(aggregate);
        m_current = m_aggregate.get();
    } else {
        m_current = m_screenControls;
    }
    // Emitted after m_current is final, so listeners can read the new collection at once.
    m_changed.Emit();
}

void WindowManager::Update(float dt)
{
    // An update may open or close windows, which changes m_open. The copy keeps the iteration
    // valid and its windows alive; a window opened here is first updated in the next call.
    const std::vector<std::shared_ptr<windows::WindowBase>> open = m_open;
    for (const auto& window : open)
        if (window->IsActive())
            window->Update(dt);
}

void WindowManager::Render(vexo::lib3d::hard::Hardware& hardware)
{
    // This walks the open list itself, so neither render call may open or close a window. Windows
    // are drawn in opening order.
    for (const auto& window : m_open) {
        window->PrepareRender(hardware);
        window->Render(hardware);
    }
}

} // namespace game
