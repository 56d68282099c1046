#pragma once
// The splash screen: the first screen of the flow.
//
// It shows a sequence of full-window pictures with cross-fades: first the
// optional distribution pictures "%app_path%/logo/1", "2", "3" and then
// "%app_path%/fsdata/splash2", "splash1" (each only when its ".jpg" file
// opens for reading; scaled to fill), then the game's logos
// "data/splash/logo1" and "logo2" (aspect fill). The scene fades in over one
// second; each picture stays four seconds; the next one appears at once
// above it while it fades out over one second. After the last picture, or
// when the scene signals "NextScreen", the main menu's intro is marked
// pending and the exit "Next" is raised. The scene's "LoadResources" event
// creates the preloaded resources (once; later events find them made).
//
// The sequence and the scene's own animations on the Default root run only
// in the frames in which the screen is updated: while the switcher holds the
// screen back for pictures still loading (its own at the start, after the
// display was reset, or others'), they wait with it, so that no picture or
// fade passes unseen while the window shows nothing.
//
// The player may skip it: the back key (Escape) or a click (a touch that
// begins anywhere) leaves at once the same way, the preloaded resources
// made first as the scene would have asked.
//
// The scene: a layer "Default" with a group panel "RootLayouter" below its
// root, which sizes the pictures. Its "Start" event is broadcast on the
// screen's first update.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/src/screen_backend.h"
#include "vexo/input/events.h"
#include "vexo/yacsi/signal.h"

struct HotkeyEvent;

namespace vexo::lib3d::node {
class Node;
}

class SplashScreen : public game::ScreenBackend {
public:
    // Fill modes of the layout system used for the pictures.
    static constexpr int kFillOptional = 1; // ScaleToFill
    static constexpr int kFillLogo = 3;     // ScaleAspectFill

    // One picture: its name without extension and its fill mode.
    using Picture = std::pair<std::string, int>;

    // The pictures to show, in order, for the files present now.
    static std::vector<Picture> ListPictures();

    SplashScreen();
    ~SplashScreen() override;

    void Update(float dt) override;
    void OnActivate() override;
    void OnStart() override;

    void GoNext();
    void LoadResources();
    // The player's skip: the preloaded resources, then GoNext (once).
    void Skip();

private:
    void OnBackKey(HotkeyEvent* event);
    void OnTouch(vexo::input::TouchEvent& event);

    bool m_leaving = false;
    yacsi::ScopedConnection m_backKey;
    unsigned long long m_touchSlot = 0;
    // The pictures of a scene without "RootLayouter", which no node owns.
    std::vector<std::unique_ptr<vexo::lib3d::node::Node>> m_orphans;
};
