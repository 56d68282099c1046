// The game windows' base: buttons, nodes and layout properties of the
// window's own scene.
#include "sources/Game/Windows/BaseWindow.h"

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Windows/LayoutProperties.h"
#include "sources/Game/Windows/WindowScreen.h"
#include "vexo/animate/scheduler.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"

// Finds a window's nodes and buttons by name and runs its way out. The back key and the back
// button both end in Hide, which listens for "HideAnimationFinished" and then broadcasts "Hide";
// when the end is signalled, the callback raises the exit on the screen. That subscription is also
// the only mark that a hide has begun. The posted back click and the end handler reach the window
// through m_self, a shared cell holding its address.
BaseWindow::BaseWindow(const vexo::Atom& name, WindowScreen* screen, Level* level)
    : WindowBase(name), m_screen(screen), m_level(level), m_self(std::make_shared<BaseWindow*>(this))
{}

// A handler that has already locked its weak pointer keeps the cell alive past the window, so the
// address in it is cleared here. That is why users test both the lock and the pointer inside.
BaseWindow::~BaseWindow()
{
    *m_self = nullptr;
}

void BaseWindow::VerifySceneNames() const
{
    std::vector<scene_names::List> names = GetSceneNames();
    // The base's own names are added here, so an override of GetSceneNames returns only those of
    // its window.
    names.insert(names.begin(), scene_names::window::kAll);
    scene_names::Verify(Names(), names);
}

game::controls::Button* BaseWindow::FindControl(const std::string& name)
{
    game::controls::ControlCollection* controls = GetControlCollection();
    return controls ? controls->FindButton(vexo::Atom(name)).get() : nullptr;
}

void BaseWindow::PrepareLayout(const std::string& name)
{
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    if (!root)
        return;
    // A name without a node is passed over, where GetNode would throw.
    if (vexo::lib3d::node::Node* node = root->find_child(vexo::Atom(name), true))
        AddLayoutProperties(*node);
}

void BaseWindow::ShowEndLabelAboveVeil()
{
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    vexo::lib3d::node::Node* display = m_level ? m_level->GetDisplayNode() : nullptr;
    if (!root || !display)
        return;
    for (const scene_names::Expected* name : {&scene_names::hud::kWinLabel, &scene_names::hud::kLoseLabel}) {
        vexo::lib3d::node::Node* label = scene_names::Find(scene_names::Scope(*display), *name);
        if (!label || !label->Visibility.Get())
            continue;
        // Both layers are laid out in the same design pixels, and the labels
        // lie unmoved under the level's layer root: the copy keeps its
        // place, in front of the veil.
        vexo::lib3d::node::Node* copy = label->duplicate();
        root->add_child(copy, true);
        // Only the copy is raised; the level's own label stays behind the veil.
        copy->Z = kEndLabelZ;
    }
}

vexo::lib3d::node::Node* BaseWindow::GetDefaultRoot() const
{
    // Checked as the window opened (Required).
    return scene_names::FindNode(Names(), scene_names::window::kDefault);
}

vexo::lib3d::node::Node& BaseWindow::GetNode(const std::string& name) const
{
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    // A missing Default root ends in the same exception as a missing node.
    vexo::lib3d::node::Node* node = root ? root->find_child(vexo::Atom(name), true) : nullptr;
    if (!node)
        throw vexo::GluckBadResource(GetName().GetName() + "::GetNode", "Node not found: " + name,
                                     vexo::filesystem::String(GetName().GetName()));
    return *node;
}

void BaseWindow::RaiseExit(const std::string& exitName)
{
    if (m_screen)
        m_screen->RaiseExit(exitName);
}

void BaseWindow::ListenForHidden(std::function<void(BaseWindow&)> then)
{
    std::weak_ptr<BaseWindow*> self = GetSelf();
    GetDefaultRoot()->get_broadcast().subscribe(vexo::Atom("HideAnimationFinished"),
                                                [self, then = std::move(then)] {
                                                    if (auto window = self.lock(); window && *window)
                                                        then(**window);
                                                });
}

bool BaseWindow::StartHide(std::function<void(BaseWindow&)> then)
{
    vexo::lib3d::node::NodeBroadcast& events = GetDefaultRoot()->get_broadcast();
    // A second click during the hide stops here: its callback is dropped and "Hide" is not sent
    // again.
    if (events.has_handlers(vexo::Atom("HideAnimationFinished")))
        return false;
    // Subscribed before the broadcast, so that even a hide that ends at once finds its listener.
    ListenForHidden(std::move(then));
    events.broadcast(vexo::Atom("Hide"), true);
    return true;
}

bool BaseWindow::IsHideUnderWay() const
{
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    return root && root->get_broadcast().has_handlers(vexo::Atom("HideAnimationFinished"));
}

void BaseWindow::Hide(std::function<void()> callback, const std::string& picture)
{
    // The screen leaves only for the hide that was accepted, so two quick clicks cause one Leave.
    if (StartHide([callback = std::move(callback)](BaseWindow&) { callback(); }))
        m_screen->Leave(picture);
}

void BaseWindow::OnBackButton()
{
    Hide([this] { ExitToMenu(); }, "data/menu/back");
}

void BaseWindow::ListenForBackKey()
{
    m_backKey = HotkeyManager::Instance().backSignal.ConnectPlain(this, &BaseWindow::OnBackKey);
}

// Two presses in a row: the first swaps the connection and posts one click, the second is only
// marked handled.
void BaseWindow::OnBackKey(HotkeyEvent* event)
{
    if (event)
        event->SetHandled();
    // Later back keys are swallowed while the window lives.
    m_backKey = HotkeyManager::Instance().backSignal.Connect([](HotkeyEvent* later) {
        if (later)
            later->SetHandled();
    });
    std::weak_ptr<BaseWindow*> self = GetSelf();
    // The window may be gone before the posted click runs, hence the weak pointer instead of this.
    vexo::animate::Scheduler::Instance().Post(
        [self] {
            if (auto window = self.lock(); window && *window)
                (*window)->OnBackButton();
        },
        0.0f);
}

void BaseWindow::ExitToMenu()
{
    // Before the exit, so that a derived window ends its own work first; FinishWindow clears the
    // running animations here.
    OnLeave();
    RaiseExit("Menu");
}

void BaseWindow::ExitToRestart()
{
    OnLeave();
    RaiseExit("Restart");
}
