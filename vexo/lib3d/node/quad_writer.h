#pragma once
// Writes rectangles as two triangles each straight into a locked vertex
// buffer and, in indexed mode, a 16-bit index buffer. Sprites, planes,
// rectangles, nine-patches, tiled sprites and the particle renderer build
// their geometry with it: construct (locks room for the quads), add the
// quads, finish (unlocks).
//
// Corners of the quad (x, y, w, h), y upwards: 0 bottom-left (x, y), 1
// top-left (x, y + h), 2 top-right (x + w, y + h), 3 bottom-right (x + w, y).
// A vertex is x, y, z = 0, then one (u, v) pair per texture layer, each
// vertex as long as the buffer's declaration says. Orders (b: the quad's
// first vertex index, growing by 4 per quad):
//
//   operation                 indexed vertices  indices                   non-indexed vertices
//   add_quad                  0 3 1 2           b b+2 b+1 b+1 b+2 b+3      1 0 3 3 1 2
//   add_uv_quad, multi, tex   0 3 1 2           b b+1 b+2 b+1 b+3 b+2      0 1 3 3 1 2
//
// The writer never writes more (u, v) pairs per vertex than the declaration
// has room for: a layer that does not fit is left out, and floats of the
// vertex that no layer fills are 0. A declaration without room for a
// position (an unknown name) leaves the writer not ok.
//
// The caller sizes the writer and adds exactly the quads it asked room for;
// nothing is checked per quad. The add operations must not be called on a
// writer that is not ok. Errors of the buffers' Lock pass through.
#include <cstdint>

#include "vexo/lib3d/material/multi_uv.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::hard {
class IndexBuffer;
class VertexBuffer;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {

class QuadWriter {
public:
    using UV = math::Vector2<float>;

    // Non-indexed: sets the declaration and locks 6 vertices per quad.
    QuadWriter(hard::VertexBuffer& vertices, int quads, const char* declaration);
    // Indexed: sets the declaration and locks 4 vertices and 6 indices per
    // quad; ok only when both locks give memory.
    QuadWriter(hard::VertexBuffer& vertices, hard::IndexBuffer& indices, int quads, const char* declaration);
    // Unlocks what is still locked (a writer left without finish).
    ~QuadWriter();
    QuadWriter(const QuadWriter&) = delete;
    QuadWriter& operator=(const QuadWriter&) = delete;

    bool is_ok() const { return m_ok; }

    // Positions only.
    void add_quad(float x, float y, float w, float h);
    // One layer: the (u, v) of corners 0 to 3.
    void add_uv_quad(float x, float y, float w, float h, const UV (&uv)[4]);
    // A texture region with v growing downwards, drawn upright: corners get
    // (u, v + dv), (u, v), (u + du, v), (u + du, v + dv).
    void add_textured_quad(float x, float y, float w, float h, float u, float v, float du, float dv);
    // One layer when the table holds 4 to 7 pairs, else both layers.
    void add_multi_uv_quad(float x, float y, float w, float h, const material::MultiUV& uvs);

    // Unlocks the buffers; answers the vertices (non-indexed) or indices
    // written, 0 when the writer is not ok.
    int finish();

private:
    void lock_vertices(hard::VertexBuffer& vertices, int count, const char* declaration);
    void write(float x, float y, float w, float h, const UV* uv, int layers, const int (&order)[6],
               const int (&indices)[6]);
    void unlock();

    hard::VertexBuffer* m_vertex_buffer = nullptr;
    hard::IndexBuffer* m_index_buffer = nullptr;
    float* m_vertex = nullptr;
    std::uint16_t* m_index = nullptr;
    bool m_ok = false;
    bool m_vertices_locked = false;
    bool m_indices_locked = false;
    bool m_indexed = false;
    std::uint16_t m_base = 0;
    int m_floats = 0;     // floats per vertex, from the declaration
    int m_layer_room = 0; // (u, v) pairs a vertex has room for
    int m_written = 0;
};

} // namespace vexo::lib3d::node
