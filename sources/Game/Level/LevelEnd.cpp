// The end of a level's play: Win and Lose stop the play once, the end or
// game-over sequence plays between the site's input off and on, and the
// end's sound follows.
#include <memory>

#include "game/src/screen_backend.h"
#include "sources/Game/Level/EndAnimations.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelScreen.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Services/SoundManager.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/plane.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/lib3d/node/text.h"

namespace {

using vexo::animation::ExecuteAction;
using Text = vexo::lib3d::node::Text;

// The display's label (checked with the display, Expected): null where it lacks.
Text* FindLevelEndText(vexo::lib3d::node::Node* display, const scene_names::Expected& name)
{
    return display ? scene_names::Find<Text>(scene_names::Scope(*display), name) : nullptr;
}

// The dark band behind an end label reaches kEndBandMargin beyond its
// letters on either side (never narrower than the scene draws it).
void FitBand(Text& label, const scene_names::Optional& bandName)
{
    auto* band = dynamic_cast<vexo::lib3d::node::Plane*>(label.find_child(vexo::Atom(bandName.name), true));
    if (!band)
        return;
    const float width = label.GetBounds().width + 2 * Level::kEndBandMargin;
    const vexo::math::Vector2<float> size = band->Size.Get();
    if (width > size.x)
        band->Size = vexo::math::Vector2<float>{width, size.y};
}

} // namespace

void Level::PlayEndSequence(std::unique_ptr<LevelEndSequence> animation)
{
    if (m_screen && m_screen->IsPaused())
        animation->Hold();
    m_overAnimation = animation.get();
    game::ScreenBackendSite* site = m_site;
    auto sequence = std::make_unique<vexo::animation::Sequence>();
    sequence->Add(std::make_unique<ExecuteAction>([site] {
        if (site)
            site->EnableInput(false);
    }));
    sequence->Add(std::move(animation));
    sequence->Add(std::make_unique<ExecuteAction>([site] {
        if (site)
            site->EnableInput(true);
    }));
    m_overToken = Play(std::move(sequence));
}

void Level::Win()
{
    if (m_finished)
        return;
    m_running = false;
    m_finished = true;
    // No hint over the end: what it taught is past.
    CloseTutorial();
    if (m_levelProfile)
        m_flagsBeforeWin = m_levelProfile->flags;
    // The win is the player's from now on: kept whatever ends the game
    // during the end sequence.
    if (m_screen)
        m_screen->OnGoalReached();
    PlayEndSequence(std::make_unique<EndAnimation>(*this));
    PlaySound(SoundManager::LevelComplete());
}

std::int32_t Level::GetFlagsBeforeWin() const
{
    if (m_flagsBeforeWin >= 0)
        return m_flagsBeforeWin;
    return m_levelProfile ? m_levelProfile->flags : 0;
}

void Level::Lose(LossReason reason)
{
    if (m_finished)
        return;
    if (Text* label = FindLevelEndText(m_displayNode, scene_names::hud::kLoseLabel)) {
        if (reason == LossReason::MonsterDied)
            label->TextId.Set("lose_label_lose_candy");
        else if (reason == LossReason::NoMoveLeft)
            label->TextId.Set("lose_label_lose_turns");
        else if (reason == LossReason::GoalOutOfReach) {
            // A monster whose colour ran out is named: the player learns
            // which colour to keep for its monster next time.
            switch (IdleHandler::StrandedColour(*this)) {
            case 0:
                label->TextId.Set("lose_label_no_red");
                break;
            case 1:
                label->TextId.Set("lose_label_no_yellow");
                break;
            case 2:
                label->TextId.Set("lose_label_no_blue");
                break;
            case 3:
                label->TextId.Set("lose_label_no_purple");
                break;
            case 4:
                label->TextId.Set("lose_label_no_orange");
                break;
            default:
                label->TextId.Set("lose_label_lose_goal");
                break;
            }
        }
        FitBand(*label, scene_names::hud::kLoseBand);
    }
    LevelServices::Get().OnLevelFailed(GetNumber());
    m_running = false;
    m_finished = true;
    m_lost = true;
    m_loseReason = reason;
    CloseTutorial();
    PlayEndSequence(std::make_unique<GameOverAnimation>(*this));
    PlaySound(SoundManager::LevelLost());
}
