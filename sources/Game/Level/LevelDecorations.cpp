// The level's background picture and particles, clouds and water.
#include "sources/Game/Level/LevelDecorations.h"

#include <cmath>
#include <iterator>

#include <boost/format.hpp>

#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelContext.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Level/SpawnParticleEffect.h"
#include "vexo/animation/curves.h"
#include "vexo/animation/fade.h"
#include "vexo/animation/lerp_value.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/layout/margins.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/random.h"

namespace {

using vexo::lib3d::node::Node;
using vexo::lib3d::node::Sprite;
using Vector2 = vexo::math::Vector2<float>;

// The three depths must keep their order: 45 for the particles, 47 to 49 for the clouds, 50 for
// the picture. A change to one has to leave the two-unit cloud range clear of the others.
constexpr float kPictureZ = 50.0f;
constexpr float kParticlesZ = 45.0f;
// Clouds lie between Z 47 and 49: behind the picture's particles' front.
constexpr float kCloudZ = 47.0f;
// Also the number of atlas frames used, since the constructor takes the loop index as the frame: 4
// clouds need frames 0 to 3.
constexpr int kCloudCount = 4;
constexpr int kWaterLayers = 4;

// The cast comes before the division so that the quotient keeps its fraction.
double NextRandom()
{
    return static_cast<double>(vexo::Rand()) / vexo::RandMax;
}

// Goes from the type to its environment word and from there to the definition. A type without a
// word is looked up under an empty name instead of failing here.
const DecorationDef& DefinitionOf(LevelType levelType)
{
    const std::optional<std::string> word = FindEnvironmentIndex(static_cast<int>(levelType));
    return DecorationConfig::Instance().GetDecorationDef(vexo::Atom(word ? *word : std::string()));
}

// Leaves the property alone when both coordinates are unchanged, as in an update with a dt of 0.
void SetPosition(Node& node, const Vector2& position)
{
    const Vector2& current = node.Position.Get();
    if (current.x != position.x || current.y != position.y)
        node.Position = position;
}

// The start is read through get_from rather than fixed here, so the move sets out from where the
// node stands when it is asked. Both callbacks hold the bare node pointer, so the node must
// outlive the animation; the callers run it on that same node.
std::unique_ptr<vexo::animation::LerpValue<Vector2>> MovePosition(Node* node, const Vector2& to, float duration,
                                                                  vexo::animation::Curve curve)
{
    auto move = std::make_unique<vexo::animation::LerpValue<Vector2>>([node](const Vector2& v) { node->Position = v; });
    move->get_from = [node] { return node->Position.Get(); };
    move->to = to;
    move->duration = duration;
    move->curve = curve;
    return move;
}

} // namespace

std::optional<std::string> FindEnvironmentIndex(int levelType)
{
    const std::optional<LevelType> type = LevelTypeFromCode(levelType);
    if (!type)
        return std::nullopt;
    return std::string(LevelTypeName(*type));
}

// ---- Clouds ----

Clouds::Clouds(Node* parent, float bottom)
{
    const SizeManager& sizes = SizeManager::Instance();
    const float w = sizes.cameraWidth;
    const double fh = sizes.fieldHeight;
    const float fw = sizes.fieldWidth;
    m_node = new Node(vexo::Atom("Clouds"), parent);
    // The group waits one camera width to the right until Show slides it to 0. With a camera 800
    // wide, a cloud at local x 300 first stands at 1100, off the screen.
    m_node->Position = Vector2{w, 0.0f};
    // The field's y raises the lower limit but not the upper one. With a field height of 1000 and
    // a bottom of 50 the clouds lie between 200 and 850.
    const double low = fh * 0.15 + bottom;
    const double high = fh * 0.85;
    for (int i = 0; i < kCloudCount; ++i) {
        const auto y = static_cast<float>(std::trunc(low + (high - low) * NextRandom()));
        const auto x = static_cast<float>(w * NextRandom());
        // Between 1.6% and 3.2% of the field width per second: 16 to 32 units for a width of 1000.
        const auto speed = static_cast<float>((NextRandom() * 0.016 + 0.016) * fw);
        const auto z = static_cast<float>(NextRandom() * 2.0 + kCloudZ);
        auto* sprite = new Sprite(vexo::Atom(), m_node);
        sprite->Position = Vector2{x, y};
        sprite->Z = z;
        sprite->set_texture_filter(true);
        sprite->set_atlas_frame_index(vexo::filesystem::String("data/decorations/clouds.atlas"), i);
        m_clouds.emplace_back(sprite, speed);
    }
}

// Animates the group node while Update moves the sprites inside it, so the entrance and the drift
// add up without disturbing each other.
void Clouds::Show()
{
    m_node->get_animations().run(MovePosition(m_node, {0.0f, 0.0f}, 1.0f, vexo::animation::EaseOutQuart));
}

// One screen width would not be enough, because a re-entering cloud stands beyond the right edge.
// For a width of 800 the group goes to -1200, and a cloud at local 800 ends at -400.
void Clouds::Hide()
{
    const float w = SizeManager::Instance().cameraWidth;
    m_node->get_animations().run(MovePosition(m_node, {-1.5f * w, 0.0f}, 0.5f, vexo::animation::EaseInQuart));
}

void Clouds::Update(float dt)
{
    const float screen = SizeManager::Instance().cameraWidth;
    for (auto& [sprite, speed] : m_clouds) {
        const Vector2 position = sprite->Position.Get();
        float x = position.x;
        const auto w = static_cast<float>(sprite->get_width());
        // Wholly out on the left: re-enters on the right.
        if (x < -w)
            x = screen + w;
        x -= speed * dt;
        SetPosition(*sprite, {x, position.y});
    }
}

// ---- Water ----

Water::Water(Node* parent, float y, const vexo::Color& ambient)
{
    m_node = vexo::lib3d::node::CreateFromResource(vexo::Atom("WaterNode"), parent,
                                                   vexo::filesystem::String("/data/decorations/water.scene"));
    for (int i = 1; i <= kWaterLayers; ++i) {
        const std::string name = (boost::format("Water%1%") % i).str();
        // The cast gives null for a missing child and for one that is not a sprite. Such a layer
        // is skipped and later ones move up in m_layers, which changes their speed in Update:
        // without "Water2", "Water3" gets index 1.
        auto* layer = dynamic_cast<Sprite*>(m_node->find_child(vexo::Atom(name), true));
        if (!layer)
            continue;
        layer->set_material_color(ambient);
        if (!layer->get_children().empty())
            if (auto* first = dynamic_cast<Sprite*>(layer->get_children().front()))
                first->set_material_color(ambient);
        m_layers.push_back(layer);
    }
    m_node->Position = Vector2{0.0f, y};
}

void Water::Update(float dt)
{
    const float fw = SizeManager::Instance().fieldWidth;
    for (std::size_t k = 0; k < m_layers.size(); ++k) {
        Sprite& layer = *m_layers[k];
        // For a field width of 1000 the four layers run at 31, 54, 77 and 100 units per second.
        const float speed = (static_cast<float>(k) * 0.023f + 0.031f) * fw;
        const Vector2 position = layer.Position.Get();
        float x = position.x - speed * dt;
        const auto w = static_cast<float>(layer.get_width());
        // The layers repeat every quarter of their width.
        if (x < -(w * 0.25f))
            x += w * 0.25f;
        SetPosition(layer, {x, position.y});
    }
}

// ---- LevelDecorations ----

LevelDecorations::LevelDecorations() = default;
LevelDecorations::~LevelDecorations() = default;

// Day stands in until SetLevelInfo has been called, so attaching before that builds the Day
// surroundings.
LevelType LevelDecorations::GetLevelType() const
{
    return m_info ? m_info->levelType : LevelType::Day;
}

void LevelDecorations::AttachBackground(Node* node)
{
    m_background = node;
    if (!node)
        return;
    const LevelType type = GetLevelType();
    const DecorationDef& def = DefinitionOf(type);
    const SizeManager& sizes = SizeManager::Instance();

    // Zero margins give the picture the node's whole area, and the aspect fill covers it without
    // distortion, cropping what sticks out. The layout pass comes last, after the image and its
    // layout properties are set.
    auto* margins = new vexo::lib3d::node::layout::Margins(node, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    m_picture = new Sprite(vexo::Atom(), margins);
    m_picture->set_store_alpha(false);
    m_picture->set_image(vexo::filesystem::String(def.background));
    m_picture->set_texture_filter(false);
    m_picture->load_resources();
    m_picture->Z = kPictureZ;
    auto properties = margins->CreateChildProperties(*m_picture);
    properties->FillMode = vexo::lib3d::node::layout::ScaleAspectFill;
    m_picture->set_layout_properties(std::move(properties));
    margins->Update(true);

    if (type == LevelType::Day || type == LevelType::Air)
        m_clouds = std::make_unique<Clouds>(node, m_info ? m_info->fieldRect.y : 0.0f);

    m_particles = SpawnParticleEffect(def.particles, true, true, node, 1.0f);
    m_particles->Z = kParticlesZ;
    m_particles->Name = vexo::Atom("Particles");
    m_particles->set_loop(true);
    m_particles->Position = Vector2{sizes.cameraWidth * 0.5f, sizes.cameraHeight * 0.5f};
}

void LevelDecorations::AttachField(Node* node)
{
    const LevelType type = GetLevelType();
    // Other types leave m_water null, which Start, Update and Hide test for.
    if (!node || (type != LevelType::Day && type != LevelType::Night))
        return;
    const DecorationDef& def = DefinitionOf(type);
    const LevelContext* level = LevelContext::Get();
    const float top = level ? level->GetVisibleRect().y : 0.0f;
    const float y = top + SizeManager::Instance().fieldHeight / 15.0f;
    m_water = std::make_unique<Water>(node, y, def.ambientColor);
}

void LevelDecorations::Start()
{
    m_started = true;
    if (m_clouds)
        m_clouds->Show();
    if (m_water)
        m_water->GetNode()->get_broadcast().broadcast(vexo::Atom("Start"), true);
}

// Does not look at m_started, so clouds keep drifting while Hide slides them out.
void LevelDecorations::Update(float dt)
{
    if (m_water)
        m_water->Update(dt);
    if (m_clouds)
        m_clouds->Update(dt);
}

void LevelDecorations::Hide()
{
    m_started = false;
    if (m_clouds)
        m_clouds->Hide();
    if (m_water)
        m_water->GetNode()->get_broadcast().broadcast(vexo::Atom("Hide"), true);
    // Fades over the same half second as the clouds' exit.
    if (m_particles)
        m_particles->get_animations().run(std::make_unique<vexo::animation::Fade>(m_particles, 0.5f, true));
}
