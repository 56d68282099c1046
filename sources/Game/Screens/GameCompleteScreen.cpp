// The end-of-game screen.
#include "sources/Game/Screens/GameCompleteScreen.h"

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/screen_backend.h"
#include "sources/Game/Services/Profile.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/root.h"

GameCompleteScreen::GameCompleteScreen() = default;
GameCompleteScreen::~GameCompleteScreen() = default;

void GameCompleteScreen::Setup()
{
    FindControl(vexo::Atom("FullscreenButton"))->clickSignal.Connect([this] {
        OnExitButton();
    });
    m_animRoot = GetSite()->FindNode("Default")->find_child(vexo::Atom("AnimRoot"), true);
}

void GameCompleteScreen::OnUpdate(float dt)
{
    if (m_timer >= 0.0f) {
        m_animRoot->Visibility.Set(true);
        Profile::Instance().SetEndingShown();
    }
    m_timer += dt;
}

void GameCompleteScreen::OnExitButton()
{
    RaiseExit("Exit");
}

void GameCompleteScreen::OnBack()
{
    RaiseExit("Exit");
}
