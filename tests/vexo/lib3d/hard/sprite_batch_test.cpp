/*
 * Checks how sprites become draw calls, using a hardware that keeps its vertex buffers in memory.
 * add_sprite() files a sprite in a batch chosen by its first texture. Flushing then gathers alike
 * sprites of a batch into runs, writes six world-space vertices per sprite into the batch's
 * buffer, and adds one pooled model per run to the list's entries. A frame therefore goes add,
 * flush, then sort or inspect, with clear() before the next one. The tests read both ends: the
 * models in the list and the bytes in the buffers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/material.h"

namespace {

using memory_hardware::MemoryTexture;
using memory_hardware::MemoryVertexBuffer;
using vexo::Color;
using vexo::lib3d::hard::AreAlike;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::hard::RenderModel;
using vexo::lib3d::hard::RenderModel2D;
using vexo::lib3d::hard::SpriteBatchRenderer;
using vexo::lib3d::hard::SpriteModel;
using vexo::lib3d::hard::TextureBase;
using vexo::lib3d::hard::TextureSlot;
using vexo::math::Affine2D;

// A w x h quad at (x, y) showing the whole texture.
SpriteModel SpriteQuad(TextureBase* texture, float x, float y, float w, float h, float depth = 0)
{
    // Corner i and uv i belong together, and the vertex test's tables rely on this order. Each
    // quad has a material of its own, so a test can change one sprite's material without touching
    // another's.
    SpriteModel s;
    s.corners[0] = {x, y};
    s.corners[1] = {x, y + h};
    s.corners[2] = {x + w, y + h};
    s.corners[3] = {x + w, y};
    s.uvs.uv[0] = {0, 0};
    s.uvs.uv[1] = {0, 1};
    s.uvs.uv[2] = {1, 1};
    s.uvs.uv[3] = {1, 0};
    s.textures.push_back(TextureSlot{texture, false, true});
    s.depth = depth;
    s.transform = Affine2D(); // identity, flagged
    return s;
}

struct SpriteBatchTest : ::testing::Test {
    SpriteBatchRenderer& renderer() { return *list->get_renderer<SpriteBatchRenderer>(); }
    void flush() { list->flush_renderers(&setup.hardware); }
    RenderModel2D& model(std::size_t i) { return static_cast<RenderModel2D&>(*list->entries.at(i)); }
    // The vertex buffers the sprite batches made, in the order they made
    // them. A list's other renderers may hold buffers of their own on the
    // hardware from the moment the list is made (which renderers a list
    // gets depends on the services the process made before, as the
    // particles'): those were there before any sprite came.
    std::vector<MemoryVertexBuffer*> batchBuffers() const
    {
        return {setup.hardware.buffers.begin() + static_cast<std::ptrdiff_t>(listBuffers),
                setup.hardware.buffers.end()};
    }

    // Members are built in this order and destroyed in reverse: the hardware must exist before the
    // list is made, and the list goes before the textures and the hardware.
    memory_hardware::Setup setup;
    MemoryTexture texture;
    MemoryTexture other;
    std::unique_ptr<RenderList> list = std::make_unique<RenderList>();
    // Must stay below list, since it counts the buffers that making the list has already put on
    // the hardware.
    const std::size_t listBuffers = setup.hardware.buffers.size();
};

TEST_F(SpriteBatchTest, AlikeSpritesBecomeOneDraw)
{
    std::vector<SpriteModel> sprites;
    for (int i = 0; i < 3; ++i)
        sprites.push_back(SpriteQuad(&texture, 10.0f * i, 0, 8, 8));
    for (const SpriteModel& s : sprites)
        renderer().add_sprite(s);
    flush();

    ASSERT_EQ(list->entries.size(), 1u);
    const RenderModel2D& m = model(0);
    EXPECT_EQ(m.base_vertex, 0);
    // Three sprites of two triangles each. No corners are shared through an index buffer, so that
    // makes 6 * 3 = 18 vertices.
    EXPECT_EQ(m.primitive_count, 6);
    EXPECT_EQ(m.first_primitive, 0);
    EXPECT_EQ(m.vertex_count, 18);
    EXPECT_EQ(m.index_buffer, nullptr);
    // The run takes the material object of its last sprite; alike materials are equal in value, so
    // the choice does not change the picture.
    EXPECT_EQ(m.material, sprites[2].material);
    ASSERT_EQ(m.textures.size(), 1u);
    EXPECT_EQ(m.textures[0].texture, &texture);
    // The vertices are already in world space, so a transform here would be applied twice.
    EXPECT_TRUE(m.transform.identity);
    EXPECT_EQ(m.bounds.radius, 0);
    EXPECT_EQ(m.blend_mode, 0);
    EXPECT_EQ(m.clip_rect, nullptr);

    ASSERT_EQ(batchBuffers().size(), 1u);
    const MemoryVertexBuffer& buffer = *batchBuffers()[0];
    EXPECT_EQ(m.vertex_buffer, &buffer);
    EXPECT_EQ(buffer.declaration, "PosTexDec");
    EXPECT_EQ(buffer.in_use, 18);
}

TEST_F(SpriteBatchTest, DifferentDepthsOrMaterialsSplitIntoRunsOnOneBuffer)
{
    SpriteModel near = SpriteQuad(&texture, 0, 0, 8, 8, 1);
    SpriteModel far = SpriteQuad(&texture, 0, 0, 8, 8, 2);
    SpriteModel nearAgain = SpriteQuad(&texture, 20, 0, 8, 8, 1);
    SpriteModel red = SpriteQuad(&texture, 40, 0, 8, 8, 1);
    red.material->set_color(Color(1, 0, 0, 1));
    for (const SpriteModel* s : {&near, &far, &nearAgain, &red})
        renderer().add_sprite(*s);
    flush();

    // Groups in the order of their first sprite: depth 1 (two), depth 2, red.
    ASSERT_EQ(list->entries.size(), 3u);
    // near and nearAgain share a run although far was added between them: 2 * 6 = 12 vertices. The
    // far run starts at vertex 12, which is primitive 12 / 3 = 4, and red follows at 18.
    EXPECT_EQ(model(0).base_vertex, 0);
    EXPECT_EQ(model(0).vertex_count, 12);
    EXPECT_FLOAT_EQ(model(0).depth, 1);
    EXPECT_EQ(model(1).base_vertex, 12);
    EXPECT_EQ(model(1).first_primitive, 4);
    EXPECT_EQ(model(1).primitive_count, 2);
    EXPECT_FLOAT_EQ(model(1).depth, 2);
    EXPECT_EQ(model(2).base_vertex, 18);
    EXPECT_EQ(model(2).material, red.material);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(model(i).vertex_buffer, batchBuffers().at(0));
    EXPECT_EQ(batchBuffers().size(), 1u);

    // Sorted, the far run draws first.
    list->sort();
    // Flushing does not order by depth; sort() does, and depth 2 is farther from the camera at 0.
    EXPECT_EQ(list->get_sort_records().front().index, 1);
}

TEST_F(SpriteBatchTest, FirstTexturesPickTheBatch)
{
    SpriteModel a = SpriteQuad(&texture, 0, 0, 8, 8);
    SpriteModel b = SpriteQuad(&other, 0, 0, 8, 8);
    SpriteModel c = SpriteQuad(&texture, 0, 0, 8, 8);
    c.textures[0].wrap = true; // same batch, but not alike
    for (const SpriteModel* s : {&a, &b, &c})
        renderer().add_sprite(*s);
    EXPECT_EQ(renderer().get_batch_count(), 2u);
    flush();
    ASSERT_EQ(list->entries.size(), 3u);
    ASSERT_EQ(batchBuffers().size(), 2u);
    // Flushing goes batch by batch, so c, though added last, comes before b: entries 0 and 1 are a
    // and c on the first buffer, entry 2 is b on the second.
    EXPECT_EQ(model(0).vertex_buffer, batchBuffers()[0]);
    EXPECT_EQ(model(1).vertex_buffer, batchBuffers()[0]);
    EXPECT_EQ(model(1).base_vertex, 6);
    EXPECT_TRUE(model(1).textures[0].wrap);
    EXPECT_EQ(model(2).vertex_buffer, batchBuffers()[1]);
    EXPECT_EQ(model(2).textures[0].texture, &other);

    // A sprite without a texture slot has no batch.
    SpriteModel bare;
    renderer().add_sprite(bare);
    EXPECT_EQ(renderer().get_batch_count(), 2u);
}

TEST_F(SpriteBatchTest, CornersGoToWorldSpaceWithTheHalfPixelOffset)
{
    SpriteModel plain = SpriteQuad(&texture, 10, 20, 30, 40);
    SpriteModel moved = SpriteQuad(&texture, 10, 20, 30, 40);
    // Maps (x, y) to (-y + 100, x + 200), so corner (10, 20) lands on (80, 210) and is stored as
    // (79.5, 210.5). The half-pixel offset has to come after the transform; added before it, the
    // turn would rotate the offset too and give 209.5 for y.
    moved.transform = Affine2D(0, -1, 100, 1, 0, 200); // a quarter turn, then a move
    // A second layer is carried but never written: the layout holds one set.
    moved.uvs.count = 8;
    for (int i = 4; i < 8; ++i)
        moved.uvs.uv[i] = {9, 9};
    renderer().add_sprite(plain);
    renderer().add_sprite(moved);
    flush();

    const MemoryVertexBuffer& b = *batchBuffers().at(0);
    // Five floats of four bytes each: x, y, z, u, v.
    ASSERT_EQ(b.stride, 20);
    ASSERT_EQ(b.in_use, 12);
    // Vertices c0, c1, c2, c3, c0, c2: x - 0.5, y + 0.5, 0, u, v.
    const float plainXY[4][2] = {{10, 20}, {10, 60}, {40, 60}, {40, 20}};
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Two triangles, 0 1 2 and 3 0 2, sharing the diagonal between corners 0 and 2.
    const int order[6] = {0, 1, 2, 3, 0, 2};
    for (int v = 0; v < 6; ++v) {
        const int c = order[v];
        EXPECT_FLOAT_EQ(b.At(v, 0), plainXY[c][0] - 0.5f) << v;
        EXPECT_FLOAT_EQ(b.At(v, 1), plainXY[c][1] + 0.5f) << v;
        EXPECT_FLOAT_EQ(b.At(v, 2), 0) << v;
        EXPECT_FLOAT_EQ(b.At(v, 3), uv[c][0]) << v;
        EXPECT_FLOAT_EQ(b.At(v, 4), uv[c][1]) << v;
        // (x, y) -> (-y + 100, x + 200)
        EXPECT_FLOAT_EQ(b.At(6 + v, 0), -plainXY[c][1] + 100 - 0.5f) << v;
        EXPECT_FLOAT_EQ(b.At(6 + v, 1), plainXY[c][0] + 200 + 0.5f) << v;
        EXPECT_FLOAT_EQ(b.At(6 + v, 3), uv[c][0]) << v;
    }
    EXPECT_EQ(b.bytes.size(), 12u * 20u);
}

TEST_F(SpriteBatchTest, ManyRunsGrowThePoolWhichLaterFramesReuse)
{
    std::vector<SpriteModel> sprites;
    for (int i = 0; i < 130; ++i)
        sprites.push_back(SpriteQuad(&texture, 0, 0, 1, 1, static_cast<float>(i)));
    for (int frame = 0; frame < 2; ++frame) {
        list->clear();
        for (const SpriteModel& s : sprites)
            renderer().add_sprite(s);
        flush();
        ASSERT_EQ(list->entries.size(), 130u);
        // Each sprite has its own depth, so there are 130 runs and as many pooled models. The
        // count staying at 130 in the second frame shows that models are reused and not added.
        EXPECT_EQ(renderer().find_batch(&texture)->get_pool_size(), 130u);
        EXPECT_EQ(model(129).base_vertex, 129 * 6);
    }
    const RenderModel* first = list->entries[0].get();
    list->clear();
    renderer().add_sprite(sprites[5]);
    flush();
    EXPECT_EQ(list->entries.at(0).get(), first); // pool entry 0 again
}

TEST_F(SpriteBatchTest, AFrameWithoutSpritesAddsNothing)
{
    SpriteModel s = SpriteQuad(&texture, 0, 0, 1, 1);
    renderer().add_sprite(s);
    flush();
    EXPECT_EQ(list->entries.size(), 1u);
    list->clear();
    flush();
    EXPECT_TRUE(list->entries.empty());
    EXPECT_EQ(renderer().get_batch_count(), 1u);
    // The batch and its buffer outlive the frame, but with no sprites the buffer is not locked
    // again; the one lock is from the first flush.
    EXPECT_EQ(batchBuffers().at(0)->locks, 1);
}

TEST_F(SpriteBatchTest, AHardwareWithoutABufferDrawsNothing)
{
    SpriteModel s = SpriteQuad(&texture, 0, 0, 1, 1);
    renderer().add_sprite(s);
    memory_hardware::MemoryHardware stranger;
    // The batch has no vertex buffer for this hardware, so the flush must skip it quietly and add
    // no entry that would point to a null buffer.
    list->flush_renderers(&stranger);
    EXPECT_TRUE(list->entries.empty());
}

TEST_F(SpriteBatchTest, AlikeComparesMaterialsByValue)
{
    SpriteModel a = SpriteQuad(&texture, 0, 0, 1, 1);
    SpriteModel b = SpriteQuad(&texture, 5, 5, 1, 1);
    EXPECT_NE(a.material, b.material);
    EXPECT_TRUE(AreAlike(a, b));
    // Each change is undone before the next, so that one difference at a time decides the result.
    // Position is not compared: the two quads lie at different places.
    b.filtering = false;
    EXPECT_FALSE(AreAlike(a, b));
    b.filtering = true;
    b.material->set_opacity(0.5f);
    EXPECT_FALSE(AreAlike(a, b));
    b.material->set_opacity(1);
    b.textures.push_back(TextureSlot{&other, false, false});
    EXPECT_FALSE(AreAlike(a, b));
    a.textures.push_back(TextureSlot{&other, false, true}); // has-alpha does not count
    EXPECT_TRUE(AreAlike(a, b));
    // Negative zero equals zero as a float, so depths must be compared by value and not by their
    // bits.
    a.depth = -0.0f;
    EXPECT_TRUE(AreAlike(a, b));
}

} // namespace
