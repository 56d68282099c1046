// The end-of-game screen.
#include "sources/Game/Screens/GameCompleteScreen.h"

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/screen_backend.h"
#include "sources/Game/Services/Profile.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/root.h"

// Reveals the ending's animation once a timer has left its negative start, marks the ending as
// shown in the profile, and raises "Exit" from the button or the back key. Setup must run before
// OnUpdate, which uses the node found there.
GameCompleteScreen::GameCompleteScreen() = default;
GameCompleteScreen::~GameCompleteScreen() = default;

std::vector<scene_names::List> GameCompleteScreen::GetSceneNames() const
{
    return {scene_names::complete::kAll};
}

void GameCompleteScreen::Setup()
{
    scene_names::Require<game::controls::Button>(Names(), scene_names::complete::kFullscreenButton)
        .clickSignal.Connect([this] { OnExitButton(); });
    m_animRoot = &scene_names::Require(Names(), scene_names::complete::kAnimRoot);
}

void GameCompleteScreen::OnUpdate(float dt)
{
    // From -0.001 a first dt of 0.016 gives 0.015, so the second update passes.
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
