/*
 * Keeps a textured triangle mesh in memory and copies it into a vertex and an index buffer for the
 * rendering hardware it is given. set_geometry() checks and stores the lists and marks the
 * geometry as changed; rebuild_geometry() then writes the buffers and works out the bounds;
 * fill_render_model() describes the draw from those same buffers. The lists in memory stay the
 * master copy, so a hardware added later is filled from them too. The picture is held apart in a
 * texture frame, and changing it leaves the geometry alone.
 */
#include "vexo/lib3d/node/mesh.h"

#include <algorithm>
#include <cstring>

#include "vexo/converter.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node {

Mesh::Mesh(const Atom& name, Node* parent) : Renderable(name, parent)
{
    m_type_name = class_type_name();
    RegisterDependent();
}

// WowPointable and xml::Object are virtual bases, so the most derived class has to construct them
// itself. m_bounds is not copied: it starts empty and is worked out by the copy's own rebuild.
Mesh::Mesh(const Mesh& source)
    : WowPointable(),
      xml::Object(),
      Renderable(source),
      HardwareDependentObject<hard::Manager, PrimitiveObject>(source),
      m_vertices(source.m_vertices),
      m_indices(source.m_indices),
      m_vertex_count(source.m_vertex_count),
      m_triangle_count(source.m_triangle_count),
      m_texture(source.m_texture ? std::make_unique<material::TextureFrame>(*source.m_texture) : nullptr)
{
    m_type_name = class_type_name();
    RegisterDependent();
}

Mesh::~Mesh()
{
    UnregisterDependent();
}

const Atom& Mesh::class_type_name()
{
    static const Atom name("Mesh");
    return name;
}

bool Mesh::set_geometry(std::vector<float> vertices, std::vector<std::uint16_t> indices, int vertex_count,
                        int triangle_count)
{
    // Negative counts have to go first, because the casts to size_t below would turn them into
    // huge sizes. As an example, 4 vertices and 2 triangles need exactly 20 floats and 6 indices.
    if (vertex_count < 0 || triangle_count < 0 || vertex_count > kMaxVertices)
        return false;
    if (vertices.size() != static_cast<std::size_t>(vertex_count) * kFloatsPerVertex ||
        indices.size() != static_cast<std::size_t>(triangle_count) * 3)
        return false;
    for (std::uint16_t index : indices)
        if (index >= vertex_count)
            return false;
    // Nothing is stored until every check has passed, so a refused call leaves the old lists and
    // counts matching each other.
    m_vertices = std::move(vertices);
    m_indices = std::move(indices);
    m_vertex_count = vertex_count;
    m_triangle_count = triangle_count;
    invalidate_geometry();
    return true;
}

void Mesh::set_source(const filesystem::String& path)
{
    m_texture = std::make_unique<material::TextureFrame>(path, false);
}

void Mesh::on_add_hardware(hard::Hardware* hardware)
{
    auto object = std::make_unique<PrimitiveObject>();
    object->vertices = hardware->create_vertex_buffer(1);
    object->indices = hardware->create_index_buffer();
    // Only a complete pair is stored, which lets rebuild_geometry() dereference both pointers
    // without a test. A buffer created alone is freed with object.
    if (!object->vertices || !object->indices)
        return;
    add_device_data(hardware, std::move(object));
    invalidate_geometry();
}

Node* Mesh::clone() const
{
    return new Mesh(*this);
}

void Mesh::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

math::Rect<float> Mesh::GetBounds()
{
    return m_bounds;
}

void Mesh::load_resources()
{
    if (m_texture)
        m_texture->load();
}

void Mesh::rebuild_geometry(hard::Hardware* hardware)
{
    PrimitiveObject* object = find_device_data(hardware);
    if (!object || m_vertex_count <= 0)
        return;
    hard::VertexBuffer& vertices = *object->vertices;
    vertices.set_declaration(get_material()->get_vertex_declaration_name());
    void* vertex_memory = vertices.Lock(m_vertex_count);
    if (!vertex_memory)
        return;
    // set_geometry() ties the list's size to m_vertex_count, so the bytes copied match the
    // vertices locked: 4 vertices are 80 bytes.
    std::memcpy(vertex_memory, m_vertices.data(), m_vertices.size() * sizeof(float));
    // Starting from the first vertex, which the count check above guarantees, keeps the origin out
    // of the box. Positions spanning x 10 to 30 and y 5 to 15 give (10, 5, 20, 10); z plays no
    // part.
    float left = m_vertices[0], right = m_vertices[0];
    float bottom = m_vertices[1], top = m_vertices[1];
    for (std::size_t v = 0; v < m_vertices.size(); v += kFloatsPerVertex) {
        left = std::min(left, m_vertices[v]);
        right = std::max(right, m_vertices[v]);
        bottom = std::min(bottom, m_vertices[v + 1]);
        top = std::max(top, m_vertices[v + 1]);
    }
    m_bounds = math::Rect<float>(left, bottom, right - left, top - bottom);
    vertices.Unlock();
    if (m_triangle_count > 0) {
        hard::IndexBuffer& indices = *object->indices;
        if (std::uint16_t* index_memory = indices.Lock(m_triangle_count * 3)) {
            std::memcpy(index_memory, m_indices.data(), m_indices.size() * sizeof(std::uint16_t));
            indices.Unlock();
        }
    }
    // Has to follow the assignment of m_bounds, since whoever reacts to the signal may ask
    // GetBounds() again.
    invalidate_transform();
}

bool Mesh::has_content()
{
    return m_vertex_count > 0 && m_texture && m_texture->is_loaded();
}

void Mesh::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    Renderable::fill_render_model(hardware, list);
    hard::RenderModel2D& model = *get_render_model();
    const PrimitiveObject* object = find_device_data(hardware);
    model.vertex_buffer = object ? object->vertices.get() : nullptr;
    model.index_buffer = object ? object->indices.get() : nullptr;
    model.first_primitive = 0;
    // Without device data for this hardware the buffers are null, so the primitive count must be 0
    // as well.
    model.primitive_count = object ? m_triangle_count : 0;
    model.base_vertex = 0;
    model.vertex_count = m_vertex_count;
    model.textures.resize(1);
    // The slot is reset on each fill so that no texture from an earlier frame stays in it when
    // there is no picture.
    model.textures[0] = hard::TextureSlot{};
    if (m_texture)
        m_texture->get_texture(hardware, model.textures[0]);
}

bool Mesh::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Src") {
        // A picture needs a name: an empty text, or one that names no path,
        // fails the load.
        filesystem::String path;
        if (value.empty() || value.find('\0') != std::string::npos || !converter::ParsePathString(value, path) ||
            path.str().empty())
            return false;
        set_source(path);
        return true;
    }
    return Renderable::OnAttribute(provider, name, value);
}

} // namespace vexo::lib3d::node
