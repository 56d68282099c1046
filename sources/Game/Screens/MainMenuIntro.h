#pragma once
// Whether the main menu plays its intro ("ShowFromLogo") at its next
// appearance: set at start-up and when the splash screen leaves, read and
// cleared by the main menu when it starts. Main thread only.

void SetMainMenuIntroPending();
bool IsMainMenuIntroPending();
void ClearMainMenuIntroPending();
