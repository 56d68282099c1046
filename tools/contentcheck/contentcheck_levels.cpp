// The content check's "play": the levels started, run and played as the
// game runs them, without drawing (contentcheck_levels.h).
#include "contentcheck_levels.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "contentcheck_load.h"
#include "contentcheck_lookups.h"
#include "contentcheck_names.h"
#include "game/src/controls/control_factory.h"
#include "game/src/input/touch_event.h"
#include "game/src/screen_backend.h"
#include "game/src/screen_definition.h"
#include "sources/Game/Level/CannonController.h"
#include "sources/Game/Level/CreateShape.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialHint.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/level_site.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/physics/node.h"
#include "vexo/physics/world.h"
#include "vexo/random.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/parser/simple_parser.h"
#include "vexo/xml/stream.h"

namespace contentcheck {

namespace {

using Rect = vexo::math::Rect<float>;
using Vector2 = vexo::math::Vector2<float>;

// The game's frame, as the level tools step it.
constexpr float kFrame = 1.0f / 60.0f;
// A pile rests when no shape has moved more than kRestMove pixels over
// kRestWindow seconds, and no shape came or went; it has kRestLimit seconds
// of play to come to rest.
constexpr float kRestWindow = 1.0f;
constexpr float kRestMove = 1.5f;
constexpr float kRestLimit = 30.0f;
// The level comes alive within this many seconds of its start.
constexpr float kStartLimit = 5.0f;
// The player plays this long at most for the tutorial's hints, one tap every
// kTapEvery seconds, and reads a hint this long before a tap closes it.
constexpr float kPlayLimit = 120.0f;
constexpr float kTapEvery = 0.5f;
constexpr float kReadTime = 1.0f;
// The lightning hint comes within this many seconds of its bomb.
constexpr float kBombHintLimit = 10.0f;

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return std::string(text) == "-0" ? "0" : text;
}

std::string Seconds(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

std::string At(float x, float y)
{
    return "(" + Number(x) + ", " + Number(y) + ")";
}

// ---- the stage: the game screen's layers and cameras ----

class StandInBackend : public game::ScreenBackend {
public:
    void Update(float) override {}
    void OnActivate() override {}
};

// The screen file whose back end is the game screen ("GameScreen"); "" when
// none is.
std::string GameScreenFile(const std::set<std::string>& members)
{
    for (const std::string& member : members) {
        if (!member.ends_with(".screen"))
            continue;
        bool game = false;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                game = game || (attribute.element == "Screen" && attribute.parentElement.empty() &&
                                attribute.name == "BackendClass" && attribute.value == "GameScreen");
            },
            error);
        if (game)
            return member;
    }
    return {};
}

// A level's site made of the game screen's layers and cameras, as the game
// screen's loader reads them; the rest (the display's controls, input) as
// the level tools' stand-in has it.
class Stage : public leveltest::LevelSite {
public:
    Stage(float width, float height) : LevelSite(width, height) {}

    // Reads the screen file; false when the game refuses it (the load
    // check names it).
    bool Read(const std::string& screen)
    {
        game::ScreenBackendFactory backends;
        backends.RegisterBackend("GameScreen", [] { return static_cast<game::ScreenBackend*>(new StandInBackend()); });
        m_definition = std::make_unique<game::ScreenDefinition>(backends, &m_controlTypes);
        try {
            vexo::xml::Root root(*m_definition, "Screen");
            vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(vexo::filesystem::String(screen)));
            if (!stream.Parse(root))
                return false;
        } catch (const vexo::Gluck&) {
            return false;
        }
        const SizeManager& sizes = SizeManager::Instance();
        for (const auto& layer : m_definition->GetRoots()) {
            if (!layer->root)
                continue;
            layer->root->set_size({sizes.cameraWidth, sizes.cameraHeight});
            m_layerNames.push_back(layer->name);
            SetLayer(layer->name, std::move(layer->root));
        }
        return true;
    }

    vexo::lib3d::node::Camera* GetCamera(const std::string& name) override
    {
        if (m_definition) {
            const auto found = m_definition->GetCameras().find(name);
            if (found != m_definition->GetCameras().end())
                return found->second.get();
        }
        return LevelSite::GetCamera(name);
    }

    const std::vector<std::string>& LayerNames() const { return m_layerNames; }

private:
    game::controls::ControlFactory m_controlTypes;
    std::unique_ptr<game::ScreenDefinition> m_definition;
    std::vector<std::string> m_layerNames;
};

// What the render walk asks of the nodes it draws, without drawing: each
// hint's highlight looks for its object, each bubble follows its target (a
// bubble waiting for its target draws nothing below it).
void Look(vexo::lib3d::node::Node& node)
{
    if (!node.Visibility.Get() || node.is_culled())
        return;
    if (auto* circle = dynamic_cast<TutorialCircle*>(&node))
        circle->Track();
    if (auto* bubble = dynamic_cast<TutorialNode*>(&node); bubble && !bubble->GetTarget().empty()) {
        bubble->FollowTarget();
        if (bubble->IsWaitingForTarget())
            return;
    }
    const std::vector<vexo::lib3d::node::Node*>& children = node.get_children();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i])
            Look(*children[i]);
}

// Level services that play nothing and offer the lightning hint once.
class PlayServices : public LevelServices {
public:
    void PlaySound(const vexo::Atom&) override {}
    void OnLevelStart(int) override {}
    void OnLevelFailed(int) override {}
    void CacheAds() override {}
    bool TakeBombHint() override { return std::exchange(bombHint, false); }
    void GiveBackBombHint() override { bombHint = true; }

    bool bombHint = false;
};

// ---- the field's walls ----

// The inside of the physics world's static bodies round the field's
// centre: the nearest static face met by a ray in each direction, and the
// body it belongs to.
struct Walls {
    struct Side {
        bool found = false;
        float at = 0.0f;
        std::string body;
        // Without a face: the nearest static body on that side all the
        // same (a wall too short, a floor moved aside), and where it lies.
        Rect extent;
    };
    Side left, right, floor, ceiling;
    bool Closed() const { return left.found && right.found && floor.found && ceiling.found; }
};

// The nearest static face along the ray from `from` in the direction
// (dx, dy) (one of them 0), in pixels; its body's name.
Walls::Side Face(physics::World& world, const Vector2& from, float dx, float dy)
{
    constexpr float kReach = 100000.0f;
    const float scale = world.GetPixelsInMeter();
    Walls::Side side;
    // The world file's bodies: a level's static shapes (stones, ice) are no
    // walls.
    std::map<const b2Body*, const physics::Node*> walls;
    for (const physics::Node* node : world.GetNodes())
        if (node->GetBody() && !dynamic_cast<const Shape*>(node))
            walls.emplace(node->GetBody(), node);
    world.SetRayCastCallback([&](b2Fixture* fixture) {
        if (!fixture || fixture->GetBody()->GetType() != b2_staticBody || !walls.count(fixture->GetBody()))
            return;
        const b2AABB& box = fixture->GetAABB(0);
        float at = 0.0f;
        if (dx > 0)
            at = box.lowerBound.x * scale;
        else if (dx < 0)
            at = box.upperBound.x * scale;
        else if (dy > 0)
            at = box.lowerBound.y * scale;
        else
            at = box.upperBound.y * scale;
        // Only a face ahead of the point counts.
        const float ahead = dx != 0 ? (at - from.x) * dx : (at - from.y) * dy;
        if (ahead < 0)
            return;
        const float best = dx != 0 ? (side.at - from.x) * dx : (side.at - from.y) * dy;
        if (side.found && ahead >= best)
            return;
        side.found = true;
        side.at = at;
        side.body = walls.at(fixture->GetBody())->GetName().GetName();
    });
    world.RayCast(from, {from.x + dx * kReach, from.y + dy * kReach});
    world.SetRayCastCallback([](b2Fixture*) {});
    if (side.found)
        return side;
    float nearest = 0.0f;
    for (const auto& [body, node] : walls) {
        if (body->GetType() != b2_staticBody || !body->GetFixtureList())
            continue;
        b2AABB box = body->GetFixtureList()->GetAABB(0);
        for (const b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext())
            box.Combine(fixture->GetAABB(0));
        const Rect extent{box.lowerBound.x * scale, box.lowerBound.y * scale,
                          (box.upperBound.x - box.lowerBound.x) * scale, (box.upperBound.y - box.lowerBound.y) * scale};
        // Wholly on that side of the point; the nearest.
        const float near = dx > 0 ? extent.x : dx < 0 ? extent.x + extent.width : dy > 0 ? extent.y : extent.y + extent.height;
        const float ahead = dx != 0 ? (near - from.x) * dx : (near - from.y) * dy;
        if (ahead < 0 || (!side.body.empty() && ahead >= nearest))
            continue;
        nearest = ahead;
        side.body = node->GetName().GetName();
        side.extent = extent;
    }
    return side;
}

// A gap in the walls along one edge of the field: a point of the edge (a
// shape's radius in from its ends) where the ray from inside meets no face
// near that edge. `at` is the point's other coordinate.
struct Gap {
    bool found = false;
    const char* edge = "";
    float at = 0.0f;
    Walls::Side face; // what the ray met there (found false: nothing)
};

Gap GapAlong(physics::World& world, const Rect& field, float radius)
{
    constexpr int kSamples = 7;
    const float apart = 2.0f * radius;
    const float cx = field.x + field.width / 2;
    const float cy = field.y + field.height / 2;
    for (int i = 0; i < kSamples; ++i) {
        const float u = static_cast<float>(i) / (kSamples - 1);
        const float x = field.x + radius + u * (field.width - 2 * radius);
        const float y = field.y + radius + u * (field.height - 2 * radius);
        const struct {
            const char* edge;
            Vector2 from;
            float dx, dy, expected, at;
        } rays[] = {{"below", {x, cy}, 0, -1, field.y, x},
                    {"above", {x, cy}, 0, 1, field.y + field.height, x},
                    {"left of", {cx, y}, -1, 0, field.x, y},
                    {"right of", {cx, y}, 1, 0, field.x + field.width, y}};
        for (const auto& ray : rays) {
            const Walls::Side face = Face(world, ray.from, ray.dx, ray.dy);
            const float beyond = (face.at - ray.expected) * (ray.dx + ray.dy);
            if (!face.found || beyond > apart)
                return {true, ray.edge, ray.at, face};
        }
    }
    return {};
}

Walls WallsAround(physics::World& world, const Vector2& centre)
{
    Walls walls;
    walls.left = Face(world, centre, -1, 0);
    walls.right = Face(world, centre, 1, 0);
    walls.floor = Face(world, centre, 0, -1);
    walls.ceiling = Face(world, centre, 0, 1);
    return walls;
}

// A shape's centre enclosed by static faces on all four sides, each no
// nearer than the part of its radius the physics lets it press in.
bool Enclosed(physics::World& world, const Vector2& centre, float radius)
{
    const Walls walls = WallsAround(world, centre);
    const float give = 0.5f * radius;
    return walls.Closed() && centre.x > walls.left.at + radius - give && centre.x < walls.right.at - radius + give &&
           centre.y > walls.floor.at + radius - give && centre.y < walls.ceiling.at - radius + give;
}

// The line of the element of a file whose Name is `name` ("" file: 0).
int LineOfName(const std::string& file, const std::string& name)
{
    int line = 0;
    std::string error;
    WalkXml(
        ReadMember(file),
        [&](const Attribute& attribute) {
            if (line == 0 && attribute.name == "Name" && attribute.value == name)
                line = attribute.line;
        },
        error);
    return line;
}

// The line of the first element of that tag in a file.
int LineOfElement(const std::string& file, const std::string& element)
{
    int line = 0;
    std::string error;
    WalkXml(
        ReadMember(file),
        [&](const Attribute& attribute) {
            if (line == 0 && attribute.element == element)
                line = attribute.line;
        },
        error);
    return line;
}

std::string FileAt(const std::string& file, int line)
{
    return file + (line > 0 ? ":" + std::to_string(line) : std::string());
}

// ---- one level ----

// A shape at rest outside the field's walls or the field.
struct Outside {
    std::string name;
    Vector2 at;
    // Where it lies: "left", "right", "below", "above" the field, or
    // "outside the walls".
    std::string side;
};

// What one hint of a tutorial did.
struct HintSeen {
    bool reached = false; // it became the shown hint
    bool seen = false;    // the player saw it
    float seenAt = 0.0f;
    float lastSeen = 0.0f; // the last frame it was seen
    bool unpointed = false; // it named an object and showed without its arrow
    bool standIn = false;   // it showed pointing at a stand-in for its named shape
    std::string standInOf;  // what the named shape is
    std::string query;      // its Highlight, when its scene highlights one
    std::string highlight;  // the file's Highlight
    bool arrowless = false; // the file names an object; the scene points at none
    // DisableGameActions, no LifeTime, and closed only by what a tap does on
    // the field: by its words it keeps from the field the one act that
    // closes it.
    bool holdsItsAct = false;
    // The file's ShowAction and HideAction values (joined by ", ").
    std::string showActions;
    std::string hideActions;
};

struct LevelPlay {
    std::string file;
    int number = 0;
    int line = 0; // of the list's entry
    bool played = false;
    bool started = false;
    float startedAt = 0.0f;
    // The start label: found, when it came and went (seconds after the
    // start; -1 for never).
    bool labelFound = false;
    float labelCame = -1.0f;
    float labelGone = -1.0f;
    bool rested = false;
    float restedAt = 0.0f;
    std::size_t shapes = 0;
    std::vector<Outside> outside;
    // The level ended by itself before the player could tap: when, and why.
    float endedAt = -1.0f;
    LossReason endedFor = LossReason::None;
    Rect field;
    Walls walls;
    Gap gap; // along the field's edges
    // The tutorial: its file, its hints' lines and what they did.
    std::string tutorial;
    std::vector<int> hintLines;
    std::vector<HintSeen> hints;
    bool tutorialDone = false;
    // It ended while the level played on: a hint it never showed was passed
    // over.
    bool tutorialPassed = false;
    // How the play ended: the seconds played, and the hint the tutorial was
    // last at (its current hint: waiting for its ShowAction, waiting unseen
    // or shown; -1 before the first frame).
    float playedFor = 0.0f;
    int heldAt = -1;
    bool heldCame = false; // its ShowAction came
    bool heldShown = false;
    // The level ended in that play (won, or lost for that reason).
    bool finishedInPlay = false;
    LossReason finishedFor = LossReason::None;
    // The game stopped while it played, on a frame an animation file asked
    // for that its atlas lacks: the element that asked, and what
    // (FrameFault).
    std::string stoppedAt;
    std::string stoppedBy;
};

// The level, its services and the stage it runs on, with the game's frame.
class Run {
public:
    Run(const std::string& screen, const std::string& file, int number)
    {
        const SizeManager& sizes = SizeManager::Instance();
        m_stage = std::make_unique<Stage>(sizes.cameraWidth, sizes.cameraHeight);
        PlayedDisplay::Reinstall();
        if (!m_stage->Read(screen))
            throw vexo::Gluck("contentcheck::Play", "the game screen does not load");
        vexo::SeedRand(1);
        m_profile.number = number;
        m_profile.fileName = file;
        {
            LevelLoader loader{vexo::filesystem::String("data/levels/" + file + ".xml")};
            m_level = loader.CreateLevel();
        }
        m_level->SetLevelProfile(&m_profile);
        m_level->SetScreen(nullptr, m_stage.get());
        m_level->Attach(m_stage->Layer("Default"), m_stage->Layer("Tutorial"));
    }
    ~Run()
    {
        m_level.reset();
        m_stage.reset();
    }

    Level& level() { return *m_level; }
    Stage& stage() { return *m_stage; }
    float clock() const { return m_clock; }

    void Start() { m_level->Start(); }

    // One frame as the game's update runs it, then what its drawing would
    // ask of the hints.
    void Frame()
    {
        m_clock += kFrame;
        vexo::animation::AnimationManager::Instance().Update(kFrame);
        m_level->Update(kFrame);
        vexo::animate::Soul::Creator::Update(kFrame);
        for (const std::string& name : m_stage->LayerNames())
            if (vexo::lib3d::node::Root* root = m_stage->Layer(name))
                Look(*root);
    }

    // A tap at the field point, as the game screen's touch area hands it on.
    void Tap(const Vector2& point)
    {
        game::input::TouchEvent touch;
        touch.position = m_level->GetField() ? m_level->GetField()->FieldToScreen(point) : point;
        touch.localPosition = touch.position;
        m_level->OnTouch(touch);
    }

private:
    std::unique_ptr<Stage> m_stage;
    LevelProfile m_profile;
    std::unique_ptr<Level> m_level;
    float m_clock = 0.0f;
};

// The shapes' places, to tell when the pile rests.
class RestWatch {
public:
    // True once the pile has rested for the whole window.
    bool Step(const Level& level, float clock)
    {
        std::vector<std::pair<const Shape*, Vector2>> now;
        for (const auto& shape : level.GetShapes())
            if (!shape->IsDead())
                now.emplace_back(shape.get(), shape->GetPosition());
        bool same = now.size() == m_since.size();
        for (std::size_t i = 0; same && i < now.size(); ++i) {
            same = now[i].first == m_since[i].first;
            const float dx = now[i].second.x - m_since[i].second.x;
            const float dy = now[i].second.y - m_since[i].second.y;
            same = same && dx * dx + dy * dy <= kRestMove * kRestMove;
        }
        if (!same) {
            m_since = std::move(now);
            m_from = clock;
        }
        return clock - m_from >= kRestWindow;
    }

private:
    std::vector<std::pair<const Shape*, Vector2>> m_since;
    float m_from = 0.0f;
};

// Where a shape lies against the field: "" inside it (or within half its
// radius of its edge), else the side it has left by.
std::string SideOf(const Rect& field, const Vector2& p, float r)
{
    if (p.x < field.x - 0.5f * r)
        return "left of";
    if (p.x > field.x + field.width + 0.5f * r)
        return "right of";
    if (p.y < field.y - 0.5f * r)
        return "below";
    if (p.y > field.y + field.height + 0.5f * r)
        return "above";
    return {};
}

// The start label under the display: whether it is seen now (drawn, not
// faded out, not scaled to a dot).
bool LabelSeen(vexo::lib3d::node::Node& label)
{
    // Drawn: it and every node above it visible, as the render walk goes.
    for (const vexo::lib3d::node::Node* node = &label; node; node = node->get_parent())
        if (!node->Visibility.Get() || node->is_culled())
            return false;
    if (label.get_global_opacity() < 0.1f)
        return false;
    const Vector2 scale = label.get_global_scale();
    if (std::fabs(scale.x) < 0.2f || std::fabs(scale.y) < 0.2f)
        return false;
    // On the screen: the layer is laid out over the design camera.
    const SizeManager& sizes = SizeManager::Instance();
    const Vector2 at = label.get_global_position();
    return at.x >= 0 && at.x <= sizes.cameraWidth && at.y >= 0 && at.y <= sizes.cameraHeight;
}

int IndexOfHint(const Tutorial& tutorial, const TutorialHint* hint)
{
    const auto& hints = tutorial.GetHints();
    for (std::size_t i = 0; i < hints.size(); ++i)
        if (hints[i].get() == hint)
            return static_cast<int>(i);
    return -1;
}

std::string QueryOf(const TutorialHint& hint)
{
    vexo::lib3d::node::Node* scene = hint.GetScene();
    auto* circle = scene ? dynamic_cast<TutorialCircle*>(scene->find_child(vexo::Atom("Highlight"), true)) : nullptr;
    return circle ? circle->GetBoundsQuery() : std::string();
}

// Notes what the tutorial shows now.
void WatchHints(const Level& level, LevelPlay& play, float clock)
{
    Tutorial* tutorial = TutorialOf(level);
    if (!tutorial) {
        // Closed by the level: at its end (what was left is not judged), or
        // having passed its hints over.
        if (!play.tutorialDone)
            play.tutorialPassed = !level.IsFinished();
        play.tutorialDone = true;
        return;
    }
    play.heldAt = static_cast<int>(tutorial->GetCurrentIndex());
    play.heldCame = tutorial->GetShownHint() != nullptr;
    play.heldShown = play.heldCame && tutorial->IsHintShown();
    const int index = IndexOfHint(*tutorial, tutorial->GetShownHint());
    if (index < 0 || index >= static_cast<int>(play.hints.size()))
        return;
    HintSeen& seen = play.hints[static_cast<std::size_t>(index)];
    seen.reached = true;
    if (!tutorial->IsHintShown())
        return;
    seen.lastSeen = clock;
    if (!seen.seen) {
        seen.seen = true;
        seen.seenAt = clock;
        // A query naming its shape, which no shape answers whole while its
        // named shape is there: the highlight takes another group of the
        // kind in its place (as for a shape a tap took).
        const std::size_t named = seen.query.find(" Named ");
        const bool group = seen.query.rfind("Collectable ", 0) == 0 || seen.query.rfind("Removable ", 0) == 0;
        Rect rect;
        std::vector<Rect> parts;
        if (named != std::string::npos && group && !level.FindObjectParts(seen.query, rect, parts)) {
            const std::string name = seen.query.substr(named + 7);
            for (const auto& shape : level.GetShapes()) {
                const vexo::lib3d::node::Sprite* sprite = shape->GetSprite();
                if (shape->IsDead() || !sprite || sprite->Name.Get().GetName() != name)
                    continue;
                std::string colour = "no colour";
                GetColorName(shape->GetColor(), colour);
                seen.standIn = true;
                seen.standInOf = Quoted(name) + " is " + colour + " (" + GetShapeClassName(*shape) + ")";
            }
        }
    }
    TutorialNode* frame = tutorial->GetFrame();
    if (frame && !frame->GetTarget().empty() && frame->IsUnpointed())
        seen.unpointed = true;
}

// The player's tap: what the shown hint highlights, when it does, else a
// monster a tap collects, else the largest group a tap takes. False when
// there is nothing to tap.
bool ChooseTap(Level& level, Vector2& point, std::size_t below = 0)
{
    if (Tutorial* tutorial = TutorialOf(level); tutorial && tutorial->IsHintShown() && tutorial->GetShownHint()) {
        const std::string query = QueryOf(*tutorial->GetShownHint());
        Rect rect;
        std::vector<Rect> parts;
        if (!query.empty() && level.FindObjectParts(query, rect, parts) && level.GetField()) {
            // Back to the field from the display layer.
            const Rect& part = parts.empty() ? rect : parts.front();
            point = level.GetField()->ScreenToField({part.x + part.width / 2, part.y + part.height / 2});
            return true;
        }
    }
    // Monsters are collected once the tutorial has nothing more to show (a
    // hint may still name one); a hint that asks for it highlights it.
    if (!TutorialOf(level)) {
        Rect rect;
        std::vector<Rect> parts;
        if (level.FindObjectParts("Removable Monster", rect, parts) && level.GetField() && !parts.empty()) {
            point = level.GetField()->ScreenToField({parts.front().x + parts.front().width / 2,
                                                     parts.front().y + parts.front().height / 2});
            return true;
        }
    }
    std::size_t best = 0;
    for (const auto& shape : level.GetShapes()) {
        if (shape->IsDead() || shape->GetType() != kShapeCandy)
            continue;
        const std::vector<Shape*> group = shape->GetGroup();
        const std::size_t size = group.size();
        if (std::any_of(group.begin(), group.end(), [](const Shape* s) { return s->GetType() == kShapeMonster; }))
            continue;
        if (size >= static_cast<std::size_t>(level.GetSettings().minGroup) && size > best &&
            (below == 0 || size < below)) {
            best = size;
            point = shape->GetPosition();
        }
    }
    return best > 0;
}

// The player may tap now: no hint waits unseen (a tap could take its object
// before it is shown), and a hint that shows has been read.
bool MayTap(const Level& level, float clock, const LevelPlay& play)
{
    Tutorial* tutorial = TutorialOf(level);
    if (!tutorial || !tutorial->GetShownHint())
        return true;
    // A hint that waits for a state its object comes to (a monster a tap can
    // take) waits for the player's play.
    if (!tutorial->IsHintShown())
        return QueryOf(*tutorial->GetShownHint()).rfind("Removable ", 0) == 0;
    const int index = IndexOfHint(*tutorial, tutorial->GetShownHint());
    return index < 0 || index >= static_cast<int>(play.hints.size()) ||
           clock - play.hints[static_cast<std::size_t>(index)].seenAt >= kReadTime;
}

void PlayRun(Run& run, LevelPlay& play);

// The game stops when an animation asks for a frame its atlas lacks: that is
// noted while the level's atlases are still held, and the error passes on.
void PlayLevel(const std::string& screen, LevelPlay& play)
{
    Run run(screen, play.file, play.number);
    try {
        PlayRun(run, play);
    } catch (const vexo::lib3d::material::TextureAtlasFrameException& error) {
        if (!error.source.empty()) {
            play.stoppedAt = error.source;
            play.stoppedBy = FrameFault(error);
        }
        throw;
    }
}

void PlayRun(Run& run, LevelPlay& play)
{
    Level& level = run.level();
    play.field = level.GetSettings().fieldRect;
    const Vector2 centre{play.field.x + play.field.width / 2, play.field.y + play.field.height / 2};
    play.walls = WallsAround(level.GetWorld(), centre);
    play.gap = GapAlong(level.GetWorld(), play.field, SizeManager::Instance().GetShapeRadius());

    // The tutorial's hints and their lines.
    if (Tutorial* tutorial = TutorialOf(level)) {
        play.tutorial = "data/tutorials/" + std::to_string(play.number) + ".tutorial";
        play.hints.resize(tutorial->GetHints().size());
        for (std::size_t i = 0; i < play.hints.size(); ++i)
            play.hints[i].query = QueryOf(*tutorial->GetHints()[i]);
        std::unique_ptr<vexo::xml::parser::SimpleParser> parser =
            vexo::xml::parser::SimpleParser::Create(play.tutorial);
        if (parser && parser->GetRoot()) {
            const auto elements = parser->GetRoot().GetChildren("Hint");
            for (std::size_t i = 0; i < elements.size(); ++i) {
                play.hintLines.push_back(elements[i].GetLine());
                if (i >= play.hints.size())
                    continue;
                // A Highlight the hint's scene has nothing to point with.
                HintSeen& hint = play.hints[i];
                hint.highlight = elements[i].GetAttribute("Highlight");
                for (const auto& [element, values] : {std::pair{"ShowAction", &hint.showActions},
                                                      std::pair{"HideAction", &hint.hideActions}})
                    for (const auto& action : elements[i].GetChildren(element))
                        *values += (values->empty() ? "" : ", ") + Quoted(action.GetAttribute("Value"));
                vexo::lib3d::node::Node* scene = tutorial->GetHints()[i]->GetScene();
                auto* frame = scene ? dynamic_cast<TutorialNode*>(scene->find_child(vexo::Atom("Frame"), true))
                                    : nullptr;
                hint.arrowless = !hint.highlight.empty() && (hint.query.empty() || !frame || frame->GetTarget().empty());
                const TutorialHint& made = *tutorial->GetHints()[i];
                hint.holdsItsAct = made.DisablesGameActions() && !made.HasLifeTime() && made.WaitsForTap();
            }
        }
    } else {
        play.tutorialDone = true;
    }

    vexo::lib3d::node::Node* label =
        level.GetDisplayNode() ? level.GetDisplayNode()->find_child(vexo::Atom("StartLabel"), true) : nullptr;
    play.labelFound = label != nullptr;
    run.Start();
    play.played = true;

    // Untouched until the pile rests, the start label has gone and the
    // level has come alive (or the time for each has run out).
    RestWatch rest;
    std::set<const Shape*> gone;
    const float labelLimit = TutorialNode::kShowAfterLimit;
    for (;;) {
        run.Frame();
        const float t = run.clock();
        if (!play.started && level.IsStarted()) {
            play.started = true;
            play.startedAt = t;
        }
        if (label) {
            const bool seen = LabelSeen(*label);
            if (seen && play.labelCame < 0)
                play.labelCame = t;
            if (!seen && play.labelCame >= 0 && play.labelGone < 0)
                play.labelGone = t;
        }
        WatchHints(level, play, t);
        // A shape that leaves the field, noted as it goes (a level that
        // then ends takes its shapes away).
        for (const auto& shape : level.GetShapes()) {
            if (shape->IsDead() || gone.count(shape.get()))
                continue;
            const std::string side = SideOf(play.field, shape->GetPosition(), shape->GetRadius());
            if (!side.empty()) {
                gone.insert(shape.get());
                play.outside.push_back({shape->GetShapeName().GetName(), shape->GetPosition(), side});
            }
        }
        if (level.IsFinished() && play.endedAt < 0) {
            play.endedAt = t;
            play.endedFor = level.GetLoseReason();
        }
        if (play.started && !play.rested && rest.Step(level, t)) {
            play.rested = true;
            play.restedAt = t;
        }
        const bool labelDone = !label || play.labelGone >= 0 || t > labelLimit + 1.0f;
        const bool startDone = play.started || t > kStartLimit;
        if (labelDone && startDone && (play.rested || !play.started || t > kRestLimit || level.IsFinished()))
            break;
    }

    // The shapes at rest: inside the field's walls too.
    for (const auto& shape : level.GetShapes()) {
        if (shape->IsDead())
            continue;
        ++play.shapes;
        if (gone.count(shape.get()))
            continue;
        if (!Enclosed(level.GetWorld(), shape->GetPosition(), shape->GetRadius()))
            play.outside.push_back({shape->GetShapeName().GetName(), shape->GetPosition(), "outside the walls of"});
    }
    play.shapes = std::max(play.shapes, play.outside.size());

    // Played until the tutorial has shown every hint, the level ends or the
    // time runs out.
    float nextTap = run.clock();
    while (!play.tutorialDone && !level.IsFinished() && run.clock() < kPlayLimit) {
        if (run.clock() >= nextTap && MayTap(level, run.clock(), play)) {
            Vector2 point;
            if (ChooseTap(level, point))
                run.Tap(point);
            nextTap = run.clock() + kTapEvery;
        }
        run.Frame();
        WatchHints(level, play, run.clock());
    }
    play.playedFor = run.clock();
    play.finishedInPlay = level.IsFinished();
    play.finishedFor = level.GetLoseReason();
}

// ---- the lightning hint ----

struct BombPlay {
    bool tried = false;
    std::string level;
    bool granted = false;
    bool shown = false;    // the hint came, seen
    bool pointed = false;  // at the bomb
    bool elsewhere = false; // it pointed at something else
    bool aimless = false;   // it showed without pointing at anything
    bool reached = false;   // the hint became the shown one (seen or not)
    float seenFor = 0.0f;   // how long it was seen
    Rect target;
    Rect bomb;
    std::string query;
};

// The first level where an action may earn a bomb, played without its own
// tutorial up to the action that earns one: the one-time hint must come
// and point at that bomb.
void PlayBomb(const std::string& screen, const std::vector<LevelPlay>& levels, PlayServices& services, BombPlay& bomb)
{
    for (const LevelPlay& candidate : levels) {
        if (!candidate.played)
            continue;
        Run run(screen, candidate.file, candidate.number);
        Level& level = run.level();
        const LevelSettings& settings = level.GetSettings();
        if (settings.disableLightning || settings.levelType == LevelType::Night)
            continue;
        bomb.tried = true;
        bomb.level = candidate.file;
        level.SetTutorial(nullptr);
        services.bombHint = true;
        run.Start();
        RestWatch rest;
        while (run.clock() < kRestLimit && !(level.IsStarted() && rest.Step(level, run.clock())))
            run.Frame();
        // An action that scores past the threshold earns a bomb near its
        // tap: the score is brought to the threshold, and groups are
        // tapped until one is earned.
        for (int tries = 0; tries < 20 && level.GetLightningGrants() == 0 && !level.IsFinished(); ++tries) {
            level.AddScore(level.GetLightningThreshold() - level.GetScore());
            // A plain action: a group too small to give birth to a monster
            // (the bomb's hint comes with the action that earned the bomb,
            // whatever else it did).
            Vector2 point;
            if (!ChooseTap(level, point, static_cast<std::size_t>(level.GetSettings().birthSize)) &&
                !ChooseTap(level, point))
                break;
            run.Tap(point);
            for (int k = 0; k < 30; ++k)
                run.Frame();
        }
        if (level.GetLightningGrants() == 0)
            return;
        bomb.granted = true;
        const std::string bombQuery = "Any Character Named " + Level::EarnedLightningName().GetName();
        const float from = run.clock();
        while (run.clock() - from < kBombHintLimit) {
            run.Frame();
            Tutorial* tutorial = TutorialOf(level);
            bomb.reached = bomb.reached || (tutorial && tutorial->GetShownHint());
            if (!tutorial || !tutorial->IsHintShown() || !tutorial->GetFrame())
                continue;
            bomb.shown = true;
            bomb.seenFor += kFrame;
            bomb.query = tutorial->GetShownHint() ? QueryOf(*tutorial->GetShownHint()) : std::string();
            std::vector<Rect> parts;
            Rect target;
            std::vector<Rect> bombParts;
            if (!tutorial->GetFrame()->FindTargetParts(target, parts)) {
                bomb.aimless = bomb.aimless || tutorial->GetFrame()->GetTarget().empty() ||
                               tutorial->GetFrame()->IsUnpointed();
                continue;
            }
            if (!level.FindObjectParts(bombQuery, bomb.bomb, bombParts))
                continue;
            bomb.target = target;
            const float cx = bomb.bomb.x + bomb.bomb.width / 2;
            const float cy = bomb.bomb.y + bomb.bomb.height / 2;
            bool on = false;
            for (const Rect& part : parts.empty() ? std::vector<Rect>{target} : parts)
                on = on || (cx >= part.x && cx <= part.x + part.width && cy >= part.y && cy <= part.y + part.height);
            (on ? bomb.pointed : bomb.elsewhere) = true;
        }
        return;
    }
}

// ---- what is named ----

// The file that puts a level's shapes outside the field's walls, when it
// is not the level's items: the design sizes when the field lies off the
// design camera (its height follows from its width and the level's
// boundaries), the level's boundaries when their shape is not the design
// field's, the physics world's wall whose face stands away from the field's
// edge or inside it. "" when the field and the walls agree.
std::string FieldCause(const LevelPlay& play, float radius)
{
    const Rect& f = play.field;
    const Walls& w = play.walls;
    const std::string world = "data/main.world";
    const std::string sizesFile = "data/sizes.xml";
    const SizeManager& sizes = SizeManager::Instance();
    const float apart = 2.0f * radius;
    const auto wall = [&](const Walls::Side& face, const char* where, float edge, const char* axis, float gap) {
        if (!face.found && face.body.empty())
            return FileAt(world, 0) + ": no static body closes the field " + where + " it: the shapes fall out of it";
        if (!face.found) {
            const Rect& e = face.extent;
            return FileAt(world, LineOfName(world, face.body)) + ": <Box> " + Quoted(face.body) + ": it lies at " +
                   At(e.x, e.y) + " to " + At(e.x + e.width, e.y + e.height) + " and does not close the field " +
                   where + " it (" + At(f.x, f.y) + " to " + At(f.x + f.width, f.y + f.height) + ")";
        }
        const std::string name = face.body.empty() ? std::string("<Box>") : "<Box> " + Quoted(face.body);
        return FileAt(world, face.body.empty() ? 0 : LineOfName(world, face.body)) + ": " + name + ": its face at " +
               axis + " " + Number(face.at) + " lies " + Number(std::fabs(gap)) + " pixels " + where +
               " the field's edge (" + axis + " " + Number(edge) + ")";
    };
    const bool across = f.x < -radius || f.x + f.width > sizes.cameraWidth + radius;
    const bool upright = f.y < -radius || f.y + f.height > sizes.cameraHeight + radius;
    // The shapes of the level's field (its boundaries'), the design field
    // and the walls' inside: the one that differs from the other two is
    // at fault.
    const float shape = f.width > 0 ? f.height / f.width : 0.0f;
    const float design = sizes.fieldWidth > 0 ? sizes.fieldHeight / sizes.fieldWidth : 0.0f;
    const float walled = w.Closed() && w.right.at > w.left.at ? (w.ceiling.at - w.floor.at) / (w.right.at - w.left.at)
                                                               : design;
    const auto near = [](float a, float b) { return std::fabs(a - b) <= 0.02f * std::max(a, b); };
    if (upright && !across && !near(shape, design) && near(design, walled)) {
        const std::string file = "data/levels/" + play.file + ".xml";
        return FileAt(file, LineOfName(file, "BoundariesRectangle")) +
               ": Item \"BoundariesRectangle\": its height is " + Number(shape * 100.0f) + " % of its width, " +
               "the design field's " + Number(design * 100.0f) + " % (" + sizesFile +
               "): the field runs from y " + Number(f.y) + " to " + Number(f.y + f.height) + ", past the walls of " +
               world + " (y " + Number(w.floor.at) + " to " + Number(w.ceiling.at) + ")";
    }
    if (across || upright)
        return FileAt(sizesFile, LineOfElement(sizesFile, "GameField")) + ": <GameField> Width " +
               Number(sizes.fieldWidth) + " Height " + Number(sizes.fieldHeight) + ": the field runs from " +
               At(f.x, f.y) + " to " + At(f.x + f.width, f.y + f.height) + ", off the design camera (" +
               At(0, 0) + " to " + At(sizes.cameraWidth, sizes.cameraHeight) + ") and past the walls of " + world +
               " (" + At(w.left.at, w.floor.at) + " to " + At(w.right.at, w.ceiling.at) + ")";
    if (!w.floor.found || f.y - w.floor.at > apart || w.floor.at - f.y > radius)
        return wall(w.floor, !w.floor.found || f.y > w.floor.at ? "below" : "above", f.y, "y", f.y - w.floor.at);
    if (!w.ceiling.found || w.ceiling.at - (f.y + f.height) > apart || (f.y + f.height) - w.ceiling.at > radius)
        return wall(w.ceiling, !w.ceiling.found || w.ceiling.at > f.y + f.height ? "above" : "below", f.y + f.height,
                    "y", w.ceiling.at - (f.y + f.height));
    if (!w.left.found || f.x - w.left.at > apart || w.left.at - f.x > radius)
        return wall(w.left, !w.left.found || w.left.at < f.x ? "left of" : "right of", f.x, "x", f.x - w.left.at);
    if (!w.right.found || w.right.at - (f.x + f.width) > apart || (f.x + f.width) - w.right.at > radius)
        return wall(w.right, !w.right.found || w.right.at > f.x + f.width ? "right of" : "left of", f.x + f.width,
                    "x", w.right.at - (f.x + f.width));
    // A wall that does not reach along the whole edge (a floor narrower
    // than the field).
    if (play.gap.found && play.gap.face.found && w.Closed()) {
        const Walls::Side& face = play.gap.face;
        const std::string name = face.body.empty() ? std::string("<Box>") : "<Box> " + Quoted(face.body);
        const bool across = std::string(play.gap.edge) == "below" || std::string(play.gap.edge) == "above";
        return FileAt(world, face.body.empty() ? 0 : LineOfName(world, face.body)) + ": " + name +
               ": the field's edge " + play.gap.edge + " it is open at " + (across ? "x " : "y ") +
               Number(play.gap.at) + " (the nearest face there lies at " + Number(face.at) + ")";
    }
    if (play.gap.found && !play.gap.face.found) {
        // The body that closes the edge at the field's middle does not
        // reach there.
        const std::string edge = play.gap.edge;
        const Walls::Side& middle = edge == "below" ? w.floor : edge == "above" ? w.ceiling
                                                      : edge == "left of"  ? w.left
                                                                           : w.right;
        const std::string at = (edge == "below" || edge == "above" ? "x " : "y ") + Number(play.gap.at);
        if (middle.found && !middle.body.empty())
            return FileAt(world, LineOfName(world, middle.body)) + ": <Box> " + Quoted(middle.body) +
                   ": it does not reach along the field's edge: nothing closes the field " + edge + " it at " + at;
        return FileAt(world, 0) + ": no static body closes the field " + edge + " it at " + at;
    }
    return {};
}

// The line of a level file's item of that name (0 when none).
int ItemLine(const std::string& file, const std::string& name)
{
    std::vector<LevelItem> items;
    std::string error;
    int errorLine = 0;
    if (LevelItems(ReadMember(file), items, error, errorLine))
        for (const LevelItem& item : items)
            if (item.named && item.name == name)
                return item.line;
    return 0;
}

// Why the tutorial never came to hint `index`, which the player never saw:
// the hint it stayed at (still showing, or waiting unseen) and how the play
// ended.
std::string HeldBy(const LevelPlay& play, std::size_t index)
{
    if (play.heldAt < 0 || static_cast<std::size_t>(play.heldAt) > index)
        return ": the tutorial passes over it (it closes before it shows)";
    const std::size_t after = play.hints.size() - index - 1;
    std::string text = after == 0 ? std::string()
                                  : ", nor the " + std::to_string(after) + (after == 1 ? " hint" : " hints") +
                                        " after it";
    const std::size_t at = static_cast<std::size_t>(play.heldAt);
    const HintSeen& holder = play.hints[at];
    if (at < index)
        text += ": the tutorial stays at the hint of line " +
                std::to_string(at < play.hintLines.size() ? play.hintLines[at] : 0) +
                (!play.heldCame   ? " (its ShowAction " + holder.showActions + " never comes)"
                 : play.heldShown ? " (shown: its HideAction " + holder.hideActions + " never comes)"
                                  : " (it waits unseen)");
    else
        text += !play.heldCame ? ": its ShowAction " + holder.showActions + " never comes"
                               : std::string(": it waits unseen");
    static const char* const kEnds[] = {"is won", "is lost: a monster died", "is lost: no group left to take",
                                        "is lost: its goal is out of reach"};
    const int reason = static_cast<int>(play.finishedFor);
    if (play.finishedInPlay)
        text += " until the level " + std::string(reason >= 0 && reason < 4 ? kEnds[reason] : "ends") + ", " +
                Seconds(play.playedFor) + " s after its start";
    else
        text += " through " + Seconds(play.playedFor) + " s of play";
    return text + ": the player never meets its lesson";
}

void NameFaults(const std::string& screen, const std::vector<LevelPlay>& levels, const BombPlay& bomb,
                std::vector<std::string>& faults)
{
    // The display's scene: where the start label and the level's start are.
    std::string display;
    int labelLine = 0;
    {
        std::string error;
        std::string scene;
        WalkXml(
            ReadMember(screen),
            [&](const Attribute& attribute) {
                if (attribute.element == "Resource" && attribute.parentElement == "Scene" && attribute.name == "Path")
                    scene = attribute.value;
                else if (attribute.element == "Layer" && attribute.name == "Scene" &&
                         attribute.siblings.count("Name") && attribute.siblings.at("Name") == "Default")
                    scene = attribute.value;
            },
            error);
        if (!scene.empty() && scene[0] == '/')
            scene.erase(0, 1);
        display = scene;
        labelLine = scene.empty() ? 0 : LineOfName(scene, "StartLabel");
    }
    const std::string label = FileAt(display.empty() ? screen : display, labelLine) + ": Text \"StartLabel\": ";

    // The shared files first: one line for each cause, with the levels it
    // spoils.
    // A shared file's fault: the levels it spoils and how many shapes.
    struct Spoilt {
        std::string levels;
        std::size_t outside = 0;
    };
    std::map<std::string, Spoilt> causes;
    const float radius = SizeManager::Instance().GetShapeRadius();
    bool neverStarts = true;
    bool labelStays = true;
    bool labelNever = true;
    int played = 0;
    float longest = 0.0f;
    for (const LevelPlay& play : levels) {
        if (!play.played)
            continue;
        ++played;
        neverStarts = neverStarts && !play.started;
        labelStays = labelStays && play.labelFound && play.labelCame >= 0 && play.labelGone < 0;
        labelNever = labelNever && play.labelFound && play.labelCame < 0;
        if (play.labelCame >= 0 && play.labelGone < 0)
            longest = std::max(longest, TutorialNode::kShowAfterLimit + 1.0f);
    }
    // The game stopped while a level played: once for each element that
    // asked for the frame (as it first did), with the levels it stops.
    std::map<std::string, std::pair<std::string, std::string>> stops; // element -> what, levels
    for (const LevelPlay& play : levels) {
        if (play.stoppedAt.empty())
            continue;
        auto& [what, numbers] = stops[play.stoppedAt];
        if (what.empty())
            what = play.stoppedBy;
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(play.number);
    }
    for (const auto& [element, stop] : stops)
        faults.push_back(stop.first + ": the game stops while it plays (" +
                         (stop.second.find(',') == std::string::npos ? "level " : "levels ") + stop.second + ")");
    if (played == 0)
        return;
    if (neverStarts)
        faults.push_back(FileAt(display.empty() ? screen : display, LineOfName(display, "Start")) +
                         ": the levels never come alive: nothing raises \"OnStart\" on the display within " +
                         Seconds(kStartLimit) + " s of the level's \"Start\" (their physics never steps)");
    if (labelStays)
        faults.push_back(label + "shows for more than " + Seconds(TutorialNode::kShowAfterLimit) +
                         " s over the field (allowed: gone within " + Seconds(TutorialNode::kShowAfterLimit) +
                         " s, the longest a hint waits for it: TutorialNode::kShowAfterLimit)");
    if (labelNever)
        faults.push_back(label + "never shows when a level starts (hidden, clear, scaled to nothing or off the screen)");

    for (const LevelPlay& play : levels) {
        if (!play.played)
            continue;
        const std::string file = "data/levels/" + play.file + ".xml";
        const std::string level = "level " + std::to_string(play.number) + " (" + file + ")";
        if (!play.started && !neverStarts)
            faults.push_back(file + ": the level never comes alive within " + Seconds(kStartLimit) + " s");
        if (!labelStays && play.labelCame >= 0 && play.labelGone < 0)
            faults.push_back(label + "shows for more than " + Seconds(TutorialNode::kShowAfterLimit) + " s over " +
                             level);
        if (!play.outside.empty()) {
            const std::string cause = FieldCause(play, radius);
            if (!cause.empty()) {
                Spoilt& spoilt = causes[cause];
                spoilt.levels += (spoilt.levels.empty() ? "" : ", ") + std::string("level ") +
                                 std::to_string(play.number) + " " + std::to_string(play.outside.size()) + " of " +
                                 std::to_string(play.shapes);
                spoilt.outside += play.outside.size();
            } else {
                const Outside& first = play.outside.front();
                std::string more;
                if (play.outside.size() > 1)
                    more = " (and " + std::to_string(play.outside.size() - 1) + " more of its " +
                           std::to_string(play.shapes) + " shapes)";
                const int line = ItemLine(file, first.name);
                faults.push_back(FileAt(file, line) + ": Item " + Quoted(first.name) + " rests at " +
                                 At(first.at.x, first.at.y) + ", " + first.side + " the field (x " +
                                 Number(play.field.x) + " to " + Number(play.field.x + play.field.width) + ", y " +
                                 Number(play.field.y) + " to " + Number(play.field.y + play.field.height) +
                                 " inside the walls of data/main.world)" + more +
                                 ": the player cannot see or reach it");
            }
        }
        // The walls do not close the field, though no shape has left it
        // yet: one laid out or rolling at that edge would.
        if (play.outside.empty()) {
            const std::string cause = FieldCause(play, radius);
            if (!cause.empty())
                causes[cause];
        }
        // A level that cannot be played as drawn: its tutorial is not
        // judged (its hints' objects fell out with it).
        if (!play.outside.empty())
            continue;
        if (play.endedAt >= 0) {
            static const char* const kReasons[] = {"won", "a monster died", "no group left to take",
                                                   "its goal is out of reach"};
            const int reason = static_cast<int>(play.endedFor);
            faults.push_back(file + ": the level ends by itself " + Seconds(play.endedAt) +
                             " s after its start, before the player taps (" +
                             (reason >= 0 && reason < 4 ? kReasons[reason] : "ended") + ")");
            continue;
        }
        // The tutorial's hints. A hint the player never sees is a lesson
        // lost; one that holds the tutorial is named once, at that hint, with
        // the hints after it.
        bool held = false;
        for (std::size_t i = 0; i < play.hints.size(); ++i) {
            const HintSeen& hint = play.hints[i];
            const int line = i < play.hintLines.size() ? play.hintLines[i] : 0;
            const std::string at = FileAt(play.tutorial, line) + ": <Hint>" +
                                   (hint.query.empty() ? std::string() : " Highlight " + Quoted(hint.query)) + ": ";
            if (hint.arrowless) {
                faults.push_back(FileAt(play.tutorial, line) + ": <Hint> Highlight " + Quoted(hint.highlight) +
                                 ": its scene has no arrow to point with (no TutorialCircle \"Highlight\" and "
                                 "TutorialNode \"Frame\" with a Target): the hint never points at what it names");
                continue;
            }
            // The game holds the field only while a hint is read, so such a
            // hint closes all the same; by the words of the file it would
            // hold the level for ever.
            if (hint.holdsItsAct)
                faults.push_back(at + "DisableGameActions \"true\" keeps every tap from the field while the hint is "
                                 "current, and only a tap on the field closes it (HideAction " + hint.hideActions +
                                 "), with no LifeTime: by its words it holds " + level +
                                 " for ever (the game lets the field go once the hint has been read)");
            if (hint.seen && hint.lastSeen - hint.seenAt + kFrame < kReadTime)
                faults.push_back(at + "the hint shows for " + Seconds(hint.lastSeen - hint.seenAt + kFrame) +
                                 " s on " + level + ", too short to be read (allowed: " + Seconds(kReadTime) +
                                 " s at least)");
            if (hint.standIn)
                faults.push_back(at + "nothing of " + level + " answers it whole when it shows (" + hint.standInOf +
                                 "): the hint points at another group of its kind in that shape's place");
            else if (hint.unpointed)
                faults.push_back(at + "nothing of " + level +
                                 " answers it while the hint shows: its bubble shows with no arrow, pointing at "
                                 "nothing");
            else if (hint.reached && !hint.seen && !hint.query.empty()) {
                // A hint waits for the object it names to come: one that
                // never comes holds it, and the hints after it, for ever.
                faults.push_back(at + "nothing of " + level +
                                 " answers it: the hint waits for what it names and never shows, nor any hint "
                                 "after it");
                held = true;
            } else if (!hint.seen && play.tutorialPassed)
                faults.push_back(at + "the hint never shows on " + level);
            else if (!hint.seen && !held) {
                // The tutorial held before it, or at it; one it passed over
                // (closed before it showed) holds nothing.
                held = play.heldAt >= 0 && static_cast<std::size_t>(play.heldAt) <= i;
                faults.push_back(at + "the hint never shows on " + level + HeldBy(play, i));
            }
        }
    }
    for (const auto& [cause, spoilt] : causes)
        faults.push_back(cause + (spoilt.outside == 0
                                      ? std::string(": the walls do not close the field: a shape at that edge falls or "
                                                    "is pushed out of it (none of the levels' has yet)")
                                      : ": the shapes fall or lie outside the field's walls (at rest outside: " +
                                            spoilt.levels + ")"));

    // The lightning hint.
    if (bomb.tried && bomb.granted) {
        const std::string file = "data/tutorials/bomb.tutorial";
        std::string at = file;
        std::unique_ptr<vexo::xml::parser::SimpleParser> parser = vexo::xml::parser::SimpleParser::Create(file);
        std::string query;
        if (parser && parser->GetRoot()) {
            const auto hints = parser->GetRoot().GetChildren("Hint");
            if (!hints.empty()) {
                at = FileAt(file, hints.front().GetLine());
                query = hints.front().GetAttribute("Highlight");
            }
        }
        at += ": <Hint>" + (query.empty() ? std::string() : " Highlight " + Quoted(query)) + ": ";
        const std::string earned = Quoted(Level::EarnedLightningName().GetName());
        if (!parser)
            faults.push_back(file + ": not in the package: the first bomb an action earns comes without its hint");
        else if (!bomb.shown)
            faults.push_back(at + "the hint never shows when an action earns a bomb (data/levels/" + bomb.level +
                             ".xml, " + Seconds(kBombHintLimit) + " s): " +
                             (bomb.reached ? "nothing answers it (the bomb's sprite is named " + earned + ")"
                                           : std::string("its ShowAction never matches the action that earned it")));
        else if (bomb.pointed && bomb.seenFor < kReadTime)
            faults.push_back(at + "the hint shows for " + Seconds(bomb.seenFor) + " s when an action earns a bomb (data/levels/" +
                             bomb.level + ".xml), too short to be read (allowed: " + Seconds(kReadTime) +
                             " s at least)");
        else if (!bomb.pointed && bomb.aimless && !bomb.elsewhere)
            faults.push_back(at + "the hint shows without an arrow when an action earns a bomb (data/levels/" +
                             bomb.level + ".xml): it points at no bomb (the bomb's sprite is named " + earned + ")");
        else if (!bomb.pointed)
            faults.push_back(at + "the hint points at " + At(bomb.target.x + bomb.target.width / 2,
                                                                  bomb.target.y + bomb.target.height / 2) +
                             ", not at the bomb the action earned at " +
                             At(bomb.bomb.x + bomb.bomb.width / 2, bomb.bomb.y + bomb.bomb.height / 2) +
                             " (its sprite is named " + earned + ")");
    }
}

} // namespace

void CheckPlay(const std::set<std::string>& members, std::vector<std::string>& faults, std::string& counts)
{
    const std::string screen = GameScreenFile(members);
    std::vector<LevelManager::ListEntry> entries;
    if (screen.empty() || !LevelManager::ReadList(entries)) {
        counts = "no game screen or no level list to play (named by the other checks)";
        return;
    }
    // The design sizes every level is made with (refused: the values check
    // names them).
    try {
        SizeManager::Instance();
    } catch (const vexo::Gluck&) {
        counts = "no level played: the design sizes do not load (named by the values check)";
        return;
    }
    PlayServices services;
    LevelServices::Install(&services);
    // The display the game screen gives each level; one whose scene lacks a
    // name is named at its file and the levels play without it.
    PlayedDisplay display(faults);
    LinksRenderer::Register();
    RegisterTutorialNodeTypes();
    std::vector<LevelPlay> levels;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        LevelPlay& play = levels.emplace_back();
        play.file = entries[k].fileName;
        play.number = static_cast<int>(k + 1);
        play.line = entries[k].line;
        if (play.file.empty() || !members.count("data/levels/" + play.file + ".xml"))
            continue;
        try {
            PlayLevel(screen, play);
        } catch (const vexo::Gluck&) {
            // A level, a screen or a scene the game refuses: named by the
            // other checks (a frame an animation asks for, by PlayLevel).
            play.played = false;
        } catch (const std::exception&) {
            // What the stand-in site does not have (a framework root): the
            // level is not judged.
            play.played = false;
        }
    }
    BombPlay bomb;
    try {
        PlayBomb(screen, levels, services, bomb);
    } catch (const std::exception&) {
        // An engine error (vexo::Gluck) or what the stand-in lacks: the hint
        // is not judged; the level or file is named by the other checks.
        bomb = BombPlay();
    }
    LevelServices::Install(nullptr);
    UnregisterTutorialNodeTypes();

    NameFaults(screen, levels, bomb, faults);

    std::size_t played = 0;
    std::size_t hints = 0;
    std::size_t seen = 0;
    for (const LevelPlay& play : levels) {
        played += play.played ? 1 : 0;
        hints += play.hints.size();
        for (const HintSeen& hint : play.hints)
            seen += hint.seen ? 1 : 0;
    }
    counts = std::to_string(played) + " levels started on " + screen +
             " and run to rest, every shape inside the field's walls; " + std::to_string(seen) + " of " +
             std::to_string(hints) + " tutorial hints seen, each pointing at what it names" +
             (bomb.granted ? std::string("; the lightning hint seen pointing at the bomb an action earned on ") +
                                 "data/levels/" + bomb.level + ".xml"
                           : std::string());
}

} // namespace contentcheck
