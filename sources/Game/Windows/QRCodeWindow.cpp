// The QR-code window over the level selection.
#include "sources/Game/Windows/QRCodeWindow.h"

#include <memory>

#include "game/src/controls/button.h"
#include "game/src/root.h"
#include "game/src/screen_backend.h"
#include "game/src/services/delayed_actions.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"

namespace {

const char* const kPlatforms[][2] = {
    {"AndroidButton", "Android"},
    {"iOSButton", "iOS"},
    {"Win8Button", "Win8"},
    {"WP8Button", "WP8"},
};

} // namespace

QRCodeWindow::QRCodeWindow(game::ScreenBackend* owner)
    : BaseWindow(vexo::Atom("QRCodeWindow"), nullptr, nullptr), m_owner(owner)
{}

QRCodeWindow::~QRCodeWindow() = default;

void QRCodeWindow::OnOpen()
{
    const auto require = [this](const char* name) {
        game::controls::Button* button = FindControl(name);
        if (!button)
            throw vexo::GluckBadResource("QRCodeWindow::OnOpen", std::string("Unable to find button ") + name,
                                         vexo::filesystem::String("QRCodeWindow"));
        return button;
    };
    std::weak_ptr<BaseWindow*> self = GetSelf();
    require("BackButton")->clickSignal.Connect([self] {
        if (auto window = self.lock(); window && *window)
            static_cast<QRCodeWindow*>(*window)->Hide();
    });
    for (const auto& [button, platform] : kPlatforms) {
        const std::string name = platform;
        require(button)->clickSignal.Connect([self, name] {
            if (auto window = self.lock(); window && *window)
                static_cast<QRCodeWindow*>(*window)->OnPlatformButton(name);
        });
    }
}

void QRCodeWindow::OnAppear()
{
    for (const char* name :
         {"BackButton", "iOSButton", "AndroidButton", "Win8Button", "WP8Button", "QRCodePanel", "Title"})
        PrepareLayout(name);
    GetDefaultRoot()->get_broadcast().broadcast(vexo::Atom("Show"), true);
}

void QRCodeWindow::Hide()
{
    StartHide([](BaseWindow& window) { static_cast<QRCodeWindow&>(window).OnHidden(); });
}

void QRCodeWindow::OnPlatformButton(const std::string& platform)
{
    m_lastPlatform = platform;
}

void QRCodeWindow::OnHidden()
{
    // Closed from the delayed actions, never from inside the scene's event.
    auto* actions = m_owner->GetSite()->GetRoot().GetService<game::services::DelayedActions>();
    std::weak_ptr<BaseWindow*> self = GetSelf();
    actions->Post(0.0f, [self] {
        if (auto window = self.lock(); window && *window)
            (*window)->Close();
    });
}
