/*
 * Lets a sprite layer show either a single picture or one frame of an atlas, and passes the
 * frame's texture on to the sprite model. The setters either swap the whole texture frame through
 * replace, which also bumps the texture generation, or move within the atlas already shown and
 * leave the generation alone. The named properties have no storage of their own for source, atlas
 * and frame: they call the same getters and setters as code does. Copy construction gives a layer
 * its own frame object, while assignment shares one.
 */
#include "vexo/lib3d/material/sprite_texture.h"

#include "vexo/lib3d/hard/sprite_model.h"
#include "vexo/lib3d/hard/texture_generation.h"

namespace vexo::lib3d::material {

SpriteTexture::SpriteTexture()
{
    bind_properties();
}

// The four virtual properties are not copied, since their callbacks must refer to this object;
// bind_properties sets them up anew. A source without a frame gives a copy without one.
SpriteTexture::SpriteTexture(const SpriteTexture& other)
    : WowPointable(),
      properties::PropertyContainer(other),
      m_tile(other.m_tile),
      m_tile_offset(other.m_tile_offset),
      m_frame(other.m_frame ? std::make_shared<TextureFrame>(*other.m_frame) : nullptr)
{
    bind_properties();
}

SpriteTexture& SpriteTexture::operator=(const SpriteTexture& other)
{
    assign(other);
    return *this;
}

SpriteTexture::~SpriteTexture() = default;

// The callbacks capture this, so every constructor has to call this once for its own object.
void SpriteTexture::bind_properties()
{
    // Through the property the picture is loaded at once and never wraps; code that needs other
    // choices calls set_source directly.
    m_source.Bind([this] { return get_source(); },
                  [this](const filesystem::String& path) { set_source(path, false, true); });
    m_atlas.Bind([this] { return get_atlas(); }, [this](const filesystem::String& path) { set_atlas(path, true); });
    m_frame_index.Bind([this] { return get_frame_index(); }, [this](const int& index) { set_frame_index(index); });
    m_frame_name.Bind([this] { return Atom(get_frame()); }, [this](const Atom& name) { set_frame(name); });
    static const Atom kSrc("Src"), kAtlas("Atlas"), kFrameIndex("FrameIndex"), kFrame("Frame"), kTile("Tile"),
        kTileOffset("TileOffset");
    AddProperty(kSrc, &m_source);
    AddProperty(kAtlas, &m_atlas);
    AddProperty(kFrameIndex, &m_frame_index);
    AddProperty(kFrame, &m_frame_name);
    AddProperty(kTile, &m_tile);
    AddProperty(kTileOffset, &m_tile_offset);
}

void SpriteTexture::assign(const SpriteTexture& other)
{
    // Assigning a layer to itself changes nothing and sets no property.
    if (this == &other)
        return;
    m_tile.Set(other.m_tile.Get());
    m_tile_offset.Set(other.m_tile_offset.Get());
    m_frame = other.m_frame;
}

filesystem::String SpriteTexture::get_source() const
{
    return m_frame ? m_frame->get_image_path() : filesystem::String();
}

filesystem::String SpriteTexture::get_atlas() const
{
    return m_frame ? m_frame->get_atlas_path() : filesystem::String();
}

int SpriteTexture::get_frame_index() const
{
    return m_frame ? m_frame->get_frame_index() : -1;
}

std::string SpriteTexture::get_frame() const
{
    return m_frame ? m_frame->get_frame_name() : std::string();
}

bool SpriteTexture::is_loaded() const
{
    return m_frame && m_frame->is_loaded();
}

// The frame must not be null when loadNow is set; the callers here always pass a newly made one.
// If load throws, the new frame is already in place.
void SpriteTexture::replace(std::shared_ptr<TextureFrame> frame, bool loadNow)
{
    // The old frame goes when no other layer shares it.
    m_frame = std::move(frame);
    hard::bump_texture_generation(); // kept slots may name the old frame's texture
    if (loadNow)
        m_frame->load();
}

void SpriteTexture::set_source(const filesystem::String& path, bool wrap, bool loadNow)
{
    replace(std::make_shared<TextureFrame>(path, wrap), loadNow);
}

void SpriteTexture::set_atlas(const filesystem::String& path, bool loadNow)
{
    // The 0 is a frame index, so a newly set atlas starts on its first frame.
    replace(std::make_shared<TextureFrame>(path, 0), loadNow);
}

void SpriteTexture::set_atlas_frame(const filesystem::String& path, const Atom& frameName, bool loadNow)
{
    // Another frame of the atlas already shown (a frame animation starting
    // its round again) stays on the same texture: what kept slots name is
    // still right, so the texture generation stays.
    if (std::shared_ptr<TextureFrame> same = m_frame ? m_frame->on_same_atlas(path, frameName) : nullptr) {
        m_frame = std::move(same);
        return;
    }
    replace(std::make_shared<TextureFrame>(path, frameName), loadNow);
}

void SpriteTexture::set_atlas_index(const filesystem::String& path, int index, bool loadNow)
{
    // The same shortcut as in set_atlas_frame, by index instead of name. loadNow is not used on
    // this path; a null result, meaning no frame or no match, falls through to a full replacement.
    if (std::shared_ptr<TextureFrame> same = m_frame ? m_frame->on_same_atlas(path, index) : nullptr) {
        m_frame = std::move(same);
        return;
    }
    replace(std::make_shared<TextureFrame>(path, index), loadNow);
}

// m_frame stays the same object, so layers that share it through assign are affected by this call
// too. Copy-constructed layers are not.
void SpriteTexture::set_frame(const Atom& name)
{
    if (m_frame)
        m_frame->set_frame(name);
}

void SpriteTexture::set_frame_index(int index)
{
    if (m_frame)
        m_frame->set_frame_index(index);
}

void SpriteTexture::load()
{
    if (m_frame)
        m_frame->load();
}

void SpriteTexture::get_texture(hard::Hardware* hardware, hard::SpriteModel& model, int layer)
{
    if (!m_frame || layer < 0)
        return;
    // Grows the list but never shrinks it: layer 2 on an empty list makes three slots, and slots 0
    // and 1 stay default-made until their own layers fill them. Growing may move the slots, so
    // references taken earlier must not be kept across this call.
    if (model.textures.size() <= static_cast<std::size_t>(layer))
        model.textures.resize(static_cast<std::size_t>(layer) + 1);
    m_frame->get_texture(hardware, model.textures[static_cast<std::size_t>(layer)]);
}

// Tile goes in as it is, not added to the offset: offset (0.25, 0) with tile (0.5, 1) gives (0.25,
// 0, 0.5, 1).
math::Rect<float> SpriteTexture::get_rect() const
{
    const math::Vector2<float>& offset = m_tile_offset.Get();
    const math::Vector2<float>& tile = m_tile.Get();
    return math::Rect<float>(offset.x, offset.y, tile.x, tile.y);
}

} // namespace vexo::lib3d::material
