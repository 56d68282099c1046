#pragma once
// The game screen: the back end behind the screen on which a level is
// played (registered as "GameScreen"). It loads the level of `currentLevel`
// at set-up, attaches it to the layers "Default" and "Tutorial", starts it at
// the first update, updates it every frame unless paused, hands it the taps
// of the control "TouchArea", pauses and resumes it (the pause window), and
// when the level reaches its goal records the win and saves the profile,
// and when the level reports its end saves the profile and opens the finish
// or the loss window.
//
// Screen data it relies on: the layers "Default" and "Tutorial"; below the
// Default root the node "HUD" (its own event table answers "Show" and "Hide"
// and signals "HideAnimationFinished") and the layouted nodes "MonstersBar",
// "MonsterTable", "ScoreBar", "TimeBar", "PauseButton", "RestartButton"; the
// buttons "PauseButton" and "RestartButton" and the area "TouchArea"; the
// windows "FinishWindow", "LooseWindow" and "PauseWindow".
//
// States: set up (a level is loaded), running, paused (the pause window is
// open; the level gets no frame time, the Default layer's animations stand
// still and the music is suspended once), leaving (a restart is under way:
// a pause asked for now opens on the next game screen), finished (the level
// was won or lost; pause requests are dropped).
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sources/Game/Level/LevelScreen.h"
#include "sources/Game/Screens/MenuScreen.h"
#include "sources/Game/Windows/WindowScreen.h"

namespace vexo {
class Atom;
}
namespace game::controls {
class Button;
class ControlCollection;
} // namespace game::controls

struct HotkeyEvent;
struct LevelProfile;
class Level;
class PauseWindow;

// The level reaches it as its LevelScreen, the windows as their
// WindowScreen.
class GameScreen : public MenuScreen, public LevelScreen, public WindowScreen {
public:
    // The picture over a level being left fades in this long (seconds),
    // drawn this much below the background picture's depth.
    static constexpr float kLeaveFadeSeconds = 0.5f;
    static constexpr float kLeaveCopyDepth = 0.1f;

    // ---- Module state, one per process (clear at start) ----
    // The catalogue record to play; written by the level selection and the
    // finish window's continue. Null at set-up plays level 1.
    static LevelProfile* currentLevel;
    // The number of the level last set up here; 0 before any.
    static std::int32_t lastPlayedLevel;
    // The advertisement screen was entered from here: the next set-up skips
    // the advertisement step.
    static bool returningFromAd;
    // A pause asked for while leaving: the next game screen starts paused.
    static bool pendingPause;
    // Clears the four (tests).
    static void ResetModuleState();

    // Where the set-up hands a memory-intensive advertisement's provider
    // name before raising "Ad" (the advertisement screen's SetProvider);
    // nothing while empty.
    using AdProviderSink = std::function<void(const std::string& provider)>;
    static void SetAdProviderSink(AdProviderSink sink);
    // The provider whose advertisement is due; AdsManager::GetDueProvider
    // unless replaced (tests; an empty function restores it).
    using DueProviderQuery = std::function<std::string()>;
    static void SetDueProviderQuery(DueProviderQuery query);

    // Installs the game's heads-up display and tutorials as what the levels
    // make (GUIController::Install, TutorialLoader::Install).
    GameScreen();
    // Releases one music suspension, deletes the level, then drops the back
    // key (MenuScreen).
    ~GameScreen() override;

    // ---- Framework hooks ----
    void Update(float dt) override;
    void OnResume() override;
    void OnStart() override;
    std::vector<scene_names::List> GetSceneNames() const override;
    void Setup() override;
    void OnBack() override {}
    // With the pause window open: its Resume is posted and the window
    // forgotten; otherwise a pause request is posted. The event is handled.
    void OnBackKey(HotkeyEvent* event) override;

    // ---- For the level and the windows ----
    // MenuScreen::RaiseExit; "Menu" (a window's way back to the menus) as
    // "GameComplete", the flow's way to the completion screen, while the
    // profile holds the ending due (Profile::IsEndingDue: a win completed
    // the game and its completion screen has not shown), so that a player
    // who plays on ("Again", "Next") meets it on the next way back.
    void RaiseExit(const std::string& exitName) override;
    bool IsPaused() const override { return m_paused; }
    // Records the win in the level's catalogue record (FinishWindow::RecordWin;
    // when it completed the game, the ending due) and saves the profile.
    void OnGoalReached() override;
    // Saves the profile, hides the HUD, opens the finish (won) or loss
    // window and drops the back key.
    void OnLevelFinished(int score, float elapsedTime, bool won) override;
    // Ends the level's presence before the screen is left: the tutorial
    // closes, the HUD hides, the level stops; a non-empty picture is shown
    // by a copy of the level's background that fades in over it (Z
    // kLeaveCopyDepth lower, opacity 0 to 1 in kLeaveFadeSeconds).
    void Leave(const std::string& picture) override;
    // Acts only on a change: the Default layer's animations pause or resume
    // and the music gains or loses one suspension. The level's scene stands
    // still with it: the GameField and Background layers' animations pause
    // or resume too, and the particle emitters of those layers and of the
    // Default layer are held or let go on. Nothing without a site or a
    // Default root.
    void SetPaused(bool paused) override;
    // The pause button's handling (also posted by the back key).
    void OnPauseButton();
    void OnRestartButton();
    // The HUD hid after a restart: analytics, then the exit "Restart".
    void Restart();
    void OpenPauseWindow();
    // The button of that name with the handler on its click; throws
    // vexo::Gluck ("GameScreen::BindButton", "Unable to find key " + name)
    // when the screen has no such button.
    game::controls::Button* BindButton(const vexo::Atom& name, void (GameScreen::*handler)());
    game::controls::ControlCollection* GetControls();

    Level* GetLevel() const { return m_level.get(); }
    bool IsLeaving() const { return m_leaving; }
    void SetLeaving(bool leaving) override { m_leaving = leaving; }
    bool IsSetUp() const { return m_setUp; }
    // The first update has started the level.
    bool IsStarted() const { return m_started; }
    PauseWindow* GetPauseWindow() const { return m_pauseWindow; }
    // The HUD node below the Default root (null without it).
    vexo::lib3d::node::Node* GetHud() const;
    // The monsters bar's node ("MonstersBar") below the Default root, which
    // the finish window takes into its scene; null when absent (or taken).
    vexo::lib3d::node::Node* FindMonstersBar() const override;
    // currentLevel = level.
    void SetNextLevel(LevelProfile* level) override;
    game::ScreenBackendSite* GetWindowSite() const override;

private:
    // Posts the work to the engine scheduler (next pump); it is dropped when
    // this screen is gone by then.
    void PostToScheduler(std::function<void(GameScreen&)> work);
    // "TouchArea"'s touches begin on the level.
    void ConnectTouchArea();

    std::unique_ptr<Level> m_level;
    bool m_paused = false;
    bool m_leaving = false;
    bool m_setUp = false;
    bool m_started = false;
    PauseWindow* m_pauseWindow = nullptr;
    // The same window for posted work, which must not outlive it.
    std::weak_ptr<PauseWindow> m_pauseWindowRef;
    // Cleared by the destructor: posted work and scene handlers check it.
    std::shared_ptr<GameScreen*> m_self;
};
