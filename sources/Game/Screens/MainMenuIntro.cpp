// The main menu's intro flag.
#include "sources/Game/Screens/MainMenuIntro.h"

namespace {
// Holds one flag for the whole program, false until set; reading it doesn't reset it.
bool g_introPending = false;
}

void SetMainMenuIntroPending()
{
    g_introPending = true;
}

bool IsMainMenuIntroPending()
{
    return g_introPending;
}

void ClearMainMenuIntroPending()
{
    g_introPending = false;
}
