#pragma once
// The game's loading screen: the progress of the resource loading shown as
// the filled part of a bar, the FragmentSprite "LoadingFill" of the screen's
// "Default" layer, whose left p percent is shown at p percent.
#include "game/src/screen_backend.h"

class LoadingScreen : public game::LoadingScreenBackend {
public:
    LoadingScreen();
    ~LoadingScreen() override;

    // The screen is shown (again): an empty bar.
    void OnLoadingFinished() override;
    // percent 0 .. 100: the fill shows that share of its picture, from the left.
    void SetProgress(float percent) override;

private:
    // The fragment (0, 0, share, 1) on "LoadingFill", found depth first
    // below the Default root.
    void SetFill(float share);
};
