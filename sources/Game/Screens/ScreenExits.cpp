// Raising an exit of the screen flow from a screen's back end.
#include "sources/Game/Screens/ScreenExits.h"

#include "game/src/root.h"
#include "game/src/screen_backend.h"
#include "game/src/services/screen_switcher.h"

void RaiseScreenExit(game::ScreenBackendSite& site, const std::string& name)
{
    if (auto* switcher = site.GetRoot().GetService<game::services::ScreenSwitcher>())
        switcher->Exit(name);
}
