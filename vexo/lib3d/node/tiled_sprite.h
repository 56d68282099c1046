#pragma once
// TiledSprite: a sprite that fills its rectangle with copies of layer 0's
// frame at the frame's own pixel size, starting at the anchored corner and
// running right and up; the last column and the last row are cut (they show
// the frame's lower-left part). All tiles are written into one vertex and
// index buffer pair per rendering hardware and drawn in one call. Scene
// files make it as "TiledSprite".
//
// The tile grid comes from the whole frame (Tile and TileOffset do not
// change it): columns = ceil(W / frame width), rows = ceil(H / frame
// height), W and H the sprite's width and height. A frame without size,
// W or H of 0 or less, or more tiles than 16-bit indices reach (16,384
// quads) give no tiles. A sprite whose textures are not on the hardware yet
// draws nothing and stays marked for a rebuild until they are.
//
// Layout: the resizing arrange (Size follows the rectangle), not the
// sprite's scaling one.
#include <memory>

#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/node/sprite.h"

namespace vexo::lib3d::hard {
class Hardware;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {

// The buffers of one hardware.
struct TiledDependentStruct {
    std::unique_ptr<hard::VertexBuffer> vertices;
    std::unique_ptr<hard::IndexBuffer> indices;
};

// Quads a 16-bit index buffer can address at four vertices each.
inline constexpr int kMaxIndexedQuads = 65536 / 4;

class TiledSprite : public Sprite, public HardwareDependentObject<hard::Manager, TiledDependentStruct> {
public:
    using DevicePart = HardwareDependentObject<hard::Manager, TiledDependentStruct>;

    TiledSprite(const Atom& name, Node* parent);
    // The sprite copied; buffers of its own.
    TiledSprite(const TiledSprite& source);
    ~TiledSprite() override;

    // The registry and type name: "TiledSprite".
    static const Atom& class_type_name();

    // Both buffers on an operational hardware; a hardware that is not
    // operational is remembered without buffers (nothing is drawn on it).
    void on_add_hardware(hard::Hardware* hardware) override;

    // The tiles the grid holds (0 while layer 0 is not loaded).
    int get_tile_count();
    // The tiles written by the last rebuild.
    int get_written_tile_count() const { return m_tiles; }

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    // Writes the tiles into this hardware's buffers.
    void rebuild_geometry(hard::Hardware* hardware) override;
    // The node's render model over this hardware's buffers: two triangles
    // and four vertices a tile.
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;
    void SetBounds(const math::Rect<float>& rect) override;

    const TiledDependentStruct* device_buffers(hard::Hardware* hardware) const
    {
        return DevicePart::find_device_data(hardware);
    }

private:
    struct Grid;
    // False when the grid holds no tiles.
    bool grid(Grid& out);

    int m_tiles = 0;
};

} // namespace vexo::lib3d::node
