// The gameprobe tool's player.
#include "gameprobe_play.h"

#include <algorithm>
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
#include "sources/Game/Tutorials/Tutorial.h"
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

} // namespace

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

Player::Result Player::Frame(game::BaseScreen* screen, int& x, int& y)
{
    auto* game = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    Level* level = game ? game->GetLevel() : nullptr;
    if (!level)
        return Stuck;
    if (level->IsFinished())
        return Ended;
    if (++m_frames < kTapInterval)
        return Wait;
    m_frames = 0;
    if (!level->IsStarted() || game->IsPaused())
        return Wait;

    if (m_mode == Random)
        return RandomTap(*game, *level, x, y);

    // Every same-colour group once, from its first shape in list order.
    std::set<Shape*> seen;
    std::vector<Candidate> candidates;
    const std::size_t minimum = static_cast<std::size_t>(std::max(1, level->GetSettings().minGroup));
    for (const auto& owned : level->GetShapes()) {
        Shape* shape = owned.get();
        if (seen.count(shape) || !shape->IsCandyOrBomb() || shape->IsDead() || !shape->GetSprite())
            continue;
        std::vector<Shape*> group = shape->GetGroup();
        bool monster = false;
        for (Shape* member : group) {
            seen.insert(member);
            monster = monster || dynamic_cast<Monster*>(member) != nullptr;
        }
        const vexo::math::Vector2<float> point = DisplayPoint(*level, *shape);
        Tutorial* tutorial = TutorialOf(*level);
        if (group.size() >= minimum && !(tutorial && tutorial->BlocksTap(point)) && !(m_mode == Greedy && InHudBand(*game, point)))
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
    Tutorial* tutorial = TutorialOf(level);
    for (const auto& owned : level.GetShapes()) {
        Shape* shape = owned.get();
        // What a tap takes: candies, monsters and power-ups.
        if (!shape->IsType(kShapeCandy) || shape->IsDead() || !shape->GetSprite())
            continue;
        const vexo::math::Vector2<float> point = DisplayPoint(level, *shape);
        int cx = 0;
        int cy = 0;
        if (!(tutorial && tutorial->BlocksTap(point)) && LayerPointToClient(*camera, point.x, point.y, cx, cy) &&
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

} // namespace gameprobe
