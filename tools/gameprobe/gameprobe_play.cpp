// The gameprobe tool's player.
#include "gameprobe_play.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "game/src/layer.h"
#include "game/src/screen.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialHint.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"

namespace gameprobe {
namespace {

// Frames between two taps of the player.
constexpr int kTapInterval = 30;
// The heads-up display's band at the top of the window (client pixels): the
// greedy and random players leave candies there alone, as a tap there would
// land on the display's buttons.
constexpr int kHudBand = 72;

vexo::lib3d::node::Camera* CameraOf(game::LayerSet* set, vexo::lib3d::node::Node* top)
{
    if (!set)
        return nullptr;
    for (const auto& layer : set->GetLayers())
        if (layer->GetRoot() == top)
            return layer->GetCamera();
    return nullptr;
}

struct Candidate {
    Shape* shape;
    std::size_t size;
    bool monster;
    vexo::math::Vector2<float> point;
};

// The shape's centre on the display layer (where touches land).
vexo::math::Vector2<float> DisplayPoint(Level& level, Shape& shape)
{
    const vexo::math::Vector2<float> field = shape.GetSprite()->get_global_position();
    return level.GetField() ? level.GetField()->FieldToScreen(field) : field;
}

// Whether the display point lies in the heads-up display's band.
bool InHudBand(GameScreen& game, const vexo::math::Vector2<float>& point)
{
    vexo::lib3d::node::Camera* camera = game.GetSite()->GetCamera("Default");
    int x = 0;
    int y = 0;
    return camera && LayerPointToClient(*camera, point.x, point.y, x, y) && y < kHudBand;
}

bool Inside(const vexo::math::Rect<float>& rect, const vexo::math::Vector2<float>& point)
{
    return point.x >= rect.x && point.x <= rect.x + rect.width && point.y >= rect.y && point.y <= rect.y + rect.height;
}

// Whether the display point lies on one of the heads-up display's buttons
// (pause, restart, monsters bar), where a tap would not reach the field.
bool OnHudButton(Level& level, const vexo::math::Vector2<float>& point)
{
    vexo::lib3d::node::Node* display = level.GetDisplayNode();
    if (!display)
        return false;
    for (const char* name : {"PauseButton", "RestartButton", "MonsterButton"}) {
        vexo::lib3d::node::Node* button = display->find_child(vexo::Atom(name), true);
        if (button && Inside(button->get_global_bounds(), point))
            return true;
    }
    return false;
}

// Whether the tutorial withholds a tap at the display point from the game,
// as the players see it: while a lesson is being read (the field is held)
// or outside the touch area of the one in front of them; the players wait
// for it, as a person reads the lesson before tapping.
bool Withheld(Level& level, const vexo::math::Vector2<float>& point)
{
    Tutorial* tutorial = TutorialOf(level);
    return tutorial && tutorial->BlocksTap(point);
}

// The highlight of a tutorial hint's scene (depth first), or null.
TutorialCircle* FindHighlight(vexo::lib3d::node::Node& node)
{
    if (auto* circle = dynamic_cast<TutorialCircle*>(&node))
        return circle;
    for (vexo::lib3d::node::Node* child : node.get_children())
        if (TutorialCircle* found = FindHighlight(*child))
            return found;
    return nullptr;
}

// What the shown hint of the level's tutorial points at, on the display
// layer, through the tutorial's own query (the highlight's query answered by
// the level, as the highlight asks it, with its aim); false when no hint shows or it
// highlights nothing that can be found.
bool HintTarget(Level& level, vexo::math::Rect<float>& rect)
{
    Tutorial* tutorial = TutorialOf(level);
    TutorialHint* hint = tutorial && tutorial->IsHintShown() ? tutorial->GetShownHint() : nullptr;
    TutorialCircle* circle = hint && hint->GetScene() ? FindHighlight(*hint->GetScene()) : nullptr;
    if (!circle || circle->GetBoundsQuery().empty() || !circle->GetLevel())
        return false;
    std::vector<vexo::math::Rect<float>> parts;
    return circle->GetLevel()->FindObjectParts(circle->GetBoundsQuery(), rect, parts, circle->GetAim()) &&
           rect.width > 0 && rect.height > 0;
}

// A shape's radius on the display layer.
float DisplayRadius(Level& level, Shape& shape)
{
    const float radius = SizeManager::Instance().GetShapeRadius();
    GameField* field = level.GetField();
    if (!field)
        return radius;
    const vexo::math::Vector2<float> centre = shape.GetSprite()->get_global_position();
    const vexo::math::Vector2<float> a = field->FieldToScreen(centre);
    const vexo::math::Vector2<float> b = field->FieldToScreen({centre.x + radius, centre.y});
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

// A removable group: its shapes in group order.
struct Player::Group {
    std::vector<Shape*> members;
};

bool LayerPointToClient(vexo::lib3d::node::Camera& camera, float px, float py, int& x, int& y)
{
    const vexo::lib3d::node::Camera::Data& data = camera.update_view();
    const vexo::math::Matrix m = data.projection * vexo::math::Matrix::Invert(data.view);
    const float cx = m(0, 0) * px + m(0, 1) * py + m(0, 3);
    const float cy = m(1, 0) * px + m(1, 1) * py + m(1, 3);
    const float cw = m(3, 0) * px + m(3, 1) * py + m(3, 3);
    if (cw == 0.0f)
        return false;
    x = static_cast<int>((cx / cw + 1.0f) * 0.5f * clientWidth);
    y = static_cast<int>((1.0f - cy / cw) * 0.5f * clientHeight);
    return true;
}

bool NodeToClient(game::BaseScreen* screen, vexo::lib3d::node::Node& node, int& x, int& y)
{
    if (!screen)
        return false;
    vexo::lib3d::node::Node* top = node.get_top();
    vexo::lib3d::node::Camera* camera = CameraOf(screen->GetLayers(), top);
    if (!camera && screen->GetWindowManager())
        for (const auto& window : screen->GetWindowManager()->GetOpenWindows())
            camera = camera ? camera : CameraOf(window->GetLayers(), top);
    if (!camera)
        return false;
    const vexo::math::Vector2<float> point = node.get_global_position();
    return LayerPointToClient(*camera, point.x, point.y, x, y);
}

Player::Result Player::Frame(game::BaseScreen* screen, float dt, int& x, int& y)
{
    auto* game = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    Level* level = game ? game->GetLevel() : nullptr;
    if (!level)
        return Stuck;
    if (level->IsFinished())
        return Ended;
    if (m_mode == Person)
        return PersonFrame(*game, *level, dt, x, y);
    if (++m_frames < kTapInterval)
        return Wait;
    m_frames = 0;
    if (!level->IsStarted() || game->IsPaused())
        return Wait;

    if (m_mode == Random)
        return RandomTap(*game, *level, x, y);

    // Every same-colour group once, from its first shape in list order:
    // first the groups with a candy or power-up, then those of monsters alone
    // (two monsters of a colour side by side are a group a tap takes, and
    // may be the last one left).
    std::set<Shape*> seen;
    std::vector<Candidate> candidates;
    const std::size_t minimum = static_cast<std::size_t>(std::max(1, level->GetSettings().minGroup));
    std::vector<Shape*> starts;
    for (const auto& owned : level->GetShapes())
        if (owned->IsCandyOrBomb())
            starts.push_back(owned.get());
    for (const auto& owned : level->GetShapes())
        if (owned->IsType(kShapeCandy) && !owned->IsCandyOrBomb())
            starts.push_back(owned.get());
    for (Shape* shape : starts) {
        if (seen.count(shape) || shape->IsDead() || !shape->GetSprite())
            continue;
        std::vector<Shape*> group = shape->GetGroup();
        bool monster = false;
        for (Shape* member : group) {
            seen.insert(member);
            monster = monster || dynamic_cast<Monster*>(member) != nullptr;
        }
        const vexo::math::Vector2<float> point = DisplayPoint(*level, *shape);
        if (group.size() >= minimum && !Withheld(*level, point) && !(m_mode == Greedy && InHudBand(*game, point)))
            candidates.push_back({shape, group.size(), monster, point});
    }
    if (candidates.empty())
        return Wait;
    // Monster groups first (not for the greedy player), then larger; the
    // earlier shape on a tie.
    const Candidate* best = &candidates.front();
    for (const Candidate& candidate : candidates) {
        const bool monster = m_mode == Best && candidate.monster;
        const bool bestMonster = m_mode == Best && best->monster;
        if ((monster && !bestMonster) || (monster == bestMonster && candidate.size > best->size))
            best = &candidate;
    }
    vexo::lib3d::node::Camera* camera = game->GetSite()->GetCamera("Default");
    return camera && LayerPointToClient(*camera, best->point.x, best->point.y, x, y) ? Tap : Wait;
}

Player::Result Player::RandomTap(GameScreen& game, Level& level, int& x, int& y)
{
    vexo::lib3d::node::Camera* camera = game.GetSite()->GetCamera("Default");
    if (!camera)
        return Wait;
    std::vector<std::pair<int, int>> points;
    for (const auto& owned : level.GetShapes()) {
        Shape* shape = owned.get();
        // What a tap takes: candies, monsters and power-ups.
        if (!shape->IsType(kShapeCandy) || shape->IsDead() || !shape->GetSprite())
            continue;
        const vexo::math::Vector2<float> point = DisplayPoint(level, *shape);
        int cx = 0;
        int cy = 0;
        if (!Withheld(level, point) && LayerPointToClient(*camera, point.x, point.y, cx, cy) &&
            cy >= kHudBand)
            points.emplace_back(cx, cy);
    }
    if (points.empty())
        return Wait;
    const auto& point = points[std::uniform_int_distribution<std::size_t>(0, points.size() - 1)(m_random)];
    x = point.first;
    y = point.second;
    return Tap;
}

int Player::Next()
{
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
}

float Player::Between(float low, float high)
{
    return low + (high - low) * static_cast<float>(Next()) / 32767.0f;
}

Player::Result Player::PersonFrame(GameScreen& game, Level& level, float dt, int& x, int& y)
{
    if (!level.IsStarted() || game.IsPaused())
        return Wait;
    // The person's clock starts when it first sees the level running.
    if (!m_seen) {
        m_seen = true;
        m_clock = 0.0f;
        m_nextTap = Between(m_pace.firstTapMin, m_pace.firstTapMax);
    } else {
        m_clock += dt;
    }
    // A hint that appears is read before the next tap; one without a
    // bubble shows nothing to read.
    Tutorial* tutorial = TutorialOf(level);
    const TutorialHint* shown = tutorial && tutorial->IsHintShown() ? tutorial->GetShownHint() : nullptr;
    if (shown && shown != m_readHint && tutorial->GetFrame())
        m_nextTap = std::max(m_nextTap, m_clock + Between(m_pace.readMin, m_pace.readMax));
    m_readHint = shown;
    if (m_clock < m_nextTap || !level.IsRunning())
        return Wait;

    // The removable groups, each once, in the order of their first shapes:
    // from every shape a tap takes (candies, monsters, power-ups).
    std::set<Shape*> seen;
    std::vector<Group> groups;
    const std::size_t minimum = static_cast<std::size_t>(std::max(1, level.GetSettings().minGroup));
    for (const auto& owned : level.GetShapes()) {
        Shape* shape = owned.get();
        if (seen.count(shape) || !shape->IsType(kShapeCandy) || shape->IsDead() || !shape->GetSprite())
            continue;
        Group group;
        group.members = shape->GetGroup();
        seen.insert(group.members.begin(), group.members.end());
        if (group.members.size() >= minimum)
            groups.push_back(std::move(group));
    }

    // What a shown hint points at: the group with the most reachable candies
    // there (the larger group on a tie).
    vexo::math::Rect<float> target;
    if (HintTarget(level, target)) {
        const Group* best = nullptr;
        std::vector<Shape*> bestCandies;
        for (const Group& group : groups) {
            std::vector<Shape*> candies = Reachable(level, group, &target);
            if (!candies.empty() && (!best || candies.size() > bestCandies.size() ||
                                     (candies.size() == bestCandies.size() && group.members.size() > best->members.size()))) {
                best = &group;
                bestCandies = std::move(candies);
            }
        }
        if (best && Aim(game, level, bestCandies, x, y)) {
            m_nextTap = m_clock + Between(m_pace.tapMin, m_pace.tapMax);
            return Tap;
        }
    }

    // The largest group a tap can reach (the earlier on a tie), or in one tap
    // of five another one.
    std::vector<std::pair<const Group*, std::vector<Shape*>>> reachable;
    for (const Group& group : groups) {
        std::vector<Shape*> candies = Reachable(level, group, nullptr);
        if (!candies.empty())
            reachable.emplace_back(&group, std::move(candies));
    }
    if (reachable.empty())
        return Wait;
    std::size_t pick = 0;
    for (std::size_t i = 1; i < reachable.size(); ++i)
        if (reachable[i].first->members.size() > reachable[pick].first->members.size())
            pick = i;
    if (reachable.size() > 1 && Next() % m_pace.otherGroupEvery == 0) {
        const std::size_t other = static_cast<std::size_t>(Next()) % (reachable.size() - 1);
        pick = other >= pick ? other + 1 : other;
    }
    if (!Aim(game, level, reachable[pick].second, x, y))
        return Wait;
    m_nextTap = m_clock + Between(m_pace.tapMin, m_pace.tapMax);
    return Tap;
}

std::vector<Shape*> Player::Reachable(Level& level, const Group& group,
                                      const vexo::math::Rect<float>* area)
{
    std::vector<Shape*> candies;
    for (Shape* member : group.members) {
        if (!member->GetSprite() || member->IsDead())
            continue;
        const vexo::math::Vector2<float> point = DisplayPoint(level, *member);
        if ((area && !Inside(*area, point)) || Withheld(level, point) || OnHudButton(level, point))
            continue;
        candies.push_back(member);
    }
    return candies;
}

bool Player::Aim(GameScreen& game, Level& level, const std::vector<Shape*>& candies, int& x, int& y)
{
    vexo::lib3d::node::Camera* camera = game.GetSite()->GetCamera("Default");
    if (!camera || candies.empty())
        return false;
    Shape& candy = *candies[static_cast<std::size_t>(Next()) % candies.size()];
    const vexo::math::Vector2<float> centre = DisplayPoint(level, candy);
    // Uniform over the disc of half the radius.
    const float reach = 0.5f * DisplayRadius(level, candy) * std::sqrt(Between(0.0f, 1.0f));
    const float angle = Between(0.0f, 6.2831853f);
    vexo::math::Vector2<float> point(centre.x + reach * std::cos(angle), centre.y + reach * std::sin(angle));
    // A point the tutorial would withhold, or on a button, is aimed at the
    // candy's centre instead.
    if (Withheld(level, point) || OnHudButton(level, point))
        point = centre;
    return LayerPointToClient(*camera, point.x, point.y, x, y);
}

} // namespace gameprobe
