#pragma once
// The base of the game screen's windows (finish, loss, pause) and of the QR
// window: a framework window with the screen it opens over (WindowScreen, the
// game screen) and the running level (both null for a window over another
// screen), the lookup of its buttons and the layout properties of its
// animated nodes (LayoutProperties.h).
//
// Hooks for derived windows, in the order the framework calls them: OnOpen
// (bind buttons, fill texts), OnClose (empty in the game's windows),
// OnAppear (the layers are laid out: prepare the layout, broadcast "Show").
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/src/windows/window_base.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/yacsi/signal.h"

struct HotkeyEvent;

namespace vexo::lib3d::node {
class Node;
}
namespace game::controls {
class Button;
}

class Level;
class WindowScreen;

class BaseWindow : public game::windows::WindowBase {
public:
    // The name selects the "ExternalWindow" of the screen file.
    BaseWindow(const vexo::Atom& name, WindowScreen* screen, Level* level);
    ~BaseWindow() override;

    void OnClose() override {}

    // The window's control of that name as a button; null when there is none
    // or it is not a button.
    game::controls::Button* FindControl(const std::string& name);
    // AddLayoutProperties on the named node of the window's Default layer
    // (as MenuScreen::PrepareLayout does on a screen's).
    void PrepareLayout(const std::string& name);

    // The root of the window's Default layer (null without it).
    vexo::lib3d::node::Node* GetDefaultRoot() const;
    // The named node below the Default root, depth first; a missing node is
    // a vexo::GluckBadResource naming the window ("<Window>::<node>").
    vexo::lib3d::node::Node& GetNode(const std::string& name) const;

    // The names the derived window looks up (SceneNames.h): none by default.
    virtual std::vector<scene_names::List> GetSceneNames() const { return {}; }
    // Where the window's names are looked up.
    scene_names::Scope Names() const { return scene_names::Scope(*this); }

    WindowScreen* GetScreen() const { return m_screen; }
    Level* GetLevel() const { return m_level; }

    // The way out of a result window (the finish and the loss window; the
    // pause window has its own), which listens for the back key from its
    // construction (ListenForBackKey):
    // - Hide: the window's hide, once (a later one is refused while one is
    //   under way): the callback runs when the Default root signals
    //   "HideAnimationFinished"; the game screen leaves with the picture.
    // - OnBackButton: the hide towards ExitToMenu, fading the menu's picture
    //   in over the level.
    // - OnBackKey: handles the key, swallows every later one while the
    //   window lives, and acts as one click of the back button once the
    //   current dispatch is over.
    // - ExitToMenu, ExitToRestart: OnLeave, then the exit "Menu" or "Restart".
    void Hide(std::function<void()> callback, const std::string& picture);
    void OnBackButton();
    void OnBackKey(HotkeyEvent* event);
    void ExitToMenu();
    void ExitToRestart();

protected:
    // Checks every name the window looks up (its own and the base's), as the
    // window opens and before any is used: one that lacks is said, and the
    // window refused without one it cannot do without.
    void VerifySceneNames() const;
    // The level's end label (its win or loss banner, whichever shows) copied
    // into the window's Default layer where it stands, in front of the
    // window's veil (Z kEndLabelZ): the veil darkens the level behind the
    // window, not the words that say how it ended. The finish and the loss
    // window call it as they appear.
    void ShowEndLabelAboveVeil();
    static constexpr float kEndLabelZ = 1.0f;
    // A result window listens for the back key from here on (OnBackKey).
    void ListenForBackKey();
    // What a result window ends before it raises an exit; nothing here.
    virtual void OnLeave() {}
    // Whether the window's hide has begun (its end is listened for).
    bool IsHideUnderWay() const;

    // Raises the exit on the owning screen's switcher.
    void RaiseExit(const std::string& exitName);

    // Work posted to the scheduler or the delayed actions runs only while
    // the window lives.
    std::weak_ptr<BaseWindow*> GetSelf() const { return m_self; }

    // Runs `then` whenever the Default root signals "HideAnimationFinished"
    // while the window lives.
    void ListenForHidden(std::function<void(BaseWindow&)> then);
    // The window's hide, once: unless one is under way (the end of a hide is
    // listened for already), `then` listens for the end (ListenForHidden)
    // and "Hide" goes down the Default root. False when one was under way.
    bool StartHide(std::function<void(BaseWindow&)> then);

    WindowScreen* m_screen;
    Level* m_level;

private:
    std::shared_ptr<BaseWindow*> m_self;
    // A result window's back key: OnBackKey, then the swallower of later ones.
    yacsi::ScopedConnection m_backKey;
};
