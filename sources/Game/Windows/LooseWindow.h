#pragma once
// The window over a lost level ("LooseWindow"): back to the menu
// ("BackButton", fading "data/menu/back" in over the level; also the back
// key, once: later back keys are swallowed) or the same level again
// ("RestartButton"). The first choice stands. It takes the level's monster
// icon ("Monster" of the monsters bar) into its own scene, where it stays in
// place on screen. The window never closes itself: the screen switch ends it.
#include "sources/Game/Windows/BaseWindow.h"

class LooseWindow : public BaseWindow {
public:
    LooseWindow(WindowScreen* screen, Level* level);
    ~LooseWindow() override;

    // Hide, OnBackButton, OnBackKey, ExitToMenu and ExitToRestart: the
    // result windows' (BaseWindow.h); it leaves nothing running to end first.
    std::vector<scene_names::List> GetSceneNames() const override;
    void OnOpen() override;
    void OnAppear() override;
};
