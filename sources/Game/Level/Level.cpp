// The running level: construction, attachment, start, the frame loop, the
// end of play and the gameplay layer's name tables.
#include "sources/Game/Level/Level.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "game/src/screen_backend.h"
#include "sources/Game/Level/CannonController.h"
#include "sources/Game/Level/EndAnimations.h"
#include "sources/Game/Level/GroupRefresh.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/LevelDisplay.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Level/LevelScreen.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/LevelTutorial.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Services/SceneNames.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/physics/world.h"

namespace {

const char* const kColorWords[] = {"None", "Red", "Yellow", "Blue", "Purple", "Orange"};

// Most links one shape takes. Shapes are circles of one radius (0.41 link
// lengths) that the physics keeps apart, so no more than seven others can
// lie within the link length of one; a level file
// that piles shapes on one spot would otherwise link every pair at once
// (500 candies: 124,750 links, each a sprite and a joint, gigabytes and
// minutes per frame).
constexpr std::size_t kMaxLinksPerShape = 12;

// A name of the display (the heads-up display's, checked as it is made), or
// of the site's screen (the game screen's, checked as it is set up): null
// where it lacks, or without a display or a site (a stand-in's).
template <class T, scene_names::Need N>
T* FindIn(vexo::lib3d::node::Node* display, const scene_names::Entry<N>& name)
{
    return display ? scene_names::Find<T>(scene_names::Scope(*display), name) : nullptr;
}

vexo::lib3d::node::Node* FindOnSite(game::ScreenBackendSite* site, const scene_names::Name& name)
{
    return site ? scene_names::FindNode(scene_names::Scope(*site), name) : nullptr;
}

} // namespace

bool FindColor(const std::string& word, int& color)
{
    for (int i = 0; i < static_cast<int>(std::size(kColorWords)); ++i)
        if (word == kColorWords[i]) {
            color = i - 1;
            return true;
        }
    return false;
}

Level::Level()
    : m_links(std::make_unique<LinkRegistry>()),
      m_world(physics::World::CreateFromResource(vexo::filesystem::String("data/main.world"))),
      m_background(std::make_unique<LevelDecorations>()),
      m_self(std::make_shared<Level*>(this))
{}

Level::~Level()
{
    *m_self = nullptr;
    // The tutorial goes first; links (their joints and sprites) before the
    // world that holds the joints; shapes before the display, the registry
    // and the world they use.
    m_tutorial.reset();
    m_links->Clear();
    m_shapes.clear();
    m_hud.reset();
}

void Level::OnMissedTap(float, float) {}

void Level::SetScreen(LevelScreen* screen, game::ScreenBackendSite* site)
{
    m_screen = screen;
    m_site = site;
}

void Level::Attach(SceneNode* display, SceneNode* tutorialParent)
{
    m_displayNode = display;
    SceneNode* root = FindOnSite(m_site, scene_names::gamescreen::kGameField);
    SceneNode* camera = FindOnSite(m_site, scene_names::gamescreen::kFieldCamera);
    SceneNode* layer = FindOnSite(m_site, scene_names::menu::kDefault);
    m_field = std::make_unique<GameField>(root, camera, layer, m_shapes);
    m_field->Fit(m_shapes, 1.0f);
    m_hud.reset();
    m_hud = LevelDisplay::Make(display, m_settings, m_levelProfile, m_site);
    m_world->SetRootNode(root);
    m_cannonController = std::make_unique<CannonController>(std::move(m_cannons));
    m_cannons.clear();
    m_background->AttachBackground(FindOnSite(m_site, scene_names::gamescreen::kBackground));
    m_background->AttachField(root);
    m_links->SetContext(m_world.get(), root);
    m_running = true;
    LevelServices::Get().CacheAds();
    LevelServices::Get().OnLevelStart(GetNumber());
    AttachTutorial(tutorialParent);
}

void Level::Start()
{
    SetStartLabel();
    m_background->Start();
    for (const auto& shape : m_shapes)
        shape->PlayStart();
    ReportToTutorial();
    if (!m_displayNode)
        return;
    std::shared_ptr<Level*> self = m_self;
    m_displayNode->get_broadcast().subscribe(vexo::Atom("OnStart"), [self] {
        if (*self)
            (*self)->m_started = true;
    });
    m_displayNode->get_broadcast().broadcast(vexo::Atom("Start"), false);
}

void Level::SetStartLabel()
{
    auto* label = FindIn<vexo::lib3d::node::Text>(m_displayNode, scene_names::hud::kStartLabel);
    if (!label)
        return;
    label->set_text(label->get_text() + L" " + std::to_wstring(GetNumber()), false);
    label->get_broadcast().broadcast(vexo::Atom("Start"), true);
}

void Level::Update(float dt)
{
    if (m_started)
        m_world->Update(dt);
    m_background->Update(dt);
    UpdateTutorial(dt);
    if (m_running) {
        m_cannonController->Tick(dt);
        if (static_cast<int>(m_shapes.size()) < m_settings.maxShapeCount)
            Spawn();
        // The level's time stands still while a lesson is read, its idle
        // watch too: the player, held from the field, can neither move nor
        // be lost for not moving, and no lesson is cut short by a loss.
        if (!(m_tutorial && m_tutorial->IsBeingRead()))
            IdleHandler::Update(*this, m_hud ? &m_hud->GetMonstersBar() : nullptr, dt);
    }
    if (m_started) {
        for (auto it = m_shapes.begin(); it != m_shapes.end();) {
            if ((*it)->IsDead()) {
                it = m_shapes.erase(it);
                m_shapesChanged = true;
                ++m_shapesRevision;
            } else
                ++it;
        }
        m_links->Update();
        LinkPass();
    }
    if (!m_finished && m_hud)
        m_hud->UpdateTime(dt);
}

void Level::LinkPass()
{
    const float length = SizeManager::Instance().GetLinkLength();
    const float reach = length * length;
    // Close pairs are found by a sweep along x (only shapes within the link
    // length in x can be close), then linked in list order, each unordered
    // pair once with the earlier shape asked: the same links in the same
    // order as comparing every pair.
    const std::size_t count = m_shapes.size();
    // The same shapes and links as at the end of the last pass, none of them
    // moved: the pass would find the same close pairs, each linked already
    // or refused as before, and link nothing.
    bool moved = !m_passDone || m_passRevision != GetGroupRevision() || m_positions.size() != count;
    m_positions.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const vexo::math::Vector2<float> p = m_shapes[i]->GetPosition();
        if (!moved && std::memcmp(&p, &m_positions[i], sizeof p) != 0)
            moved = true;
        m_positions[i] = p;
    }
    if (!moved)
        return;
    const auto byX = [this](std::uint32_t a, std::uint32_t b) { return m_positions[a].x < m_positions[b].x; };
    if (m_shapesChanged || m_order.size() != count) {
        m_order.clear();
        for (std::size_t i = 0; i < count; ++i)
            m_order.push_back(static_cast<std::uint32_t>(i));
        std::sort(m_order.begin(), m_order.end(), byX);
        m_shapesChanged = false;
    } else {
        // The same shapes as last frame have moved little: last frame's
        // order is nearly sorted, and an insertion sort finishes it.
        for (std::size_t k = 1; k < count; ++k)
            for (std::size_t l = k; l > 0 && byX(m_order[l], m_order[l - 1]); --l)
                std::swap(m_order[l], m_order[l - 1]);
    }
    if (m_close.size() < count)
        m_close.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_close[i].clear();
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint32_t a = m_order[k];
        const vexo::math::Vector2<float> pa = m_positions[a];
        for (std::size_t l = k + 1; l < count; ++l) {
            const std::uint32_t b = m_order[l];
            const float dx = m_positions[b].x - pa.x;
            if (dx > length)
                break;
            const float dy = m_positions[b].y - pa.y;
            if (dx * dx + dy * dy <= reach)
                m_close[std::min(a, b)].push_back(std::max(a, b));
        }
    }
    // A linked pair never links again (every shape class asks the base
    // class, which refuses a linked pair), so pairs found in the earlier
    // shape's neighbour list are passed over without asking. Each link
    // refreshes the group of the shape that asked for it; the refreshes
    // wait for the end of the pass and walk each group once, which leaves
    // the same sizes as refreshing after every link (groups only grow during
    // the pass, and a refresh covers the whole group of the shape that
    // grew it), at a cost linear in the links, however many are made.
    std::vector<Shape*> asked; // the shape that asked for each link, in order
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::uint32_t>& later = m_close[i];
        if (later.empty())
            continue;
        std::sort(later.begin(), later.end());
        Shape& shape = *m_shapes[i];
        const LinkRegistry::ShapeList& linked = m_links->GetNeighbours(&shape);
        for (const std::uint32_t j : later) {
            Shape& other = *m_shapes[j];
            if (std::find(linked.begin(), linked.end(), &other) != linked.end())
                continue;
            if (m_links->GetNeighbours(&shape).size() >= kMaxLinksPerShape ||
                m_links->GetNeighbours(&other).size() >= kMaxLinksPerShape)
                continue;
            if (shape.CanLink(other)) {
                m_links->Link(&shape, &other);
                asked.push_back(&shape);
            }
        }
    }
    RefreshGroups(asked);
    m_passDone = true;
    m_passRevision = GetGroupRevision();
}

void Level::SetActive(bool active)
{
    if (!m_finished)
        m_running = active;
    else if (active && m_overToken && m_overToken->IsLive())
        m_overAnimation->Release(); // a held end animation proceeds
}

void Level::Stop()
{
    if (auto* labels = FindIn<SceneNode>(m_displayNode, scene_names::hud::kLabels))
        labels->get_broadcast().broadcast(vexo::Atom("Hide"), false);
    for (const auto& shape : m_shapes) {
        m_links->UnlinkAll(shape.get());
        shape->PlayFinish();
    }
    m_background->Hide();
    m_started = false;
}

std::int32_t Level::AddScore(std::int32_t points)
{
    m_score += points;
    if (m_hud)
        m_hud->OnScoreChanged(&m_score);
    return points;
}

float Level::GetElapsedTime() const
{
    return m_hud ? m_hud->GetTime() : 0.0f;
}

bool Level::IsWon() const
{
    return m_hud && m_hud->IsWon();
}

bool Level::IsMonstersBarEnabled() const
{
    return m_hud ? m_hud->IsMonstersBarEnabled() : m_settings.starCountGoal != 0;
}

void Level::FlyCollectedMonster(Monster& monster)
{
    if (m_hud)
        m_hud->FlyCollectedMonster(monster);
}

void Level::ApplyGravity()
{
    if (m_settings.pointGravity == 0.0f)
        m_world->SetGravity(m_settings.gravity);
    else
        m_world->SetGravity(m_settings.pointGravity, m_settings.gravityPoint);
}

vexo::math::Rect<float> Level::GetVisibleRect() const
{
    const SizeManager& sizes = SizeManager::Instance();
    const vexo::math::Vector2<float> size{sizes.cameraWidth, sizes.cameraHeight};
    if (!m_field)
        return VisibleFieldRect({sizes.cameraWidth / 2, sizes.cameraHeight / 2}, 1.0f, size);
    return VisibleFieldRect(m_field->GetPosition(), m_field->GetZoom(), size);
}

float Level::GetFieldZoom() const
{
    return m_field ? m_field->GetZoom() : 1.0f;
}

void Level::PlaySound(const vexo::Atom& name)
{
    LevelServices::Get().PlaySound(name);
}

void Level::AddShape(std::unique_ptr<Shape> shape)
{
    shape->SetLinks(m_links.get());
    m_shapes.push_back(std::move(shape));
    m_shapesChanged = true;
    ++m_shapesRevision;
}

std::uint64_t Level::GetGroupRevision() const
{
    // Both counts only grow, so their sum is equal only when neither moved.
    return m_shapesRevision + m_links->GetRevision();
}

void Level::AddCannon(const CannonDef& def)
{
    m_cannons.emplace_back(def, *m_world);
}

int Level::GetNumber() const
{
    return m_levelProfile ? m_levelProfile->number : 0;
}

std::unique_ptr<Level> LoadLevel(LevelProfile& profile)
{
    // An entry of the list without its FileName (a misspelt attribute) names
    // no file: the list is named, and the entry, not a file without a name.
    if (profile.fileName.empty())
        throw vexo::GluckBadResource("LoadLevel",
                                     "Level " + std::to_string(profile.number) +
                                         " of the list names no level file (its entry has no FileName)",
                                     vexo::filesystem::String("data/levels/levels.list"));
    LevelLoader loader(vexo::filesystem::String("data/levels/" + profile.fileName + ".xml"));
    std::unique_ptr<Level> level = loader.CreateLevel();
    level->SetLevelProfile(&profile);
    profile.SetFlag(4);
    return level;
}
