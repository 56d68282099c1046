#pragma once
// The game's screen back-end classes, registered in one place: the game
// registers them when it reads its game file, and the content check asks
// the same registry whether a screen file's BackendClass exists.
namespace game {
class ScreenBackendFactory;
}

class MainMenuApplication;

// Registers each class under its name, in this order: "SplashScreen",
// "MainMenuScreen" (given the application), "GameScreen",
// "LevelSelectScreen", "AchievementsScreen", "CreditsScreen",
// "LoadingScreen", "AdScreen", "GameCompleteScreen".
void RegisterScreenClasses(game::ScreenBackendFactory& factory, MainMenuApplication* application);
