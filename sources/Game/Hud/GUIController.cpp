// The heads-up display: the score count-up, the pops, the combo and bonus
// labels, the monster flight and the win test.
#include "sources/Game/Hud/GUIController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/src/screen_backend.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelSettings.h"
#include "sources/Game/Hud/MonstersBar.h"
#include "sources/Game/Level/SpawnParticleEffect.h"
#include "sources/Game/Hud/TimeLabel.h"
#include "sources/Game/Services/SceneNames.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/animation/composite.h"
#include "vexo/animation/curves.h"
#include "vexo/animation/lerp_value.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/text/dictionary.h"

namespace {

using vexo::lib3d::node::Node;
using vexo::lib3d::node::Text;
using Vector2 = vexo::math::Vector2<float>;

namespace hud_names = scene_names::hud;

// The display node: the display's names are looked up below it, each one
// checked (Verify) before the first is used.
Node* CheckedDisplay(Node* display, game::ScreenBackendSite* site)
{
    if (!display)
        throw vexo::Gluck("GUIController::GUIController", "no display node");
    scene_names::Verify(scene_names::Scope(*display, site ? site->GetControls() : nullptr), {hud_names::kAll});
    return display;
}

// The node's bounds box at that scale about a position.
vexo::math::Rect<float> Scaled(const vexo::math::Rect<float>& bounds, const Vector2& at, float scale)
{
    return {at.x + bounds.x * scale, at.y + bounds.y * scale, bounds.width * scale, bounds.height * scale};
}

vexo::math::Rect<float> Union(const vexo::math::Rect<float>& a, const vexo::math::Rect<float>& b)
{
    const float left = std::min(a.x, b.x), bottom = std::min(a.y, b.y);
    const float right = std::max(a.x + a.width, b.x + b.width), top = std::max(a.y + a.height, b.y + b.height);
    return {left, bottom, right - left, top - bottom};
}

bool Overlap(const vexo::math::Rect<float>& a, const vexo::math::Rect<float>& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A field point (the shapes' physics space) on the display layer: through
// the live level's field camera when there is one.
Vector2 FieldToDisplay(const Vector2& point)
{
    const Level* level = ControllerBase<Level>::Get();
    if (level && level->GetField())
        return level->GetField()->FieldToScreen(point);
    return point;
}

// Where the field shows on the display layer: the level's field through the
// field camera, within the design camera's picture and below the heads-up
// display's band (the field's design height). Without a level's field, that
// picture below the band.
vexo::math::Rect<float> FieldOnDisplay(const LevelSettings& settings)
{
    const SizeManager& sizes = SizeManager::Instance();
    float left = 0.0f, bottom = 0.0f, right = sizes.cameraWidth, top = sizes.fieldHeight;
    const vexo::math::Rect<float>& field = settings.fieldRect;
    if (field.width > 0.0f && field.height > 0.0f) {
        const Vector2 low = FieldToDisplay({field.x, field.y});
        const Vector2 high = FieldToDisplay({field.x + field.width, field.y + field.height});
        left = std::max(left, std::min(low.x, high.x));
        right = std::min(right, std::max(low.x, high.x));
        bottom = std::max(bottom, std::min(low.y, high.y));
        top = std::min(top, std::max(low.y, high.y));
    }
    if (right < left || top < bottom)
        return {0.0f, 0.0f, sizes.cameraWidth, sizes.fieldHeight};
    return {left, bottom, right - left, top - bottom};
}

// The distance to move a span [low, high] by to lie within [min, max]
// (its middle on the middle of a range narrower than it).
float Within(float low, float high, float min, float max)
{
    if (high - low > max - min)
        return (min + max) / 2 - (low + high) / 2;
    if (low < min)
        return min - low;
    if (high > max)
        return max - high;
    return 0.0f;
}

float PopStartScale(std::int32_t points)
{
    // Small groups start below full size, large ones above; computed in
    // float as the pop's look was tuned.
    const float p = static_cast<float>(points);
    const float s = points < GUIController::kPopLargePoints
                        ? p / GUIController::kPopSmallPointsPerScale + GUIController::kPopSmallScale
                        : p / GUIController::kPopLargePointsPerScale + 1.0f;
    return std::min(s, GUIController::kPopMaxScale);
}

} // namespace

void GUIController::Install()
{
    LevelDisplay::SetMaker([](Node* display, const LevelSettings& settings, const LevelProfile* levelProfile,
                              game::ScreenBackendSite* site) -> std::unique_ptr<LevelDisplay> {
        return std::make_unique<GUIController>(display, settings, levelProfile, site);
    });
}

GUIController* HudOf(const Level& level)
{
    return dynamic_cast<GUIController*>(level.GetHud());
}

std::string FormatScore(std::int32_t score)
{
    const std::string digits = std::to_string(score < 0 ? -static_cast<std::int64_t>(score) : score);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return score < 0 ? "-" + text : text;
}

Vector2 GroupCentroid(const std::vector<Shape*>& group)
{
    Vector2 sum{0.0f, 0.0f};
    int count = 0;
    for (const Shape* shape : group) {
        if (!shape)
            continue;
        const Vector2 position = shape->GetPosition();
        sum.x += position.x;
        sum.y += position.y;
        ++count;
    }
    if (count == 0)
        return sum;
    return {sum.x / static_cast<float>(count), sum.y / static_cast<float>(count)};
}

GUIController::GUIController(Node* display, const LevelSettings& settings, const LevelProfile* levelProfile,
                             game::ScreenBackendSite* site)
    : m_root(CheckedDisplay(display, site)),
      m_scoreLabel(&scene_names::Require<Text>(scene_names::Scope(*display), hud_names::kScoreLabel)),
      m_popTemplate(&scene_names::Require<Text>(scene_names::Scope(*display), hud_names::kAddedScore)),
      m_settings(settings),
      m_levelProfile(levelProfile)
{
    m_timeLabel = std::make_unique<TimeLabel>(display, settings.starTime);
    m_bar = std::make_unique<MonstersBar>(display, settings, site ? site->GetControls() : nullptr);
}

GUIController::~GUIController()
{
    if (m_countUp)
        m_countUp->Stop();
}

void GUIController::OnScoreChanged(const std::int32_t* score)
{
    if (m_observer)
        m_observer->OnScoreCountUp(*score);
    auto countUp =
        std::make_unique<vexo::animation::LerpValue<int>>([this](const int& value) { SetDisplayedScore(value); });
    countUp->from = m_displayedScore;
    countUp->to = *score;
    countUp->duration = kCountUpSeconds;
    countUp->curve = vexo::animation::EaseOutSine;
    m_countUp = Play(std::move(countUp), "ScoreAnim");
}

void GUIController::SetDisplayedScore(std::int32_t value)
{
    if (value == m_displayedScore)
        return;
    m_displayedScore = value;
    m_scoreLabel->set_text_narrow(FormatScore(value), false);
}

void GUIController::ShowScorePop(const std::vector<Shape*>& group, std::int32_t points)
{
    if (m_observer)
        m_observer->OnScorePop(points);
    auto* pop = static_cast<Text*>(m_popTemplate->duplicate_in_parent());
    pop->Visibility = true;
    pop->set_text_narrow("+" + std::to_string(points), false);
    // A pop stays whole within the field: it grows to kPopMaxGrowScale at
    // most, never larger than the field holds, and stands where all of it
    // shows over its whole life.
    const vexo::math::Rect<float> bounds = pop->GetBounds();
    vexo::math::Rect<float> field = FieldOnDisplay(m_settings);
    field = {field.x + kPopFieldMargin, field.y + kPopFieldMargin, std::max(field.width - 2 * kPopFieldMargin, 0.0f),
             std::max(field.height - 2 * kPopFieldMargin, 0.0f)};
    float fit = kPopMaxGrowScale;
    if (bounds.width > 0.0f)
        fit = std::min(fit, field.width / bounds.width);
    if (bounds.height > 0.0f)
        fit = std::min(fit, std::max(field.height - kPopRise, 0.0f) / bounds.height);
    const float s = std::min(PopStartScale(points), fit);
    const float grown = std::min(1.0f + static_cast<float>(points) / kPopGrowPointsPerScale, fit);
    pop->Scale = Vector2{s, s};
    Vector2 start = FieldToDisplay(GroupCentroid(group));
    // Its room: at its start, and grown at the end of its drift (it grows
    // about its position, so the smaller boxes lie inside these), moved
    // into the field. A combo label still showing there makes way.
    const auto roomAt = [&](const Vector2& at) {
        return Union(Scaled(bounds, at, s), Scaled(bounds, {at.x, at.y + kPopRise}, std::max(s, grown)));
    };
    const vexo::math::Rect<float> unmoved = roomAt(start);
    start.x += Within(unmoved.x, unmoved.x + unmoved.width, field.x, field.x + field.width);
    start.y += Within(unmoved.y, unmoved.y + unmoved.height, field.y, field.y + field.height);
    pop->Position = start;
    pop->Z = 1.0f;
    const vexo::math::Rect<float> room = roomAt(start);
    Prune(m_combos);
    for (Caption& combo : m_combos)
        if (combo.node->get_parent() == pop->get_parent() && Overlap(combo.room, room))
            combo.node->Visibility = false;
    Prune(m_pops);
    m_pops.push_back({vexo::WowPtr<Node>(pop), room});
    auto drift = std::make_unique<vexo::animation::LerpValue<Vector2>>([pop](const Vector2& v) { pop->Position = v; });
    drift->from = start;
    drift->to = Vector2{start.x, start.y + kPopRise};
    drift->duration = kPopDriftSeconds;
    auto grow = std::make_unique<vexo::animation::LerpValue<Vector2>>([pop](const Vector2& v) { pop->Scale = v; });
    grow->get_from = [pop] { return pop->Scale.Get(); };
    grow->to = Vector2{grown, grown};
    grow->duration = kPopGrowSeconds;
    auto sequence = std::make_unique<vexo::animation::Sequence>();
    sequence->Add(std::move(drift));
    sequence->Add(std::move(grow));
    // The set belongs to the pop: the animation ends with its node.
    pop->get_animations().run(std::move(sequence));
    pop->get_broadcast().broadcast(vexo::Atom("Start"), true);
}

void GUIController::ShowCombo(const Vector2& point, std::int32_t combo)
{
    if (m_observer)
        m_observer->OnCombo(combo);
    Text* label = &scene_names::Require<Text>(scene_names::Scope(*m_root), hud_names::kBonusLabel);
    auto* copy = static_cast<Text*>(label->duplicate_in_parent());
    copy->set_text(vexo::text::GetText("combo") + L" x" + std::to_wstring(combo), false);
    copy->set_alignment(vexo::lib3d::node::text::CENTER);
    copy->Visibility = true;
    // Like the pop, over the tapped shape as the field camera shows it.
    const Vector2 at = FieldToDisplay(point);
    copy->set_global_position3d({at.x, at.y, 1.0f});
    PlaceCaption(*copy);
    copy->get_broadcast().broadcast(vexo::Atom("Combo"), true);
}

void GUIController::PlaceCaption(Text& label)
{
    // Across: all of it over its "Combo" animation within the field, as a
    // pop keeps inside (a label at a wall would be cut by the picture's
    // border); then up or down, clear of the pops.
    const vexo::math::Rect<float> field = FieldOnDisplay(m_settings);
    const float left = field.x + kPopFieldMargin;
    const float right = field.x + field.width - kPopFieldMargin;
    const vexo::math::Rect<float> bounds = label.GetBounds();
    const Vector2 at = label.Position.Get();
    const vexo::math::Rect<float> room = Scaled(bounds, at, kComboPeakScale);
    if (right > left) {
        const float shift = Within(room.x, room.x + room.width, left, right);
        if (shift != 0.0f)
            label.Position = Vector2{at.x + shift, at.y};
    }
    KeepClearOfPops(label);
}

void GUIController::Prune(std::vector<Caption>& captions)
{
    captions.erase(std::remove_if(captions.begin(), captions.end(),
                                  [](const Caption& caption) {
                                      Node* node = caption.node.get();
                                      return !node || !node->Visibility.Get();
                                  }),
                   captions.end());
}

void GUIController::KeepClearOfPops(Text& label)
{
    Prune(m_pops);
    const vexo::math::Rect<float> bounds = label.GetBounds();
    const Vector2 at = label.Position.Get();
    // The label's room with its position at y.
    const auto room = [&](float y) {
        return Union(Scaled(bounds, {at.x, y}, kComboPeakScale),
                     Scaled(bounds, {at.x, y + kComboRise}, kComboPeakScale));
    };
    const auto clear = [&](float y) {
        const vexo::math::Rect<float> mine = room(y);
        for (const Caption& pop : m_pops)
            if (pop.node->get_parent() == label.get_parent() && Overlap(mine, pop.room))
                return false;
        return true;
    };
    const float top = SizeManager::Instance().fieldHeight;
    const auto inField = [&](float y) {
        const vexo::math::Rect<float> mine = room(y);
        return mine.y >= 0.0f && mine.y + mine.height <= top;
    };
    // Where it stands, or just above or below a pop: the nearest place
    // clear of every pop, in the field where one is.
    const vexo::math::Rect<float> here = room(at.y);
    std::vector<float> places{at.y};
    for (const Caption& pop : m_pops) {
        places.push_back(at.y + (pop.room.y + pop.room.height + kCaptionGap - here.y));
        places.push_back(at.y - (here.y + here.height - (pop.room.y - kCaptionGap)));
    }
    float best = at.y;
    int bestRank = 3;
    for (const float y : places) {
        const int rank = clear(y) ? (inField(y) ? 0 : 1) : 2;
        if (rank < bestRank || (rank == bestRank && std::fabs(y - at.y) < std::fabs(best - at.y))) {
            best = y;
            bestRank = rank;
        }
    }
    if (best != at.y)
        label.Position = Vector2{at.x, best};
    Prune(m_combos);
    m_combos.push_back({vexo::WowPtr<Node>(&label), room(best)});
}

void GUIController::ShowBonusLightning(const Vector2& point)
{
    if (m_observer)
        m_observer->OnBonusLightning();
    Node* bonus = &scene_names::Require(scene_names::Scope(*m_root), hud_names::kBonusLightning);
    Node* copy = bonus->duplicate_in_parent();
    copy->Visibility = true;
    copy->Position = FieldToDisplay(point);
    copy->Z = 1.0f;
    copy->get_broadcast().broadcast(vexo::Atom("Bonus"), true);
}

bool GUIController::IsWon() const
{
    return m_settings.starCountGoal != 0 && m_bar->GetCollectedCount() >= m_settings.starCountGoal;
}

bool GUIController::IsMonstersBarEnabled() const
{
    return m_bar->IsEnabled();
}

void GUIController::FlyCollectedMonster(Monster& monster)
{
    if (IsWon())
        return;
    if (m_observer)
        m_observer->OnMonsterFlight();
    if (Node* sprite = monster.GetSprite()) {
        mp::node::Emitter* trail = SpawnParticleEffect("fx_game_trail", true, true, sprite, 1.0f);
        trail->Z = 0.1f;
    }
    if (!IsWon())
        m_bar->CollectMonster(monster);
}

void GUIController::StartTime()
{
    m_timeLabel->Start();
}

void GUIController::SetTimeEnabled(bool enabled)
{
    m_timeLabel->SetEnabled(enabled);
}

void GUIController::UpdateTime(float dt)
{
    m_timeLabel->Update(dt);
}

float GUIController::GetTime() const
{
    return m_timeLabel->GetTime();
}

void GUIController::OnLevelEnd(bool lost)
{
    if (m_observer)
        m_observer->OnLevelEnd(lost);
    m_timeLabel->StopPulse();
    if (lost)
        m_bar->PlayLoose();
    else
        m_bar->PlayWin();
}
