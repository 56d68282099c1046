// Sprite geometry on the memory test hardware: the quads, texture
// coordinates, vertices, indices and draw ranges every sprite type writes,
// as tables of exact numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scene_test_support.h"
#include "tests/support/sprite_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/fragment_sprite.h"
#include "vexo/lib3d/node/nine_patch_sprite.h"
#include "vexo/lib3d/node/pie.h"
#include "vexo/lib3d/node/quad_writer.h"
#include "vexo/lib3d/node/simple_sprite.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/tiled_sprite.h"

namespace {

using memory_hardware::MemoryIndexBuffer;
using memory_hardware::MemoryVertexBuffer;
using vexo::Atom;
using vexo::filesystem::String;
using vexo::lib3d::node::Bounds;
using vexo::lib3d::node::FragmentSprite;
using vexo::lib3d::node::NinePatchSprite;
using vexo::lib3d::node::NinePatchSpriteAtlasImpl;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Pie;
using vexo::lib3d::node::render_subtree;
using vexo::lib3d::node::SimpleSprite;
using vexo::lib3d::node::Sprite;
using vexo::lib3d::node::TiledDependentStruct;
using vexo::lib3d::node::TiledSprite;
using Vec2 = vexo::math::Vector2<float>;
using Rect = vexo::math::Rect<float>;

// Position and layer-0 texture coordinate of a vertex.
struct Vertex {
    float x, y, u, v;
};

void ExpectVertices(const std::vector<Vertex>& got, const std::vector<Vertex>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].x, want[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(got[i].y, want[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(got[i].u, want[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(got[i].v, want[i].v) << "vertex " << i;
    }
}

// The quad of a sprite model, corner by corner: position and layer 0's pair.
std::vector<Vertex> ModelQuad(const vexo::lib3d::hard::SpriteModel& model)
{
    std::vector<Vertex> quad;
    for (int c = 0; c < 4; ++c)
        quad.push_back({model.corners[c].x, model.corners[c].y, model.uvs.uv[c].x, model.uvs.uv[c].y});
    return quad;
}

// Vertices written into a "PosTexDec" buffer.
std::vector<Vertex> Dump(const MemoryVertexBuffer& buffer)
{
    EXPECT_EQ(buffer.declaration, "PosTexDec");
    std::vector<Vertex> vertices;
    for (int i = 0; i < buffer.in_use; ++i) {
        EXPECT_EQ(buffer.At(i, 2), 0.0f);
        vertices.push_back({buffer.At(i, 0), buffer.At(i, 1), buffer.At(i, 3), buffer.At(i, 4)});
    }
    return vertices;
}

// The four indexed vertices of each quad as the rectangle (x, y, w, h) they
// span, with their corner pairs bottom-left and top-right.
struct GridCell {
    Rect rect;
    Vec2 uv_low;
    Vec2 uv_high;
};

std::vector<GridCell> GridCells(const std::vector<Vertex>& vertices)
{
    std::vector<GridCell> cells;
    for (std::size_t q = 0; q + 3 < vertices.size(); q += 4) {
        // Indexed order: corners 0, 3, 1, 2.
        const Vertex& low = vertices[q];
        const Vertex& high = vertices[q + 3];
        cells.push_back({Rect(low.x, low.y, high.x - low.x, high.y - low.y), Vec2(low.u, low.v), Vec2(high.u, high.v)});
    }
    return cells;
}

void ExpectCells(const std::vector<GridCell>& got, const std::vector<GridCell>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_FLOAT_EQ(got[i].rect.x, want[i].rect.x) << "cell " << i;
        EXPECT_FLOAT_EQ(got[i].rect.y, want[i].rect.y) << "cell " << i;
        EXPECT_FLOAT_EQ(got[i].rect.width, want[i].rect.width) << "cell " << i;
        EXPECT_FLOAT_EQ(got[i].rect.height, want[i].rect.height) << "cell " << i;
        EXPECT_FLOAT_EQ(got[i].uv_low.x, want[i].uv_low.x) << "cell " << i;
        EXPECT_FLOAT_EQ(got[i].uv_low.y, want[i].uv_low.y) << "cell " << i;
        EXPECT_FLOAT_EQ(got[i].uv_high.x, want[i].uv_high.x) << "cell " << i;
        EXPECT_FLOAT_EQ(got[i].uv_high.y, want[i].uv_high.y) << "cell " << i;
    }
}

class SpriteGeometry : public sprite_test::SpriteTest {
protected:
    MemoryVertexBuffer& vertices(SimpleSprite& sprite)
    {
        auto* buffer = dynamic_cast<MemoryVertexBuffer*>(sprite.vertex_buffer(&hardware));
        EXPECT_NE(buffer, nullptr);
        return *buffer;
    }
    // The one render model the walk appended for the node.
    const vexo::lib3d::hard::RenderModel& drawn(Node& node)
    {
        walk(node);
        EXPECT_EQ(list->entries.size(), 1u);
        return *list->entries.front();
    }
};

// ---- Sprite ----

TEST_F(SpriteGeometry, PlainSpriteQuadsAnchorsSizesTilesAndFlips)
{
    struct Case {
        const char* what;
        Vec2 anchor;
        vexo::math::Vector2<int> size;
        Vec2 tile;
        bool hflip, vflip;
        std::vector<Vertex> quad;
    };
    // marks.png is 32 x 32.
    // clang-format off
    const Case cases[] = {
        {"default anchor", {0.5f, 0.5f}, {0, 0}, {1, 1}, false, false,
         {{-16, -16, 0, 0}, {-16, 16, 0, 1}, {16, 16, 1, 1}, {16, -16, 1, 0}}},
        {"anchor 0 0", {0, 0}, {0, 0}, {1, 1}, false, false, {{0, 0, 0, 0}, {0, 32, 0, 1}, {32, 32, 1, 1}, {32, 0, 1, 0}}},
        {"anchor 1 1", {1, 1}, {0, 0}, {1, 1}, false, false,
         {{-32, -32, 0, 0}, {-32, 0, 0, 1}, {0, 0, 1, 1}, {0, -32, 1, 0}}},
        {"Size 64 32", {0.5f, 0.5f}, {64, 32}, {1, 1}, false, false,
         {{-32, -16, 0, 0}, {-32, 16, 0, 1}, {32, 16, 1, 1}, {32, -16, 1, 0}}},
        {"Size 64 0", {0.5f, 0.5f}, {64, 0}, {1, 1}, false, false,
         {{-32, -16, 0, 0}, {-32, 16, 0, 1}, {32, 16, 1, 1}, {32, -16, 1, 0}}},
        // Twice the picture; the anchor still uses the picture's own size.
        {"Tile 2 2", {0.5f, 0.5f}, {0, 0}, {2, 2}, false, false,
         {{-16, -16, 0, 0}, {-16, 48, 0, 2}, {48, 48, 2, 2}, {48, -16, 2, 0}}},
        // Corner orders (3, 2, 1, 0), (1, 0, 3, 2) and (2, 3, 0, 1).
        {"HorizontalFlip", {0.5f, 0.5f}, {0, 0}, {1, 1}, true, false,
         {{-16, -16, 1, 0}, {-16, 16, 1, 1}, {16, 16, 0, 1}, {16, -16, 0, 0}}},
        {"VerticalFlip", {0.5f, 0.5f}, {0, 0}, {1, 1}, false, true,
         {{-16, -16, 0, 1}, {-16, 16, 0, 0}, {16, 16, 1, 0}, {16, -16, 1, 1}}},
        {"both flips", {0.5f, 0.5f}, {0, 0}, {1, 1}, true, true,
         {{-16, -16, 1, 1}, {-16, 16, 1, 0}, {16, 16, 0, 0}, {16, -16, 0, 1}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite sprite(Atom(), nullptr);
        sprite.set_image(String("sprites/marks"));
        sprite.Anchor.Set(c.anchor);
        sprite.Size.Set(c.size);
        sprite.set_tile(c.tile);
        sprite.HorizontalFlip.Set(c.hflip);
        sprite.VerticalFlip.Set(c.vflip);
        ASSERT_TRUE(sprite.has_content());
        sprite.rebuild_geometry(&hardware);
        ExpectVertices(ModelQuad(sprite.get_sprite_model()), c.quad);
        EXPECT_EQ(sprite.get_sprite_model().uvs.count, 4);
    }
}

TEST_F(SpriteGeometry, TrimmedAtlasFrameKeepsAndMirrorsItsPlaceInTheOriginalPicture)
{
    // "arrow": 20 x 10 content at (2, 1) from the top left of a 32 x 16
    // picture: its lower-left corner lies at (2, 16 - 10 - 1) = (2, 5); the
    // atlas picture is 32 x 16, so u runs to 20 / 32 and v from 6 / 16 up.
    struct Case {
        bool hflip, vflip;
        std::vector<Vertex> quad;
    };
    const float u = 0.625f, v = 0.375f;
    // clang-format off
    const Case cases[] = {
        {false, false, {{-14, -3, 0, v}, {-14, 7, 0, 1}, {6, 7, u, 1}, {6, -3, u, v}}},
        // Mirrored inside the 32-pixel width: x = 32 - 2 - 20 = 10.
        {true, false, {{-6, -3, u, v}, {-6, 7, u, 1}, {14, 7, 0, 1}, {14, -3, 0, v}}},
        // Mirrored inside the 16-pixel height: y = 16 - 5 - 10 = 1.
        {false, true, {{-14, -7, 0, 1}, {-14, 3, 0, v}, {6, 3, u, v}, {6, -7, u, 1}}},
        {true, true, {{-6, -7, u, 1}, {-6, 3, u, v}, {14, 3, 0, v}, {14, -7, 0, 1}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flips " << c.hflip << c.vflip);
        Sprite sprite(Atom(), nullptr);
        sprite.set_atlas_frame(String("sprites/trim.atlas"), Atom("arrow"));
        EXPECT_EQ(sprite.get_width(), 32);
        EXPECT_EQ(sprite.get_height(), 16);
        sprite.HorizontalFlip.Set(c.hflip);
        sprite.VerticalFlip.Set(c.vflip);
        sprite.rebuild_geometry(&hardware);
        ExpectVertices(ModelQuad(sprite.get_sprite_model()), c.quad);
    }
}

TEST_F(SpriteGeometry, SecondLayerFillsPairsFourToSevenAndAThirdLayerFailsTheRebuild)
{
    Sprite sprite(Atom(), nullptr);
    sprite.set_image(String("sprites/marks"));
    sprite.set_image(String("sprites/marks100"), false, 1);
    sprite.set_tile(Vec2(0.5f, 0.25f), 1);
    sprite.HorizontalFlip.Set(true);
    sprite.rebuild_geometry(&hardware);
    const auto& uvs = sprite.get_sprite_model().uvs;
    EXPECT_EQ(uvs.count, 8);
    // Layer 1 with the same corner order: corner 0 shows its (0.5, 0).
    EXPECT_EQ(uvs.uv[4], Vec2(0.5f, 0.0f));
    EXPECT_EQ(uvs.uv[5], Vec2(0.5f, 0.25f));
    EXPECT_EQ(uvs.uv[6], Vec2(0.0f, 0.25f));
    EXPECT_EQ(uvs.uv[7], Vec2(0.0f, 0.0f));

    // Back to one layer: the count stays (it is only ever raised).
    sprite.Layers.Resize(1);
    sprite.rebuild_geometry(&hardware);
    EXPECT_EQ(sprite.get_sprite_model().uvs.count, 8);

    sprite.set_tile(Vec2(1, 1), 2); // a third layer
    try {
        sprite.rebuild_geometry(&hardware);
        FAIL() << "a third layer was built";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description, "newUvSize <= KORVO3D_MAX_MULTI_UVS");
        EXPECT_EQ(error.place, "vexo\\lib3d/material/MultiUV");
    }
}

// ---- Fragment ----

TEST_F(SpriteGeometry, FragmentShowsItsPartInPlaceAndSizeDoesNotStretchIt)
{
    struct Case {
        const char* what;
        Rect fragment;
        bool absolute;
        vexo::math::Vector2<int> size;
        bool hflip;
        std::vector<Vertex> quad;
    };
    // marks100.png is 100 x 100.
    const std::vector<Vertex> left_half = {{-50, -50, 0, 0}, {-50, 50, 0, 1}, {0, 50, 0.5f, 1}, {0, -50, 0.5f, 0}};
    // clang-format off
    const Case cases[] = {
        {"relative left half", {0, 0, 0.5f, 1}, false, {0, 0}, false, left_half},
        {"absolute left half", {0, 0, 50, 100}, true, {0, 0}, false, left_half},
        {"whole, Size 200 200", {0, 0, 1, 1}, false, {200, 200}, false,
         {{-100, -100, 0, 0}, {-100, 0, 0, 1}, {0, 0, 1, 1}, {0, -100, 1, 0}}},
        {"upper right quarter", {0.5f, 0.5f, 0.5f, 0.5f}, false, {0, 0}, false,
         {{0, 0, 0.5f, 0.5f}, {0, 50, 0.5f, 1}, {50, 50, 1, 1}, {50, 0, 1, 0.5f}}},
        // The flip mirrors the coordinates, not the place.
        {"left half flipped", {0, 0, 0.5f, 1}, false, {0, 0}, true,
         {{-50, -50, 0.5f, 0}, {-50, 50, 0.5f, 1}, {0, 50, 0, 1}, {0, -50, 0, 0}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FragmentSprite sprite(Atom(), nullptr);
        sprite.set_image(String("sprites/marks100"));
        sprite.set_fragment(c.fragment);
        sprite.AbsoluteFragment.Set(c.absolute);
        sprite.Size.Set(c.size);
        sprite.HorizontalFlip.Set(c.hflip);
        EXPECT_TRUE(sprite.is_geometry_dirty());
        sprite.rebuild_geometry(&hardware);
        ExpectVertices(ModelQuad(sprite.get_sprite_model()), c.quad);
    }
}

// ---- Simple ----

TEST_F(SpriteGeometry, SimpleSpriteWritesSixVerticesAndDrawsThemItself)
{
    SimpleSprite sprite(Atom(), nullptr);
    sprite.set_image(String("sprites/marks"));
    sprite.Anchor.Set(Vec2(0, 0));
    const vexo::lib3d::hard::RenderModel& model = drawn(sprite);
    // Non-indexed order 0, 1, 3, 3, 1, 2.
    ExpectVertices(Dump(vertices(sprite)),
                   {{0, 0, 0, 0}, {0, 32, 0, 1}, {32, 0, 1, 0}, {32, 0, 1, 0}, {0, 32, 0, 1}, {32, 32, 1, 1}});
    EXPECT_EQ(model.vertex_buffer, sprite.vertex_buffer(&hardware));
    EXPECT_EQ(model.index_buffer, nullptr);
    EXPECT_EQ(model.primitive_count, 2);
    EXPECT_EQ(model.vertex_count, 6);
    EXPECT_FALSE(model.texture_filtering); // unscaled, unrotated
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_NE(model.textures[0].texture, nullptr);
    EXPECT_EQ(list->get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>()->get_batch_count(), 0u);
}

// ---- Tiled ----

TEST_F(SpriteGeometry, TiledSpriteRunsRightAndUpFromItsCornerCuttingTheLastColumnAndRow)
{
    struct Case {
        const char* what;
        vexo::math::Vector2<int> size;
        std::vector<GridCell> cells;
    };
    // marks100.png: 100 x 100 tiles; the anchor offset is half the size.
    // clang-format off
    const Case cases[] = {
        {"250 x 100: two whole tiles and a left half",
         {250, 100},
         {{{-125, -50, 100, 100}, {0, 0}, {1, 1}},
          {{-25, -50, 100, 100}, {0, 0}, {1, 1}},
          {{75, -50, 50, 100}, {0, 0}, {0.5f, 1}}}},
        {"200 x 100: whole tiles only",
         {200, 100},
         {{{-100, -50, 100, 100}, {0, 0}, {1, 1}}, {{0, -50, 100, 100}, {0, 0}, {1, 1}}}},
        {"Size 0 0: the picture once", {0, 0}, {{{-50, -50, 100, 100}, {0, 0}, {1, 1}}}},
        // Column by column; the top row is cut to its lower 30 pixels.
        {"150 x 130",
         {150, 130},
         {{{-75, -65, 100, 100}, {0, 0}, {1, 1}},
          {{-75, 35, 100, 30}, {0, 0}, {1, 0.3f}},
          {{25, -65, 50, 100}, {0, 0}, {0.5f, 1}},
          {{25, 35, 50, 30}, {0, 0}, {0.5f, 0.3f}}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiledSprite sprite(Atom(), nullptr);
        sprite.set_image(String("sprites/marks100"));
        sprite.Size.Set(c.size);
        EXPECT_EQ(sprite.get_tile_count(), static_cast<int>(c.cells.size()));
        const vexo::lib3d::hard::RenderModel& model = drawn(sprite);
        const TiledDependentStruct* buffers = sprite.device_buffers(&hardware);
        ASSERT_NE(buffers, nullptr);
        auto& vb = dynamic_cast<MemoryVertexBuffer&>(*buffers->vertices);
        auto& ib = dynamic_cast<MemoryIndexBuffer&>(*buffers->indices);
        ExpectCells(GridCells(Dump(vb)), c.cells);
        const int n = static_cast<int>(c.cells.size());
        EXPECT_EQ(vb.in_use, 4 * n);
        ASSERT_EQ(ib.in_use, 6 * n);
        EXPECT_EQ(std::vector<unsigned short>(ib.indices.begin(), ib.indices.begin() + 6),
                  (std::vector<unsigned short>{0, 1, 2, 1, 3, 2}));
        // The draw covers exactly the tiles written: four vertices a tile.
        EXPECT_EQ(model.vertex_buffer, buffers->vertices.get());
        EXPECT_EQ(model.index_buffer, buffers->indices.get());
        EXPECT_EQ(model.primitive_count, 2 * n);
        EXPECT_EQ(model.vertex_count, 4 * n);
    }
}

TEST_F(SpriteGeometry, TiledSpriteStaysDirtyUntilEveryTextureExists)
{
    TiledSprite sprite(Atom(), nullptr);
    sprite.set_image(String("sprites/marks100"));
    sprite.Size.Set(vexo::math::Vector2<int>(250, 100));
    sprite.layer(1).edit().set_source(String("sprites/marks"), false, false); // still loading
    walk(sprite);
    EXPECT_TRUE(list->entries.empty());
    EXPECT_TRUE(sprite.is_geometry_dirty());
    precache_all();
    walk(sprite);
    EXPECT_EQ(list->entries.size(), 1u);
    EXPECT_FALSE(sprite.is_geometry_dirty());

    // A frame that shows nothing (its trimmed content lies outside its
    // picture) has no tile size: no tiles.
    TiledSprite empty(Atom(), nullptr);
    empty.set_atlas_frame(String("sprites/trim.atlas"), Atom("outside"));
    empty.Size.Set(vexo::math::Vector2<int>(100, 100));
    EXPECT_EQ(empty.get_tile_count(), 0);
    walk(empty);
    EXPECT_TRUE(list->entries.empty());
}

TEST_F(SpriteGeometry, TiledSpriteWithoutTilesDrawsNothing)
{
    struct Case {
        const char* what;
        vexo::math::Vector2<int> size;
        Vec2 tile;
        int tiles;
    };
    // clang-format off
    const Case cases[] = {
        {"negative width", {-100, 100}, {1, 1}, 0},
        {"negative height", {100, -1}, {1, 1}, 0},
        // 1,000 x 1,000 tiles: past what 16-bit indices reach.
        {"a million tiles", {100000, 100000}, {1, 1}, 0},
        {"16,384 tiles exactly", {12800, 12800}, {1, 1}, 16384},
        // The grid comes from the whole frame, as the tiles are laid out.
        {"Tile 0.5 2 leaves the grid alone", {250, 100}, {0.5f, 2}, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiledSprite sprite(Atom(), nullptr);
        sprite.set_image(String("sprites/marks100"));
        sprite.Size.Set(c.size);
        sprite.set_tile(c.tile);
        EXPECT_EQ(sprite.get_tile_count(), c.tiles);
        walk(sprite);
        EXPECT_EQ(sprite.get_written_tile_count(), c.tiles);
        EXPECT_EQ(list->entries.size(), c.tiles ? 1u : 0u);
    }
}

// ---- Nine-patch ----

TEST_F(SpriteGeometry, NinePatchMarginsCutRectangleAndPictureAlike)
{
    NinePatchSprite sprite(Atom(), nullptr);
    sprite.set_image(String("sprites/nine"));
    scenetest::NoProvider provider;
    ASSERT_TRUE(sprite.OnAttribute(provider, "Margins", "10 20 30 40")); // L T Rm B
    sprite.Size.Set(vexo::math::Vector2<int>(300, 200));
    sprite.Anchor.Set(Vec2(0, 0));
    const vexo::lib3d::hard::RenderModel& model = drawn(sprite);
    // Column edges 0, 10, 270, 300 with u 0, 0.1, 0.7, 1; row edges 0, 40,
    // 180, 200 with v 0, 0.4, 0.8, 1. Rows outside, columns inside.
    const float x[4] = {0, 10, 270, 300}, u[4] = {0, 0.1f, 0.7f, 1};
    const float y[4] = {0, 40, 180, 200}, v[4] = {0, 0.4f, 0.8f, 1};
    std::vector<GridCell> want;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            want.push_back(
                {Rect(x[c], y[r], x[c + 1] - x[c], y[r + 1] - y[r]), Vec2(u[c], v[r]), Vec2(u[c + 1], v[r + 1])});
    ExpectCells(GridCells(Dump(vertices(sprite))), want);
    EXPECT_EQ(sprite.get_quad_count(), 9);
    EXPECT_EQ(model.index_buffer, sprite.index_buffer(&hardware));
    EXPECT_EQ(model.primitive_count, 18);
    EXPECT_EQ(model.vertex_count, 36);
    EXPECT_EQ(dynamic_cast<MemoryIndexBuffer*>(sprite.index_buffer(&hardware))->in_use, 54);
    // The filter flag as set: AutoFiltration is not applied.
    sprite.Scale.Set(Vec2(2, 2));
    EXPECT_FALSE(drawn(sprite).texture_filtering);
    sprite.set_texture_filter(true);
    EXPECT_TRUE(drawn(sprite).texture_filtering);
}

// u and v of the patch atlas (64 x 64, frame rectangles from the top left).
float PatchU(float pixel)
{
    return pixel / 64.0f;
}
float PatchV(float pixel_from_top)
{
    return (64.0f - pixel_from_top) / 64.0f;
}

TEST_F(SpriteGeometry, NinePatchDefinitionTilesItsBottomAndStretchesTheRest)
{
    NinePatchSprite sprite(Atom(), nullptr);
    scenetest::NoProvider provider;
    ASSERT_TRUE(sprite.OnAttribute(provider, "Info", "sprites/patch.xml"));
    EXPECT_EQ(sprite.get_atlas().str(), "sprites/patch.atlas");
    EXPECT_EQ(sprite.get_frame_index(), 0);
    // 16-pixel corners around a 100-pixel bottom span.
    sprite.Size.Set(vexo::math::Vector2<int>(132, 48));
    sprite.Anchor.Set(Vec2(0, 0));
    const vexo::lib3d::hard::RenderModel& model = drawn(sprite);
    const auto frame = [](float x, float y, float w, float h, Rect r) {
        return GridCell{r, Vec2(PatchU(x), PatchV(y + h)), Vec2(PatchU(x + w), PatchV(y))};
    };
    const std::vector<GridCell> want = {
        frame(16, 16, 32, 32, Rect(16, 16, 100, 16)), // Fill
        frame(0, 16, 16, 32, Rect(0, 16, 16, 16)),    // Left
        frame(48, 16, 16, 32, Rect(116, 16, 16, 16)), // Right
        frame(16, 0, 32, 16, Rect(16, 32, 100, 16)),  // Top
        // Bottom: three whole tiles and a last one 4 wide showing the left
        // eighth of the frame.
        frame(16, 48, 32, 16, Rect(16, 0, 32, 16)), frame(16, 48, 32, 16, Rect(48, 0, 32, 16)),
        frame(16, 48, 32, 16, Rect(80, 0, 32, 16)), frame(16, 48, 4, 16, Rect(112, 0, 4, 16)),
        frame(0, 48, 16, 16, Rect(0, 0, 16, 16)),    // LeftBottom
        frame(48, 48, 16, 16, Rect(116, 0, 16, 16)), // RightBottom
        frame(0, 0, 16, 16, Rect(0, 32, 16, 16)),    // LeftTop
        frame(48, 0, 16, 16, Rect(116, 32, 16, 16)), // RightTop
    };
    ExpectCells(GridCells(Dump(vertices(sprite))), want);
    EXPECT_EQ(model.primitive_count, 24);
    EXPECT_EQ(model.vertex_count, 48);

    // A span under one tile: one cell with the whole frame squeezed.
    sprite.Size.Set(vexo::math::Vector2<int>(52, 48));
    walk(sprite);
    const std::vector<GridCell> narrow = GridCells(Dump(vertices(sprite)));
    ASSERT_EQ(narrow.size(), 9u);
    ExpectCells({narrow[4]}, {frame(16, 48, 32, 16, Rect(16, 0, 20, 16))});
}

TEST_F(SpriteGeometry, NinePatchDefinitionEdgeCases)
{
    NinePatchSprite sprite(Atom(), nullptr);
    scenetest::NoProvider provider;
    ASSERT_TRUE(sprite.OnAttribute(provider, "Info", "sprites/patch_edges.xml"));
    auto* impl = dynamic_cast<NinePatchSpriteAtlasImpl*>(sprite.get_impl());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->get_parts().size(), 9u); // Extra kept, no Fill
    EXPECT_EQ(impl->get_parts().at("Right").frame, "right");
    EXPECT_EQ(impl->get_parts().at("Right").transform, 1);
    EXPECT_EQ(impl->get_parts().at("Bottom").mode, 1); // "stretch" tiles
    EXPECT_EQ(impl->get_parts().at("Left").transform, -1);
    EXPECT_EQ(impl->get_fill_margins().x, -1.0f);
    sprite.Size.Set(vexo::math::Vector2<int>(132, 48));
    sprite.Anchor.Set(Vec2(0, 0));
    walk(sprite);
    const std::vector<GridCell> cells = GridCells(Dump(vertices(sprite)));
    // Left, Right, Top (a frame under a pixel wide: one stretched quad),
    // four Bottom tiles, four corners; no Fill, no Extra.
    ASSERT_EQ(cells.size(), 11u);
    EXPECT_EQ(sprite.get_quad_count(), 11);
    // Right with FlipX: u runs from the frame's right edge to its left.
    ExpectCells({cells[1]}, {{Rect(116, 16, 16, 16), Vec2(PatchU(64), PatchV(48)), Vec2(PatchU(48), PatchV(16))}});
    ExpectCells({cells[2]}, {{Rect(16, 32, 100, 16), Vec2(PatchU(16), PatchV(64)), Vec2(PatchU(16.5f), PatchV(48))}});
    EXPECT_FLOAT_EQ(cells[6].rect.width, 4.0f);

    // Only a tiled Fill, placed by fill margins; the missing parts count as 0.
    ASSERT_TRUE(sprite.OnAttribute(provider, "Info", "sprites/patch_fill.xml"));
    sprite.Size.Set(vexo::math::Vector2<int>(144, 112)); // fill 64 x 32: 2 x 1 tiles
    walk(sprite);
    ExpectCells(GridCells(Dump(vertices(sprite))),
                {{Rect(40, 40, 32, 32), Vec2(PatchU(16), PatchV(48)), Vec2(PatchU(48), PatchV(16))},
                 {Rect(72, 40, 32, 32), Vec2(PatchU(16), PatchV(48)), Vec2(PatchU(48), PatchV(16))}});
    // Both spans negative (1 - 80): the letter's ceil(-79 / 32)^2 = 4 tiles
    // are no tiles.
    sprite.Size.Set(vexo::math::Vector2<int>(1, 1));
    impl = dynamic_cast<NinePatchSpriteAtlasImpl*>(sprite.get_impl());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->quad_count(sprite.GetBounds()), 0);
    walk(sprite);
    EXPECT_EQ(sprite.get_quad_count(), 0);
    EXPECT_TRUE(list->entries.empty());
}

TEST_F(SpriteGeometry, NinePatchWithoutLayoutOrWithTooManyQuadsDrawsNothing)
{
    NinePatchSprite sprite(Atom(), nullptr);
    sprite.set_image(String("sprites/nine"));
    walk(sprite);
    EXPECT_TRUE(list->entries.empty());
    scenetest::NoProvider provider;
    EXPECT_FALSE(sprite.OnAttribute(provider, "Margins", "ten"));
    EXPECT_EQ(sprite.get_impl(), nullptr);
    ASSERT_TRUE(sprite.OnAttribute(provider, "Info", "sprites/patch_fill.xml"));
    sprite.Size.Set(vexo::math::Vector2<int>(100000, 100000));
    walk(sprite);
    EXPECT_EQ(sprite.get_quad_count(), 0);
    EXPECT_TRUE(list->entries.empty());
    // A definition that does not load keeps the layout in place.
    EXPECT_THROW(sprite.OnAttribute(provider, "Info", "sprites/no_such.xml"), vexo::Gluck);
    EXPECT_NE(dynamic_cast<NinePatchSpriteAtlasImpl*>(sprite.get_impl()), nullptr);
}

// ---- Pie ----

TEST_F(SpriteGeometry, PieFansFromTheStartRayToTheFinalRay)
{
    const float pi = 3.14159265f;
    // What a ray at the angle meets on the 32 x 32 square's rim, as the fan
    // computes it (sine and cosine in double, rounded to float).
    const float c90 = static_cast<float>(std::cos(static_cast<double>(pi / 2)));
    const float s360 = static_cast<float>(std::sin(static_cast<double>(6.2831855f)));
    const auto uv = [](float x, float y) { return Vertex{x, y, (x + 16) / 32, (y + 16) / 32}; };
    struct Case {
        const char* what;
        float start, final;
        std::vector<Vertex> fan;
    };
    // clang-format off
    const Case cases[] = {
        {"quarter: +y to +x", 0, pi / 2, {uv(0, 0), uv(0, 16), uv(16, 16), uv(16, 16 * c90)}},
        {"three quarters: +x round to +y",
         pi / 2,
         0,
         {uv(0, 0), uv(16, 16 * c90), uv(16, -16), uv(-16, -16), uv(-16, 16), uv(0, 16)}},
        {"the default: a sliver", 0, 6.2831855f, {uv(0, 0), uv(0, 16), uv(16 * s360, 16)}},
        {"a little under a full turn",
         0,
         6.2f,
         {uv(0, 0), uv(0, 16), uv(16, 16), uv(16, -16), uv(-16, -16), uv(-16, 16),
          uv(16 * static_cast<float>(std::tan(static_cast<double>(6.2f))), 16)}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pie pie(Atom(), nullptr);
        pie.set_image(String("sprites/marks"));
        pie.StartAngle.Set(c.start);
        pie.FinalAngle.Set(c.final);
        const vexo::lib3d::hard::RenderModel& model = drawn(pie);
        const int n = static_cast<int>(c.fan.size());
        EXPECT_EQ(pie.get_vertex_count(), n);
        std::vector<Vertex> fan = Dump(vertices(pie));
        ASSERT_EQ(static_cast<int>(fan.size()), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(fan[i].x, c.fan[i].x, 1e-4) << "vertex " << i;
            EXPECT_NEAR(fan[i].y, c.fan[i].y, 1e-4) << "vertex " << i;
            EXPECT_NEAR(fan[i].u, c.fan[i].u, 1e-6) << "vertex " << i;
            EXPECT_NEAR(fan[i].v, c.fan[i].v, 1e-6) << "vertex " << i;
        }
        EXPECT_EQ(model.primitive_count, n - 2);
        EXPECT_EQ(model.vertex_count, n);
        EXPECT_EQ(model.index_buffer, pie.index_buffer(&hardware));
        EXPECT_TRUE(model.texture_filtering);
    }
}

TEST_F(SpriteGeometry, PieIndexFanAndTheCasesThatDrawNothing)
{
    Pie pie(Atom(), nullptr);
    pie.set_image(String("sprites/marks"));
    auto* indices = dynamic_cast<MemoryIndexBuffer*>(pie.index_buffer(&hardware));
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->indices, (std::vector<unsigned short>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7}));
    // The origin on the edge, outside the rectangle, or no rectangle.
    for (const Vec2 anchor : {Vec2(0, 0.5f), Vec2(1, 0.5f), Vec2(0.5f, 0), Vec2(-0.5f, 0.5f), Vec2(0.5f, 1.5f)}) {
        SCOPED_TRACE(testing::Message() << anchor.x << " " << anchor.y);
        pie.Anchor.Set(anchor);
        walk(pie);
        EXPECT_EQ(pie.get_vertex_count(), 0);
        EXPECT_TRUE(list->entries.empty());
    }
    pie.Anchor.Set(Vec2(0.5f, 0.5f));
    pie.Size.Set(vexo::math::Vector2<int>(-32, 32));
    walk(pie);
    EXPECT_TRUE(list->entries.empty());
    pie.Size.Set(vexo::math::Vector2<int>(0, 0));
    pie.FinalAngle.Set(std::nanf(""));
    walk(pie);
    EXPECT_TRUE(list->entries.empty());
    pie.FinalAngle.Set(1.0f);
    walk(pie);
    EXPECT_EQ(list->entries.size(), 1u);
}

// Memory buffers that refuse every lock.
class RefusingBuffer : public MemoryVertexBuffer {
public:
    void* Lock(int) override { return nullptr; }
};
class RefusingHardware : public texture_test::TextureHardware {
public:
    std::unique_ptr<vexo::lib3d::hard::VertexBuffer> create_vertex_buffer(int) override
    {
        return std::make_unique<RefusingBuffer>();
    }
};

TEST_F(SpriteGeometry, PieWhoseBufferDoesNotLockDrawsNothing)
{
    RefusingHardware refusing;
    vexo::lib3d::hard::Manager::add_hardware(&refusing);
    {
        Pie pie(Atom(), nullptr);
        pie.set_image(String("sprites/marks"));
        pie.FinalAngle.Set(2.0f);
        vexo::lib3d::hard::RenderList refused;
        refused.clear();
        render_subtree(&refusing, refused, pie);
        EXPECT_EQ(pie.get_vertex_count(), 0);
        EXPECT_TRUE(refused.entries.empty());
        walk(pie);                            // the memory hardware locks: the fan is drawn there
        EXPECT_EQ(pie.get_vertex_count(), 0); // not dirty any more: no rebuild
        pie.invalidate_geometry();
        walk(pie);
        EXPECT_EQ(pie.get_vertex_count(), 4); // centre, top, top-right corner, right edge
        EXPECT_EQ(list->entries.size(), 1u);
    }
    vexo::lib3d::hard::Manager::remove_hardware(&refusing);
}

TEST_F(SpriteGeometry, PieWritesOnlyTheCoordinateSetsItsLayoutHolds)
{
    Pie pie(Atom(), nullptr);
    pie.set_image(String("sprites/marks"));
    pie.set_image(String("sprites/marks100"), false, 1);
    pie.StartAngle.Set(0);
    pie.FinalAngle.Set(3.14159265f / 2);
    walk(pie);
    MemoryVertexBuffer& buffer = vertices(pie);
    // Two layers in use, "PosTexDec": one pair, 20-byte vertices, four of them.
    EXPECT_EQ(pie.get_sprite_model().uvs.count, 8);
    EXPECT_EQ(buffer.stride, 20);
    EXPECT_EQ(buffer.in_use, 4);
    EXPECT_EQ(buffer.bytes.size(), 80u);
}

// ---- Devices ----

TEST_F(SpriteGeometry, SelfDrawingSpritesRebuildOnANewDevice)
{
    Bounds root(Atom(), nullptr);
    auto* simple = new SimpleSprite(Atom(), &root);
    auto* tiled = new TiledSprite(Atom(), &root);
    auto* pie = new Pie(Atom(), &root);
    auto* patch = new NinePatchSprite(Atom(), &root);
    for (Sprite* s : std::vector<Sprite*>{simple, tiled, pie, patch})
        s->set_image(String("sprites/nine"));
    scenetest::NoProvider provider;
    ASSERT_TRUE(patch->OnAttribute(provider, "Margins", "1 1 1 1"));
    root.set_visibility_root(true);
    EXPECT_EQ(walk(root).entries.size(), 4u);
    // A reset: the hardware goes and comes back; every buffer is new. The
    // last frame's list goes first, so that what the reset makes is the
    // sprites' alone (the renderers of a list may hold buffers too).
    list.reset();
    const std::size_t made = hardware.buffers.size();
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    EXPECT_EQ(simple->vertex_buffer(&hardware), nullptr);
    EXPECT_EQ(tiled->device_buffers(&hardware), nullptr);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    EXPECT_EQ(hardware.buffers.size(), made + 4);
    for (Sprite* s : std::vector<Sprite*>{simple, tiled, pie, patch})
        EXPECT_TRUE(s->is_geometry_dirty());
    // The picture is uploaded again by precaching; until then nothing draws.
    EXPECT_EQ(walk(root).entries.size(), 0u);
    precache_all();
    EXPECT_EQ(walk(root).entries.size(), 4u);
    EXPECT_EQ(dynamic_cast<MemoryVertexBuffer*>(pie->vertex_buffer(&hardware))->in_use, pie->get_vertex_count());
    // Not operational: a tiled sprite remembers the device without buffers.
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    hardware.operational = false;
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    hardware.operational = true;
    EXPECT_EQ(tiled->device_buffers(&hardware), nullptr);
    EXPECT_EQ(tiled->get_device_data().size(), 1u);
    EXPECT_EQ(simple->vertex_buffer(&hardware), nullptr);
    precache_all();
    EXPECT_EQ(walk(root).entries.size(), 0u); // no buffers: nothing drawn
}

} // namespace
