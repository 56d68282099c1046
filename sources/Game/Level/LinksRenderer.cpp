// The links renderer: all links of a render list in one model per 8192.
#include "sources/Game/Level/LinksRenderer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sources/Game/Level/LinkNode.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/sprite_model.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/material/material.h"

namespace {

namespace hard = vexo::lib3d::hard;

// Floats (the last one a packed colour) per vertex: x, y, z, u, v, colour.
constexpr int kVertexDwords = 6;
// Six 4-byte values make 24 bytes. flush draws nothing when the material's declaration reports
// another stride, because WriteLink's layout would not fit it.
constexpr int kVertexStride = kVertexDwords * 4;

// A strip is three quads of two triangles, neighbours sharing an inner edge. Link 1 starts at s =
// 8, so its first triangles are 8, 9, 10 and 10, 9, 11. Link 8191 ends at index 65535, the last an
// unsigned short holds, so links must not exceed kLinksPerModel.
void WriteIndices(unsigned short* out, int links)
{
    for (int i = 0; i < links; ++i, out += LinksRenderer::kIndicesPerLink) {
        const int s = i * LinksRenderer::kVerticesPerLink;
        const int pattern[LinksRenderer::kIndicesPerLink] = {s,     s + 1, s + 2, s + 2, s + 1, s + 3,
                                                             s + 2, s + 3, s + 4, s + 4, s + 3, s + 5,
                                                             s + 4, s + 5, s + 6, s + 6, s + 5, s + 7};
        for (int k = 0; k < LinksRenderer::kIndicesPerLink; ++k)
            out[k] = static_cast<unsigned short>(pattern[k]);
    }
}

// The 8 vertices of one link.
float* WriteLink(float* out, const LinkRecord& record)
{
    const hard::SpriteModel& quad = *record.quad;
    // Vertices go in pairs from left to right: 0 and 1 on the left edge, 2 and 3 at 0.33, 4 and 5
    // at 0.66, 6 and 7 on the right edge. With a left x of 100 and a right x of 200 the even ones
    // get 100, 133, 166 and 200.
    const auto* c = quad.corners;
    const auto* uv = quad.uvs.uv;
    // Even vertices run along corner 0's row, odd ones along corner 1's.
    const float x[8] = {c[0].x,
                        c[1].x,
                        c[0].x + LinksRenderer::kFirstThird * (c[2].x - c[0].x),
                        c[1].x + LinksRenderer::kFirstThird * (c[3].x - c[1].x),
                        c[0].x + LinksRenderer::kSecondThird * (c[2].x - c[0].x),
                        c[1].x + LinksRenderer::kSecondThird * (c[3].x - c[1].x),
                        c[2].x,
                        c[3].x};
    const float y[8] = {c[0].y, c[1].y, c[0].y, c[1].y, c[3].y, c[2].y, c[3].y, c[2].y};
    const float u[8] = {uv[0].x,
                        uv[1].x,
                        uv[0].x + LinksRenderer::kFirstThird * (uv[2].x - uv[0].x),
                        uv[1].x + LinksRenderer::kFirstThird * (uv[3].x - uv[1].x),
                        uv[0].x + LinksRenderer::kSecondThird * (uv[2].x - uv[0].x),
                        uv[1].x + LinksRenderer::kSecondThird * (uv[3].x - uv[1].x),
                        uv[2].x,
                        uv[3].x};
    const float v[8] = {uv[0].y, uv[1].y, uv[0].y, uv[1].y, uv[3].y, uv[2].y, uv[3].y, uv[2].y};
    const vexo::math::Affine2D& t = quad.transform;
    for (int k = 0; k < 8; ++k) {
        // The transform is applied here, per vertex, so that links with different transforms can
        // share one buffer and one draw call. m[2] and m[5] are the translation.
        if (t.identity) {
            out[0] = x[k];
            out[1] = y[k];
        } else {
            out[0] = t.m[0] * x[k] + t.m[1] * y[k] + t.m[2];
            out[1] = t.m[3] * x[k] + t.m[4] * y[k] + t.m[5];
        }
        out[2] = 0.0f;
        out[3] = u[k];
        out[4] = v[k];
        // Vertices 0 to 3 take colour 0 and 4 to 7 colour 1, so the blend lies between the two
        // inner edges. The bytes are copied because assigning the integer to a float would convert
        // its value and lose the packed bits.
        std::memcpy(out + 5, &record.colors[k < 4 ? 0 : 1], 4);
        out += kVertexDwords;
    }
    return out;
}

} // namespace

namespace linkshaders {
const char* TexColAlphaVertex()
{
    return "texcolalphavertex";
}
const char* TexColVertex()
{
    return "texcolvertex";
}
} // namespace linkshaders

LinksBuffers::LinksBuffers() = default;

LinksBuffers::~LinksBuffers() = default;

LinksRenderer::LinksRenderer()
{
    // Called from this class's own constructor, where virtual calls already reach its
    // on_add_hardware; from a base constructor they would not.
    RegisterDependent();
}

LinksRenderer::~LinksRenderer()
{
    UnregisterDependent();
}

hard::RendererBase* LinksRenderer::Create()
{
    return new LinksRenderer;
}

// The first call decides which creator is used. The comma expression only gives the static a
// value, so that its one-time initialisation runs add_creator.
void LinksRenderer::Register(hard::RendererBase* (*creator)())
{
    // The factory lives for the whole process and a process may start the
    // game more than once (tests, tools): the kind joins it once.
    static const bool registered =
        (hard::RendererFactory::Instance().add_creator(creator ? creator : &LinksRenderer::Create), true);
    (void)registered;
}

void LinksRenderer::on_add_hardware(hard::Hardware* hardware)
{
    // Buffers need no working device to exist: they make their device
    // buffers at their first lock.
    auto buffers = std::make_unique<LinksBuffers>();
    buffers->vertices = hardware->create_vertex_buffer(1);
    buffers->indices = hardware->create_index_buffer();
    add_device_data(hardware, std::move(buffers));
}

void LinksRenderer::clear()
{
    // Drops the pointers only. The models and the written revisions stay, so an unchanged next
    // frame can draw from the vertex buffer as it is.
    m_records.clear();
}

void LinksRenderer::flush(hard::Hardware* hardware, hard::RenderList& list)
{
    const int n = static_cast<int>(m_records.size());
    if (n == 0)
        return;
    LinksBuffers* buffers = find_device_data(hardware);
    if (!buffers || !buffers->vertices || !buffers->indices)
        return;
    const LinkRecord& first = *m_records.front();
    // Drawn with the first link's picture: nothing until it is there.
    if (first.quad->textures.empty() || !first.quad->textures[0].texture ||
        !first.quad->textures[0].texture->is_loaded())
        return;

    const int perModel = std::min(n, kLinksPerModel);
    hard::IndexBuffer& indices = *buffers->indices;
    // Sized for one model, since base_vertex moves later models to their own vertices. After a
    // frame of 10 links, one of 4 keeps the indices and one of 20 writes them again from link 0.
    if (indices.get_count() < kIndicesPerLink * perModel) {
        unsigned short* out = indices.Lock(kIndicesPerLink * perModel);
        if (!out)
            return;
        WriteIndices(out, perModel);
        indices.Unlock();
    }

    if (m_models.empty()) {
        const char* shader = first.hasSeparateAlpha ? linkshaders::TexColAlphaVertex() : linkshaders::TexColVertex();
        m_models.push_back(
            std::make_shared<hard::RenderModel2D>(std::make_shared<vexo::lib3d::material::Material>(shader)));
    }
    const std::shared_ptr<vexo::lib3d::material::Material>& material = m_models.front()->material;

    hard::VertexBuffer& vertices = *buffers->vertices;
    const char* declaration = material->get_vertex_declaration_name();
    if (vertices.set_declaration(declaration) != kVertexStride)
        return;
    std::vector<std::uint64_t>& written = buffers->written;
    bool same = vertices.is_valid() && buffers->declaration == declaration &&
                written.size() == static_cast<std::size_t>(n);
    for (int i = 0; same && i < n; ++i) {
        const std::uint64_t revision = m_records[static_cast<std::size_t>(i)]->revision;
        // Order counts, because a strip's place in the buffer follows its record's index:
        // revisions 5, 7 after a frame that wrote 7, 5 force a rewrite.
        same = revision != 0 && revision == written[static_cast<std::size_t>(i)];
    }
    if (!same) {
        // Cleared before the lock: if that fails, the list stays empty, and as n is above 0 the
        // size test fails next frame and the write is tried again.
        written.clear();
        auto* out = static_cast<float*>(vertices.Lock(kVerticesPerLink * n));
        if (!out)
            return;
        for (const LinkRecord* record : m_records)
            out = WriteLink(out, *record);
        vertices.Unlock();
        for (const LinkRecord* record : m_records)
            written.push_back(record->revision);
        buffers->declaration = declaration;
    }

    const vexo::Color white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!(material->get_color() == white))
        material->set_color(white);
    // Rounded up: 10000 links need (10000 + 8191) / 8192 = 2 models. The second draws 1808 links,
    // 10848 triangles over 14464 vertices, from base vertex 65536.
    const int models = (n + kLinksPerModel - 1) / kLinksPerModel;
    // Models are added but not removed here; those left from a fuller frame stay idle because the
    // loop below stops at models. All share one material, so setting its colour once is enough.
    while (static_cast<int>(m_models.size()) < models)
        m_models.push_back(std::make_shared<hard::RenderModel2D>(material));
    for (int k = 0; k < models; ++k) {
        const int links = std::min(kLinksPerModel, n - k * kLinksPerModel);
        hard::RenderModel2D& model = *m_models[static_cast<std::size_t>(k)];
        model.depth = first.globalZ;
        model.texture_filtering = true;
        model.vertex_buffer = &vertices;
        model.index_buffer = &indices;
        model.first_primitive = 0;
        model.primitive_count = kTrianglesPerLink * links;
        model.base_vertex = k * kLinksPerModel * kVerticesPerLink;
        model.vertex_count = kVerticesPerLink * links;
        const std::size_t slots = first.hasSeparateAlpha ? 2 : 1;
        if (model.textures.size() != slots)
            model.textures.resize(slots);
        model.textures[0] = first.quad->textures[0];
        if (slots == 2)
            model.textures[1] = hard::TextureSlot{
                first.quad->textures.size() > 1 ? first.quad->textures[1].texture : nullptr, false, false};
        list.add(m_models[static_cast<std::size_t>(k)]);
    }
}
