#pragma once
// What the main menu needs of the application that made it, as an interface
// the application implements (TibboLumoApplication, sources/Game/): the
// switch between fullscreen and a window with its signal, and the request to
// end the program.
//
// Main thread only.
#include "vexo/yacsi/signal.h"

class MainMenuApplication {
public:
    // Between fullscreen and a centred window; the new state is signalled
    // and answered.
    virtual bool ToggleFullscreen() = 0;
    // Asks the main loop to end.
    virtual void RequestExit() = 0;
    // Emitted with the new state at every change of the window mode.
    virtual yacsi::Signal<bool>& GetFullscreenChangedSignal() = 0;

protected:
    ~MainMenuApplication() = default;
};
