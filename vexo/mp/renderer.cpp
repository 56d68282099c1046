/*
 * Gathers a frame's particle quads, cuts them into render models wherever drawing state changes,
 * and uploads all vertices once at the end. begin_emitter sets the target list and colour and lets
 * the emitter draw; the setters and add_quad then receive its state and quads. A batch is only a
 * range of m_quads, so models are handed to the list with offsets into a vertex buffer that flush
 * fills later. clear has to run between frames, or old quads would stay in the count and be
 * written again.
 */
#include "vexo/mp/renderer.h"

#include <cmath>
#include <cstring>

#include "platform/magic/mp.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/mp/particle_system.h"

namespace mp {

namespace {

// Floats (and one packed colour) per written vertex: x, y, z, u, v, colour.
constexpr int kVertexDwords = 6;
constexpr int kVertexStride = kVertexDwords * 4;

} // namespace

// Defined here, where the buffer types are complete; the header only declares them, and unique_ptr
// needs the full type to delete them.
RendererDependentStruct::RendererDependentStruct() = default;

RendererDependentStruct::~RendererDependentStruct() = default;

Renderer::Renderer()
{
    m_quads.reserve(kBatchQuads);
    RegisterDependent();
}

Renderer::~Renderer()
{
    UnregisterDependent();
    // Another renderer may have become current since, so the pointer is cleared only if it is this
    // one; left alone, it would dangle.
    if (ParticleSystem* system = ParticleSystem::instance(); system && system->get_current_renderer() == this)
        system->set_current_renderer(nullptr);
}

vexo::lib3d::hard::RendererBase* Renderer::Create()
{
    return new Renderer;
}

void Renderer::on_add_hardware(vexo::lib3d::hard::Hardware* hardware)
{
    auto buffers = std::make_unique<RendererDependentStruct>();
    // Hardware that is not operational still gets an entry, with null buffers, which flush_batch
    // and flush test for.
    if (hardware->is_operational()) {
        buffers->vertices = hardware->create_vertex_buffer(1);
        buffers->indices = hardware->create_index_buffer();
        if (buffers->indices) {
            // The indices fit 16 bits: the last quad, 1999, ends at vertex 7999. Quad 1 gets 4, 5,
            // 6, 6, 7, 4. Later batches reuse the same indices through base_vertex.
            if (unsigned short* index = buffers->indices->Lock(kBatchQuads * 6)) {
                for (int i = 0; i < kBatchQuads; ++i, index += 6) {
                    const auto base = static_cast<unsigned short>(4 * i);
                    index[0] = base;
                    index[1] = static_cast<unsigned short>(base + 1);
                    index[2] = static_cast<unsigned short>(base + 2);
                    index[3] = static_cast<unsigned short>(base + 2);
                    index[4] = static_cast<unsigned short>(base + 3);
                    index[5] = base;
                }
                buffers->indices->Unlock();
            }
        }
    }
    add_device_data(hardware, std::move(buffers));
}

void Renderer::clear()
{
    m_last_frame_quad_count = m_quad_count;
    m_quads.clear();
    m_first_unflushed = 0;
    m_quad_count = 0;
    // From here flush_batch overwrites the pooled models from the start, so the previous list must
    // be done with them.
    m_models_used = 0;
}

void Renderer::begin_emitter(MP_Emitter* emitter, vexo::lib3d::hard::Hardware* hardware,
                             vexo::lib3d::hard::RenderList* list, const vexo::Color& colour)
{
    m_hardware = hardware;
    m_list = list;
    if (ParticleSystem* system = ParticleSystem::instance())
        system->set_current_renderer(this);
    // The pending batch must end before m_colour changes, since flush_batch reads the current
    // members; the setters below keep the same order.
    if (std::fabs(colour.r - m_colour.r) >= kColourTolerance || std::fabs(colour.g - m_colour.g) >= kColourTolerance ||
        std::fabs(colour.b - m_colour.b) >= kColourTolerance || std::fabs(colour.a - m_colour.a) >= kColourTolerance)
        flush_batch();
    m_colour = colour;
    if (emitter)
        emitter->Render();
}

void Renderer::set_texture(vexo::lib3d::hard::TextureBase* texture)
{
    if (texture != m_texture)
        flush_batch();
    m_texture = texture;
}

void Renderer::set_depth(float depth)
{
    if (std::fabs(depth - m_depth) > kDepthTolerance)
        flush_batch();
    m_depth = depth;
}

void Renderer::set_intense(bool intense)
{
    if (intense != m_intense)
        flush_batch();
    m_intense = intense;
}

void Renderer::add_quad(const MAGIC_PARTICLE_VERTEXES& quad)
{
    if (!m_texture)
        return;
    m_quads.push_back(quad);
    ++m_quad_count;
    // Closes the batch as soon as the 2000th quad is in, so pending never exceeds what the index
    // buffer covers.
    if (m_quad_count - m_first_unflushed > kBatchQuads - 1)
        flush_batch();
}

void Renderer::flush_batch()
{
    const int pending = m_quad_count - m_first_unflushed;
    if (pending <= 0)
        return;
    const RendererDependentStruct* buffers = m_hardware ? find_device_data(m_hardware) : nullptr;
    if (m_list && buffers && buffers->vertices && buffers->indices) {
        if (m_models_used == m_pool.size())
            m_pool.push_back(std::make_shared<vexo::lib3d::hard::RenderModel2D>(
                std::make_shared<vexo::lib3d::material::Material>("texcolvertex")));
        const std::shared_ptr<vexo::lib3d::hard::RenderModel2D>& model = m_pool[m_models_used++];
        model->vertex_buffer = buffers->vertices.get();
        model->index_buffer = buffers->indices.get();
        model->first_primitive = 0;
        // With 2000 quads already flushed and 500 pending, the model starts at vertex 8000 and has
        // 1000 triangles over 2000 vertices.
        model->base_vertex = 4 * m_first_unflushed;
        model->primitive_count = 2 * pending;
        model->vertex_count = 4 * pending;
        model->depth = m_depth;
        model->blend_mode = m_intense ? vexo::lib3d::hard::BlendAlphaAdditive : vexo::lib3d::hard::BlendAlpha;
        model->texture_filtering = true;
        model->clip_rect = nullptr;
        if (model->textures.size() != 1)
            model->textures.resize(1);
        model->textures[0] = vexo::lib3d::hard::TextureSlot{m_texture, false, false};
        vexo::lib3d::material::Material& material = *model->material;
        // Alpha travels only as the material's opacity; the colour itself stays opaque.
        const vexo::Color opaque(m_colour.r, m_colour.g, m_colour.b, 1.0f);
        if (!(material.get_color() == opaque))
            material.set_color(opaque);
        if (material.get_opacity() != m_colour.a)
            material.set_opacity(m_colour.a);
        m_list->add(model);
    }
    // Advanced even when no model could be made: those quads keep their places in m_quads, so
    // later offsets still match the upload.
    m_first_unflushed = m_quad_count;
}

void Renderer::flush(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList&)
{
    // The last batch goes to m_list, as set by begin_emitter; the list argument is not used.
    flush_batch();
    if (m_quad_count == 0)
        return;
    RendererDependentStruct* buffers = find_device_data(hardware);
    if (!buffers || !buffers->vertices)
        return;
    vexo::lib3d::hard::VertexBuffer& vertices = *buffers->vertices;
    // The loop below writes exactly 24 bytes per vertex, so a declaration of another stride would
    // put every later vertex in the wrong place.
    if (vertices.set_declaration("PosTexDecC") != kVertexStride)
        return;
    auto* out = static_cast<float*>(vertices.Lock(4 * m_quad_count));
    if (!out)
        return;
    for (const MAGIC_PARTICLE_VERTEXES& quad : m_quads) {
        for (const MAGIC_VERTEX& v : quad.vertex) {
            // A corner at (10, 20) with v 0.25 is written as (10, -20, 0) with v 0.75; depth is
            // carried by the model, not by z.
            out[0] = v.x;
            out[1] = -v.y;
            out[2] = 0.0f;
            out[3] = v.u;
            out[4] = 1.0f - v.v;
            // The packed colour is copied bit for bit, as converting it to float would change its
            // bytes; all four corners share it.
            std::memcpy(out + 5, &quad.color, 4);
            out += kVertexDwords;
        }
    }
    vertices.Unlock();
}

} // namespace mp
