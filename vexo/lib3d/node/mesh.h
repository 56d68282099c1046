#pragma once
// Mesh: a textured triangle mesh drawn with one picture. Scene files make it
// as "Mesh" and give its picture through "Src" (a resource path; an empty or
// invalid one fails the load); its geometry comes from code (set_geometry)
// or from the mesh it was copied from.
//
// Vertex data: five floats per vertex, x y z u v ("PosTexDec", 20 bytes);
// index data: 16-bit indices, three per triangle. The geometry is written
// into a vertex and an index buffer per rendering hardware before the next
// draw after a change (and after a device reset); writing it also computes
// the bounds, the box around the vertex positions, and refreshes the
// node's transform dependents. Until then the bounds are (0, 0, 0, 0).
//
// The mesh draws only once its picture has finished loading and while it
// has vertices; a mesh without vertices locks nothing. Saving writes the
// Renderable's attributes only.
#include <cstdint>
#include <memory>
#include <vector>

#include "vexo/filesystem/string.h"
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/node/renderable.h"

namespace vexo::lib3d::hard {
class Hardware;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::material {
class TextureFrame;
}

namespace vexo::lib3d::node {

// The device objects of one mesh on one rendering hardware.
struct PrimitiveObject {
    std::unique_ptr<hard::VertexBuffer> vertices;
    std::unique_ptr<hard::IndexBuffer> indices;
};

class Mesh : public Renderable, public HardwareDependentObject<hard::Manager, PrimitiveObject> {
public:
    // Floats per vertex: x, y, z, u, v.
    static constexpr int kFloatsPerVertex = 5;
    // 16-bit indices address this many vertices.
    static constexpr int kMaxVertices = 65536;

    // Over a new white DiffuseMaterial ("texcol"); no geometry, no picture.
    Mesh(const Atom& name, Node* parent);
    // The lists, the counts and a texture frame of its own copied from the
    // source's; buffers of its own.
    Mesh(const Mesh& source);
    ~Mesh() override;

    // The registry and type name: "Mesh".
    static const Atom& class_type_name();

    // Replaces the geometry: vertex_count vertices of kFloatsPerVertex
    // floats and triangle_count triangles of three indices. Refused (false,
    // nothing changes) when a count is negative, a list's size disagrees
    // with its count, an index is at or past vertex_count, or vertex_count
    // exceeds kMaxVertices. The bounds are computed when it is next written.
    bool set_geometry(std::vector<float> vertices, std::vector<std::uint16_t> indices, int vertex_count,
                      int triangle_count);
    const std::vector<float>& get_vertices() const { return m_vertices; }
    const std::vector<std::uint16_t>& get_indices() const { return m_indices; }
    int get_vertex_count() const { return m_vertex_count; }
    int get_triangle_count() const { return m_triangle_count; }

    // A new texture frame for the picture, replacing the previous one.
    void set_source(const filesystem::String& path);
    material::TextureFrame* get_texture_frame() const { return m_texture.get(); }

    // A vertex and an index buffer for the hardware; the geometry is dirty.
    void on_add_hardware(hard::Hardware* hardware) override;

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    math::Rect<float> GetBounds() override;
    // Loads the picture at once.
    void load_resources() override;

    void rebuild_geometry(hard::Hardware* hardware) override;
    // A loaded picture and at least one vertex.
    bool has_content() override;
    // The Renderable's fill, then the indexed draw of this hardware's
    // buffers with the picture in texture slot 0.
    void fill_render_model(hard::Hardware* hardware, hard::RenderList& list) override;

    // "Src"; then the Renderable's attributes.
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

private:
    std::vector<float> m_vertices;
    std::vector<std::uint16_t> m_indices;
    int m_vertex_count = 0;
    int m_triangle_count = 0;
    std::unique_ptr<material::TextureFrame> m_texture;
    math::Rect<float> m_bounds{0.0f, 0.0f, 0.0f, 0.0f};
};

} // namespace vexo::lib3d::node
