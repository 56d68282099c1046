#pragma once
// The QR-code window over the level selection (window definition
// "QRCodeWindow"). Its scene shows everything: the panel "QRCodePanel" with
// its "Title" and a button per platform ("AndroidButton", "iOSButton",
// "Win8Button", "WP8Button"), whose only effect is what the scene does with
// their own events. "BackButton" hides the window: "Hide" goes down the
// Default root and the window closes (at the next frame) when that root
// signals "HideAnimationFinished"; presses during the hide are ignored.
// A missing button is a bad resource naming the window.
#include <string>

#include "sources/Game/Windows/BaseWindow.h"

namespace game {
class ScreenBackend;
}

class QRCodeWindow : public BaseWindow {
public:
    // The owner is the level selection; it must outlive the window.
    explicit QRCodeWindow(game::ScreenBackend* owner);
    ~QRCodeWindow() override;

    std::vector<scene_names::List> GetSceneNames() const override;
    void OnOpen() override;
    void OnAppear() override;

    void Hide();
    // The platform buttons' handler: no effect of its own.
    void OnPlatformButton(const std::string& platform);
    void OnHidden();

    // The last platform whose button was pressed (empty before any).
    const std::string& GetLastPlatform() const { return m_lastPlatform; }

private:
    game::ScreenBackend* m_owner;
    std::string m_lastPlatform;
};
