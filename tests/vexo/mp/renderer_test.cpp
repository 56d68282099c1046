// The particle renderer on a memory hardware: where batches end, the models
// they become, the static index buffer, the one vertex upload per frame and
// the vertices it writes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/support/particle_support.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/mp/renderer.h"

namespace {

using memory_hardware::MemoryTexture;
using memory_hardware::MemoryVertexBuffer;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::hard::RenderModel;

// The corners run round the square, so the index pattern 0 1 2, 2 3 0 cuts it into two triangles
// along the 0-2 diagonal. The texture's v goes from 0.75 to 1.0, which the renderer's 1 - v turns
// into 0.25 and 0.0.
MAGIC_PARTICLE_VERTEXES Quad(float x, float y, std::uint32_t colour = 0xFF102030u)
{
    MAGIC_PARTICLE_VERTEXES q;
    q.vertex[0] = {x, y, 0.25f, 0.75f};
    q.vertex[1] = {x + 1, y, 0.5f, 0.75f};
    q.vertex[2] = {x + 1, y + 1, 0.5f, 1.0f};
    q.vertex[3] = {x, y + 1, 0.25f, 1.0f};
    q.color = colour;
    return q;
}

// Member order matters: the setup's hardware has to exist before the list and its renderer, and
// the renderer is a reference into the list, so it is valid only as long as the list is.
struct RendererTest : testing::Test {
    particle_support::Setup setup;
    std::unique_ptr<RenderList> list = std::make_unique<RenderList>();
    mp::Renderer& renderer = *list->get_renderer<mp::Renderer>();
    MemoryTexture atlas;
    MemoryTexture other;

    void SetUp() override { list->clear(); }
    // An emitter's start as the atlas callbacks make it.
    void begin(vexo::lib3d::hard::TextureBase* texture, float depth, bool intense = false,
               vexo::Color colour = vexo::Color(1, 1, 1, 1))
    {
        // The colour is state of the batch and ends up in the model's material; the quads keep
        // their own vertex colours. Texture, depth and blending follow, and a change in one of
        // them from the previous emitter starts a new batch.
        renderer.begin_emitter(nullptr, &setup.hardware, list.get(), colour);
        renderer.set_texture(texture);
        renderer.set_depth(depth);
        renderer.set_intense(intense);
    }
    // All quads share the state set by begin(), so within one call only the batch size limit can
    // split them.
    void quads(int count)
    {
        for (int i = 0; i < count; ++i)
            renderer.add_quad(Quad(static_cast<float>(i), 0));
    }
    // Dereferences both the device data and its vertex buffer, so it may be called only while the
    // hardware has buffers. The test without a device goes through find_device_data instead.
    MemoryVertexBuffer& vertices() const
    {
        return static_cast<MemoryVertexBuffer&>(*renderer.find_device_data(&setup.hardware)->vertices);
    }
    const RenderModel& model(std::size_t i) const { return *list->entries.at(i); }
};

TEST_F(RendererTest, EveryListHasOneParticleRendererWithAStaticIndexBuffer)
{
    ASSERT_NE(list->get_renderer<mp::Renderer>(), nullptr);
    const auto* buffers = renderer.find_device_data(&setup.hardware);
    ASSERT_NE(buffers, nullptr);
    auto& indices = static_cast<particle_support::MemoryIndexBuffer&>(*buffers->indices);
    // One full batch is 2000 quads of 6 indices, 12000 in all. The highest vertex they name is
    // 7999, well within 16 bits, and the single lock shows that they are written once.
    ASSERT_EQ(indices.indices.size(), 12000u);
    EXPECT_EQ(indices.locks, 1);
    // The last quad is number 1999: its indices start at 6 * 1999 = 11994 and its vertices at 4 *
    // 1999 = 7996.
    const unsigned short last[6] = {7996, 7997, 7998, 7998, 7999, 7996};
    EXPECT_EQ(std::memcmp(&indices.indices[11994], last, sizeof last), 0);
    const unsigned short first[6] = {0, 1, 2, 2, 3, 0};
    EXPECT_EQ(std::memcmp(&indices.indices[0], first, sizeof first), 0);
}

// With one unchanging state only the limit of 2000 quads ends a batch: 4500 becomes 2000 + 2000 +
// 500.
TEST_F(RendererTest, FourThousandFiveHundredQuadsMakeThreeBatchesFromOneUpload)
{
    begin(&atlas, 0);
    quads(4500);
    list->flush_renderers(&setup.hardware);
    ASSERT_EQ(list->entries.size(), 3u);
    const int counts[3] = {2000, 2000, 500};
    for (std::size_t i = 0; i < 3; ++i) {
        // Each batch reuses the index buffer from its start and moves the base vertex instead, by
        // 2000 * 4 = 8000 vertices. That is how 18000 vertices are reached with indices that stop
        // at 7999.
        EXPECT_EQ(model(i).base_vertex, static_cast<int>(8000 * i));
        EXPECT_EQ(model(i).primitive_count, 2 * counts[i]);
        EXPECT_EQ(model(i).vertex_count, 4 * counts[i]);
        EXPECT_EQ(model(i).first_primitive, 0);
        EXPECT_EQ(model(i).vertex_buffer, &vertices());
        EXPECT_EQ(model(i).textures.at(0).texture, &atlas);
    }
    // The batches lie one after another in the same buffer, filled under a single lock: 4500 * 4 =
    // 18000 vertices.
    EXPECT_EQ(vertices().locks, 1);
    EXPECT_EQ(vertices().in_use, 18000);
    EXPECT_EQ(vertices().declaration, "PosTexDecC");

    // The next list starts empty and remembers the last frame's count.
    list->clear();
    EXPECT_EQ(renderer.get_quad_count(), 0);
    EXPECT_EQ(renderer.get_last_frame_quad_count(), 4500);
}

TEST_F(RendererTest, BatchesEndWhereTextureDepthColourOrBlendingChange)
{
    struct Case {
        const char* what;
        vexo::lib3d::hard::TextureBase* texture;
        float depth;
        bool intense;
        vexo::Color colour;
        std::size_t models;
    };
    const vexo::Color white(1, 1, 1, 1);
    // Each row is a second emitter following one at depth 0, opaque white and not intense; 1 model
    // means that they were joined. As a float, 1 - 5e-8 lies 2^-24 below 1 and still joins, while
    // a difference of exactly 2^-23 already splits, so the limit itself counts as a change.
    const Case cases[] = {
        {"all alike", &atlas, 0.0f, false, white, 1},
        {"depth within 0.01", &atlas, 0.005f, false, white, 1},
        {"depth beyond 0.01", &atlas, 0.02f, false, white, 2},
        {"another texture", &other, 0.0f, false, white, 2},
        {"intense", &atlas, 0.0f, true, white, 2},
        {"colour below 2^-23", &atlas, 0.0f, false, vexo::Color(1, 1, 1, 1.0f - 5e-8f), 1},
        {"colour at 2^-23", &atlas, 0.0f, false, vexo::Color(1, 1.0f - 1.1920929e-7f, 1, 1), 2},
        {"opacity", &atlas, 0.0f, false, vexo::Color(1, 1, 1, 0.5f), 2},
    };
    for (const Case& c : cases) {
        // Without this the models of the earlier rows would still be counted.
        list->clear();
        begin(&atlas, 0.0f, false, white);
        quads(3);
        begin(c.texture, c.depth, c.intense, c.colour);
        quads(2);
        list->flush_renderers(&setup.hardware);
        EXPECT_EQ(list->entries.size(), c.models) << c.what;
    }
}

TEST_F(RendererTest, ModelsCarryBlendingDepthColourAndOpacity)
{
    // The two emitters differ in blending alone, which is enough to give two models.
    begin(&atlas, 3.0f, true, vexo::Color(0.5f, 0.25f, 1, 0.75f));
    quads(2);
    begin(&atlas, 3.0f, false, vexo::Color(0.5f, 0.25f, 1, 0.75f));
    quads(1);
    list->flush_renderers(&setup.hardware);
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_EQ(model(0).blend_mode, 3);
    EXPECT_EQ(model(1).blend_mode, 0);
    // The first batch's two quads take vertices 0 to 7.
    EXPECT_EQ(model(1).base_vertex, 8);
    EXPECT_EQ(model(0).depth, 3.0f);
    const auto& material = *model(0).material;
    EXPECT_EQ(material.get_shader_name(), vexo::Atom("texcolvertex"));
    // The emitter's alpha is taken out of the colour and becomes the material's opacity, leaving
    // alpha 1 behind.
    EXPECT_EQ(material.get_color(), vexo::Color(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(material.get_opacity(), 0.75f);
    EXPECT_EQ(model(0).bounds.radius, 0.0f); // never culled
}

TEST_F(RendererTest, VerticesAreWrittenYUpWithTexturesFromTheBottom)
{
    begin(&atlas, 0);
    MAGIC_PARTICLE_VERTEXES q = Quad(0, 0, 0x80FF4020u);
    // Unequal x and y show that only y changes its sign.
    q.vertex[0] = {10, 20, 0.25f, 0.75f};
    renderer.add_quad(q);
    list->flush_renderers(&setup.hardware);
    const MemoryVertexBuffer& v = vertices();
    EXPECT_EQ(v.At(0, 0), 10.0f);
    EXPECT_EQ(v.At(0, 1), -20.0f);
    EXPECT_EQ(v.At(0, 2), 0.0f);
    EXPECT_EQ(v.At(0, 3), 0.25f);
    // The written v is 1 - 0.75.
    EXPECT_EQ(v.At(0, 4), 0.25f);
    std::uint32_t colour = 0;
    // The colour follows five floats (x, y, z, u, v), hence byte 20. It is copied as raw bits
    // because At() reads floats.
    std::memcpy(&colour, v.bytes.data() + 20, 4);
    EXPECT_EQ(colour, 0x80FF4020u);
    EXPECT_EQ(v.At(2, 1), -1.0f); // the third corner, y 1 down: -1 up
    EXPECT_EQ(v.At(2, 4), 0.0f);
}

TEST_F(RendererTest, QuadsWithoutAnAtlasTextureAndHardwaresWithoutADeviceDrawNothing)
{
    // Quads added under a null texture are dropped before the upload, so the vertex buffer is not
    // even locked.
    begin(nullptr, 0);
    quads(5);
    list->flush_renderers(&setup.hardware);
    EXPECT_TRUE(list->entries.empty());
    EXPECT_EQ(vertices().locks, 0);

    // A hardware added without its device gets no buffers: nothing is drawn on it.
    setup.hardware.operational = false;
    // Removing and adding the hardware makes the renderer set up its device data afresh. The entry
    // then exists but holds no vertex buffer, and flushing has to cope with that.
    memory_hardware::Manager::remove_hardware(&setup.hardware);
    memory_hardware::Manager::add_hardware(&setup.hardware);
    ASSERT_NE(renderer.find_device_data(&setup.hardware), nullptr);
    EXPECT_EQ(renderer.find_device_data(&setup.hardware)->vertices, nullptr);
    list->clear();
    begin(&atlas, 0);
    quads(5);
    list->flush_renderers(&setup.hardware);
    EXPECT_TRUE(list->entries.empty());
    RenderList cold; // made meanwhile: nothing for that hardware at all
    EXPECT_EQ(cold.get_renderer<mp::Renderer>()->find_device_data(&setup.hardware), nullptr);
    setup.hardware.operational = true;
}

} // namespace
