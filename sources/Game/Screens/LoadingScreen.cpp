// The loading screen's progress bar.
#include "sources/Game/Screens/LoadingScreen.h"

#include "sources/Game/Services/SceneNames.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/fragment_sprite.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/math/rect.h"

LoadingScreen::LoadingScreen() = default;
LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::OnLoadingFinished()
{
    // Shown (again): a scene without the bar is said once, and shows no
    // progress rather than stopping the game.
    scene_names::Verify(scene_names::Scope(*GetSite()), {scene_names::loading::kAll});
    SetFill(0.0f);
}

void LoadingScreen::SetProgress(float percent)
{
    SetFill(percent / 100.0f);
}

void LoadingScreen::SetFill(float share)
{
    // A scene without the bar (or with another node of that name) shows no
    // progress rather than writing through a node of the wrong class.
    auto* fill = scene_names::Find<vexo::lib3d::node::FragmentSprite>(scene_names::Scope(*GetSite()),
                                                                       scene_names::loading::kLoadingFill);
    if (fill)
        fill->set_fragment({0.0f, 0.0f, share, 1.0f});
}
