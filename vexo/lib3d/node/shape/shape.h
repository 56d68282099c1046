#pragma once
// The base of the shape nodes (rectangle, line, ellipse, polyline, spline):
// flat figures in one solid colour, drawn with a "col" material of their own
// from position-only vertices ("PosDecl": x, y, z = 0 in the node's local
// space) as triangle lists.
//
// Every shape keeps one vertex buffer per rendering hardware, made when the
// hardware is added (so a device reset, which removes and adds the
// hardware, makes new buffers and rebuilds the geometry before the next
// draw). The geometry is rebuilt only when flagged dirty: by a change of
// Thickness or of a shape property, and by a new buffer.
//
// Properties: "Thickness" (float, default 1): 0 or less fills a rectangle or
// an ellipse, more outlines it; lines, polylines and splines are bands of
// that width. Scene files also take "Thickness" by name; a text that is no
// number fails the load. Saving writes the class's own properties, then
// "Thickness" unless exactly 1, then the Renderable's attributes.
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/node/renderable.h"

namespace vexo::lib3d::hard {
class Hardware;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node::shape {

class Shape : public Renderable, public HardwareDependentObject<hard::Manager, hard::VertexBuffer> {
public:
    // Thickness copied; new buffers for every hardware.
    Shape(const Shape& source);
    // Over a new SolidMaterial of its own; Thickness 1.
    Shape(const Atom& name, Node* parent);
    ~Shape() override;

    properties::DependencyProperty<float> Thickness;

    // A "PosDecl" vertex buffer for the hardware; the geometry is dirty.
    void on_add_hardware(hard::Hardware* hardware) override;

    // Shapes always have content.
    bool has_content() override { return true; }
    // The Renderable's fill, then the draw range: this hardware's vertex
    // buffer, index_buffer, primitive_count triangles and vertex_count
    // vertices from the first.
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;

    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    // "Thickness" (removed when exactly 1), then the Renderable's attributes.
    void save_attributes(xml::Writer& writer) override;

    // Whether the other node's bounds reach into this shape.
    virtual bool overlaps_node(Node& node) = 0;
    // Whether the other node's bounds lie inside this shape.
    virtual bool contains_node(Node& node) = 0;
    // Vertices the current geometry occupies; 0 when none can be built.
    virtual int vertex_count() = 0;
    // Triangles to draw; 0 when none can be built.
    virtual int primitive_count() = 0;
    // The index buffer on that hardware, or null (Shape: null).
    virtual hard::IndexBuffer* index_buffer(hard::Hardware* hardware);

    // This hardware's vertex buffer, or null.
    hard::VertexBuffer* vertex_buffer(hard::Hardware* hardware) const { return find_device_data(hardware); }

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;
    // The vertex buffer of on_add_hardware when the hardware has none yet.
    void ensure_vertex_buffer(hard::Hardware* hardware);

private:
    void construct();
};

// Points of a band up to this many (two vertices each, 16-bit indices).
inline constexpr int kMaxBandPoints = 32768;
// 16-bit indices reach this many vertices.
inline constexpr long long kMaxIndexedVertices = 65536;

} // namespace vexo::lib3d::node::shape
