#pragma once
// The bases of the game's menu screens and windows.
//
// Screens and windows never move, fade or scale a menu element themselves:
// every scene has a layer "Default", and the scene's own animations answer
// node events ("Show", "Hide", ...) broadcast on that layer's root and
// repeated down the tree. Before showing, the code gives each animated node
// the user properties "ToPos", "FromPos", "LayoutedPos" (its Position),
// "LayoutedX" and "LayoutedY", so that the animations can move it away from
// and back to the place the layout gave it (PrepareLayout, through
// AddLayoutProperties of Windows/LayoutProperties.h); before leaving a
// screen it waits for "AnimationFinished" on the Default root (HideAndExit).
//
// MenuScreen: the back end of the menu, level selection, game, achievements,
// credits and completion screens. Its constructor connects OnBackKey to the
// hotkey manager's back signal (the connection lives with the screen unless
// a derived screen drops it); OnActivate checks every name the screen looks
// up (its own, GetSceneNames, and the base's: SceneNames.h), runs Setup and
// then places the node "BackgroundParticles" (a direct child of the Default
// root, or the root itself) at global (W / 2, W / 2) scaled by
// W / kParticlesDesignWidth, W the design camera width.
//
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "game/src/screen_backend.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/yacsi/signal.h"

namespace vexo {
class Atom;
}
namespace vexo::lib3d::node {
class Node;
}
namespace game {
class Root;
}
namespace game::controls {
class Button;
}

struct HotkeyEvent;

// Every exit that the game's screens and windows raise goes through here:
// the observer (a scripted driver; none in the game) hears it, then the game
// root's screen switcher follows it at the next frame.
void RaiseScreenExit(game::Root& root, const std::string& exitName);
using ExitObserver = void (*)(const std::string& exitName);
// Installs the observer (null removes it); answers the previous one.
ExitObserver SetExitObserver(ExitObserver observer);

class MenuScreen : public game::ScreenBackend {
public:
    // The design width the background particles were laid out for.
    static constexpr float kParticlesDesignWidth = 960.0f;

    MenuScreen();
    ~MenuScreen() override;

    // Forwards to OnUpdate.
    void Update(float dt) override;
    // Setup, then the background particles.
    void OnActivate() override;

    // The names the derived screen looks up (SceneNames.h), checked before
    // Setup: none by default.
    virtual std::vector<scene_names::List> GetSceneNames() const { return {}; }
    // The derived screen's set-up.
    virtual void Setup() = 0;
    virtual void OnUpdate(float dt);
    // OnBack, then the event is marked handled.
    virtual void OnBackKey(HotkeyEvent* event);
    virtual void OnBack() = 0;

    // The named node of the Default layer (the root itself, then depth
    // first) gets the layout properties; nothing when it is absent.
    void PrepareLayout(const std::string& name);
    // Not animated: the exit is raised at once. Animated: input goes off,
    // "Hide" is broadcast down the Default root, and "AnimationFinished" on
    // it raises the exit and switches input on again.
    void HideAndExit(const std::string& exitName, bool animated);
    // The screen's control of that name as a button; null when there is
    // none or it is not a button. The collection keeps ownership.
    game::controls::Button* FindControl(const vexo::Atom& name);
    // Raises the exit on the screen switcher, then input goes on.
    void OnHideFinished(const std::string& exitName);

    // The Default layer's root; null before the screen has a site or without
    // the layer.
    vexo::lib3d::node::Node* GetDefaultRoot() const;
    // Where the screen's names are looked up.
    scene_names::Scope Names() const { return scene_names::Scope(*GetSite()); }
    // Raises the exit on the game root's screen switcher.
    void RaiseExit(const std::string& exitName);

protected:
    // Drops the back-key connection early (the game screen does so when its
    // level ends).
    void DropBackKey() { m_backKey.Disconnect(); }

private:
    yacsi::ScopedConnection m_backKey;
    // Cleared by the destructor: handlers the scene keeps check it.
    std::shared_ptr<MenuScreen*> m_self;
};
