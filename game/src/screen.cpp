// Screens and loading screens.
#include "game/src/screen.h"

#include <functional>

#include "game/src/controls/control_collection.h"
#include "game/src/input/touch_dispatcher.h"
#include "game/src/layer.h"
#include "game/src/properties.h"
#include "game/src/root.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "game/src/windows/window_definition.h"
#include "vexo/gluck.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/application.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"

namespace game {

namespace {

// Input is delivered (and dropped) once, then the countdown parks here.
constexpr float kInputCountdown = 0.2f;
// Lies below kInputDoneAbove (-1000 < -666), so once Update parks the countdown here neither of
// its two countdown branches runs again.
constexpr float kInputDone = -1000.0f;
// Tells a countdown that has just run out from the parked value: 0.2 less a frame of 0.25 is
// -0.05, still above this, so input is switched on.
constexpr float kInputDoneAbove = -666.0f;

// With once set it calls ensure_layout on the roots, otherwise layout. A null set is accepted,
// since a screen may have no layers yet.
void LayoutRoots(LayerSet* layers, bool once)
{
    if (!layers)
        return;
    for (const auto& layer : layers->GetLayers())
        if (vexo::lib3d::node::Root* root = layer->GetRoot()) {
            if (once)
                root->ensure_layout();
            else
                root->layout();
        }
}

// Loads the node itself first, then its subtree depth first.
void PrecacheTree(vexo::lib3d::node::Node& node)
{
    node.load_resources();
    // A copy: loading may not change the children, but the list is not ours.
    const std::vector<vexo::lib3d::node::Node*> children = node.get_children();
    for (vexo::lib3d::node::Node* child : children)
        PrecacheTree(*child);
}

// A function-local static, built on first use, so a source can be set at any time. The three
// precache queries below share it, and while it is empty they ask the engine instead.
std::function<int()>& PendingSource()
{
    static std::function<int()> source;
    return source;
}

} // namespace

void SetPendingPrecacheSource(std::function<int()> source)
{
    PendingSource() = std::move(source);
}

// Without an application the answer is 0, so a loading screen then reports 100 percent and
// finishes on its first update.
int PendingPrecacheCount()
{
    if (PendingSource())
        return PendingSource()();
    const vexo::lib3d::Application* application = vexo::lib3d::Application::get_instance();
    return application ? application->get_precache_pending() : 0;
}

bool IsPrecachePending()
{
    if (PendingSource())
        return PendingSource()() != 0;
    return vexo::lib3d::material::has_pending_precache();
}

bool IsPrecaching()
{
    if (PendingSource())
        return PendingSource()() != 0;
    const vexo::lib3d::Application* application = vexo::lib3d::Application::get_instance();
    return application && application->is_precaching();
}

BaseScreen::BaseScreen(Root& root) : m_dispatcher(std::make_unique<input::TouchDispatcher>()), m_root(&root) {}

// The window manager is handed pointers to cameras, so it goes before the camera map is cleared.
BaseScreen::~BaseScreen()
{
    DropWindows();
    m_cameras.clear();
    m_properties.reset();
    m_dispatcher.reset();
}

// The manager was built over a raw pointer to the definitions, so it must go first.
void BaseScreen::DropWindows()
{
    m_windowManager.reset();
    m_windows.reset();
}

controls::ControlFactory& BaseScreen::GetControlFactory()
{
    return m_root->GetControlFactory();
}

controls::ControlCollection* BaseScreen::GetControls()
{
    return GetControlCollection();
}

vexo::lib3d::node::Root* BaseScreen::FindNode(const std::string& layerName)
{
    return Panel::FindNode(layerName);
}

Properties* BaseScreen::GetProperties()
{
    return m_properties.get();
}

Root& BaseScreen::GetRoot()
{
    return *m_root;
}

void BaseScreen::EnableInput(bool enabled)
{
    if (enabled)
        m_dispatcher->Enable();
    else
        m_dispatcher->Disable();
}

void BaseScreen::SetMultitouch(bool multitouch)
{
    m_dispatcher->SetMultitouch(multitouch);
}

// The pointer stays owned by m_cameras; callers must not delete it or keep it beyond the screen.
vexo::lib3d::node::Camera* BaseScreen::GetCamera(const std::string& name)
{
    auto found = m_cameras.find(name);
    return found == m_cameras.end() ? nullptr : found->second.get();
}

void BaseScreen::ShowWindow(std::shared_ptr<windows::WindowBase> window, bool modal)
{
    if (m_windowManager && window)
        m_windowManager->Show(std::move(window), modal, m_cameras);
}

// Expects SetLayers to have run: the layer set is read here for the dispatcher, and
// RebuildWindowManager makes no manager without one.
void BaseScreen::SetControls(std::unique_ptr<controls::ControlCollection> controls)
{
    // A window manager over the old collection must not outlive it.
    m_windowManager.reset();
    Panel::SetControls(std::move(controls));
    m_dispatcher->SetControls(GetControlCollection());
    m_dispatcher->SetLayerSets(input::LayerSets{GetLayers()});
    RebuildWindowManager();
}

void BaseScreen::Activate()
{
    if (m_activated)
        return;
    // Set before the back end is called, so a nested Activate returns at once. Deactivate leaves
    // it set, so OnActivate comes through here once in the screen's life.
    m_activated = true;
    if (ScreenBackend* backend = GetBackend())
        backend->OnActivate();
}

void BaseScreen::Deactivate()
{
    if (ScreenBackend* backend = GetBackend())
        backend->OnDeactivate();
}

void BaseScreen::Pause()
{
    // Input goes off before the hook, so a back end that calls EnableInput in OnPause has the last
    // word. Resume keeps the same order.
    m_dispatcher->Disable();
    if (ScreenBackend* backend = GetBackend())
        backend->OnPause();
}

void BaseScreen::Resume()
{
    m_dispatcher->Enable();
    if (ScreenBackend* backend = GetBackend())
        backend->OnResume();
}

void BaseScreen::SetCameras(CameraMap cameras)
{
    // Layers and the window manager hold raw camera pointers, so an entry already present is kept,
    // not replaced.
    for (auto& [name, camera] : cameras)
        m_cameras.try_emplace(name, std::move(camera)); // a refused one goes with `cameras`
}

void BaseScreen::SetProperties(std::unique_ptr<Properties> properties)
{
    m_properties = std::move(properties);
}

void BaseScreen::SetWindows(std::unique_ptr<ScreenWindows> windows)
{
    m_windowManager.reset();
    m_windows = std::move(windows);
    RebuildWindowManager();
}

// Called from both SetControls and SetWindows, so either may come first; the manager appears once
// layers, definitions and controls are all there.
void BaseScreen::RebuildWindowManager()
{
    m_windowManager.reset();
    if (!GetLayers() || !m_windows || !GetControlCollection())
        return;
    m_windowManager = std::make_unique<WindowManager>(GetControlCollection(), m_windows.get());
    m_windowManager->GetChangedSignal().Connect([this] { OnWindowsChanged(); });
    // The camera is looked up only here, so SetCameras must run before the rebuild; an unknown
    // name gives a null default.
    m_windowManager->SetDefaultCamera(GetCamera(m_windows->GetDefaultCameraName()));
}

void BaseScreen::OnWindowsChanged()
{
    // reset() stores null before it deletes the manager, so a change signalled during that
    // deletion finds no manager and stops here.
    if (!m_windowManager)
        return;
    m_dispatcher->SetControls(m_windowManager->GetControls());
    // The screen's own set comes first, followed by those of the open windows in the manager's
    // order.
    input::LayerSets sets{GetLayers()};
    for (LayerSet* set : m_windowManager->GetLayerSets())
        sets.push_back(set);
    m_dispatcher->SetLayerSets(sets);
}

// The back end gets the list after PrepareRender and before Panel::Render, so its additions are
// drawn in the same frame. Without a "Default" layer its Render is not called.
void BaseScreen::RenderLayers(vexo::lib3d::hard::Hardware& hardware, ScreenBackend* backend)
{
    Panel::PrepareRender(hardware);
    if (backend && GetLayers())
        if (Layer* layer = GetLayers()->FindLayer("Default"))
            backend->Render(hardware, layer->GetRenderList());
    Panel::Render(hardware);
}

Screen::Screen(Root& root) : BaseScreen(root)
{
    EnableInput(false);
}

Screen::~Screen()
{
    // m_backend is a member of this class and would be destroyed before the base destructor closes
    // the windows, so they are closed here while the back end still exists.
    DropWindows();
    m_backend.reset();
}

void Screen::SetBackend(std::unique_ptr<ScreenBackend> backend)
{
    m_backend = std::move(backend);
    if (m_backend)
        m_backend->SetSite(this);
}

bool Screen::Update(float dt)
{
    if (!IsActivated())
        return true;
    if (!m_started) {
        m_started = true;
        // Layout precedes OnStart, so the back end finds its roots already laid out.
        LayoutRoots(GetLayers(), true);
        if (m_backend)
            m_backend->OnStart();
    }
    // The starting update counts too. With dt 0.15 the value goes 0.2, 0.05, -0.1, and input comes
    // on in the third update.
    if (m_inputCountdown > 0.0f) {
        m_inputCountdown -= dt;
    } else if (m_inputCountdown >= kInputDoneAbove) {
        // What was queued before the screen took input goes now, unheard.
        vexo::input::Manager::Dispatch();
        EnableInput(true);
        m_inputCountdown = kInputDone;
    }
    // The back end runs before the windows, so a window it opens here is already there for the
    // manager's update in the same call.
    if (m_backend)
        m_backend->Update(dt);
    if (WindowManager* windows = GetWindowManager())
        windows->Update(dt);
    return true;
}

void Screen::Render(vexo::lib3d::hard::Hardware& hardware)
{
    // Until the first activated update the roots have not been laid out.
    if (!m_started)
        return;
    RenderLayers(hardware, m_backend.get());
    if (WindowManager* windows = GetWindowManager())
        windows->Render(hardware);
}

LoadingScreen::LoadingScreen(Root& root) : BaseScreen(root) {}

LoadingScreen::~LoadingScreen()
{
    m_backend.reset();
}

void LoadingScreen::SetBackend(std::unique_ptr<ScreenBackend> backend)
{
    if (!backend) {
        m_backend.reset();
        return;
    }
    // The type is checked while the parameter still owns the object, so on a throw the refused
    // back end is freed and the current one stays.
    auto* loading = dynamic_cast<LoadingScreenBackend*>(backend.get());
    if (!loading)
        throw vexo::Gluck("game::ScreenDefinition::CreateScreen",
                          "ScreenBackend of LoadingScreen is not LoadingScreenBackend");
    backend.release();
    m_backend.reset(loading);
    m_backend->SetSite(this);
}

bool LoadingScreen::Update(float)
{
    if (!m_loading)
        return true;
    const int pending = PendingPrecacheCount();
    if (m_backend) {
        // With a total of 8 and 2 pending this gives (1 - 0.25) x 100 = 75. The test for 0 avoids
        // a division by zero.
        const float percent =
            m_total != 0 ? (1.0f - static_cast<float>(pending) / static_cast<float>(m_total)) * 100.0f : 100.0f;
        m_backend->SetProgress(percent);
    }
    // Stays set until FinishLoading clears it, even if new items become pending.
    if (pending == 0)
        m_finished = true;
    return true;
}

void LoadingScreen::Render(vexo::lib3d::hard::Hardware& hardware)
{
    RenderLayers(hardware, m_backend.get());
}

void LoadingScreen::Prepare(vexo::lib3d::node::Node* node)
{
    if (node) {
        PrecacheTree(*node);
    } else if (GetLayers()) {
        for (const auto& layer : GetLayers()->GetLayers())
            if (layer->GetRoot())
                PrecacheTree(*layer->GetRoot());
    }
    if (m_backend) {
        m_backend->OnActivate();
        // Layout is forced after OnActivate, so what the back end changes in that hook is laid out
        // as well.
        LayoutRoots(GetLayers(), false);
        m_backend->OnLoadingFinished();
    }
}

void LoadingScreen::StartLoading()
{
    m_loading = true;
    // The total is fixed at this moment as the base for the percentage, so the items to load must
    // already be pending.
    m_total = PendingPrecacheCount();
}

void LoadingScreen::FinishLoading()
{
    // Clears the counters and flags so that the same screen can serve the next load.
    m_total = 0;
    m_loading = false;
    m_finished = false;
    if (m_backend)
        m_backend->OnLoadingFinished();
}

} // namespace game
