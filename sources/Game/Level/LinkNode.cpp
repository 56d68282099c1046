// The link sprite: its colours and its hand-over to the links renderer.
#include "sources/Game/Level/LinkNode.h"

#include <cmath>

#include "sources/Game/Level/LinksRenderer.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/material/texture_frame.h"

namespace {

std::uint32_t Channel(float value)
{
    // Truncated toward zero and cut to its low 8 bits; a value no integer
    // can hold counts as 0 rather than being undefined.
    if (!std::isfinite(value) || std::fabs(value * 255.0f) >= 9.2e18f)
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value * 255.0f)) & 0xFFu;
}

// The last revision handed to a link record.
std::uint64_t g_linkRevision = 0;

} // namespace

std::uint32_t PackLinkColor(const vexo::Color& color)
{
    return 0xFF000000u | Channel(color.r) << 16 | Channel(color.g) << 8 | Channel(color.b);
}

LinkNode::LinkNode(const vexo::Atom& name, Node* parent) : Sprite(name, parent)
{
    m_record.quad = &get_sprite_model();
    m_record.colors = m_colors;
    touch();
}

LinkNode::LinkNode(const LinkNode& source)
    : WowPointable(), Object(), Sprite(source), m_colors{source.m_colors[0], source.m_colors[1]}
{
    m_record.quad = &get_sprite_model();
    m_record.colors = m_colors;
    touch();
}

LinkNode::~LinkNode() = default;

void LinkNode::touch()
{
    m_record.revision = ++g_linkRevision;
}

void LinkNode::invalidate_transform()
{
    touch();
    Sprite::invalidate_transform();
}

void LinkNode::rebuild_geometry(vexo::lib3d::hard::Hardware* hardware)
{
    touch();
    Sprite::rebuild_geometry(hardware);
}

void LinkNode::SetColors(const vexo::Color& a, const vexo::Color& b)
{
    m_colors[0] = PackLinkColor(a);
    m_colors[1] = PackLinkColor(b);
    touch();
}

void LinkNode::update_material_opacity(vexo::lib3d::hard::Hardware* hardware)
{
    // Read before the lookups: a change during them leaves the kept
    // generation behind, so the next frame looks again.
    m_kept_generation = vexo::lib3d::hard::texture_generation();
    m_kept_hardware = nullptr;
    vexo::lib3d::hard::SpriteModel& model = sprite_model();
    vexo::lib3d::material::TextureFrame* frame = get_texture_frame(0).get();
    m_record.hasSeparateAlpha = frame && frame->has_separate_alpha();
    model.textures.resize(m_record.hasSeparateAlpha ? 2 : 1);
    model.textures[0] = vexo::lib3d::hard::TextureSlot{};
    if (frame)
        frame->get_texture(hardware, model.textures[0]);
    model.textures[0].wrap = false;
    if (m_record.hasSeparateAlpha) {
        model.textures[1] = vexo::lib3d::hard::TextureSlot{};
        model.textures[1].texture = frame->get_alpha_texture(hardware);
    }
    bool ready = frame != nullptr;
    for (const vexo::lib3d::hard::TextureSlot& slot : model.textures)
        ready = ready && slot.texture != nullptr;
    if (ready)
        m_kept_hardware = hardware;
}

void LinkNode::fill_render_model(vexo::lib3d::hard::Hardware*, vexo::lib3d::hard::RenderList& list)
{
    m_record.globalZ = get_global_z();
    vexo::lib3d::hard::SpriteModel& model = sprite_model();
    model.depth = m_record.globalZ;
    model.transform = get_world_transform();
    if (!Visibility.Get())
        return;
    if (auto* links = list.get_renderer<LinksRenderer>())
        links->Add(&m_record);
}

void LinkNode::render(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list)
{
    if (m_kept_hardware && hardware == m_kept_hardware &&
        m_kept_generation == vexo::lib3d::hard::texture_generation() && !is_geometry_dirty()) {
        // The local bounds are those of the last full steps: a change of
        // the picture's loaded state moves the generation on, and one of
        // its size, anchor or frame makes the geometry dirty. Only a link
        // that moved maps them again.
        if (has_valid_view_bounds() ? are_kept_bounds_in_view(list) : is_in_view(list))
            fill_render_model(hardware, list);
        Node::render(hardware, list);
        return;
    }
    m_kept_hardware = nullptr;
    Sprite::render(hardware, list);
}
