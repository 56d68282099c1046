#pragma once
// One texture layer of a sprite: a texture frame (shared between layers that
// were assigned from each other) plus the layer's Tile and TileOffset. The
// layer's rectangle in frame units is (TileOffset.x, TileOffset.y, Tile.x,
// Tile.y).
#include <memory>
#include <string>

#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/math/vector.h"
#include "vexo/properties/property_container.h"

namespace vexo::lib3d::hard {
class Hardware;
struct SpriteModel;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::material {

class SpriteTexture : public properties::PropertyContainer {
public:
    // No texture frame, Tile (1, 1), TileOffset (0, 0).
    SpriteTexture();
    // Copies Tile and TileOffset and makes a texture frame of its own, copied
    // from the source's.
    SpriteTexture(const SpriteTexture& other);
    // The same as assign.
    SpriteTexture& operator=(const SpriteTexture& other);
    ~SpriteTexture() override;

    // Copies Tile and TileOffset and shares the other's texture frame.
    void assign(const SpriteTexture& other);

    filesystem::String get_source() const;
    filesystem::String get_atlas() const;
    // -1 without a texture frame.
    int get_frame_index() const;
    std::string get_frame() const;
    bool is_loaded() const;

    // Replace the texture frame; load it at once when asked.
    void set_source(const filesystem::String& path, bool wrap, bool loadNow);
    void set_atlas(const filesystem::String& path, bool loadNow);
    void set_atlas_frame(const filesystem::String& path, const Atom& frameName, bool loadNow);
    void set_atlas_index(const filesystem::String& path, int index, bool loadNow);
    // Forwarded to the texture frame (acting only on a loaded atlas); nothing
    // without a texture frame.
    void set_frame(const Atom& name);
    void set_frame_index(int index);

    void load();
    // The texture frame's colour texture into texture slot [layer] of the
    // sprite model (the model gets room for the slot).
    void get_texture(hard::Hardware* hardware, hard::SpriteModel& model, int layer);

    const math::Vector2<float>& get_tile() const { return m_tile.Get(); }
    void set_tile(const math::Vector2<float>& tile) { m_tile.Set(tile); }
    const math::Vector2<float>& get_tile_offset() const { return m_tile_offset.Get(); }
    void set_tile_offset(const math::Vector2<float>& offset) { m_tile_offset.Set(offset); }
    math::Rect<float> get_rect() const;

    const std::shared_ptr<TextureFrame>& get_texture_frame() const { return m_frame; }

    // The properties, registered as "Src", "Atlas", "FrameIndex", "Frame",
    // "Tile" and "TileOffset".
    properties::VirtualDependencyPropertyByValue<filesystem::String>& SourceProperty() { return m_source; }
    properties::VirtualDependencyPropertyByValue<filesystem::String>& AtlasProperty() { return m_atlas; }
    properties::VirtualDependencyPropertyByValue<int>& FrameIndexProperty() { return m_frame_index; }
    properties::VirtualDependencyPropertyByValue<Atom>& FrameProperty() { return m_frame_name; }
    properties::DependencyProperty<math::Vector2<float>>& TileProperty() { return m_tile; }
    properties::DependencyProperty<math::Vector2<float>>& TileOffsetProperty() { return m_tile_offset; }

private:
    void bind_properties();
    void replace(std::shared_ptr<TextureFrame> frame, bool loadNow);

    properties::VirtualDependencyPropertyByValue<filesystem::String> m_source;
    properties::VirtualDependencyPropertyByValue<filesystem::String> m_atlas;
    properties::VirtualDependencyPropertyByValue<int> m_frame_index;
    properties::VirtualDependencyPropertyByValue<Atom> m_frame_name;
    properties::DependencyProperty<math::Vector2<float>> m_tile{math::Vector2<float>(1.0f, 1.0f)};
    properties::DependencyProperty<math::Vector2<float>> m_tile_offset;
    std::shared_ptr<TextureFrame> m_frame;
};

} // namespace vexo::lib3d::material
