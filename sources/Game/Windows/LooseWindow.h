#pragma once
// The window over a lost level ("LooseWindow"): back to the menu
// ("BackButton", fading "data/menu/back" in over the level; also the back
// key, once: later back keys are swallowed) or the same level again
// ("RestartButton"). The first choice stands. It takes the level's monster
// icon ("Monster" of the monsters bar) into its own scene, where it stays in
// place on screen. The window never closes itself: the screen switch ends it.
#include <functional>
#include <string>

#include "sources/Game/Windows/BaseWindow.h"
#include "vexo/yacsi/signal.h"

struct HotkeyEvent;

class LooseWindow : public BaseWindow {
public:
    LooseWindow(WindowScreen* screen, Level* level);
    ~LooseWindow() override;

    void OnOpen() override;
    void OnAppear() override;

    // Starts the hide once: the callback runs when the Default root signals
    // "HideAnimationFinished"; the game screen leaves with the picture.
    void Hide(std::function<void()> callback, const std::string& picture);

    void OnBackButton();
    void OnBackKey(HotkeyEvent* event);
    void ExitToMenu();
    void ExitToRestart();

private:
    yacsi::ScopedConnection m_backKey;
};
