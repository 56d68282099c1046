#pragma once
// The end-of-game screen: its animation root "AnimRoot" (hidden in the scene)
// shows from the screen's second frame on, so that its animations start
// with the screen already drawn once, and the profile's ending is no longer
// due from then on (Profile::SetEndingShown); a tap on "FullscreenButton" or
// the back key raises the exit "Exit". A scene without either is refused
// (scene_names::complete).
#include "sources/Game/Screens/MenuScreen.h"

namespace vexo::lib3d::node {
class Node;
}

class GameCompleteScreen : public MenuScreen {
public:
    GameCompleteScreen();
    ~GameCompleteScreen() override;

    std::vector<scene_names::List> GetSceneNames() const override;
    void Setup() override;
    // Shows "AnimRoot" once the timer is not negative (the ending shown),
    // then advances it.
    void OnUpdate(float dt) override;
    void OnBack() override;
    void OnExitButton();

    float GetTimer() const { return m_timer; }

private:
    // Negative at first, so that the first update (whatever its length)
    // leaves the root hidden and the second shows it.
    float m_timer = -0.001f;
    vexo::lib3d::node::Node* m_animRoot = nullptr;
};
