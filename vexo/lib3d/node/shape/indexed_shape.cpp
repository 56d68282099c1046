/*
 * Keeps an index buffer per hardware beside the vertex buffer that the shape base manages. Both
 * parts share one add and one remove hook, and calls are qualified to say which part is meant.
 */
#include "vexo/lib3d/node/shape/indexed_shape.h"

#include "vexo/lib3d/hard/hardware.h"

namespace vexo::lib3d::node::shape {

IndexedShape::IndexedShape(const IndexedShape& source)
    : WowPointable(), xml::Object(), Shape(source), IndexPart(source)
{
    IndexPart::RegisterDependent();
}

IndexedShape::IndexedShape(const Atom& name, Node* parent) : Shape(name, parent)
{
    IndexPart::RegisterDependent();
}

IndexedShape::~IndexedShape()
{
    IndexPart::UnregisterDependent();
}

void IndexedShape::on_add_hardware(hard::Hardware* hardware)
{
    if (!hardware->is_operational())
        return;
    ensure_vertex_buffer(hardware);
    // The hook serves both parts, so it may run again for the same hardware; looking first keeps
    // the existing index buffer.
    if (!IndexPart::find_device_data(hardware))
        if (auto buffer = hardware->create_index_buffer())
            IndexPart::add_device_data(hardware, std::move(buffer));
}

void IndexedShape::on_remove_hardware(hard::Hardware* hardware)
{
    IndexPart::on_remove_hardware(hardware);
    VertexPart::on_remove_hardware(hardware);
}

hard::IndexBuffer* IndexedShape::index_buffer(hard::Hardware* hardware)
{
    return IndexPart::find_device_data(hardware);
}

} // namespace vexo::lib3d::node::shape
