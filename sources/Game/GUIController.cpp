// The heads-up display's counts, win test and time.
#include "sources/Game/GUIController.h"

#include "sources/Game/LevelSettings.h"

void MonstersBar::CollectMonster(Monster&)
{
    if (m_enabled)
        ++m_collected;
}

// The bar's enabled state is fixed here from the goal; settings is held by reference, so it must
// outlive this object.
GUIController::GUIController(vexo::lib3d::node::Node* display, const LevelSettings& settings,
                             const LevelProfile* levelProfile)
    : m_display(display), m_settings(settings), m_levelProfile(levelProfile), m_bar(settings.starCountGoal != 0)
{}

GUIController::~GUIController() = default;

// The value is copied at once and the pointer not kept; it must not be null.
void GUIController::OnScoreChanged(const std::int32_t* score)
{
    m_score = *score;
    m_calls.push_back("score " + std::to_string(m_score));
}

bool GUIController::IsWon() const
{
    // Without the first test a goal of 0 would be won at once, as 0 >= 0.
    return m_settings.starCountGoal != 0 && m_bar.GetCollectedCount() >= m_settings.starCountGoal;
}

bool GUIController::IsMonstersBarEnabled() const
{
    return m_bar.IsEnabled();
}

void GUIController::FlyCollectedMonster(Monster& monster)
{
    // With a goal of 3, a fourth monster is neither recorded nor counted. With a goal of 0, "fly"
    // is still recorded, but the disabled bar counts nothing.
    if (IsWon())
        return;
    m_calls.push_back("fly");
    m_bar.CollectMonster(monster);
}

void GUIController::UpdateTime(float dt)
{
    // Disabling only pauses: the sum so far is kept.
    if (m_timeStarted && m_timeEnabled)
        m_time += dt;
}

void GUIController::ShowScorePop(const std::vector<Shape*>&, std::int32_t points)
{
    m_calls.push_back("pop " + std::to_string(points));
}

void GUIController::ShowCombo(const vexo::math::Vector2<float>&, std::int32_t combo)
{
    m_calls.push_back("combo " + std::to_string(combo));
}

void GUIController::ShowBonusLightning(const vexo::math::Vector2<float>&)
{
    m_calls.push_back("bonus");
}

void GUIController::OnLevelEnd(bool lost)
{
    m_calls.push_back(lost ? "end lost" : "end won");
}
