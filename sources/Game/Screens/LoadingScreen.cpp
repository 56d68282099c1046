// The loading screen's progress bar.
#include "sources/Game/Screens/LoadingScreen.h"

#include "vexo/atom.h"
#include "vexo/lib3d/node/fragment_sprite.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/math/rect.h"

LoadingScreen::LoadingScreen() = default;
LoadingScreen::~LoadingScreen() = default;

void LoadingScreen::OnLoadingFinished()
{
    SetFill(0.0f);
}

void LoadingScreen::SetProgress(float percent)
{
    SetFill(percent / 100.0f);
}

void LoadingScreen::SetFill(float share)
{
    static const vexo::Atom name("LoadingFill");
    vexo::lib3d::node::Root* root = GetSite()->FindNode("Default");
    // A scene without the bar (or with another node of that name) shows no
    // progress rather than writing through a node of the wrong class.
    auto* fill = root ? dynamic_cast<vexo::lib3d::node::FragmentSprite*>(root->find_child(name, true)) : nullptr;
    if (fill)
        fill->set_fragment({0.0f, 0.0f, share, 1.0f});
}
