// The tutorial's part in the level's taps and actions, while levels have no
// tutorials: no tap is withheld, nobody is told, and the one-time lightning
// hint has nothing to show.
#include "sources/Game/Level.h"

bool Level::TutorialTakesTap(const game::input::TouchEvent&)
{
    return false;
}

void Level::TellTutorial() {}

void Level::ShowLightningHint() {}
