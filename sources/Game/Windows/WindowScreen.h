#pragma once
// What the game's windows need of the screen they open over, as an interface
// the game screen implements (GameScreen, sources/Game/Screens/): the exits
// it raises, its pause, the way a window leaves it (the level stops and a
// picture fades in over it), the back key, the monsters bar the finish window
// takes into its own scene, the level its next set-up plays, its site, and
// the game's completion.
//
// Main thread only.
#include <string>

namespace vexo::lib3d::node {
class Node;
}
namespace game {
class ScreenBackendSite;
}

struct HotkeyEvent;
struct LevelProfile;

class WindowScreen {
public:
    // Raises the exit on the game root's screen switcher.
    virtual void RaiseExit(const std::string& exitName) = 0;
    // Acts only on a change: the screen pauses or resumes.
    virtual void SetPaused(bool paused) = 0;
    // A restart is under way: a pause asked for now opens on the next screen.
    virtual void SetLeaving(bool leaving) = 0;
    // Ends the level's presence before the screen is left; a non-empty
    // picture fades in over it.
    virtual void Leave(const std::string& picture) = 0;
    // The screen's handling of the back key.
    virtual void OnBackKey(HotkeyEvent* event) = 0;
    // The monsters bar's node, which the finish window takes into its scene;
    // null when absent (or taken).
    virtual vexo::lib3d::node::Node* FindMonstersBar() const = 0;
    // The catalogue record the screen's next set-up plays.
    virtual void SetNextLevel(LevelProfile* level) = 0;
    // The screen's site (its root's delayed actions, its layers).
    virtual game::ScreenBackendSite* GetWindowSite() const = 0;

protected:
    ~WindowScreen() = default;
};
