// The end and game-over sequences that Level::Win and Level::Lose play
// (LevelEnd.cpp).
#include "sources/Game/Level/EndAnimations.h"

#include <string>
#include <vector>

#include "game/src/screen_backend.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/LevelScreen.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/Shape.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/random.h"

namespace {

using vexo::animation::ExecuteAction;
using vexo::animation::Pause;
using Text = vexo::lib3d::node::Text;

// The display's label (checked with the display): null where it lacks.
template <scene_names::Need N>
Text* FindEndText(vexo::lib3d::node::Node* display, const scene_names::Entry<N>& name)
{
    return display ? dynamic_cast<Text*>(scene_names::FindNode(scene_names::Scope(*display), name)) : nullptr;
}

// Shows the label and starts the scene's animations for "Start" on it.
void StartLabel(Text* label)
{
    if (!label)
        return;
    label->Visibility = true;
    label->get_broadcast().broadcast(vexo::Atom("Start"), true);
}

} // namespace

// ---- WeakShapeRef ----

struct WeakShapeRef::Slot {
    yacsi::ScopedConnection connection;
};

WeakShapeRef::WeakShapeRef(Shape* shape) : m_shape(shape), m_slot(std::make_unique<Slot>())
{
    if (shape)
        m_slot->connection = shape->destroyed.Connect([this] { m_shape = nullptr; });
}

WeakShapeRef::~WeakShapeRef() = default;

// ---- LevelEndSequence ----

float LevelEndSequence::Update(float dt)
{
    if (m_held)
        return 0.0f;
    return Sequence::Update(dt);
}

void LevelEndSequence::Finish()
{
    LevelDisplay* hud = m_level.GetHud();
    const bool lost = m_level.IsLost();
    if (hud)
        hud->OnLevelEnd(lost);
    const float time = hud ? hud->GetTime() : 0.0f;
    if (LevelScreen* screen = m_level.GetScreen())
        screen->OnLevelFinished(m_level.GetScore(), time, !lost);
}

// ---- EndAnimation ----

EndAnimation::EndAnimation(Level& level) : LevelEndSequence(level)
{
    // Which monsters pay a bonus and how many clearing steps run is fixed
    // now: shapes dying or spawning later change neither.
    Add(std::make_unique<Pause>(kOpening));
    for (const auto& shape : level.GetShapes()) {
        if (shape->GetType() != kShapeMonster || shape->IsDead())
            continue;
        auto monster = std::make_shared<WeakShapeRef>(shape.get());
        Add(std::make_unique<ExecuteAction>([this, monster] { MonsterBonus(*monster); }));
        Add(std::make_unique<Pause>(kBonusGap));
    }
    Add(std::make_unique<Pause>(kOpening));
    for (const auto& shape : level.GetShapes()) {
        if (shape->IsDead())
            continue;
        Add(std::make_unique<ExecuteAction>([this] { ClearTopGroup(); }));
        Add(std::make_unique<Pause>(kClearingGap));
    }
    Add(std::make_unique<ExecuteAction>([this] { m_level.CloseTutorial(); }));
    Add(std::make_unique<ExecuteAction>([this] { ShowWinLabel(); }));
    Add(std::make_unique<Pause>(kLabelTime));
    Add(std::make_unique<ExecuteAction>([this] { Finish(); }));
}

void EndAnimation::MonsterBonus(const WeakShapeRef& monster)
{
    Shape* shape = monster.Get();
    if (!shape)
        return;
    m_level.AddScore(kMonsterBonus);
    Text* bonus = FindEndText(m_level.GetDisplayNode(), scene_names::hud::kBonusLabel);
    if (!bonus || !bonus->get_parent())
        return;
    auto* label = static_cast<Text*>(bonus->duplicate_in_parent());
    label->Visibility = true;
    // The label lives in the display layer: the monster's field position is
    // carried over to where the field camera shows it.
    vexo::math::Vector2<float> at = shape->GetPosition();
    if (const GameField* field = m_level.GetField())
        at = field->FieldToScreen(at);
    label->set_global_position3d({at.x, at.y, kBonusLabelZ});
    label->set_text(label->get_text() + std::to_wstring(kMonsterBonus), false);
    if (LevelDisplay* hud = m_level.GetHud())
        hud->PlaceCaption(*label);
    label->get_broadcast().broadcast(vexo::Atom("Combo"), true);
}

void EndAnimation::ClearTopGroup()
{
    // Shapes cleared by an earlier step stay in the list, dead, until the
    // level's next frame removes them: they are passed over, so no group is
    // removed (and scored) twice when two steps fall into one frame.
    Shape* top = nullptr;
    for (const auto& shape : m_level.GetShapes()) {
        if (!shape->IsType(kShapeCandy) || shape->IsDead())
            continue;
        if (!top || shape->GetPosition().y > top->GetPosition().y)
            top = shape.get();
    }
    if (!top)
        return;
    m_level.RemoveGroup(top->GetGroup(), nullptr);
}

void EndAnimation::ShowWinLabel()
{
    const int variant = vexo::Rand() % kWinLabelVariants + 1;
    Text* label = FindEndText(m_level.GetDisplayNode(), scene_names::hud::kWinLabel);
    if (!label)
        return;
    label->TextId.Set("win_label" + std::to_string(variant));
    StartLabel(label);
}

// ---- GameOverAnimation ----

GameOverAnimation::GameOverAnimation(Level& level) : LevelEndSequence(level)
{
    Add(std::make_unique<Pause>(kOpening));
    Add(std::make_unique<ExecuteAction>([this] { ShowLoseLabel(); }));
    Add(std::make_unique<Pause>(kLabelTime));
    Add(std::make_unique<ExecuteAction>([this] { Finish(); }));
}

void GameOverAnimation::ShowLoseLabel()
{
    StartLabel(FindEndText(m_level.GetDisplayNode(), scene_names::hud::kLoseLabel));
}
