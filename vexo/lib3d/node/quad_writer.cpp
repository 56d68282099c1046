/*
 * Writes quads straight into locked buffer memory, either as six listed vertices or as four
 * vertices with six indices. A constructor locks the buffers, the add methods all end in write,
 * which advances the shared write pointers, and finish unlocks and returns the count. Check is_ok
 * before adding, and add no more quads than the constructor was given, because write does not
 * check the room.
 */
#include "vexo/lib3d/node/quad_writer.h"

#include <algorithm>

#include "vexo/lib3d/hard/buffers.h"

namespace vexo::lib3d::node {

namespace {

// Vertex orders: corners written per quad.
constexpr int kPlainIndexed[6] = {0, 3, 1, 2, -1, -1};
constexpr int kPlainListed[6] = {1, 0, 3, 3, 1, 2};
// The indexed form writes four vertices, so the two -1 entries are not read.
constexpr int kUvIndexed[6] = {0, 3, 1, 2, -1, -1};
constexpr int kUvListed[6] = {0, 1, 3, 3, 1, 2};
// Index offsets from the quad's first vertex.
constexpr int kPlainIndices[6] = {0, 2, 1, 1, 2, 3};
// Offsets count written vertices, not corners: after the order 0, 3, 1, 2 they form the triangles
// of corners 0, 3, 1 and 3, 2, 1.
constexpr int kUvIndices[6] = {0, 1, 2, 1, 3, 2};

} // namespace

QuadWriter::QuadWriter(hard::VertexBuffer& vertices, int quads, const char* declaration)
{
    lock_vertices(vertices, quads * 6, declaration);
    m_ok = m_vertex != nullptr;
}

QuadWriter::QuadWriter(hard::VertexBuffer& vertices, hard::IndexBuffer& indices, int quads, const char* declaration)
    : m_indexed(true)
{
    lock_vertices(vertices, quads * 4, declaration);
    if (!m_vertex)
        return;
    m_index_buffer = &indices;
    m_index = indices.Lock(quads * 6);
    m_indices_locked = m_index != nullptr;
    // If only the index lock fails, the vertices stay locked until finish or the destructor
    // releases them.
    m_ok = m_indices_locked;
}

QuadWriter::~QuadWriter()
{
    unlock();
}

void QuadWriter::lock_vertices(hard::VertexBuffer& vertices, int count, const char* declaration)
{
    m_vertex_buffer = &vertices;
    m_floats = vertices.set_declaration(declaration) / static_cast<int>(sizeof(float));
    if (m_floats < 3)
        return; // no room for a position
    // Three floats go to the position and two to each layer: 28 bytes are 7 floats, which leaves
    // room for 2 layers.
    m_layer_room = (m_floats - 3) / 2;
    m_vertex = static_cast<float*>(vertices.Lock(count));
    m_vertices_locked = m_vertex != nullptr;
}

void QuadWriter::unlock()
{
    if (m_vertices_locked)
        m_vertex_buffer->Unlock();
    if (m_indices_locked)
        m_index_buffer->Unlock();
    // Clearing the flags makes a second call harmless, as when the destructor runs after finish.
    m_vertices_locked = m_indices_locked = false;
}

void QuadWriter::write(float x, float y, float w, float h, const UV* uv, int layers, const int (&order)[6],
                       const int (&indices)[6])
{
    // Corners run (x, y), (x, y + h), (x + w, y + h), (x + w, y); the order tables and the uv
    // arrays use these numbers.
    const float px[4] = {x, x, x + w, x + w};
    const float py[4] = {y, y + h, y + h, y};
    const int pairs = std::min(layers, m_layer_room);
    const int count = m_indexed ? 4 : 6;
    for (int i = 0; i < count; ++i) {
        const int corner = order[i];
        float* v = m_vertex;
        v[0] = px[corner];
        v[1] = py[corner];
        v[2] = 0.0f;
        int f = 3;
        for (int layer = 0; layer < pairs; ++layer) {
            v[f++] = uv[layer * 4 + corner].x;
            v[f++] = uv[layer * 4 + corner].y;
        }
        // Floats that no layer supplies are zeroed rather than left with whatever the locked
        // memory held.
        for (; f < m_floats; ++f)
            v[f] = 0.0f;
        m_vertex += m_floats;
    }
    if (m_indexed) {
        for (int i = 0; i < 6; ++i)
            *m_index++ = static_cast<std::uint16_t>(m_base + indices[i]);
        // The next quad starts four vertices on: from base 4 the uv offsets give 4, 5, 6, 5, 7, 6.
        // Indices of 16 bits reach 65536 vertices, or 16384 quads.
        m_base = static_cast<std::uint16_t>(m_base + 4);
        m_written += 6;
    } else {
        m_written += 6;
    }
}

void QuadWriter::add_quad(float x, float y, float w, float h)
{
    // The null uv is not read, since zero layers give zero pairs.
    write(x, y, w, h, nullptr, 0, m_indexed ? kPlainIndexed : kPlainListed, kPlainIndices);
}

void QuadWriter::add_uv_quad(float x, float y, float w, float h, const UV (&uv)[4])
{
    write(x, y, w, h, uv, 1, m_indexed ? kUvIndexed : kUvListed, kUvIndices);
}

void QuadWriter::add_textured_quad(float x, float y, float w, float h, float u, float v, float du, float dv)
{
    // v runs against y: with v = 0 and dv = 0.25, the corner at y gets 0.25 and the one at y + h
    // gets 0.
    const UV uv[4] = {UV(u, v + dv), UV(u, v), UV(u + du, v), UV(u + du, v + dv)};
    add_uv_quad(x, y, w, h, uv);
}

void QuadWriter::add_multi_uv_quad(float x, float y, float w, float h, const material::MultiUV& uvs)
{
    const int layers = uvs.count >= 4 && uvs.count <= 7 ? 1 : 2;
    write(x, y, w, h, uvs.uv, layers, m_indexed ? kUvIndexed : kUvListed, kUvIndices);
}

int QuadWriter::finish()
{
    // The result is saved before the flag is cleared, so a repeated call returns 0.
    const bool ok = m_ok;
    m_ok = false;
    unlock();
    return ok ? m_written : 0;
}

} // namespace vexo::lib3d::node
