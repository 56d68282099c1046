// The finish window: goals, stars, the recorded result, the count-ups, the
// rate prompt and the three ways on.
#include "sources/Game/Windows/FinishWindow.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/src/controls/button.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Hud/TimeLabel.h"
#include "sources/Game/Services/SocialManager.h"
#include "sources/Game/Windows/WindowScreen.h"
#include "vexo/animate/scheduler.h"
#include "vexo/animation/composite.h"
#include "vexo/animation/curves.h"
#include "vexo/animation/lerp_value.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/text.h"

namespace {

void Broadcast(vexo::lib3d::node::Node* node, const char* event, bool recursive)
{
    if (node)
        node->get_broadcast().broadcast(vexo::Atom(event), recursive);
}

} // namespace

namespace finish_names = scene_names::finish;

FinishWindow::FinishWindow(WindowScreen* screen, Level* level) : BaseWindow(vexo::Atom("FinishWindow"), screen, level)
{
    ListenForBackKey();
}

FinishWindow::~FinishWindow()
{
    // The named animations would run on after their owner.
    for (auto& token : m_tokens)
        token->Stop();
}

std::vector<scene_names::List> FinishWindow::GetSceneNames() const
{
    return {finish_names::kAll};
}

void FinishWindow::OnOpen()
{
    VerifySceneNames();
    std::weak_ptr<BaseWindow*> self = GetSelf();
    auto bind = [self](game::controls::Button* button, std::function<void(FinishWindow&)> action) {
        if (!button)
            return;
        button->clickSignal.Connect([self, action](game::controls::Control*, game::input::TouchEvent*) {
            if (auto window = self.lock(); window && *window)
                action(static_cast<FinishWindow&>(**window));
        });
    };
    bind(&scene_names::Require<game::controls::Button>(Names(), finish_names::kBackButton),
         [](FinishWindow& window) { window.OnBackButton(); });

    const LevelProfile* record = m_level->GetLevelProfile();
    LevelProfile* next = record ? LevelManager::Instance().GetNext(*record) : nullptr;
    if (next) {
        const std::string picture = GetNextBackground(*next);
        bind(scene_names::Find<game::controls::Button>(Names(), finish_names::kContinueButton), [picture](FinishWindow& window) {
            window.Hide([&window] { window.Continue(); }, picture);
        });
    } else if (auto* button = scene_names::Find<game::controls::Button>(Names(), finish_names::kContinueButton)) {
        if (vexo::lib3d::node::Node* node = button->GetNode(); node && node->Visibility.Get()) {
            node->Visibility.Set(false);
            CentreRemainingButtons(*node);
        }
    }
    bind(&scene_names::Require<game::controls::Button>(Names(), finish_names::kRestartButton),
         [](FinishWindow& window) { window.Hide([&window] { window.ExitToRestart(); }, std::string()); });

    const LevelSettings& settings = m_level->GetSettings();
    using Text = vexo::lib3d::node::Text;
    if (auto* text = scene_names::Find<Text>(Names(), finish_names::kStarScore))
        text->set_text_narrow(FormatScore(settings.starScore), false);
    if (auto* text = scene_names::Find<Text>(Names(), finish_names::kStarTime))
        text->set_text(FormatOneDecimal(settings.starTime), false);
    m_timeText = scene_names::Find<Text>(Names(), finish_names::kTime);
    m_scoreText = scene_names::Find<Text>(Names(), finish_names::kScore);
    if (m_timeText)
        m_timeText->set_text(FormatOneDecimal(0.0f), false);
    if (m_scoreText)
        m_scoreText->set_text_narrow("0", false);
}

void FinishWindow::CentreRemainingButtons(vexo::lib3d::node::Node& hidden)
{
    // The row of buttons as the scene lays it out, the hidden one in it; the
    // others move across by the same amount, so that their row is centred
    // where the whole row was. Before OnAppear, whose layout properties
    // take their places from here.
    std::vector<vexo::lib3d::node::Node*> shown;
    float left = hidden.Position.Get().x;
    float right = left;
    for (const scene_names::Required* name : {&finish_names::kBackButton, &finish_names::kRestartButton}) {
        auto* button = dynamic_cast<game::controls::Button*>(scene_names::FindControl(Names(), *name).get());
        vexo::lib3d::node::Node* node = button ? button->GetNode() : nullptr;
        if (!node || !node->Visibility.Get())
            continue;
        shown.push_back(node);
        left = std::min(left, node->Position.Get().x);
        right = std::max(right, node->Position.Get().x);
    }
    if (shown.empty())
        return;
    float shownLeft = shown.front()->Position.Get().x;
    float shownRight = shownLeft;
    for (vexo::lib3d::node::Node* node : shown) {
        shownLeft = std::min(shownLeft, node->Position.Get().x);
        shownRight = std::max(shownRight, node->Position.Get().x);
    }
    const float shift = (left + right) / 2 - (shownLeft + shownRight) / 2;
    for (vexo::lib3d::node::Node* node : shown) {
        const vexo::math::Vector2<float> at = node->Position.Get();
        node->Position.Set({at.x + shift, at.y});
    }
}

void FinishWindow::OnAppear()
{
    for (const scene_names::Optional& node : finish_names::kLaidOut)
        PrepareLayout(node.name);
    vexo::lib3d::node::Node* root = GetDefaultRoot();
    if (vexo::lib3d::node::Node* bar = m_screen ? m_screen->FindMonstersBar() : nullptr)
        root->add_child(bar, false);
    ShowEndLabelAboveVeil();
    Broadcast(root, "Show", true);
    std::weak_ptr<BaseWindow*> self = GetSelf();
    root->get_broadcast().subscribe(vexo::Atom("ShowAnimationFinished"), [self] {
        if (auto window = self.lock(); window && *window)
            static_cast<FinishWindow*>(*window)->OnShowFinished();
    });

    // The stars held before this play: its own win is in the record since
    // the goal was reached.
    const LevelProfile* record = m_level->GetLevelProfile();
    LevelProfile before;
    before.flags = m_level->GetFlagsBeforeWin();
    for (int i = 0; i < 3; ++i) {
        if (!record || !before.HasFlag(i))
            continue;
        if (i == 0)
            SetTimeText(m_level->GetElapsedTime());
        else if (i == 2)
            SetScoreText(m_level->GetScore());
        Broadcast(GetStarNode(i), "TurnOn", true);
    }
    for (int i = 0; i < 3; ++i)
        m_ownedStars[i] = record && before.HasFlag(i) ? 1 : 0;
    // A score star held from an earlier game leaves this game's figure
    // white; otherwise the figure tells its goal met or missed as it counts.
    m_scoreByGoal = !m_ownedStars[LevelProfile::FlagScoreStar];
    RecordResult();
}

void FinishWindow::RecordWin(const Level& level)
{
    LevelProfile* record = level.GetLevelProfile();
    if (!record)
        return;
    // Opens levels only on the record's first win (the completed bit).
    LevelManager::Instance().OnLevelFinished(*record);
    record->SetFlag(LevelProfile::FlagCompleted);
    const LevelSettings& settings = level.GetSettings();
    if (level.GetScore() >= settings.starScore)
        record->SetFlag(LevelProfile::FlagScoreStar);
    if (EarnsTimeStar(settings.starTime, level.GetElapsedTime()))
        record->SetFlag(LevelProfile::FlagTimeStar);
    // Every level won, the first time: the game is completed.
    Profile& profile = Profile::Instance();
    const LevelManager& levels = LevelManager::Instance();
    if (profile.IsGameCompleted() || levels.Count() == 0 || levels.CountCompleted() < levels.Count())
        return;
    profile.gameCompleted = Profile::kEndingDue;
}

void FinishWindow::RecordResult()
{
    LevelProfile* record = m_level->GetLevelProfile();
    if (!record)
        return;
    // The end sequence's bonuses may have earned the score star since the
    // goal was reached.
    RecordWin(*m_level);
    Analytics::Instance().OnLevelStars(record->number);
    Profile::Instance().Save();
}

void FinishWindow::OnShowFinished()
{
    if (m_ownedStars[0] && m_ownedStars[1] && m_ownedStars[2])
        return;
    const LevelProfile* record = m_level->GetLevelProfile();
    auto sequence = std::make_unique<vexo::animation::Sequence>();
    for (int index : {1, 0, 2}) {
        if (m_ownedStars[index])
            continue;
        if (record && record->HasFlag(index)) {
            vexo::lib3d::node::Node* star = GetStarNode(index);
            // The score star lights when the counter below it reaches the
            // goal (SetScoreText), not while it still shows less.
            if (index == 2)
                sequence->Add(std::make_unique<vexo::animation::ExecuteAction>([this, star] { m_scoreStar = star; }));
            else
                sequence->Add(std::make_unique<vexo::animation::ExecuteAction>([this, star] { EarnStar(star); }));
        }
        if (index == 2) {
            const std::int32_t score = m_level->GetScore();
            sequence->Add(std::make_unique<vexo::animation::ExecuteAction>(
                [this, score] { PlayNumberAnim(&FinishWindow::SetScoreText, score); }));
        } else if (index == 0) {
            const float time = m_level->GetElapsedTime();
            sequence->Add(std::make_unique<vexo::animation::ExecuteAction>(
                [this, time] { PlayNumberAnim(&FinishWindow::SetTimeText, time); }));
        }
        sequence->Add(std::make_unique<vexo::animation::Pause>(kStarStepSeconds));
    }
    m_tokens.push_back(Play(std::move(sequence), "ScoreAnim"));

    const Profile& profile = Profile::Instance();
    if (profile.IsRatePromptDisabled() || profile.IsRated())
        return;
    const std::int32_t completed = LevelManager::Instance().CountCompleted();
    const std::int32_t last = profile.GetLastRatePromptProgress();
    if (IsRatePromptDue(completed, last, AppProfile::Instance().GetRateNagFirstLevel(),
                        AppProfile::Instance().GetRateNagLevelInterval()))
        SocialManager::Instance().OpenRatePage();
}

bool FinishWindow::EarnsTimeStar(float starTime, float time)
{
    // A time that shows the same as the goal with one decimal still counts.
    return starTime >= time || (!std::isnan(starTime) && !std::isnan(time) &&
                                FormatOneDecimal(starTime) == FormatOneDecimal(time));
}

bool FinishWindow::IsRatePromptDue(std::int32_t completed, std::int32_t last, std::int32_t first,
                                   std::int32_t interval)
{
    if (last < 0)
        return completed >= first;
    // In 64 bits: a stored count far below zero must not overflow.
    return static_cast<std::int64_t>(completed) - last >= interval;
}

void FinishWindow::PlayNumberAnim(void (FinishWindow::*setter)(const std::int32_t&), std::int32_t target)
{
    auto count = std::make_unique<vexo::animation::LerpValue<int>>(
        [this, setter](const int& value) { (this->*setter)(value); });
    count->from = 0;
    count->to = target;
    count->duration = kCountUpSeconds;
    count->curve = vexo::animation::EaseOutSine;
    m_tokens.push_back(Play(std::move(count), "NumberAnim" + std::to_string(m_numberAnimCount++)));
}

void FinishWindow::PlayNumberAnim(void (FinishWindow::*setter)(const float&), float target)
{
    auto count = std::make_unique<vexo::animation::LerpValue<float>>(
        [this, setter](const float& value) { (this->*setter)(value); });
    count->from = 0.0f;
    count->to = target;
    count->duration = kCountUpSeconds;
    count->curve = vexo::animation::EaseOutSine;
    m_tokens.push_back(Play(std::move(count), "NumberAnim" + std::to_string(m_numberAnimCount++)));
}

void FinishWindow::SetScoreText(const std::int32_t& value)
{
    const bool reached = value >= m_level->GetSettings().starScore;
    if (m_scoreText) {
        m_scoreText->set_text_narrow(FormatScore(value), false);
        // Coloured by the figure it shows: a count at or past the goal is
        // never shown short of it while the star's light comes.
        if (m_scoreByGoal)
            m_scoreText->Color.Set(reached ? kGoalMetColour : kGoalMissedColour);
    }
    if (m_scoreStar && reached) {
        vexo::lib3d::node::Node* star = m_scoreStar;
        m_scoreStar = nullptr;
        EarnStar(star);
    }
}

void FinishWindow::SetTimeText(const float& value)
{
    if (m_timeText)
        m_timeText->set_text(FormatOneDecimal(value), false);
}

void FinishWindow::EarnStar(vexo::lib3d::node::Node* star)
{
    if (!star)
        return;
    Broadcast(star, "Earn", true);
    std::weak_ptr<BaseWindow*> self = GetSelf();
    star->get_broadcast().subscribe(vexo::Atom("Shake"), [self] {
        if (auto window = self.lock(); window && *window)
            static_cast<FinishWindow*>(*window)->Shake();
    });
}

void FinishWindow::Shake()
{
    if (!IsHideUnderWay())
        Broadcast(GetDefaultRoot(), "Shake", false);
}

vexo::lib3d::node::Node* FinishWindow::GetStarNode(int index) const
{
    const scene_names::Expected* const stars[] = {&finish_names::kStar1, &finish_names::kStar2, &finish_names::kStar3};
    if (index < 0 || index > 2 || !GetDefaultRoot())
        return nullptr;
    return scene_names::Find(Names(), *stars[index]);
}

std::string FinishWindow::GetNextBackground(const LevelProfile& next) const
{
    // A level whose file could not be read has no environment: the default
    // decoration's picture stands in rather than failing the window.
    const std::optional<std::string> word = FindEnvironmentIndex(next.levelType);
    if (!word)
        return DecorationDef().background;
    const DecorationConfig& config = DecorationConfig::Instance();
    auto found = config.GetDefinitions().find(vexo::Atom(*word));
    return found == config.GetDefinitions().end() ? DecorationDef().background : found->second.background;
}

void FinishWindow::OnLeave()
{
    vexo::animation::AnimationManager::Instance().Clear();
}

void FinishWindow::Continue()
{
    OnLeave();
    const LevelProfile* record = m_level->GetLevelProfile();
    LevelProfile* next = record ? LevelManager::Instance().GetNext(*record) : nullptr;
    // After the last level: the way the menu button goes (by the completion
    // screen, when this win completed the game).
    if (!next) {
        RaiseExit("Menu");
        return;
    }
    if (m_screen)
        m_screen->SetNextLevel(next);
    RaiseExit("Restart");
}
