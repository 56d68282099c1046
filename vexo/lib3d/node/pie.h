#pragma once
// Pie: a simple sprite that shows only the sector of its rectangle swept
// from StartAngle to FinalAngle around the node's origin, as a pie chart or
// a circular progress indicator does. Scene files make it as "Pie";
// animations move its angles by property name.
//
// Angles are radians; angle 0 points along +y and angles grow towards +x
// (pi / 2 points along +x): a ray at angle a runs along (sin a, cos a).
// Properties: "StartAngle" (default 0) and "FinalAngle" (default 6.2831855,
// the float just above a full turn, so the default draws a sliver of one
// triangle); each change rebuilds the fan. Neither is saved.
//
// The fan: the centre, then the rim points from the start ray round to the
// final ray (the rectangle's corners between them included), at most seven
// vertices, drawn through an index buffer of 18 indices per hardware (six
// triangles) written once. Each vertex carries the texture coordinates that
// the quad has at its place, one (u, v) pair per layer the material's
// vertex layout has room for. Nothing is drawn when the node's origin lies
// on or outside the rectangle's edge, when a ray meets no edge, or when the
// vertex buffer cannot be locked.
#include "vexo/lib3d/node/simple_sprite.h"

namespace vexo::lib3d::node {

class Pie : public SimpleSprite, public HardwareDependentObject<hard::Manager, hard::IndexBuffer> {
public:
    using IndexPart = HardwareDependentObject<hard::Manager, hard::IndexBuffer>;

    Pie(const Atom& name, Node* parent);
    // The simple sprite and both angles copied; buffers of its own.
    Pie(const Pie& source);
    ~Pie() override;

    // The registry and type name: "Pie".
    static const Atom& class_type_name();

    properties::DependencyProperty<float, 1> StartAngle;
    properties::DependencyProperty<float, 1> FinalAngle;

    // For both parts: on an operational hardware, the vertex buffer (when
    // missing) and an index buffer holding the fan's 18 indices (when
    // missing).
    void on_add_hardware(hard::Hardware* hardware) override;
    // For both parts: the index buffer, then the vertex buffer.
    void on_remove_hardware(hard::Hardware* hardware) override;

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    // The sprite's quad, then the fan into this hardware's vertex buffer.
    void rebuild_geometry(hard::Hardware* hardware) override;
    // The node's render model over this hardware's buffers, filtered,
    // vertex count - 2 triangles; nothing without a fan.
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;

    // The fan's vertices written by the last rebuild (0: nothing to draw).
    int get_vertex_count() const { return m_vertex_count; }
    hard::IndexBuffer* index_buffer(hard::Hardware* hardware) const { return IndexPart::find_device_data(hardware); }

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void connect();

    int m_vertex_count = 0;
};

// The fan's index count: six triangles around vertex 0.
inline constexpr int kPieIndexCount = 18;

} // namespace vexo::lib3d::node
