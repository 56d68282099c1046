#pragma once
// NinePatchSprite: a sprite that stretches to any size while keeping its
// borders. The node's rectangle is cut into a 3 x 3 grid (corners, edges and
// the fill), each drawn from its own picture area, as indexed quads in
// buffers of its own per rendering hardware. Scene files make it as
// "NinePatchSprite" with one of two layouts (the last one read wins):
//
// - "Margins" = "L T Rm B": four margins in pixels of layer 0's picture;
//   nine quads whose edges in the rectangle are (0, L, W - Rm, W) across and
//   (0, B, H - T, H) up, showing the picture cut at the same margins.
// - "Info" = a definition file: its root names the atlas ("Atlas", shown on
//   layer 0 from frame 0, loaded at once) and may give "FillMargins"
//   ("a b c d": the fill's offsets from the left, bottom, right and top);
//   each child element is one part by its element name ("Fill", "Left",
//   "Right", "Top", "Bottom", "LeftBottom", "RightBottom", "LeftTop",
//   "RightTop"; others are kept but never drawn; a later element of a name
//   replaces an earlier one) with "Frame" (the part's atlas frame), "Mode"
//   (exactly "Stretch" stretches the part; anything else tiles it) and
//   "Transform" (frame transform names; absent or empty: the frame's own).
//   Corners and stretched parts are one quad; tiled parts repeat their frame
//   at its pixel size with the last column and row cut, while a part of a
//   single column or row shows its whole frame squeezed along that
//   direction. A part the definition leaves out is not drawn and counts as
//   size 0 where the other parts' rectangles need its size; a tiled part
//   whose frame has no size is one stretched quad.
//
// Without either layout nothing is drawn. More quads than 16-bit indices
// reach (16,384) draw nothing. Filtering is the sprite's FilterTexture flag
// as set (AutoFiltration does not apply). Layout: the resizing arrange (Size
// follows the rectangle). Saving writes the sprite's attributes without its
// texture; "Margins" and "Info" are not saved.
#include <map>
#include <memory>
#include <string>

#include "vexo/lib3d/node/simple_sprite.h"

namespace vexo::lib3d::material {
struct QuadUV;
}

namespace vexo::lib3d::node {

class NinePatchSprite;
class QuadWriter;

// The part names in the order parts are counted and built.
inline constexpr const char* kNinePatchParts[9] = {"Fill",       "Left",        "Right",   "Top",     "Bottom",
                                                   "LeftBottom", "RightBottom", "LeftTop", "RightTop"};

class NinePatchSpriteImpl {
public:
    virtual ~NinePatchSpriteImpl() = default;
    // Appends the quads of the nine parts for the rectangle; picture is
    // layer 0's whole current frame.
    virtual void build(QuadWriter& writer, const math::Rect<float>& rect, const material::QuadUV& picture) = 0;
    // The quads build appends for the rectangle.
    virtual long long quad_count(const math::Rect<float>& rect) = 0;
    // A copy working for the other sprite.
    virtual std::unique_ptr<NinePatchSpriteImpl> clone_for(NinePatchSprite& owner) const = 0;
};

class NinePatchSpriteMarginsImpl : public NinePatchSpriteImpl {
public:
    NinePatchSpriteMarginsImpl(float left, float top, float right, float bottom)
        : m_left(left), m_top(top), m_right(right), m_bottom(bottom)
    {}

    void build(QuadWriter& writer, const math::Rect<float>& rect, const material::QuadUV& picture) override;
    long long quad_count(const math::Rect<float>&) override { return 9; }
    std::unique_ptr<NinePatchSpriteImpl> clone_for(NinePatchSprite& owner) const override;

private:
    float m_left;
    float m_top;
    float m_right;
    float m_bottom;
};

class NinePatchSpriteAtlasImpl : public NinePatchSpriteImpl {
public:
    struct Part {
        std::string frame;
        int mode = 1;       // 0 stretch, 1 tile
        int transform = -1; // frame transform flags; -1 the frame's own
    };

    explicit NinePatchSpriteAtlasImpl(NinePatchSprite& owner) : m_owner(&owner) {}

    // Reads the definition file and shows its atlas on the sprite's layer 0.
    // Errors of reading the file or loading the atlas pass on.
    void read(const filesystem::String& resource);

    void build(QuadWriter& writer, const math::Rect<float>& rect, const material::QuadUV& picture) override;
    long long quad_count(const math::Rect<float>& rect) override;
    std::unique_ptr<NinePatchSpriteImpl> clone_for(NinePatchSprite& owner) const override;

    // x = -1: none given.
    const math::Rect<float>& get_fill_margins() const { return m_fill_margins; }
    const std::map<std::string, Part>& get_parts() const { return m_parts; }

private:
    struct Plan;
    // How each of the nine parts is drawn in the rectangle.
    void plan(const math::Rect<float>& rect, Plan& out);

    NinePatchSprite* m_owner;
    math::Rect<float> m_fill_margins{-1.0f, 0.0f, 0.0f, 0.0f};
    std::map<std::string, Part> m_parts;
};

class NinePatchSprite : public SimpleSprite, public HardwareDependentObject<hard::Manager, hard::IndexBuffer> {
public:
    using IndexPart = HardwareDependentObject<hard::Manager, hard::IndexBuffer>;

    NinePatchSprite(const Atom& name, Node* parent);
    // The simple sprite and a copy of the layout (bound to the copy).
    NinePatchSprite(const NinePatchSprite& source);
    ~NinePatchSprite() override;

    // The registry and type name: "NinePatchSprite".
    static const Atom& class_type_name();

    // For both parts: on an operational hardware, the vertex buffer and the
    // index buffer when missing (the geometry is rebuilt).
    void on_add_hardware(hard::Hardware* hardware) override;
    // For both parts: the index buffer, then the vertex buffer.
    void on_remove_hardware(hard::Hardware* hardware) override;

    Node* clone() const override;
    // The parts' quads into this hardware's buffers.
    void rebuild_geometry(hard::Hardware* hardware) override;
    // The node's render model over this hardware's buffers.
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;
    void SetBounds(const math::Rect<float>& rect) override;

    // "Margins" and "Info", then the sprite's attributes.
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    // The sprite's attributes without the texture.
    void save_attributes(xml::Writer& writer) override;

    NinePatchSpriteImpl* get_impl() const { return m_impl.get(); }
    void set_impl(std::unique_ptr<NinePatchSpriteImpl> impl);
    // The quads written by the last rebuild.
    int get_quad_count() const { return m_quads; }
    hard::IndexBuffer* index_buffer(hard::Hardware* hardware) const { return IndexPart::find_device_data(hardware); }

private:
    std::unique_ptr<NinePatchSpriteImpl> m_impl;
    int m_quads = 0;
};

} // namespace vexo::lib3d::node
