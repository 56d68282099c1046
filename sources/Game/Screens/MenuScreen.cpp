// The menu screen base: the back key, the background particles, the layout
// properties and the animated way out.
#include "sources/Game/Screens/MenuScreen.h"

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/root.h"
#include "game/src/services/screen_switcher.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Windows/LayoutProperties.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"

namespace {

// Gives the menu screens their common course. Activation verifies the names, runs the derived
// Setup and places the particles; leaving raises an exit, either directly or after the hide
// animation. Exits pass through RaiseScreenExit, which tells the observer held here before it asks
// the switcher. Handlers left with the scene reach the screen through m_self, which the destructor
// sets to null.
ExitObserver g_exitObserver = nullptr;

} // namespace

void RaiseScreenExit(game::Root& root, const std::string& exitName)
{
    if (g_exitObserver)
        g_exitObserver(exitName);
    if (auto* switcher = root.GetService<game::services::ScreenSwitcher>())
        switcher->Exit(exitName);
}

ExitObserver SetExitObserver(ExitObserver observer)
{
    // Answering the old observer lets a caller put it back afterwards.
    ExitObserver previous = g_exitObserver;
    g_exitObserver = observer;
    return previous;
}

MenuScreen::MenuScreen() : m_self(std::make_shared<MenuScreen*>(this))
{
    m_backKey = HotkeyManager::Instance().backSignal.ConnectPlain(this, &MenuScreen::OnBackKey);
}

MenuScreen::~MenuScreen()
{
    *m_self = nullptr;
    m_backKey.Disconnect();
}

void MenuScreen::Update(float dt)
{
    OnUpdate(dt);
}

void MenuScreen::OnUpdate(float) {}

void MenuScreen::OnActivate()
{
    // Every name the screen looks up, before any is used: one that lacks is
    // said now, naming its file, and the screen refused without a name it
    // cannot do without.
    std::vector<scene_names::List> names = GetSceneNames();
    names.insert(names.begin(), scene_names::menu::kAll);
    scene_names::Verify(Names(), names);
    Setup();
    vexo::lib3d::node::Node* particles = scene_names::Find(Names(), scene_names::menu::kBackgroundParticles);
    if (!particles)
        return;
    const float width = SizeManager::Instance().cameraWidth;
    // The width serves for both axes. At a camera width of 1280 the particles are centred at (640,
    // 640) and scaled by 1280 / 960, about 1.33.
    particles->set_global_position({width * 0.5f, width * 0.5f});
    const vexo::math::Vector2<float> scale(width / kParticlesDesignWidth, width / kParticlesDesignWidth);
    if (particles->Scale.Get() != scale)
        particles->Scale.Set(scale);
}

void MenuScreen::OnBackKey(HotkeyEvent* event)
{
    OnBack();
    if (event)
        event->SetHandled();
}

void MenuScreen::PrepareLayout(const std::string& name)
{
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    if (!root)
        return;
    if (vexo::lib3d::node::Node* node = root->find_child(vexo::Atom(name), true))
        AddLayoutProperties(*node);
}

void MenuScreen::HideAndExit(const std::string& exitName, bool animated)
{
    if (!animated) {
        RaiseExit(exitName);
        return;
    }
    // With input off, a second click can't start another exit while the animation runs.
    GetSite()->EnableInput(false);
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    std::weak_ptr<MenuScreen*> self = m_self;
    // Subscribed before "Hide" is sent, so that an animation that ends at once is still heard.
    root->get_broadcast().subscribe(vexo::Atom("AnimationFinished"), [self, exitName] {
        if (auto screen = self.lock(); screen && *screen)
            (*screen)->OnHideFinished(exitName);
    });
    root->get_broadcast().broadcast(vexo::Atom("Hide"), true);
}

game::controls::Button* MenuScreen::FindControl(const vexo::Atom& name)
{
    // Null without a site, without controls, or when no button has that name.
    game::controls::ControlCollection* controls = GetSite() ? GetSite()->GetControls() : nullptr;
    return controls ? controls->FindButton(name).get() : nullptr;
}

void MenuScreen::OnHideFinished(const std::string& exitName)
{
    // The switcher follows the exit at the next frame, so the site is still there to get its input
    // back.
    RaiseExit(exitName);
    GetSite()->EnableInput(true);
}

vexo::lib3d::node::Node* MenuScreen::GetDefaultRoot() const
{
    // Checked as the screen became current (Required).
    return GetSite() ? scene_names::FindNode(Names(), scene_names::menu::kDefault) : nullptr;
}

void MenuScreen::RaiseExit(const std::string& exitName)
{
    RaiseScreenExit(GetSite()->GetRoot(), exitName);
}
