// The QR-code window over the level selection.
#include "sources/Game/Windows/QRCodeWindow.h"

#include <memory>
#include <utility>

#include "game/src/controls/button.h"
#include "game/src/root.h"
#include "game/src/screen_backend.h"
#include "game/src/services/delayed_actions.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"

namespace {

namespace qr_names = scene_names::qrcode;

// Pairs each platform button's scene entry with the name that its press records. OnOpen walks this
// table, so a further platform needs only a row here and its scene entry.
const std::pair<const scene_names::Expected*, const char*> kPlatforms[] = {
    {&qr_names::kAndroidButton, "Android"},
    {&qr_names::kIOSButton, "iOS"},
    {&qr_names::kWin8Button, "Win8"},
    {&qr_names::kWP8Button, "WP8"},
};

} // namespace

// The base class gets neither a screen nor a level, so code in this window must not use m_screen
// or m_level. OnHidden reaches the site through m_owner instead.
QRCodeWindow::QRCodeWindow(game::ScreenBackend* owner)
    : BaseWindow(vexo::Atom("QRCodeWindow"), nullptr, nullptr), m_owner(owner)
{}

QRCodeWindow::~QRCodeWindow() = default;

std::vector<scene_names::List> QRCodeWindow::GetSceneNames() const
{
    return {qr_names::kAll};
}

void QRCodeWindow::OnOpen()
{
    VerifySceneNames();
    std::weak_ptr<BaseWindow*> self = GetSelf();
    scene_names::Require<game::controls::Button>(Names(), qr_names::kBackButton).clickSignal.Connect([self] {
        if (auto window = self.lock(); window && *window)
            static_cast<QRCodeWindow*>(*window)->Hide();
    });
    for (const auto& [entry, platform] : kPlatforms) {
        // A platform button that is not found is skipped and the loop goes on, while the back
        // button above is required.
        auto* button = scene_names::Find<game::controls::Button>(Names(), *entry);
        if (!button)
            continue;
        // Each handler captures its own copy of the name, so it does not depend on the loop's
        // variables.
        const std::string name = platform;
        button->clickSignal.Connect([self, name] {
            if (auto window = self.lock(); window && *window)
                static_cast<QRCodeWindow*>(*window)->OnPlatformButton(name);
        });
    }
}

void QRCodeWindow::OnAppear()
{
    // The layout properties must be on the nodes before "Show" starts the animations that read
    // them.
    for (const scene_names::Optional& node : qr_names::kLaidOut)
        PrepareLayout(node.name);
    GetDefaultRoot()->get_broadcast().broadcast(vexo::Atom("Show"), true);
}

void QRCodeWindow::Hide()
{
    StartHide([](BaseWindow& window) { static_cast<QRCodeWindow&>(window).OnHidden(); });
}

void QRCodeWindow::OnPlatformButton(const std::string& platform)
{
    // Only the latest press is kept: "Android" followed by "iOS" leaves "iOS".
    m_lastPlatform = platform;
}

void QRCodeWindow::OnHidden()
{
    // Closed from the delayed actions, never from inside the scene's event.
    auto* actions = m_owner->GetSite()->GetRoot().GetService<game::services::DelayedActions>();
    std::weak_ptr<BaseWindow*> self = GetSelf();
    // The action has no delay but still runs outside this handler; the weak pointer makes it do
    // nothing if the window has gone meanwhile.
    actions->Post(0.0f, [self] {
        if (auto window = self.lock(); window && *window)
            (*window)->Close();
    });
}
