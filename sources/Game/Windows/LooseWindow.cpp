// The loss window: back to the menu or the same level again.
#include "sources/Game/Windows/LooseWindow.h"

#include <memory>

#include "game/src/controls/button.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Hud/MonstersBar.h"
#include "sources/Game/Windows/WindowScreen.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"

// Shows the window of a lost level in two steps: OnOpen checks the scene's names and connects the
// two buttons, then OnAppear prepares the layout, takes the monster icon in and broadcasts "Show".
// The button handlers hold just a weak pointer to the window and lock it at each click, so a click
// after the window is gone does nothing. The back button goes through OnBackButton, and the
// restart button through Hide, with ExitToRestart handed over as the step that follows.
LooseWindow::LooseWindow(WindowScreen* screen, Level* level) : BaseWindow(vexo::Atom("LooseWindow"), screen, level)
{
    ListenForBackKey();
}

LooseWindow::~LooseWindow() = default;

std::vector<scene_names::List> LooseWindow::GetSceneNames() const
{
    return {scene_names::loose::kAll};
}

void LooseWindow::OnOpen()
{
    VerifySceneNames();
    std::weak_ptr<BaseWindow*> self = GetSelf();
    scene_names::Require<game::controls::Button>(Names(), scene_names::loose::kBackButton)
        .clickSignal.Connect([self](game::controls::Control*, game::input::TouchEvent*) {
            if (auto window = self.lock(); window && *window)
                static_cast<LooseWindow*>(*window)->OnBackButton();
        });
    scene_names::Require<game::controls::Button>(Names(), scene_names::loose::kRestartButton)
        .clickSignal.Connect([self](game::controls::Control*, game::input::TouchEvent*) {
            if (auto window = self.lock(); window && *window) {
                auto* loose = static_cast<LooseWindow*>(*window);
                loose->Hide([loose] { loose->ExitToRestart(); }, std::string());
            }
        });
}

void LooseWindow::OnAppear()
{
    for (const scene_names::Optional& node : scene_names::loose::kLaidOut)
        PrepareLayout(node.name);
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    // A level without a monster goal has no icon to show.
    GUIController* hud = m_level ? HudOf(*m_level) : nullptr;
    // With no level, hud is null as well, so the test stops before m_level is used.
    if (hud && m_level->IsMonstersBarEnabled()) {
        // The icon joins the root before the recursive "Show" below, so that event reaches it too.
        if (vexo::lib3d::node::Node* icon = hud->GetMonstersBar().GetMonsterIcon())
            root->add_child(icon, false);
    }
    ShowEndLabelAboveVeil();
    root->get_broadcast().broadcast(vexo::Atom("Show"), true);
}
