#pragma once
// Raising an exit of the screen flow from a screen's back end.
#include <string>

namespace game {
class ScreenBackendSite;
}

// Raises the exit on the screen switcher of the site's run-time root; the
// switch happens at the next frame. Nothing without a switcher.
void RaiseScreenExit(game::ScreenBackendSite& site, const std::string& name);
