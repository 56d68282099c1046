// The links renderer on the memory hardware: the strip of one link, one
// model for all links of a list, the index buffer written only when it must
// grow, a frame skipped without a picture or a buffer, the buffers of a
// reset device refilled, a second model past 8192 links, and no allocation
// per frame once the largest frame was seen. Also the link node's colours
// and its hand-over to the renderer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/root.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};
} // namespace

// Counts the allocations made while g_counting is set (this program's only
// replacement of the global allocation functions).
[[gnu::noinline]] void* operator new(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using memory_hardware::Hardware;
using memory_hardware::IndexBuffer;
using memory_hardware::Manager;
using memory_hardware::MemoryHardware;
using memory_hardware::MemoryIndexBuffer;
using memory_hardware::MemoryTexture;
using memory_hardware::MemoryVertexBuffer;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::hard::RenderModel2D;
using vexo::lib3d::hard::SpriteModel;

// An index buffer whose locks can be refused.
class FlakyIndexBuffer : public MemoryIndexBuffer {
public:
    unsigned short* Lock(int count) override { return refuse ? nullptr : MemoryIndexBuffer::Lock(count); }
    bool refuse = false;
};

class FlakyHardware : public MemoryHardware {
public:
    std::unique_ptr<IndexBuffer> create_index_buffer() override
    {
        auto buffer = std::make_unique<FlakyIndexBuffer>();
        flaky.push_back(buffer.get());
        index_buffers.push_back(buffer.get());
        return buffer;
    }
    std::vector<FlakyIndexBuffer*> flaky;
};

struct Bench {
    Bench() { Manager::add_hardware(&hardware); }
    ~Bench() { Manager::remove_hardware(&hardware); }
    vexo::lib3d::hard::Creator renderers;
    Manager::Creator manager;
    FlakyHardware hardware;
};

// A quad of a link as a link node keeps it, with a loaded texture.
struct HandLink {
    explicit HandLink(MemoryTexture* texture, std::uint32_t c0 = 0xFF112233u, std::uint32_t c1 = 0xFF445566u)
    {
        const float corners[4][2] = {{-32, -8}, {-32, 8}, {32, 8}, {32, -8}};
        const float uvs[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        for (int c = 0; c < 4; ++c) {
            quad.corners[c] = {corners[c][0], corners[c][1]};
            quad.uvs.uv[c] = {uvs[c][0], uvs[c][1]};
        }
        quad.textures.assign(1, vexo::lib3d::hard::TextureSlot{texture, false, false});
        colors[0] = c0;
        colors[1] = c1;
        record.quad = &quad;
        record.colors = colors;
        record.globalZ = 11.0f;
    }
    // A copy's record points into the copy.
    HandLink(const HandLink& other) : quad(other.quad), record(other.record)
    {
        colors[0] = other.colors[0];
        colors[1] = other.colors[1];
        record.quad = &quad;
        record.colors = colors;
    }
    HandLink& operator=(const HandLink&) = delete;
    SpriteModel quad;
    std::uint32_t colors[2];
    LinkRecord record;
};

// One frame of the list: cleared, the links added, flushed.
void Frame(LinksRenderer& renderer, Hardware& hardware, RenderList& list, const std::vector<HandLink>& links,
           std::size_t count)
{
    list.entries.clear();
    renderer.clear();
    for (std::size_t i = 0; i < count; ++i)
        renderer.Add(&links[i].record);
    renderer.flush(&hardware, list);
}

// The renderer's own buffers on the hardware (render lists made here may
// hold links renderers of their own, with buffers of their own).
MemoryVertexBuffer& Vertices(LinksRenderer& renderer, Hardware& hardware)
{
    return static_cast<MemoryVertexBuffer&>(*renderer.find_device_data(&hardware)->vertices);
}
FlakyIndexBuffer& Indices(LinksRenderer& renderer, Hardware& hardware)
{
    return static_cast<FlakyIndexBuffer&>(*renderer.find_device_data(&hardware)->indices);
}

std::uint32_t ColourAt(const MemoryVertexBuffer& buffer, int v)
{
    std::uint32_t colour;
    std::memcpy(&colour, buffer.bytes.data() + static_cast<std::size_t>(v) * buffer.stride + 20, 4);
    return colour;
}

TEST(LinksRenderer, WritesTheStripOfARotatedQuad)
{
    Bench bench;
    MemoryTexture texture;
    HandLink link(&texture, 0xFF1DFF10u, 0xFFFFFF0Fu);
    // A skewed quad turned a quarter left and moved to (100, 50): x' = 100 - y, y' = x + 50.
    const float corners[4][2] = {{0, 0}, {4, 10}, {54, 12}, {50, -2}};
    const float uvs[4][2] = {{0.1f, 0.9f}, {0.15f, 0.2f}, {0.6f, 0.25f}, {0.55f, 0.85f}};
    for (int c = 0; c < 4; ++c) {
        link.quad.corners[c] = {corners[c][0], corners[c][1]};
        link.quad.uvs.uv[c] = {uvs[c][0], uvs[c][1]};
    }
    link.quad.transform = vexo::math::Affine2D(0, -1, 100, 1, 0, 50);

    LinksRenderer renderer;
    RenderList list;
    Frame(renderer, bench.hardware, list, {link}, 1);

    struct Row {
        float x, y, u, v;
        std::uint32_t colour;
    };
    const Row rows[8] = {
        {100, 50, 0.1f, 0.9f, 0xFF1DFF10u},       // corner 0
        {90, 54, 0.15f, 0.2f, 0xFF1DFF10u},       // corner 1
        {100, 67.82f, 0.265f, 0.9f, 0xFF1DFF10u}, // 0.33 along corner 0's row
        {90, 69.18f, 0.282f, 0.2f, 0xFF1DFF10u},  // 0.33 along corner 1's row
        {102, 85.64f, 0.43f, 0.85f, 0xFFFFFF0Fu}, // 0.66, y and v of corner 3
        {88, 84.36f, 0.414f, 0.25f, 0xFFFFFF0Fu}, // 0.66, y and v of corner 2
        {102, 104, 0.6f, 0.85f, 0xFFFFFF0Fu},     // x of corner 2, y of corner 3
        {88, 100, 0.55f, 0.25f, 0xFFFFFF0Fu},     // x of corner 3, y of corner 2
    };
    const MemoryVertexBuffer& vertices = Vertices(renderer, bench.hardware);
    EXPECT_EQ(vertices.declaration, "PosTexDecC");
    ASSERT_EQ(vertices.in_use, 8);
    for (int v = 0; v < 8; ++v) {
        EXPECT_NEAR(vertices.At(v, 0), rows[v].x, 1e-4) << "vertex " << v;
        EXPECT_NEAR(vertices.At(v, 1), rows[v].y, 1e-4) << "vertex " << v;
        EXPECT_EQ(vertices.At(v, 2), 0.0f);
        EXPECT_NEAR(vertices.At(v, 3), rows[v].u, 1e-5) << "vertex " << v;
        EXPECT_NEAR(vertices.At(v, 4), rows[v].v, 1e-5) << "vertex " << v;
        EXPECT_EQ(ColourAt(vertices, v), rows[v].colour) << "vertex " << v;
    }
    const MemoryIndexBuffer& indices = Indices(renderer, bench.hardware);
    ASSERT_EQ(indices.in_use, 18);
    const std::vector<unsigned short> pattern = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};
    EXPECT_EQ(std::vector<unsigned short>(indices.indices.begin(), indices.indices.begin() + 18), pattern);

    // The model: the first link's picture and depth, white, one draw.
    ASSERT_EQ(list.entries.size(), 1u);
    const auto& model = static_cast<const RenderModel2D&>(*list.entries[0]);
    EXPECT_EQ(model.material->get_shader_name().GetName(), "texcolvertex");
    EXPECT_EQ(model.material->get_color(), vexo::Color(1, 1, 1, 1));
    EXPECT_EQ(model.depth, 11.0f);
    EXPECT_TRUE(model.texture_filtering);
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_EQ(model.textures[0].texture, &texture);
    EXPECT_EQ(model.vertex_buffer, &vertices);
    EXPECT_EQ(model.index_buffer, &indices);
    EXPECT_EQ(model.primitive_count, 6);
    EXPECT_EQ(model.vertex_count, 8);
    EXPECT_EQ(model.base_vertex, 0);
    EXPECT_EQ(model.first_primitive, 0);
}

TEST(LinksRenderer, OneModelForAllLinksAndIndicesWrittenOnlyToGrow)
{
    Bench bench;
    MemoryTexture texture;
    std::vector<HandLink> links;
    for (int i = 0; i < 3; ++i)
        links.emplace_back(&texture);
    // Later links translated apart: each writes its own 8 vertices.
    for (int i = 0; i < 3; ++i)
        links[i].quad.transform = vexo::math::Affine2D(1, 0, 100.0f * i, 0, 1, 0);
    LinksRenderer renderer;
    RenderList list;

    Frame(renderer, bench.hardware, list, links, 0);
    EXPECT_TRUE(list.entries.empty()); // no links: no model, buffers untouched
    EXPECT_EQ(Vertices(renderer, bench.hardware).locks, 0);
    EXPECT_EQ(Indices(renderer, bench.hardware).locks, 0);

    Frame(renderer, bench.hardware, list, links, 3);
    ASSERT_EQ(list.entries.size(), 1u);
    const RenderModel2D* model = renderer.GetModels().front().get();
    EXPECT_EQ(list.entries[0].get(), model);
    EXPECT_EQ(model->primitive_count, 18);
    EXPECT_EQ(model->vertex_count, 24);
    EXPECT_EQ(Indices(renderer, bench.hardware).get_count(), 54);
    EXPECT_EQ(Indices(renderer, bench.hardware).indices[53], 23);
    EXPECT_EQ(Vertices(renderer, bench.hardware).in_use, 24);
    EXPECT_NEAR(Vertices(renderer, bench.hardware).At(16, 0), 168.0f, 1e-4); // third link's corner 0

    Frame(renderer, bench.hardware, list, links, 2);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].get(), model); // made once
    EXPECT_EQ(model->primitive_count, 12);
    EXPECT_EQ(model->vertex_count, 16);
    EXPECT_EQ(Indices(renderer, bench.hardware).locks, 1); // no rewrite
    EXPECT_EQ(Vertices(renderer, bench.hardware).locks, 2);
}

TEST(LinksRenderer, SkipsAFrameWithoutPictureOrBufferAndRefillsAfterAReset)
{
    Bench bench;
    MemoryTexture texture;
    std::vector<HandLink> links(2, HandLink(&texture));
    LinksRenderer renderer;
    RenderList list;

    // The first link's picture is not there yet: no model.
    links[0].quad.textures[0].texture = nullptr;
    Frame(renderer, bench.hardware, list, links, 2);
    EXPECT_TRUE(list.entries.empty());
    links[0].quad.textures[0].texture = &texture;

    // A refused index lock skips the frame; the next one draws.
    Indices(renderer, bench.hardware).refuse = true;
    Frame(renderer, bench.hardware, list, links, 2);
    EXPECT_TRUE(list.entries.empty());
    Indices(renderer, bench.hardware).refuse = false;
    Frame(renderer, bench.hardware, list, links, 2);
    EXPECT_EQ(list.entries.size(), 1u);

    // A reset removes and adds the device: new, empty buffers, refilled.
    Manager::remove_hardware(&bench.hardware);
    Manager::add_hardware(&bench.hardware);
    FlakyIndexBuffer& renewed = Indices(renderer, bench.hardware);
    EXPECT_EQ(renewed.get_count(), 0);
    Frame(renderer, bench.hardware, list, links, 2);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(renewed.get_count(), 36);
    EXPECT_EQ(renewed.locks, 1);
    EXPECT_EQ(list.entries[0]->index_buffer, &renewed);
    EXPECT_EQ(list.entries[0]->vertex_buffer, &Vertices(renderer, bench.hardware));
}

TEST(LinksRenderer, AnAlphaCompanionTakesTheAlphaShaderAndASecondSlot)
{
    Bench bench;
    MemoryTexture texture, alpha;
    HandLink link(&texture);
    link.record.hasSeparateAlpha = true;
    link.quad.textures.push_back(vexo::lib3d::hard::TextureSlot{&alpha, false, false});
    LinksRenderer renderer;
    RenderList list;
    Frame(renderer, bench.hardware, list, {link}, 1);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0]->material->get_shader_name().GetName(), "texcolalphavertex");
    ASSERT_EQ(list.entries[0]->textures.size(), 2u);
    EXPECT_EQ(list.entries[0]->textures[0].texture, &texture);
    EXPECT_EQ(list.entries[0]->textures[1].texture, &alpha);
}

TEST(LinksRenderer, PastEightThousandLinksASecondModelStartsAtBaseVertex65536)
{
    Bench bench;
    MemoryTexture texture;
    std::vector<HandLink> links(8193, HandLink(&texture));
    LinksRenderer renderer;
    RenderList list;
    Frame(renderer, bench.hardware, list, links, 8193);
    ASSERT_EQ(list.entries.size(), 2u);
    const auto& first = *list.entries[0];
    const auto& second = *list.entries[1];
    EXPECT_EQ(first.primitive_count, 6 * 8192);
    EXPECT_EQ(first.vertex_count, 65536);
    EXPECT_EQ(first.base_vertex, 0);
    EXPECT_EQ(second.primitive_count, 6);
    EXPECT_EQ(second.vertex_count, 8);
    EXPECT_EQ(second.base_vertex, 65536);
    EXPECT_EQ(second.first_primitive, 0);
    EXPECT_EQ(second.index_buffer, first.index_buffer);
    EXPECT_EQ(second.material, first.material);
    // The indices of 8192 links, never wrapped past 16 bits.
    MemoryIndexBuffer& indices = Indices(renderer, bench.hardware);
    EXPECT_EQ(indices.get_count(), 18 * 8192);
    EXPECT_EQ(indices.indices[18 * 8192 - 1], 65535);
    EXPECT_EQ(Vertices(renderer, bench.hardware).in_use, 8 * 8193);

    // Back to one model: the second is no longer added.
    Frame(renderer, bench.hardware, list, links, 5);
    EXPECT_EQ(list.entries.size(), 1u);
}

// Records that keep their revisions, as many as last time, are drawn from
// the vertex buffer as it is; any other frame writes it anew.
TEST(LinksRenderer, WritesTheVerticesOnlyWhenALinkMayHaveChanged)
{
    Bench bench;
    MemoryTexture texture;
    std::vector<HandLink> links(3, HandLink(&texture));
    for (std::size_t i = 0; i < links.size(); ++i) {
        links[i].record.revision = 10 + i;
        links[i].quad.transform = vexo::math::Affine2D(1, 0, 100.0f * static_cast<float>(i), 0, 1, 0);
    }
    LinksRenderer renderer;
    RenderList list;
    const auto locksAfter = [&](std::size_t count) {
        Frame(renderer, bench.hardware, list, links, count);
        EXPECT_EQ(list.entries.size(), 1u);
        EXPECT_EQ(list.entries[0]->vertex_count, static_cast<int>(8 * count));
        return Vertices(renderer, bench.hardware).locks;
    };
    EXPECT_EQ(locksAfter(3), 1);
    EXPECT_EQ(locksAfter(3), 1); // nothing changed
    EXPECT_EQ(locksAfter(3), 1);
    EXPECT_NEAR(Vertices(renderer, bench.hardware).At(16, 0), 168.0f, 1e-4);

    links[2].quad.transform = vexo::math::Affine2D(1, 0, 500.0f, 0, 1, 0);
    links[2].record.revision = 20;
    EXPECT_EQ(locksAfter(3), 2); // a moved link
    EXPECT_NEAR(Vertices(renderer, bench.hardware).At(16, 0), 468.0f, 1e-4);
    EXPECT_EQ(locksAfter(3), 2);
    EXPECT_EQ(locksAfter(2), 3); // fewer links
    EXPECT_EQ(locksAfter(3), 4); // more again
    EXPECT_EQ(locksAfter(3), 4);
    std::swap(links[0].record.revision, links[1].record.revision);
    EXPECT_EQ(locksAfter(3), 5); // the same links in another order
    links[1].record.revision = 0;
    EXPECT_EQ(locksAfter(3), 6); // a link that keeps no revision
    EXPECT_EQ(locksAfter(3), 7);
    links[1].record.revision = 30;
    EXPECT_EQ(locksAfter(3), 8);
    EXPECT_EQ(locksAfter(3), 8);

    // A reset device has new, empty buffers.
    Manager::remove_hardware(&bench.hardware);
    Manager::add_hardware(&bench.hardware);
    EXPECT_EQ(locksAfter(3), 1);
    EXPECT_NEAR(Vertices(renderer, bench.hardware).At(16, 0), 468.0f, 1e-4);
}

TEST(LinksRenderer, AllocatesNothingPerFrameOnceTheLargestFrameWasSeen)
{
    Bench bench;
    MemoryTexture texture;
    std::vector<HandLink> links(100, HandLink(&texture));
    LinksRenderer renderer;
    RenderList list;
    Frame(renderer, bench.hardware, list, links, 100);
    g_allocations = 0;
    g_counting = true;
    for (int frame = 0; frame < 10; ++frame)
        Frame(renderer, bench.hardware, list, links, frame % 2 ? 100 : 60);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(list.entries.size(), 1u);
}

TEST(LinkNode, PacksItsColoursAsOpaqueArgb)
{
    struct Case {
        vexo::Color colour;
        std::uint32_t packed;
    };
    const Case cases[] = {
        {{29 / 255.0f, 1.0f, 16 / 255.0f, 1.0f}, 0xFF1DFF10u}, // candy 0's link colour
        {{1.0f, 1.0f, 15 / 255.0f, 0.0f}, 0xFFFFFF0Fu},        // the colour's alpha is not used
        {{0.999f, 0.5f, 0.0f, 1.0f}, 0xFFFE7F00u},             // truncated toward zero
        {{1.5f, -0.5f, 2.0f, 1.0f}, 0xFF7E81FEu},              // low 8 bits of 382, -127, 510
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackLinkColor(c.colour), c.packed) << std::hex << c.packed;

    vexo::lib3d::Creator scene;
    LinkNode node(vexo::Atom("Link"), nullptr);
    EXPECT_EQ(node.GetColor(0), 0xFFFFFFFFu);
    node.SetColors({1, 0, 0, 1}, {0, 0, 1, 1});
    EXPECT_EQ(node.GetColor(0), 0xFFFF0000u);
    EXPECT_EQ(node.GetColor(1), 0xFF0000FFu);
    EXPECT_EQ(node.GetRecord().colors[1], 0xFF0000FFu);
}

TEST(LinkNode, HandsAVisibleNodesRecordToTheLinksRendererOnly)
{
    // The scene service brings the rendering services with it.
    vexo::lib3d::Creator scene;
    struct Added {
        Added() { Manager::add_hardware(&hardware); }
        ~Added() { Manager::remove_hardware(&hardware); }
        MemoryHardware hardware;
    } bench;
    LinksRenderer::Register();
    vexo::lib3d::node::Root root(vexo::Atom("Root"));
    auto* node = new LinkNode(vexo::Atom("Link"), &root);
    node->Z = 11.0f;
    node->Position = {10.0f, 20.0f};
    RenderList list;
    auto* links = list.get_renderer<LinksRenderer>();
    ASSERT_NE(links, nullptr);
    auto* batch = list.get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>();

    node->fill_render_model(&bench.hardware, list);
    EXPECT_EQ(links->GetRecordCount(), 1u);
    EXPECT_EQ(node->GetRecord().globalZ, 11.0f);
    EXPECT_EQ(node->GetRecord().quad->transform.m[2], 10.0f);
    EXPECT_EQ(node->GetRecord().quad->transform.m[5], 20.0f);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->get_batch_count(), 0u);

    list.clear();
    node->Visibility = false;
    node->fill_render_model(&bench.hardware, list);
    EXPECT_EQ(links->GetRecordCount(), 0u);
}

} // namespace
