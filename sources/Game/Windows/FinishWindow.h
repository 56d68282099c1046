#pragma once
// The window over a won level ("FinishWindow"): the goals, the stars held
// before the goal was reached, the final result recorded in the profile at
// its first update (the win itself was recorded and saved when the goal was
// reached, RecordWin), then,
// once its show animation is over, the newly earned stars one after the
// other ("ScoreAnim": Star2, Star1, Star3, kStarStepSeconds apart) while the
// time and the score count up (kCountUpSeconds, "NumberAnim0",
// "NumberAnim1"; the score star, in its turn, lights only when the score's
// count-up reaches the goal, so that it never shows lit over a lower
// count), and the rate page when it is due. Its buttons lead to the next level ("ContinueButton",
// hidden on the last level, the other two then moved across so that their
// row is centred where the three stood), the menu ("BackButton", also the
// back key) and the same level ("RestartButton"); the first choice stands.
//
// The win that leaves every level of the catalogue won for the first time
// completes the game: the profile records it with the win, its ending due
// (Profile::kEndingDue), and the game screen shows the completion screen on
// the way back to the menus. Continue after the last level goes the way the
// menu button does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Windows/BaseWindow.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/color.h"
#include "vexo/yacsi/signal.h"

namespace vexo::lib3d::node {
class Text;
}

struct DecorationDef;
struct LevelProfile;
struct HotkeyEvent;

class FinishWindow : public BaseWindow, public vexo::animation::AnimationDependent {
public:
    // Each star's step of the score sequence, and each count-up, in seconds.
    static constexpr float kStarStepSeconds = 0.6f;
    static constexpr float kCountUpSeconds = 0.8f;
    // The score's figure while it counts (the scene's colours: "Score" and
    // its star's "Earn"): gold at or past the goal, red short of it.
    static constexpr vexo::Color kGoalMetColour{1.0f, 0.85f, 0.4f, 1.0f};
    static constexpr vexo::Color kGoalMissedColour{1.0f, 0.32f, 0.4f, 1.0f};

    FinishWindow(WindowScreen* screen, Level* level);
    ~FinishWindow() override;

    std::vector<scene_names::List> GetSceneNames() const override;
    void OnOpen() override;
    void OnAppear() override;

    // Hide, OnBackButton, OnBackKey, ExitToMenu and ExitToRestart: the
    // result windows' (BaseWindow.h). Continue: the next level (after
    // OnLeave), or the menu after the last.
    void Continue();
    void OnShowFinished();
    void Shake();
    void EarnStar(vexo::lib3d::node::Node* star);

    // The catalogue, the result bits and the save (see the .cpp).
    void RecordResult();
    // The level's win in its catalogue record: the levels it opens, the
    // completed bit and the stars its score and time earn as they stand.
    // Run when the goal is reached (the game screen saves then, so that a
    // game ended during the end sequence keeps the win) and again by the
    // window with the final score: bits only ever set, levels opened once.
    // When every level of the catalogue is won now and the profile has not
    // recorded the game completed yet, this win completed the game (once
    // per profile): it records it with the ending due (gameCompleted
    // Profile::kEndingDue).
    static void RecordWin(const Level& level);
    // "Star1" .. "Star3" for 0 .. 2.
    vexo::lib3d::node::Node* GetStarNode(int index) const;
    // The background picture of the next level's environment; the default
    // decoration's when that level has no environment or definition.
    std::string GetNextBackground(const LevelProfile& next) const;
    void SetScoreText(const std::int32_t& value);
    void SetTimeText(const float& value);
    void PlayNumberAnim(void (FinishWindow::*setter)(const std::int32_t&), std::int32_t target);
    void PlayNumberAnim(void (FinishWindow::*setter)(const float&), float target);

    // The time star: the goal is at least the time, or both show the same
    // with one decimal (an undefined value compares false).
    static bool EarnsTimeStar(float starTime, float time);
    // The rate page is due after a win that leaves `completed` levels
    // completed: never prompted before (last < 0) and at least `first`
    // completed, or at least `interval` more than at the last prompt.
    static bool IsRatePromptDue(std::int32_t completed, std::int32_t last, std::int32_t first,
                                std::int32_t interval);

    bool IsHiding() const { return IsHideUnderWay(); }
    // The result bits held before this win.
    bool OwnedStar(int index) const { return m_ownedStars[index] != 0; }

protected:
    // Every free-running animation is cleared: the window's count-ups and
    // stars (named animations) would otherwise run on over the next screen.
    void OnLeave() override;

private:
    // The last level: the buttons shown besides the hidden one move across,
    // their row centred where the whole row was.
    void CentreRemainingButtons(vexo::lib3d::node::Node& hidden);

    std::uint8_t m_ownedStars[3] = {0, 0, 0};
    vexo::lib3d::node::Text* m_scoreText = nullptr;
    vexo::lib3d::node::Text* m_timeText = nullptr;
    std::int32_t m_numberAnimCount = 0;
    // The score star earned by this win, waiting for the count-up to reach
    // the goal (then it lights, and this is cleared).
    vexo::lib3d::node::Node* m_scoreStar = nullptr;
    // The score's figure takes its colour from the value it shows (no score
    // star held before this game).
    bool m_scoreByGoal = false;
    // "ScoreAnim" and the count-ups, stopped with the window.
    std::vector<std::shared_ptr<vexo::animation::AnimationToken>> m_tokens;
};
