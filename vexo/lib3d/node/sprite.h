#pragma once
// Sprite: the textured quad of the scene graph. A rectangle placed around an
// anchor point of the node shows one picture or one atlas frame, optionally
// blended with a second texture layer. Scene files make it as "Sprite"; game
// code makes it with a name and a parent; frame animations, texture
// switchers and buttons change its frames through the per-layer operations.
//
// A plain sprite does not draw itself: every frame it hands its sprite model
// to the render list's sprite-batch renderer, which merges sprites with the
// same material, textures, filtering and depth into one draw. The derived
// types SimpleSprite, TiledSprite, NinePatchSprite and Pie draw from buffers
// of their own; FragmentSprite is batched like this one.
//
// Layers: at least one; layer 0 is the base layer. A layer is a
// material::SpriteTexture (a texture frame plus Tile and TileOffset, the
// part of the frame it shows). At most two layers can be drawn (the quad's
// MultiUV holds four (u, v) pairs a layer): a third layer makes the next
// rebuild throw vexo::Gluck ("newUvSize <= KORVO3D_MAX_MULTI_UVS"). Reading
// a layer at or beyond the count adds empty layers up to it. A layer other
// than layer 0 without a texture frame (one made only by giving it a Tile)
// keeps the sprite from drawing.
//
// Named properties, in this order: "FrameIndex", "Src", "Frame" (per layer,
// layer 0 when read or written as a plain property), "Specular", "Size"
// (integers; a 0 component takes that dimension from layer 0's frame),
// "Anchor" (the fraction of the width and height left of and below the
// origin, 0.5 0.5 by default), "Tile", "TileOffset" (per layer),
// "HorizontalFlip", "VerticalFlip". Per-layer texts join the layers' values
// with ";" (layer 0 first). The "Atlas" view exists but is not reachable by
// name. Changes of Size, Anchor, the flips and every write of a layer mark
// the geometry for a rebuild before the next draw; Specular needs none (the
// material is refreshed on every draw).
//
// Flags (not properties): AutoFiltration (true: filter unless the world
// transform's linear part lies within 0.01 of the identity), FilterTexture
// (the filtering while AutoFiltration is off), StoreAlpha (keep an alpha map
// of layer 0's picture for pixel hit tests).
//
// Scene files: sprite_xml.cpp reads "Width", "Height", "Src"/"Source",
// "Wrap", "Atlas", "Frame", "FrameIndex", "FilterTexture"/"TextureFilter",
// "AutoFiltration"/"AutoFilter", "StoreAlpha" and passes anything else to the
// node. The texture named by the element is set at its end, not loaded at
// once (precaching loads it; the sprite draws from the first frame it is
// loaded). Saving leaves out what holds its default.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/lib3d/hard/sprite_model.h"
#include "vexo/lib3d/material/sprite_texture.h"
#include "vexo/lib3d/node/layout/layoutable.h"
#include "vexo/lib3d/node/renderable.h"
#include "vexo/properties/vector_property.h"

namespace vexo::lib3d::material {
class TextureFrame;
}

namespace vexo::lib3d::node {

class Sprite : public Renderable, public layout::Layoutable {
public:
    using LayerList = properties::VectorDependencyProperty<material::SpriteTexture, 0>;

    // What a scene element names until its end: an atlas frame (frame index
    // -1: by name) or a picture.
    struct AtlasSource {
        filesystem::String path;
        std::string frame;
        int index = -1;
    };
    struct ImageSource {
        filesystem::String path;
        bool wrap = false;
    };

    // Access to one layer. Reading gives the stored layer; the first edit
    // makes a copy, and the handle's end writes the copy back through the
    // layer list (which tells the sprite to rebuild). A handle left by an
    // exception writes nothing back.
    class LayerHandle {
    public:
        LayerHandle(LayerList& layers, std::size_t index);
        ~LayerHandle();
        LayerHandle(const LayerHandle&) = delete;
        LayerHandle& operator=(const LayerHandle&) = delete;

        const material::SpriteTexture& get() const { return m_layers.GetElement(m_index); }
        material::SpriteTexture& edit();

    private:
        LayerList& m_layers;
        std::size_t m_index;
        std::unique_ptr<material::SpriteTexture> m_copy;
        int m_exceptions = 0;
    };

    // One empty layer, Anchor 0.5 0.5, AutoFiltration on.
    Sprite(const Atom& name, Node* parent);
    // Copies the properties, the flags and the layers (each with a texture
    // frame of its own); no pending sources, a fresh sprite model.
    Sprite(const Sprite& source);
    ~Sprite() override;

    // The registry and type name: "Sprite".
    static const Atom& class_type_name();

    properties::DependencyProperty<math::Vector2<int>, 1> Size;
    properties::DependencyProperty<Vector2, 1> Anchor;
    properties::DependencyProperty<float, 1> Specular;
    properties::DependencyProperty<bool, 1> HorizontalFlip;
    properties::DependencyProperty<bool, 1> VerticalFlip;
    // Per-layer views over the layer list.
    properties::VirtualVectorDependencyProperty<filesystem::String, 1> Src;
    properties::VirtualVectorDependencyProperty<filesystem::String, 1> Atlas;
    properties::VirtualVectorDependencyProperty<Atom, 1> Frame;
    properties::VirtualVectorDependencyProperty<int, 1> FrameIndex;
    properties::VirtualVectorDependencyProperty<Vector2, 1> Tile;
    properties::VirtualVectorDependencyProperty<Vector2, 1> TileOffset;
    // The texture layers; each write emits the change signal with the index.
    LayerList Layers;

    // ---- Layers (i: the layer index) ----
    LayerHandle layer(std::size_t i) { return LayerHandle(Layers, i); }
    std::size_t get_layer_count() const { return Layers.GetCount(); }
    // The named frame of the layer's current atlas; nothing without a
    // texture frame or while the atlas is not loaded. A frame the atlas
    // lacks throws material::TextureAtlasFrameException.
    void set_frame(const Atom& name, std::size_t i = 0);
    void set_frame_index(int index, std::size_t i = 0);
    // A new texture frame on the atlas (that frame, that index or frame 0)
    // or on the picture, loaded at once.
    void set_atlas_frame(const filesystem::String& atlas, const Atom& frame, std::size_t i = 0);
    void set_atlas_frame_index(const filesystem::String& atlas, int index, std::size_t i = 0);
    void set_atlas(const filesystem::String& atlas, std::size_t i = 0);
    void set_image(const filesystem::String& picture, bool wrap = false, std::size_t i = 0);
    void set_tile(const Vector2& tile, std::size_t i = 0);
    void set_tile_offset(const Vector2& offset, std::size_t i = 0);
    // The picture path (empty for an atlas or nothing), the atlas path, the
    // current frame's name (empty without one), its index (-1 without a
    // texture frame), Tile and TileOffset.
    filesystem::String get_image(std::size_t i = 0);
    filesystem::String get_atlas(std::size_t i = 0);
    Atom get_frame(std::size_t i = 0);
    int get_frame_index(std::size_t i = 0);
    Vector2 get_tile(std::size_t i = 0);
    Vector2 get_tile_offset(std::size_t i = 0);
    // The layer's texture frame, or null.
    const std::shared_ptr<material::TextureFrame>& get_texture_frame(std::size_t i = 0);

    // ---- Flags ----
    // FilterTexture takes the value; AutoFiltration goes off.
    void set_texture_filter(bool filter);
    bool get_filter_texture() const { return m_filter_texture; }
    bool get_auto_filtration() const { return m_auto_filtration; }
    void set_auto_filtration(bool automatic) { m_auto_filtration = automatic; }
    bool get_store_alpha() const { return m_store_alpha; }
    void set_store_alpha(bool store) { m_store_alpha = store; }

    // ---- Size and bounds ----
    // Size.x (Size.y) when not 0; else layer 0's frame width (height) in
    // pixels, truncated, once it is loaded; else 0.
    int get_width() override;
    int get_height() override;
    // (-get_width x Anchor.x, -get_height x Anchor.y).
    Vector2 get_anchor_offset();
    // (-W x Anchor.x, -H x Anchor.y, W, H) with W, H from get_width/get_height.
    math::Rect<float> GetBounds() override;

    // ---- Node hooks ----
    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    // Loads every layer's texture frame at once, in layer order.
    void load_resources() override;

    // ---- Drawing ----
    // Layer 0's texture frame exists and is loaded.
    bool has_content() override;
    // The quad (corners and MultiUV) into the sprite model.
    void rebuild_geometry(hard::Hardware* hardware) override;
    // The material step: the node's opacity, then "texcolalpha" with the
    // picture's alpha texture for a single layer whose picture has a
    // separate alpha image (a new material each time), else the specular
    // value into the material (switching to a specular material for a
    // positive value) and one texture slot per layer; then the model's
    // material and filter flag.
    void update_material_opacity(hard::Hardware* hardware) override;
    // Depth and world transform into the sprite model, which goes to the
    // list's sprite-batch renderer when every layer has a texture frame and
    // every slot its texture on the hardware (the model must stay as it is
    // until the list is flushed).
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;
    // A plain sprite whose last frame found every texture ready hands its
    // previous model to the batch again (after the view test on its bounds,
    // mapped again when it moved, its opacity, filter flag, depth and world
    // transform) while nothing its slots depend on can have changed: the
    // same hardware, the same texture generation, no geometry rebuild, the
    // same material and specular value. Anything else takes the full steps.
    void render(hard::Hardware* hardware, hard::RenderList& list) override;
    const hard::SpriteModel& get_sprite_model() const { return m_sprite_model; }

    // ---- Layout ----
    // Fits the sprite by its layout properties' FillMode and Alignment
    // (layout::FitLeaf; ShrinkAspectFit takes the larger ratio, at most 1).
    // Nothing without layout properties.
    void SetBounds(const math::Rect<float>& rect) override;
    // (get_width, get_height) times the global scale.
    math::Vector2<float> GetDesiredSize() override;

    // ---- Scene files (sprite_xml.cpp) ----
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Applies the pending source to layer 0 (the atlas before the picture;
    // not loaded at once), asks for an alpha map when StoreAlpha is set,
    // then the node's end step.
    bool OnEndNode(xml::Provider& provider) override;
    void save_attributes(xml::Writer& writer) override;
    // The sprite's attributes; the texture source only with with_source and
    // exactly one layer. Then the renderable's attributes.
    void save_attributes(xml::Writer& writer, bool with_source);
    const AtlasSource* get_pending_atlas_source() const { return m_atlas_source.get(); }
    const ImageSource* get_pending_image_source() const { return m_image_source.get(); }

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

    // The sprite's own rebuild: corners and texture coordinates of the quad
    // into the sprite model (nothing while layer 0 has no texture frame).
    void build_quad();
    // The filter flag by the sprite's rule.
    bool compute_filtering();
    // Every layer has a texture frame and the model has a texture on every
    // slot: what drawing needs.
    bool textures_ready() const;
    // Every layer has a texture frame.
    bool layers_have_frames() const;
    hard::SpriteModel& sprite_model() { return m_sprite_model; }
    // The resizing arrange of the tiled and nine-patch sprites: Position
    // becomes the rectangle's corner plus its size times Anchor (when it
    // differs), Size the rectangle's size truncated (set every time, so the
    // geometry is rebuilt). Layout properties are not consulted.
    void arrange_by_size(const math::Rect<float>& rect);

private:
    void register_properties();
    // set_frame and set_frame_index on a layer whose texture frame nobody
    // else holds: the frame switches in place and the change signal goes
    // out. False (nothing done) for a shared frame or none.
    bool switch_frame_in_place(std::size_t i, const std::function<void(material::TextureFrame&)>& choose);
    AtlasSource& atlas_source();
    ImageSource& image_source();

    // Layer 0, which always exists and never moves (the list only grows and
    // shrinks at its end): the drawing steps read it without the list.
    const material::SpriteTexture* m_base = nullptr;
    hard::SpriteModel m_sprite_model;
    // The material whose "Specular" property was looked up last, and what
    // was found (materials do not gain properties once made).
    MaterialPointer m_specular_material;
    properties::BaseDependencyProperty<float>* m_specular_property = nullptr;
    bool m_auto_filtration = true;
    bool m_filter_texture = false;
    bool m_store_alpha = false;
    // The reuse of the last frame's texture slots (see render): when they
    // were found ready, at which texture generation, on which hardware and
    // with which specular value.
    bool m_slots_kept = false;
    float m_kept_specular = 0.0f;
    std::uint64_t m_kept_generation = 0;
    hard::Hardware* m_kept_hardware = nullptr;
    std::unique_ptr<AtlasSource> m_atlas_source;
    std::unique_ptr<ImageSource> m_image_source;
};

// The float truncated toward zero into an int; NaN gives 0 and values past
// the int range the nearest end (sizes from layout and frames never wrap).
int TruncateToInt(float value);

} // namespace vexo::lib3d::node
