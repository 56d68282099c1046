#pragma once
// Plane: a rectangle of one solid colour (the node's "Color"), drawn as two
// triangles from a "PosDecl" vertex buffer of its own on every rendering
// hardware. Scene files make it as "Plane".
//
// Properties: "Size" (2-vector, default 1 1) and "Anchor" (2-vector,
// default 0 0: the point of the rectangle, as a fraction of Size, at the
// node's origin); a change of either rebuilds the quad before the next
// draw. Bounds (-Anchor.x x Size.x, -Anchor.y x Size.y, Size.x, Size.y).
//
// Layout: GetDesiredSize is Size. SetBounds puts Position at the
// rectangle's corner (written only when it differs; the anchor is not
// added) and Size to the rectangle's size; fill mode and alignment are not
// used.
//
// Buffers are made when a hardware is added, so a device reset (the
// hardware removed and added again) writes the quad anew. Saving writes the
// Renderable's attributes only.
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/node/layout/layoutable.h"
#include "vexo/lib3d/node/renderable.h"

namespace vexo::lib3d::hard {
class Hardware;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {

class Plane : public Renderable,
              public HardwareDependentObject<hard::Manager, hard::VertexBuffer>,
              public layout::Layoutable {
public:
    // Over a new white SolidMaterial ("col") of its own.
    Plane(const Atom& name, Node* parent);
    // Size and Anchor copied; a SolidMaterial copied from the source's;
    // buffers of its own.
    Plane(const Plane& source);
    ~Plane() override;

    // The registry and type name: "Plane".
    static const Atom& class_type_name();

    properties::DependencyProperty<Vector2> Size;
    properties::DependencyProperty<Vector2> Anchor;

    // A vertex buffer for the hardware; the quad is written at the next draw.
    void on_add_hardware(hard::Hardware* hardware) override;

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    math::Rect<float> GetBounds() override;

    // The bounds as one quad (6 vertices) into this hardware's buffer.
    void rebuild_geometry(hard::Hardware* hardware) override;
    bool has_content() override { return true; }
    // The Renderable's fill, then 2 triangles of 6 vertices from this
    // hardware's buffer, no index buffer, no texture.
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;

    void SetBounds(const math::Rect<float>& rect) override;
    math::Vector2<float> GetDesiredSize() override;

    hard::VertexBuffer* vertex_buffer(hard::Hardware* hardware) const { return find_device_data(hardware); }

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

private:
    void construct();
};

} // namespace vexo::lib3d::node
