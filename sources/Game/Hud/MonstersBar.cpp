// The monsters bar: the icon's reactions, the flight of collected monsters
// and the counter.
#include "sources/Game/Hud/MonstersBar.h"

#include <boost/format.hpp>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelSettings.h"
#include "sources/Game/Services/SceneNames.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/animation/cached_animations.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/random.h"
#include "vexo/yacsi/signal.h"

namespace {

using vexo::lib3d::node::Node;
using Vector2 = vexo::math::Vector2<float>;

namespace bar_names = scene_names::hud;

// The flight of a collected monster.
const char* const kCollectAnimations = "data/monsters/monster_collect.anim";

// The counter copy starts a twelfth of the field width above the old label.
constexpr float kCounterRise = 0.083333336f;

// The display's name (scene_names::hud), as T; refused where it lacks.
template <class T = Node>
T* FindChecked(Node* root, const scene_names::Required& name,
               game::controls::ControlCollection* controls = nullptr)
{
    if (!root)
        throw vexo::Gluck("MonstersBar::MonstersBar", "no display node");
    return &scene_names::Require<T>(scene_names::Scope(*root, controls), name);
}

std::string Count(int value)
{
    return (boost::format("%1%") % value).str();
}

// Moves a node of the playing field onto the display layer, keeping its
// place and size on screen (through the live level's field camera).
void MoveToScreenLayer(Node* node, Node* layer)
{
    const Level* level = ControllerBase<Level>::Get();
    const GameField* field = level ? level->GetField() : nullptr;
    if (!field || !layer || node->get_parent() == layer)
        return;
    const float zoom = field->GetZoom() > 0.0f ? field->GetZoom() : 1.0f;
    const Vector2 screen = field->FieldToScreen(node->get_global_position());
    const Vector2 scale = node->get_global_scale();
    const float rotation = node->get_global_rotation();
    if (Node* parent = node->get_parent())
        parent->remove_child(node);
    layer->add_child(node, true);
    node->set_global_position(screen);
    node->set_global_scale({scale.x / zoom, scale.y / zoom});
    node->set_global_rotation(rotation);
}

} // namespace

MonstersBar::MonstersBar(Node* root, const LevelSettings& settings, game::controls::ControlCollection* controls)
    : m_root(root), m_self(std::make_shared<MonstersBar*>(this))
{
    if (settings.starCountGoal == 0) {
        FindChecked(root, bar_names::kMonstersBar)->Visibility = false;
        m_enabled = false;
        return;
    }
    if (root)
        scene_names::Verify(scene_names::Scope(*root, controls), {bar_names::kBar});
    game::controls::Button* button = FindChecked<game::controls::Button>(root, bar_names::kMonsterButton, controls);
    m_icon = FindChecked<vexo::lib3d::node::Sprite>(root, bar_names::kMonster);
    m_counter = FindChecked<vexo::lib3d::node::Text>(root, bar_names::kMonstersLabel);
    m_required = FindChecked<vexo::lib3d::node::Text>(root, bar_names::kRequiredMonstersLabel);

    std::weak_ptr<MonstersBar*> self = m_self;
    m_press = std::make_unique<yacsi::ScopedConnection>(button->pressSignal.Connect([self] {
        if (auto bar = self.lock(); bar && *bar)
            (*bar)->OnButtonPressed();
    }));
    m_icon->get_broadcast().subscribe(vexo::Atom("FinishAnimation"), [self] {
        if (auto bar = self.lock(); bar && *bar)
            (*bar)->OnIconAnimationFinished();
    });
    PlayOnIcon("Hey");
    m_required->set_text_narrow(Count(settings.starCountGoal), false);
}

MonstersBar::~MonstersBar()
{
    *m_self = nullptr;
}

void MonstersBar::PlayOnIcon(const char* event)
{
    if (m_icon)
        m_icon->get_broadcast().broadcast(vexo::Atom(event), true);
}

void MonstersBar::OnButtonPressed()
{
    static const char* const kReactions[] = {"TouchWish", "TouchHey", "TouchWin"};
    PlayOnIcon(kReactions[vexo::Rand() % 3]);
}

void MonstersBar::OnIconAnimationFinished()
{
    PlayOnIcon("Idle");
}

void MonstersBar::PlayWish()
{
    PlayOnIcon("Wish");
}

void MonstersBar::PlayWin()
{
    PlayOnIcon("Win");
}

void MonstersBar::PlayLoose()
{
    PlayOnIcon("Loose");
}

void MonstersBar::CollectMonster(Monster& monster)
{
    if (!m_enabled)
        return;
    if (Node* sprite = monster.DetachSprite()) {
        MoveToScreenLayer(sprite, m_root.get());
        sprite->set_global_z(m_icon->get_global_z() - 0.1f);
        sprite->set_link("Monster", m_icon.get());
        vexo::lib3d::node::NodeAnimations& animations = sprite->get_animations();
        animations.load(kCollectAnimations);
        // Loading starts every start-on-load animation of the sprite again,
        // among them its pop-in on the field ("Born", "Start"), each in a
        // group of its own and on the same Scale as the flight: which of
        // them set the size last would hang on the order of the groups'
        // names. Only the flight moves and sizes the sprite; what plays in
        // the unnamed group (the monster's frames) goes on.
        const vexo::lib3d::node::NodeAnimations& flight =
            vexo::animation::CachedAnimations::Instance().Get(kCollectAnimations);
        for (const vexo::Atom& name : animations.get_playing()) {
            const vexo::lib3d::node::AnimationDefinition* definition = animations.get_definition(name);
            if (definition && !definition->group.empty() && !flight.get_definition(name))
                animations.stop(name);
        }
    }
    ++m_collected;
    UpdateCounter();
}

void MonstersBar::UpdateCounter()
{
    if (m_changing) {
        m_counter->set_text_narrow(Count(m_collected), false);
        return;
    }
    m_changing = true;
    auto* copy = static_cast<vexo::lib3d::node::Text*>(m_counter->duplicate_in_parent());
    copy->set_link("OldText", m_counter);
    copy->set_text_narrow(Count(m_collected), false);
    const float d = SizeManager::Instance().fieldWidth * kCounterRise;
    const Vector2 position = copy->Position.Get();
    copy->Position = Vector2{position.x, position.y + d};
    copy->AddUserProperty(vexo::Atom("Offset"), Vector2{0.0f, d});
    copy->get_broadcast().broadcast(vexo::Atom("Change"), true);
    std::weak_ptr<MonstersBar*> self = m_self;
    copy->get_broadcast().subscribe(vexo::Atom("Finish"), [self] {
        if (auto bar = self.lock(); bar && *bar)
            (*bar)->m_changing = false;
    });
    m_counter = copy;
}
