// The gameprobe tool's state dump and random taps.
#include "gameprobe_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <memory>
#include <vector>

#include "game/src/layer.h"
#include "game/src/screen.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "gameprobe_play.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Hud/MonstersBar.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/Link.h"
#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialHint.h"
#include "sources/Game/Tutorials/TutorialLinkNode.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/converter.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/math/matrix.h"

namespace gameprobe {
namespace {

using Vector2 = vexo::math::Vector2<float>;
using vexo::lib3d::node::Camera;
using vexo::lib3d::node::Node;

// --named: "state" prints the "named" lines.
bool g_namedLines = false;

// Frames between two random taps, and between two taps of the eager
// player (a quarter of a second).
constexpr int kRandomTapInterval = 20;
constexpr int kMashInterval = 15;

// Shape ids for the shapes' lifetimes: an entry goes when its shape is
// destroyed, so a later shape at the same address gets a new id.
class ShapeIds {
public:
    int Get(Shape* shape)
    {
        auto found = m_ids.find(shape);
        if (found != m_ids.end())
            return found->second;
        const int id = ++m_last;
        m_ids[shape] = id;
        shape->destroyed.Connect([this, shape] { m_ids.erase(shape); });
        return id;
    }

    // The id of a shape seen before, or 0.
    int Find(const Shape* shape) const
    {
        auto found = m_ids.find(shape);
        return found == m_ids.end() ? 0 : found->second;
    }

    // Every shape gone with its game: the next one seen gets id 1.
    void Restart()
    {
        m_ids.clear();
        m_last = 0;
    }

private:
    std::map<const Shape*, int> m_ids;
    int m_last = 0;
};

ShapeIds& Ids()
{
    static ShapeIds ids;
    return ids;
}

// The sprites of the monsters seen alive, by id: a monster that died or
// was collected is still where the player sees it while its sprite is
// drawn (the flight into the monsters bar, the dying animation).
struct MonsterSprite {
    vexo::WowPtr<Shape::Sprite> sprite;
    std::string colour;
};
std::map<int, MonsterSprite>& MonsterSprites()
{
    static std::map<int, MonsterSprite> sprites;
    return sprites;
}

Level* LevelOf(game::BaseScreen* screen)
{
    auto* game = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    return game ? game->GetLevel() : nullptr;
}

// The camera of the screen's layer whose root holds the node, or null.
Camera* CameraFor(game::BaseScreen* screen, Node& node)
{
    game::LayerSet* set = screen ? screen->GetLayers() : nullptr;
    if (!set)
        return nullptr;
    Node* top = node.get_top();
    for (const auto& layer : set->GetLayers())
        if (layer->GetRoot() == top)
            return layer->GetCamera();
    return nullptr;
}

// The camera of the screen's layer or of an open window's layer whose root
// holds the node (the finish and loss windows take pieces of the heads-up
// display into their own scenes), or null.
Camera* DrawingCameraFor(game::BaseScreen* screen, Node& node)
{
    if (Camera* camera = CameraFor(screen, node))
        return camera;
    game::WindowManager* windows = screen ? screen->GetWindowManager() : nullptr;
    if (!windows)
        return nullptr;
    Node* top = node.get_top();
    for (const auto& window : windows->GetOpenWindows())
        if (game::LayerSet* set = window->GetLayers())
            for (const auto& layer : set->GetLayers())
                if (layer->GetRoot() == top)
                    return layer->GetCamera();
    return nullptr;
}

Camera* FieldCamera(Level& level)
{
    return level.GetField() ? dynamic_cast<Camera*>(level.GetField()->GetCamera()) : nullptr;
}

// A layer point in client pixels (y down) through the layer's camera.
Vector2 ToClient(Camera& camera, const Vector2& point)
{
    const Camera::Data& data = camera.update_view();
    const vexo::math::Matrix m = data.projection * vexo::math::Matrix::Invert(data.view);
    const float cx = m(0, 0) * point.x + m(0, 1) * point.y + m(0, 3);
    const float cy = m(1, 0) * point.x + m(1, 1) * point.y + m(1, 3);
    float cw = m(3, 0) * point.x + m(3, 1) * point.y + m(3, 3);
    if (cw == 0.0f)
        cw = 1.0f;
    return {(cx / cw + 1.0f) * 0.5f * static_cast<float>(clientWidth),
            (1.0f - cy / cw) * 0.5f * static_cast<float>(clientHeight)};
}

// A length at the point in client pixels, measured along x.
float LengthToClient(Camera& camera, const Vector2& point, float length)
{
    const Vector2 a = ToClient(camera, point);
    const Vector2 b = ToClient(camera, {point.x + length, point.y});
    return std::hypot(b.x - a.x, b.y - a.y);
}

const char* KindName(const Shape& shape)
{
    switch (shape.GetType()) {
    case kShapeCandy:
        return "candy";
    case kShapeMonster:
        return "monster";
    case kShapeStone:
        return "stone";
    case kShapeIndestructible:
        return "indestructible";
    case kShapeRock:
        return "rock";
    case kShapeBomb:
        return "lightning";
    }
    return "?";
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    // "-0.0" reads as 0.
    return std::string(text) == "-0.0" ? std::string("0.0") : std::string(text);
}

// What the shape carries that a player sees and a tap must undo first: " bubbled"
// (" bubbled 2" in two bubbles) or " frozen"; empty for any other shape.
std::string Carried(const Shape& shape)
{
    if (const auto* bubbled = dynamic_cast<const BubbledCharacter*>(&shape))
        return bubbled->GetBubbleCount() >= 2.0f ? " bubbled 2" : " bubbled";
    if (const auto* candy = dynamic_cast<const Character*>(&shape); candy && candy->IsFrozen())
        return " frozen";
    return {};
}

std::string IdText(int id)
{
    return id > 0 ? std::to_string(id) : std::string("-");
}

bool IsAlive(const Shape* shape, const Level& level)
{
    if (!shape || shape->IsDead())
        return false;
    for (const auto& owned : level.GetShapes())
        if (owned.get() == shape)
            return true;
    return false;
}

// Where the shape is drawn, with its radius there and whether its sprite
// is drawn at all.
struct Drawn {
    Vector2 centre;
    float radius = 0.0f;
    bool visible = false;
};

Drawn DrawnShape(game::BaseScreen* screen, Level& level, Shape& shape)
{
    Drawn drawn;
    const float radius = SizeManager::Instance().GetShapeRadius();
    Shape::Sprite* sprite = shape.GetSprite();
    Camera* camera = sprite ? CameraFor(screen, *sprite) : nullptr;
    if (sprite && camera) {
        const Vector2 centre = sprite->get_global_position();
        drawn.centre = ToClient(*camera, centre);
        drawn.radius = LengthToClient(*camera, centre, radius);
        drawn.visible = sprite->is_visible() && sprite->get_global_opacity() > 0.0f;
        return drawn;
    }
    if (Camera* field = FieldCamera(level)) {
        const Vector2 body = shape.GetPosition();
        drawn.centre = ToClient(*field, body);
        drawn.radius = LengthToClient(*field, body, radius);
    }
    return drawn;
}

// The link sprites under the node that are drawn, depth first (not the
// pictures of links in tutorial hints).
void CollectLinkNodes(Node& node, std::vector<LinkNode*>& found)
{
    if (!node.is_visible())
        return;
    if (auto* link = dynamic_cast<LinkNode*>(&node))
        if (node.get_global_opacity() > 0.0f && !dynamic_cast<TutorialLinkNode*>(&node))
            found.push_back(link);
    for (Node* child : node.get_children())
        CollectLinkNodes(*child, found);
}

// A rectangle of the layer (y up) in client pixels: its top-left corner and
// its size.
vexo::math::Rect<float> RectToClient(Camera& camera, const vexo::math::Rect<float>& rect)
{
    const Vector2 a = ToClient(camera, {rect.x, rect.y + rect.height});
    const Vector2 b = ToClient(camera, {rect.x + rect.width, rect.y});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// The shown hint's highlighted objects and its bubble's arrow, when it has
// them: "highlight X Y W H", then "hint X Y TX TY".
void PrintHint(game::BaseScreen* screen, Level& level, const PrintLine& print)
{
    Tutorial* tutorial = TutorialOf(level);
    TutorialHint* hint = tutorial ? tutorial->GetShownHint() : nullptr;
    Node* scene = hint ? hint->GetScene() : nullptr;
    if (!scene || !scene->is_visible())
        return;
    auto* circle = dynamic_cast<TutorialCircle*>(scene->find_child(vexo::Atom("Highlight"), true));
    vexo::math::Rect<float> object;
    Camera* camera = CameraFor(screen, *scene);
    if (circle && camera && circle->GetObjectRect(object)) {
        if (Node* parent = circle->get_parent())
            object = vexo::math::TransformRect2D(object, parent->get_world_transform());
        const vexo::math::Rect<float> client = RectToClient(*camera, object);
        print("highlight " + Number(client.x) + " " + Number(client.y) + " " + Number(client.width) + " " +
              Number(client.height));
        // The rings of light the highlight draws round its objects' shapes.
        if (circle->is_visible() && circle->get_global_opacity() > 0.0f)
            for (vexo::lib3d::node::Sprite* spot : circle->GetSpotSprites()) {
                if (!spot->is_visible())
                    continue;
                const vexo::math::Rect<float> ring = RectToClient(*camera, spot->get_global_bounds());
                print("glow " + Number(ring.x + ring.width / 2) + " " + Number(ring.y + ring.height / 2) + " " +
                      Number(std::max(ring.width, ring.height) / 2));
            }
    }
    TutorialNode* frame = tutorial->GetFrame();
    if (!frame || !camera || !frame->is_visible() || frame->IsWaitingForTarget())
        return;
    const vexo::math::Rect<float> bubble = frame->get_global_bounds();
    vexo::lib3d::node::Sprite* arrow = frame->GetPiece("Arrow");
    if (arrow && arrow->is_visible()) {
        const Vector2 centre = ToClient(*camera, {bubble.x + bubble.width / 2, bubble.y + bubble.height / 2});
        const Vector2 tip = ToClient(*camera, arrow->get_global_position());
        print("hint " + Number(centre.x) + " " + Number(centre.y) + " " + Number(tip.x) + " " + Number(tip.y));
    }
    // The bubble as drawn, once it has been built.
    if (frame->GetPiece("CornerLB")) {
        const vexo::math::Rect<float> client = RectToClient(*camera, bubble);
        print("bubble " + Number(client.x) + " " + Number(client.y) + " " + Number(client.width) + " " +
              Number(client.height));
        // Every object the lesson names, found as its highlight finds its
        // one, on the same layer.
        std::vector<vexo::math::Rect<float>> named;
        if (g_namedLines && circle && level.FindNamedParts(circle->GetBoundsQuery(), named))
            for (vexo::math::Rect<float> part : named) {
                if (Node* parent = circle->get_parent())
                    part = vexo::math::TransformRect2D(part, parent->get_world_transform());
                const vexo::math::Rect<float> shown = RectToClient(*camera, part);
                print("named " + Number(shown.x) + " " + Number(shown.y) + " " + Number(shown.width) + " " +
                      Number(shown.height));
            }
    }
}

// The heads-up display's pieces over the top of the field, as drawn: the
// bars, the restart and pause buttons and the monster icon, each that is
// shown, also once a result window has taken it into its own scene (the
// finish window the monsters bar, the loss window the icon): "bar NAME X Y
// W H".
void PrintBars(game::BaseScreen* screen, Level& level, const PrintLine& print)
{
    Node* display = level.GetDisplayNode();
    if (!display)
        return;
    static const char* const kBars[] = {"ScoreBack", "RestartButton", "PauseButton", "TimeBack", "MonstersBar",
                                        "Monster"};
    GUIController* hud = HudOf(level);
    for (const char* name : kBars) {
        Node* node = nullptr;
        if (std::string(name) == "Monster" && hud)
            node = hud->GetMonstersBar().GetMonsterIcon();
        if (!node)
            node = display->find_child(vexo::Atom(name), true);
        if (!node && hud && std::string(name) == "MonstersBar")
            if (Node* icon = hud->GetMonstersBar().GetMonsterIcon())
                if (Node* bar = icon->get_parent(); bar && bar->Name.Get() == vexo::Atom(name))
                    node = bar;
        Camera* camera = node ? DrawingCameraFor(screen, *node) : nullptr;
        if (!camera || !node->is_visible() || node->get_global_opacity() <= 0.0f)
            continue;
        const vexo::math::Rect<float> client = RectToClient(*camera, node->get_global_bounds());
        print(std::string("bar ") + name + " " + Number(client.x) + " " + Number(client.y) + " " +
              Number(client.width) + " " + Number(client.height));
    }
}

} // namespace

void SetNamedLines(bool named)
{
    g_namedLines = named;
}

void ForgetShapes()
{
    Ids().Restart();
    MonsterSprites().clear();
}

void TrackMonsters(game::BaseScreen* screen)
{
    auto& monsters = MonsterSprites();
    for (auto it = monsters.begin(); it != monsters.end();)
        it = it->second.sprite.get() ? std::next(it) : monsters.erase(it);
    Level* level = LevelOf(screen);
    if (!level)
        return;
    for (const auto& owned : level->GetShapes())
        if (owned->GetType() == kShapeMonster && owned->GetSprite()) {
            MonsterSprite& monster = monsters[Ids().Get(owned.get())];
            monster.sprite = owned->GetSprite();
            if (!GetColorName(owned->GetColor(), monster.colour))
                monster.colour = "-";
        }
}

void PrintStranded(game::BaseScreen* screen, const PrintLine& print)
{
    Level* level = LevelOf(screen);
    if (!level)
        return;
    for (const auto& owned : level->GetShapes()) {
        Shape& monster = *owned;
        if (monster.IsDead() || monster.GetType() != kShapeMonster || monster.GetGroup().size() > 1)
            continue;
        int candies = 0;
        for (const auto& other : level->GetShapes())
            candies += !other->IsDead() && other->IsType(kShapeCandy) && other->GetType() != kShapeMonster &&
                       other->GetColor() == monster.GetColor();
        std::string colour;
        if (!GetColorName(monster.GetColor(), colour))
            colour = "-";
        print("stranded " + std::to_string(Ids().Get(&monster)) + " " + colour + " " + std::to_string(candies));
    }
}

void PrintState(game::BaseScreen* screen, const PrintLine& print)
{
    Level* level = LevelOf(screen);
    Camera* field = level ? FieldCamera(*level) : nullptr;
    if (!level || !field)
        return;
    TrackMonsters(screen);

    const vexo::math::Rect<float>& rect = level->GetSettings().fieldRect;
    const Vector2 topLeft = ToClient(*field, {rect.x, rect.y + rect.height});
    const Vector2 bottomRight = ToClient(*field, {rect.x + rect.width, rect.y});
    print("field " + Number(topLeft.x) + " " + Number(topLeft.y) + " " + Number(bottomRight.x - topLeft.x) + " " +
          Number(bottomRight.y - topLeft.y));

    Node* root = level->GetField() ? level->GetField()->GetRoot() : nullptr;
    Node* floor = root ? root->find_child(vexo::Atom("floor"), true) : nullptr;
    if (floor && floor->is_visible()) {
        const vexo::math::Rect<float> bounds = floor->get_global_bounds();
        print("ground " + Number(ToClient(*field, {bounds.x, bounds.y + bounds.height}).y));
    }
    // The point that pulls every shape towards it, on a level that has one.
    const LevelSettings& settings = level->GetSettings();
    if (settings.pointGravity != 0.0f) {
        const Vector2 point = ToClient(*field, settings.gravityPoint);
        print("gravity " + Number(point.x) + " " + Number(point.y));
    }

    for (const auto& owned : level->GetShapes()) {
        Shape& shape = *owned;
        if (shape.IsDead())
            continue;
        const Drawn drawn = DrawnShape(screen, *level, shape);
        std::string colour;
        if (!GetColorName(shape.GetColor(), colour))
            colour = "-";
        print("shape " + std::to_string(Ids().Get(&shape)) + " " + KindName(shape) + " " + colour + " " +
              Number(drawn.centre.x) + " " + Number(drawn.centre.y) + " " + Number(drawn.radius) + " " +
              (drawn.visible ? "1" : "0") + Carried(shape));
    }

    PrintBars(screen, *level, print);

    // Monsters no longer alive whose sprites are still drawn.
    for (const auto& [id, monster] : MonsterSprites()) {
        Shape::Sprite* sprite = monster.sprite.get();
        Camera* camera = sprite ? CameraFor(screen, *sprite) : nullptr;
        bool alive = false;
        for (const auto& owned : level->GetShapes())
            alive = alive || (Ids().Find(owned.get()) == id && !owned->IsDead());
        if (alive || !camera || !sprite->is_visible() || sprite->get_global_opacity() <= 0.0f)
            continue;
        const Vector2 centre = sprite->get_global_position();
        const Vector2 client = ToClient(*camera, centre);
        const float radius = LengthToClient(*camera, centre, SizeManager::Instance().GetShapeRadius());
        print("shape " + std::to_string(id) + " monster " + monster.colour + " " + Number(client.x) + " " +
              Number(client.y) + " " + Number(radius) + " 1");
    }

    std::vector<LinkNode*> nodes;
    if (game::LayerSet* set = screen->GetLayers())
        for (const auto& layer : set->GetLayers())
            if (vexo::lib3d::node::Root* layerRoot = layer->GetRoot(); layerRoot && layer->GetCamera())
                CollectLinkNodes(*layerRoot, nodes);
    // The shapes of the links the level holds, by their sprites; a sprite
    // left by a broken link joins none.
    std::map<const LinkNode*, const Link*> links;
    for (const auto& link : level->GetLinks().GetLinks())
        if (const LinkNode* node = link->GetNode())
            links[node] = link.get();
    for (LinkNode* node : nodes) {
        Camera* camera = CameraFor(screen, *node);
        if (!camera)
            continue;
        int a = 0;
        int b = 0;
        if (auto found = links.find(node); found != links.end()) {
            // Only shapes still alive are named.
            Shape* first = found->second->GetFirst();
            Shape* second = found->second->GetSecond();
            a = IsAlive(first, *level) ? Ids().Get(first) : 0;
            b = IsAlive(second, *level) ? Ids().Get(second) : 0;
        }
        // The strip spans its picture's width, its first shape's end at the
        // right edge (the sprite turns to the direction from the second
        // shape to the first).
        const float width = static_cast<float>(node->get_width());
        const Vector2 offset = node->get_anchor_offset();
        const float y = offset.y + static_cast<float>(node->get_height()) / 2;
        const vexo::math::Affine2D& world = node->get_world_transform();
        const Vector2 endA = ToClient(*camera, vexo::math::TransformPoint(world, {offset.x + width, y}));
        const Vector2 endB = ToClient(*camera, vexo::math::TransformPoint(world, {offset.x, y}));
        print("link " + IdText(a) + " " + IdText(b) + " " + Number(endA.x) + " " + Number(endA.y) + " " +
              Number(endB.x) + " " + Number(endB.y));
    }
    PrintHint(screen, *level, print);
    // The field is held: a lesson is being read, and takes every tap.
    if (Tutorial* tutorial = TutorialOf(*level); tutorial && tutorial->IsBeingRead())
        print("hold");
    GUIController* hud = HudOf(*level);
    // The level's time as the heads-up display counts it.
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", static_cast<double>(hud ? hud->GetTime() : 0.0f));
    print(std::string("time ") + time);
    const int collected = hud ? hud->GetMonstersBar().GetCollectedCount() : 0;
    print("collected " + std::to_string(collected));
}

void RandomTapper::Begin(int taps, bool groups)
{
    m_left = taps;
    m_frames = 0;
    m_groups = groups;
}

int RandomTapper::Next()
{
    // The platform's classic generator, apart from the game's own.
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
}

RandomTapper::Result RandomTapper::Frame(game::BaseScreen* screen, int& x, int& y)
{
    Level* level = LevelOf(screen);
    if (m_left <= 0 || !level || level->IsFinished())
        return Done;
    if (m_groups)
        return MashFrame(screen, x, y);
    if (++m_frames < kRandomTapInterval)
        return Wait;
    auto* game = dynamic_cast<GameScreen*>(screen->GetBackend());
    if (!level->IsStarted() || !level->IsRunning() || game->IsPaused())
        return Wait;
    std::vector<Shape*> candies;
    for (const auto& owned : level->GetShapes())
        if (owned->IsType(kShapeCandy) && !owned->IsDead() && owned->GetSprite())
            candies.push_back(owned.get());
    if (candies.empty())
        return Wait;
    Shape& shape = *candies[static_cast<std::size_t>(Next()) % candies.size()];
    const Drawn drawn = DrawnShape(screen, *level, shape);
    m_frames = 0;
    --m_left;
    x = static_cast<int>(drawn.centre.x);
    y = static_cast<int>(drawn.centre.y);
    return Tap;
}

RandomTapper::Result RandomTapper::MashFrame(game::BaseScreen* screen, int& x, int& y)
{
    Level* level = LevelOf(screen);
    auto* game = dynamic_cast<GameScreen*>(screen->GetBackend());
    if (!level->IsStarted() || !level->IsRunning() || game->IsPaused())
        return Wait;
    // The first tap comes at the level's first running frame, the next ones
    // every kMashInterval frames.
    if (m_frames > 0 && ++m_frames <= kMashInterval)
        return Wait;
    // The removable groups, each once, from the first of their shapes that
    // a tap takes (candies, monsters, power-ups).
    std::set<Shape*> seen;
    std::vector<Shape*> groups;
    const std::size_t minimum = static_cast<std::size_t>(std::max(1, level->GetSettings().minGroup));
    for (const auto& owned : level->GetShapes()) {
        Shape* shape = owned.get();
        if (seen.count(shape) || !shape->IsType(kShapeCandy) || shape->IsDead() || !shape->GetSprite())
            continue;
        const std::vector<Shape*> group = shape->GetGroup();
        seen.insert(group.begin(), group.end());
        if (group.size() >= minimum)
            groups.push_back(shape);
    }
    if (groups.empty())
        return Wait;
    Shape& shape = *groups[static_cast<std::size_t>(Next()) % groups.size()];
    const Drawn drawn = DrawnShape(screen, *level, shape);
    m_frames = 1;
    --m_left;
    x = static_cast<int>(drawn.centre.x);
    y = static_cast<int>(drawn.centre.y);
    return Tap;
}

namespace {

// Whether a picture of a window open over the screen overlaps the client
// rectangle (the window's veil or panel hides what lies under it).
bool CoveredByWindow(game::BaseScreen* screen, const vexo::math::Rect<float>& client)
{
    game::WindowManager* windows = screen ? screen->GetWindowManager() : nullptr;
    if (!windows)
        return false;
    struct Walk {
        const vexo::math::Rect<float>& client;
        bool Over(Node& node, Camera& camera) const
        {
            if (!node.is_visible())
                return false;
            if ((dynamic_cast<vexo::lib3d::node::Sprite*>(&node) || dynamic_cast<vexo::lib3d::node::Plane*>(&node)) &&
                node.get_global_opacity() > 0.0f) {
                const vexo::math::Rect<float> picture = RectToClient(camera, node.get_global_bounds());
                if (picture.x < client.x + client.width && client.x < picture.x + picture.width &&
                    picture.y < client.y + client.height && client.y < picture.y + picture.height)
                    return true;
            }
            for (Node* child : node.get_children())
                if (Over(*child, camera))
                    return true;
            return false;
        }
    };
    const Walk walk{client};
    for (const auto& window : windows->GetOpenWindows())
        if (game::LayerSet* set = window->GetLayers())
            for (const auto& layer : set->GetLayers())
                if (layer->GetRoot() && layer->GetCamera() && walk.Over(*layer->GetRoot(), *layer->GetCamera()))
                    return true;
    return false;
}

// The shown hint's bubble is on the screen whole: drawn (built, placed on
// its object, visible with its text), finished showing (its hint's fade
// done, the bubble sprung open, opaque), inside the client area and under
// no window. The frame it begins to leave (a fade out starts, a window
// opens over it, the hint goes) it is no longer whole.
bool BubbleWhole(game::BaseScreen* screen, Tutorial& tutorial, const TutorialHint& hint)
{
    TutorialNode* frame = &hint == tutorial.GetShownHint() ? tutorial.GetFrame() : nullptr;
    Node* scene = hint.GetScene();
    vexo::lib3d::node::Text* text = frame ? frame->GetText() : nullptr;
    if (!scene || !frame || !text || !scene->is_visible() || !frame->is_visible() || !text->is_visible() ||
        !frame->IsBuilt() || frame->IsWaitingForTarget())
        return false;
    constexpr float kOpaque = 0.99f;
    constexpr float kOpen = 0.98f;
    const Vector2 scale = frame->Scale.Get();
    if (scene->Opacity.Get() < kOpaque || frame->get_global_opacity() < kOpaque ||
        text->get_global_opacity() < kOpaque || scale.x < kOpen || scale.y < kOpen)
        return false;
    Camera* camera = CameraFor(screen, *frame);
    if (!camera)
        return false;
    const vexo::math::Rect<float> client = RectToClient(*camera, frame->get_global_bounds());
    constexpr float kEdge = 0.5f;
    if (client.x < -kEdge || client.y < -kEdge || client.x + client.width > static_cast<float>(clientWidth) + kEdge ||
        client.y + client.height > static_cast<float>(clientHeight) + kEdge)
        return false;
    return !CoveredByWindow(screen, client);
}

// The query of the hint's highlight, or "" without one.
std::string HintQuery(const TutorialHint& hint)
{
    Node* scene = hint.GetScene();
    auto* circle = scene ? dynamic_cast<TutorialCircle*>(scene->find_child(vexo::Atom("Highlight"), true)) : nullptr;
    return circle ? circle->GetBoundsQuery() : std::string();
}

} // namespace

void LessonWatch::Frame(game::BaseScreen* screen, const PrintLine& print)
{
    Level* level = LevelOf(screen);
    Tutorial* tutorial = level ? TutorialOf(*level) : nullptr;
    WatchClock(screen, level, print);
    // Another tutorial (the one-time bomb tutorial, or none any more): the
    // old one's hints went with it.
    if (!tutorial || tutorial != m_tutorial || tutorial->GetClock() < m_clock) {
        for (const Seen& seen : m_set) {
            if (!seen.drawn)
                print("lesson dropped " + seen.id);
            if (seen.wholeFrames > 0)
                print("lesson hidden " + seen.id + " " + std::to_string(seen.wholeFrames));
        }
        m_set.clear();
    }
    m_tutorial = tutorial;
    m_clock = tutorial ? tutorial->GetClock() : 0.0f;
    if (!tutorial)
        return;
    const auto& hints = tutorial->GetHints();
    const std::size_t current = tutorial->GetCurrentIndex();
    for (std::size_t i = 0; i < hints.size(); ++i) {
        TutorialHint& hint = *hints[i];
        if (hint.IsPending())
            continue;
        auto found = std::find_if(m_set.begin(), m_set.end(), [&](const Seen& seen) { return seen.hint == &hint; });
        if (found == m_set.end()) {
            Node* scene = hint.GetScene();
            auto* frame = scene ? dynamic_cast<TutorialNode*>(scene->find_child(vexo::Atom("Frame"), true)) : nullptr;
            const std::string id = frame && !frame->GetTextId().empty() ? frame->GetTextId() : std::string("-");
            m_set.push_back({&hint, id, false, HintQuery(hint), false, 0});
            print("lesson set " + id);
            found = m_set.end() - 1;
        }
        Seen& seen = *found;
        TutorialNode* frame = &hint == tutorial->GetShownHint() && tutorial->IsHintShown() ? tutorial->GetFrame() : nullptr;
        Node* scene = hint.GetScene();
        const bool drawn = scene && frame && scene->is_visible() && frame->is_visible() && frame->IsBuilt() &&
                           !frame->IsWaitingForTarget() && frame->GetText();
        if (drawn && !seen.drawn) {
            seen.drawn = true;
            print("lesson drawn " + seen.id + " " + vexo::converter::WideToUtf8(frame->GetText()->get_text()));
        }
        if (!seen.drawn && i < current && &hint != tutorial->GetShownHint()) {
            seen.drawn = true;
            print("lesson dropped " + seen.id);
        }
        // What the lesson is about, the first frame the level has it.
        vexo::math::Rect<float> object;
        if (!seen.objectFound && !seen.query.empty() && level->FindObjectBounds(seen.query, object)) {
            seen.objectFound = true;
            print("lesson object " + seen.id);
        }
        // How long the bubble stays on the screen whole, frame by frame.
        const bool whole = BubbleWhole(screen, *tutorial, hint);
        if (whole && seen.wholeFrames == 0) {
            TutorialNode* shown = tutorial->GetFrame();
            if (shown->IsUnpointed())
                print("lesson unpointed " + seen.id);
            print("lesson whole " + seen.id + " " + vexo::converter::WideToUtf8(shown->GetText()->get_text()));
        }
        if (whole) {
            ++seen.wholeFrames;
        } else if (seen.wholeFrames > 0) {
            print("lesson hidden " + seen.id + " " + std::to_string(seen.wholeFrames));
            seen.wholeFrames = 0;
        }
    }
}

void LessonWatch::WatchClock(game::BaseScreen* screen, Level* level, const PrintLine& print)
{
    auto* game = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    GUIController* hud = level ? HudOf(*level) : nullptr;
    const float time = hud ? hud->GetTime() : 0.0f;
    // The level's clock could run: it has started (the first action), the
    // level has not ended and the game is not paused.
    const bool counts = hud && game && level == m_clockLevel && time > 0.0f && !level->IsFinished() &&
                        !level->IsLost() && !game->IsPaused();
    const bool still = counts && time == m_time;
    if (still) {
        if (m_stillFrames == 0)
            print("clock still");
        ++m_stillFrames;
    } else if (m_stillFrames > 0) {
        print("clock runs " + std::to_string(m_stillFrames));
        m_stillFrames = 0;
    }
    // The frame the level ends (its tutorial closes with it).
    const bool over = level && level->IsFinished();
    if (over && !(m_over && level == m_clockLevel))
        print(std::string("level over ") + (level->IsLost() ? "lost" : "won"));
    m_over = over;
    m_clockLevel = level;
    m_time = time;
}

} // namespace gameprobe
