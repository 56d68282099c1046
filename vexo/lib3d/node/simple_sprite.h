#pragma once
// SimpleSprite: a sprite that draws itself from a vertex buffer of its own on
// every rendering hardware instead of joining the shared sprite batches; the
// base of the nine-patch sprite and the pie. Scene files make it as
// "SimpleSprite".
//
// Its rebuild writes the sprite's quad (six vertices, both layers when the
// material's vertex layout has room) into the buffer of the hardware being
// drawn; its drawing appends the node's own render model over that buffer
// with the sprite's material, texture slots and filter flag. It draws only
// while every layer has a texture frame and every slot its texture.
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/node/sprite.h"

namespace vexo::lib3d::hard {
class Hardware;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {

class SimpleSprite : public Sprite, public HardwareDependentObject<hard::Manager, hard::VertexBuffer> {
public:
    using VertexPart = HardwareDependentObject<hard::Manager, hard::VertexBuffer>;

    SimpleSprite(const Atom& name, Node* parent);
    // The sprite copied; buffers of its own.
    SimpleSprite(const SimpleSprite& source);
    ~SimpleSprite() override;

    // The registry and type name: "SimpleSprite".
    static const Atom& class_type_name();

    // A vertex buffer for an operational hardware that has none yet (the
    // geometry is rebuilt before the next draw).
    void on_add_hardware(hard::Hardware* hardware) override;

    Node* clone() const override;
    // The sprite's quad, then that quad into this hardware's buffer.
    void rebuild_geometry(hard::Hardware* hardware) override;
    // The node's render model over this hardware's buffer: two triangles,
    // six vertices.
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;

    // This hardware's vertex buffer, or null.
    hard::VertexBuffer* vertex_buffer(hard::Hardware* hardware) const { return VertexPart::find_device_data(hardware); }

protected:
    // The vertex buffer of on_add_hardware when the hardware has none yet.
    void ensure_vertex_buffer(hard::Hardware* hardware);
    // Renderable's fill plus the sprite's material, textures and filter
    // flag on the node's render model, over this hardware's vertex buffer.
    void fill_own_model(hard::Hardware* hardware, hard::RenderList& list, bool filtering);
};

} // namespace vexo::lib3d::node
