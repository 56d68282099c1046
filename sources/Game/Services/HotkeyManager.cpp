// The back-key signal.
#include "sources/Game/Services/HotkeyManager.h"

bool HotkeyManager::EmitBack()
{
    // The event lives on this stack: slots must not keep the pointer.
    HotkeyEvent event;
    backSignal(&event);
    return event.handled;
}
