// The game's screen back-end classes by name.
#include "sources/Game/Screens/ScreenClasses.h"

#include "game/src/screen_backend.h"
#include "sources/Game/Screens/AchievementsScreen.h"
#include "sources/Game/Screens/AdScreen.h"
#include "sources/Game/Screens/CreditsScreen.h"
#include "sources/Game/Screens/GameCompleteScreen.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Screens/LevelSelectScreen.h"
#include "sources/Game/Screens/LoadingScreen.h"
#include "sources/Game/Screens/MainMenuScreen.h"
#include "sources/Game/Screens/SplashScreen.h"

// Fills the given factory with one entry per screen back end, which it can later create from the
// name alone. The names are plain texts matched at run time, so renaming a class here leaves its
// screen files unaffected, while changing a text breaks the screens that ask for it.
void RegisterScreenClasses(game::ScreenBackendFactory& factory, MainMenuApplication* application)
{
    factory.RegisterBackend<SplashScreen>("SplashScreen");
    // This back end's constructor needs the application, so a lambda captures the pointer by
    // value; the application must outlive every later call of it.
    factory.RegisterBackend("MainMenuScreen", [application] { return new MainMenuScreen(application); });
    factory.RegisterBackend<GameScreen>("GameScreen");
    factory.RegisterBackend<LevelSelectScreen>("LevelSelectScreen");
    factory.RegisterBackend<AchievementsScreen>("AchievementsScreen");
    factory.RegisterBackend<CreditsScreen>("CreditsScreen");
    factory.RegisterBackend<LoadingScreen>("LoadingScreen");
    factory.RegisterBackend<AdScreen>("AdScreen");
    factory.RegisterBackend<GameCompleteScreen>("GameCompleteScreen");
}
