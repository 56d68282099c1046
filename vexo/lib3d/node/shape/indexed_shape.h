#pragma once
// IndexedShape: a shape drawn with an index buffer per hardware beside its
// vertex buffer (Ellipse, Polyline and the shapes made from them). Both
// buffers come on every ready hardware, the vertex buffer first; the index
// buffer goes first, on removal and with the shape.
#include "vexo/lib3d/node/shape/shape.h"

namespace vexo::lib3d::node::shape {

class IndexedShape : public Shape, public HardwareDependentObject<hard::Manager, hard::IndexBuffer> {
public:
    using VertexPart = HardwareDependentObject<hard::Manager, hard::VertexBuffer>;
    using IndexPart = HardwareDependentObject<hard::Manager, hard::IndexBuffer>;

    // For both parts: on a ready hardware, the vertex buffer (when missing),
    // then an index buffer (when missing).
    void on_add_hardware(hard::Hardware* hardware) override;
    // For both parts: the index buffer, then the vertex buffer.
    void on_remove_hardware(hard::Hardware* hardware) override;

    hard::IndexBuffer* index_buffer(hard::Hardware* hardware) override;

protected:
    // The shape part copied; new buffers for every hardware.
    IndexedShape(const IndexedShape& source);
    IndexedShape(const Atom& name, Node* parent);
    // Index buffers go first, then the shape's vertex buffers.
    ~IndexedShape() override;
};

} // namespace vexo::lib3d::node::shape
