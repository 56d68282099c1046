// Hand-built render lists drawn by the Direct3D 9 hardware into a 64 x 64
// window (under Xvfb, Mesa's software renderer), read back and compared with
// golden pictures and with the pixels the draw order implies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/test_hooks.h"
#include "tests/support/colors.h"
#include "tests/support/render_support.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/directx8/frame_render.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/material.h"

namespace {

using vexo::lib3d::hard::BlendAdditive;
using vexo::lib3d::hard::BlendAlpha;
using vexo::lib3d::hard::BlendAlphaAdditive;
using vexo::lib3d::hard::BlendInverseAlpha;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::hard::RenderModel2D;
using vexo::lib3d::hard::SpriteBatchRenderer;
using vexo::lib3d::hard::SpriteModel;
using vexo::lib3d::hard::TextureSlot;
using vexo::lib3d::hard::VertexBuffer;
namespace directx8 = vexo::lib3d::hard::directx8;
using DxHardware = vexo::lib3d::hard::directx8::Hardware;
using render_support::Pixels;
using render_support::Rgb;
using vexo::Color;
using vexo::lib3d::material::DiffuseMaterial;
using vexo::lib3d::material::Material;

constexpr int kFrameSize = 64;
using vexo_test::kBlack;
using vexo_test::kBlue;
using vexo_test::kGreen;
using vexo_test::kMagenta;
using vexo_test::kRed;
using vexo_test::kWhite;
using vexo_test::kYellow;

// Quads of one vertex buffer ("PosTexDec", six vertices each), refilled on demand.
struct Geometry {
    explicit Geometry(DxHardware& hardware) : buffer(hardware.create_vertex_buffer(1)) {}

    // Adds the quad x..x+w, y..y+h (world pixels, y up); answers its base vertex.
    int add(float x, float y, float w, float h)
    {
        const float corners[4][4] = {{x, y, 0, 0}, {x, y + h, 0, 1}, {x + w, y + h, 1, 1}, {x + w, y, 1, 0}};
        for (int c : {0, 1, 2, 3, 0, 2})
            for (float f : {corners[c][0], corners[c][1], 0.0f, corners[c][2], corners[c][3]})
                floats.push_back(f);
        return static_cast<int>(floats.size() / 5) - 6;
    }
    void fill()
    {
        buffer->set_declaration("PosTexDec");
        auto* out = static_cast<float*>(buffer->Lock(static_cast<int>(floats.size() / 5)));
        std::copy(floats.begin(), floats.end(), out);
        buffer->Unlock();
    }

    std::unique_ptr<VertexBuffer> buffer;
    std::vector<float> floats;
};

struct FrameRenderTest : ::testing::Test {
    render_support::Device device{kFrameSize, kFrameSize};
    DxHardware& hardware() { return *device.hardware; }
    std::unique_ptr<vexo::lib3d::hard::Texture> white;
    std::unique_ptr<RenderList> list;

    void SetUp() override
    {
        ASSERT_TRUE(device.ok);
        white = render_support::MakeTexture(hardware(), 1, 1, {0xFFFFFFFFu});
        list = std::make_unique<RenderList>();
        begin_list();
    }

    // A whole-target camera over world pixels.
    void begin_list()
    {
        list->clear();
        list->projection = render_support::PixelProjection(kFrameSize, kFrameSize);
        list->viewport_left = -1;
        list->viewport_right = 1;
        list->viewport_top = 1;
        list->viewport_bottom = -1;
        list->clear_color = Color(0, 0, 0, 1);
    }

    std::shared_ptr<RenderModel2D> quad(Geometry& geometry, int base, std::uint32_t rgb, float depth)
    {
        auto material = std::make_shared<DiffuseMaterial>();
        material->set_color(Color(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1));
        auto model = std::make_shared<RenderModel2D>(material);
        model->textures.push_back(TextureSlot{white.get(), false, false});
        model->vertex_buffer = geometry.buffer.get();
        model->base_vertex = base;
        model->primitive_count = 2;
        model->depth = depth;
        return model;
    }

    // Draws the list as one frame; answers the back buffer.
    Pixels draw()
    {
        EXPECT_TRUE(hardware().start_frame());
        platform::d3d9_test::ResetDrawCallCount(hardware().get_device());
        directx8::draw_render_list(hardware(), *list, &hardware());
        draws = platform::d3d9_test::GetDrawCallCount(hardware().get_device());
        Pixels pixels = render_support::ReadBackBuffer(hardware());
        hardware().end_frame();
        return pixels;
    }

    unsigned long draws = 0;
};

TEST_F(FrameRenderTest, FarModelsFirstAndEqualDepthsGroupedByBuffer)
{
    Geometry a(hardware());
    Geometry b(hardware());
    const int red = a.add(8, 8, 32, 32);
    const int green = a.add(16, 16, 32, 32);
    const int blue = b.add(24, 24, 32, 32);
    // Three overlapping corner quads at one depth: two share buffer a.
    const int yellow = a.add(2, 48, 12, 12);
    const int magenta = b.add(4, 50, 12, 12);
    const int white_ = a.add(6, 52, 12, 12);
    a.fill();
    b.fill();
    list->add(quad(a, red, kRed, 2));
    list->add(quad(a, green, kGreen, 10));
    list->add(quad(b, blue, kBlue, 5));
    list->add(quad(a, yellow, kYellow, -20));
    list->add(quad(b, magenta, kMagenta, -20));
    list->add(quad(a, white_, kWhite, -20));

    const Pixels p = draw();
    ASSERT_EQ(p.width, kFrameSize);
    // Depth 10 first, then 5, then 2: the nearest lies on top.
    EXPECT_EQ(Rgb(p.AtUp(30, 30)), kRed);
    EXPECT_EQ(Rgb(p.AtUp(44, 44)), kBlue);
    EXPECT_EQ(Rgb(p.AtUp(20, 20)), kRed);
    EXPECT_EQ(Rgb(p.AtUp(45, 20)), kGreen);
    EXPECT_EQ(Rgb(p.AtUp(60, 60)), kBlack);
    // At depth -20 (drawn first of all, being farthest) the quads of buffer a
    // keep their order and the group of buffer b follows: magenta on top.
    EXPECT_EQ(Rgb(p.AtUp(10, 56)), kMagenta);
    EXPECT_EQ(Rgb(p.AtUp(3, 49)), kYellow);
    EXPECT_EQ(Rgb(p.AtUp(17, 62)), kWhite);
    EXPECT_EQ(draws, 6u);
    EXPECT_EQ(render_support::CompareGolden(p, "depth_order"), "");
}

TEST_F(FrameRenderTest, CullsModelsOutsideTheViewVolume)
{
    Geometry g(hardware());
    const int left = g.add(4, 4, 16, 56);
    const int middle = g.add(24, 4, 16, 56);
    const int right = g.add(44, 4, 16, 56);
    g.fill();
    auto inside = quad(g, left, kRed, 0);
    inside->bounds = vexo::math::Sphere{12, 32, 0, 30};
    auto elsewhere = quad(g, middle, kGreen, 0); // its bounds say it lies far outside
    elsewhere->bounds = vexo::math::Sphere{500, 32, 0, 10};
    auto unbounded = quad(g, right, kBlue, 0);
    // View space: 0 < x < 64 and 0 < y < 64.
    const auto frustum = vexo::math::Frustum::Orthographic(-100, 100, 0, 64, -64, 0);
    for (bool culling : {true, false}) {
        begin_list();
        list->frustum = frustum;
        list->culling = culling;
        for (auto& m : {inside, elsewhere, unbounded})
            list->add(m);
        const Pixels p = draw();
        EXPECT_EQ(Rgb(p.AtUp(10, 30)), kRed);
        EXPECT_EQ(Rgb(p.AtUp(30, 30)), culling ? kBlack : kGreen);
        EXPECT_EQ(Rgb(p.AtUp(50, 30)), kBlue);
        EXPECT_EQ(draws, culling ? 2u : 3u);
        if (culling) {
            EXPECT_EQ(render_support::CompareGolden(p, "culling"), "");
        }
    }
}

TEST_F(FrameRenderTest, ClearsToThePackedColour)
{
    EXPECT_EQ(directx8::PackColor(Color(1, 0.5f, 0, 1)), 0xFFFF7F00u);
    EXPECT_EQ(directx8::PackColor(Color(2, -1, 0.999f, 0.5f)), 0x7FFF00FEu);

    list->clear_color = Color(1, 0.5f, 0, 1);
    Pixels p = draw();
    EXPECT_EQ(p.At(0, 0), 0xFFFF7F00u);
    EXPECT_EQ(p.At(63, 63), 0xFFFF7F00u);
    EXPECT_EQ(draws, 0u);
    EXPECT_EQ(render_support::CompareGolden(p, "clear_colour"), "");

    // Without the clear flag the previous frame's pixels stay.
    begin_list();
    list->clear_flag = false;
    list->clear_color = Color(0, 0, 1, 1);
    p = draw();
    EXPECT_EQ(Rgb(p.At(5, 5)), 0xFF7F00u);
}

TEST_F(FrameRenderTest, ClipRectanglesBecomeScissorRectangles)
{
    Geometry g(hardware());
    const int whole = g.add(0, 0, 64, 64);
    g.fill();
    vexo::math::Rect<float> middle(16, 16, 32, 32);
    const vexo::math::Rect<float> sameValue(16, 16, 32, 32);
    vexo::math::Rect<float> corner(0, 0, 8, 8);

    auto clipped = quad(g, whole, kRed, 3);
    clipped->clip_rect = &middle;
    auto sameClip = quad(g, whole, kGreen, 2);
    sameClip->clip_rect = &sameValue;
    sameClip->blend_mode = BlendAdditive;
    auto cornerClip = quad(g, whole, kBlue, 1);
    cornerClip->clip_rect = &corner;
    list->add(clipped);
    list->add(sameClip);
    list->add(cornerClip);
    Pixels p = draw();
    // Red, then green added over it inside the same rectangle: yellow.
    EXPECT_EQ(Rgb(p.AtUp(16, 16)), kYellow);
    EXPECT_EQ(Rgb(p.AtUp(47, 47)), kYellow);
    EXPECT_EQ(Rgb(p.AtUp(15, 30)), kBlack);
    EXPECT_EQ(Rgb(p.AtUp(48, 30)), kBlack);
    EXPECT_EQ(Rgb(p.AtUp(30, 48)), kBlack);
    EXPECT_EQ(Rgb(p.AtUp(3, 3)), kBlue);
    EXPECT_EQ(Rgb(p.AtUp(8, 3)), kBlack);
    EXPECT_EQ(render_support::CompareGolden(p, "scissor"), "");

    // The rectangle object moves between frames: the new place is clipped.
    middle = vexo::math::Rect<float>(40, 40, 16, 16);
    begin_list();
    list->add(clipped);
    p = draw();
    EXPECT_EQ(Rgb(p.AtUp(30, 30)), kBlack);
    EXPECT_EQ(Rgb(p.AtUp(45, 45)), kRed);

    // A model without a clip rectangle after a clipped one draws everywhere.
    auto free = quad(g, whole, kWhite, 0);
    begin_list();
    list->add(clipped);
    list->add(free);
    p = draw();
    EXPECT_EQ(Rgb(p.AtUp(2, 60)), kWhite);
}

TEST_F(FrameRenderTest, AClipRectangleOfTheListBeforeDoesNotBoundTheClear)
{
    Geometry g(hardware());
    const int whole = g.add(0, 0, 64, 64);
    g.fill();
    const vexo::math::Rect<float> corner(0, 0, 8, 8);
    auto clipped = quad(g, whole, kRed, 0);
    clipped->clip_rect = &corner;
    list->add(clipped);

    // Two lists in one frame: the second clears the whole target.
    RenderList second;
    second.copy_settings(*list);
    second.clear_color = Color(0, 0, 1, 1);
    ASSERT_TRUE(hardware().start_frame());
    directx8::draw_render_list(hardware(), *list, &hardware());
    directx8::draw_render_list(hardware(), second, &hardware());
    const Pixels p = render_support::ReadBackBuffer(hardware());
    hardware().end_frame();
    EXPECT_EQ(Rgb(p.AtUp(3, 3)), kBlue);
    EXPECT_EQ(Rgb(p.AtUp(40, 40)), kBlue);
}

TEST_F(FrameRenderTest, ScissorIsAppliedAgainAfterADeviceRestore)
{
    Geometry g(hardware());
    const int whole = g.add(0, 0, 64, 64);
    const vexo::math::Rect<float> middle(16, 16, 32, 32);
    g.fill();
    auto clipped = quad(g, whole, kRed, 0);
    clipped->clip_rect = &middle;
    list->add(clipped);
    Pixels p = draw();
    EXPECT_EQ(Rgb(p.AtUp(2, 2)), kBlack);

    // Lose the device and bring it back; the device objects come back empty.
    platform::d3d9_test::LoseDevice(hardware().get_device());
    int tries = 0;
    while (!hardware().start_frame() && ++tries < 5) {
    }
    ASSERT_LT(tries, 5);
    hardware().end_frame();
    white = render_support::MakeTexture(hardware(), 1, 1, {0xFFFFFFFFu});
    g.fill();

    begin_list();
    clipped->textures[0].texture = white.get();
    list->add(clipped);
    p = draw();
    EXPECT_EQ(Rgb(p.AtUp(30, 30)), kRed);
    EXPECT_EQ(Rgb(p.AtUp(2, 2)), kBlack);
    EXPECT_EQ(Rgb(p.AtUp(50, 30)), kBlack);
}

TEST_F(FrameRenderTest, ModelsWithoutADrawableShaderAreSkipped)
{
    Geometry g(hardware());
    const int left = g.add(0, 0, 32, 64);
    const int right = g.add(32, 0, 32, 64);
    g.fill();
    auto good = quad(g, left, kGreen, 0);
    auto bad = quad(g, right, kRed, 0);
    bad->material = std::make_shared<Material>("no_such_shader");
    list->add(bad);
    list->add(good);
    const Pixels p = draw();
    EXPECT_EQ(Rgb(p.AtUp(10, 10)), kGreen);
    EXPECT_EQ(Rgb(p.AtUp(50, 10)), kBlack);
    EXPECT_EQ(draws, 1u);
}

TEST_F(FrameRenderTest, BlendModesAndModeFourKeepsThePrevious)
{
    Geometry g(hardware());
    const int whole = g.add(0, 0, 64, 64);
    g.fill();
    auto base = quad(g, whole, 0x404040, 3);
    auto add = quad(g, whole, 0x202020, 2);
    add->blend_mode = BlendAdditive;
    auto again = quad(g, whole, 0x101010, 1);
    again->blend_mode = 4; // leaves additive blending in force
    for (auto& m : {base, add, again})
        list->add(m);
    const Pixels p = draw();
    EXPECT_NEAR(static_cast<int>(p.AtUp(30, 30) & 0xFF), 0x70, 2);
}

// A model whose every output has alpha 0 (colour alpha x opacity 0, under a
// shader that multiplies by the colour) is not handed to the device when its
// blending weighs the source by that alpha and keeps the destination: it
// could not change a pixel. Every other blending still draws, as does a
// shader that ignores the colour, and a model at some opacity.
TEST_F(FrameRenderTest, ModelsThatCannotChangeAPixelAreNotDrawn)
{
    using vexo::lib3d::material::SolidMaterial;
    using vexo::lib3d::material::SpecularMaterial;
    Geometry g(hardware());
    const int whole = g.add(0, 0, 64, 64);
    g.fill();
    struct Case {
        const char* what;
        const char* shader;
        int blend;
        float alpha;
        float opacity;
        bool drawn;
        std::uint32_t pixel; // over the grey 0x404040 the base leaves
    };
    const Case cases[] = {
        {"alpha blending at opacity 0", "texcol", BlendAlpha, 1, 0, false, 0x404040},
        {"alpha blending, colour alpha 0", "texcol", BlendAlpha, 0, 1, false, 0x404040},
        {"alpha-weighted adding at opacity 0", "texcol", BlendAlphaAdditive, 1, 0, false, 0x404040},
        {"a flat colour at opacity 0", "col", BlendAlpha, 1, 0, false, 0x404040},
        {"a specular light at opacity 0", "texcolspecular", BlendAlpha, 1, 0, false, 0x404040},
        {"adding at opacity 0", "texcol", BlendAdditive, 1, 0, true, 0x606060},
        {"inverse alpha at opacity 0", "texcol", BlendInverseAlpha, 1, 0, true, 0x202020},
        {"the previous (adding) blending at opacity 0", "texcol", 4, 1, 0, true, 0x606060},
        {"alpha blending at opacity 0.5", "texcol", BlendAlpha, 1, 0.5f, true, 0x303030},
        {"a shader without the colour at opacity 0", "texcolalphavertex", BlendAlpha, 1, 0, true, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        begin_list();
        auto base = quad(g, whole, 0x404040, 3);
        base->blend_mode = BlendAdditive; // over black: the grey itself
        std::shared_ptr<Material> material;
        if (std::string(c.shader) == "col")
            material = std::make_shared<SolidMaterial>();
        else if (std::string(c.shader) == "texcolspecular")
            material = std::make_shared<SpecularMaterial>(DiffuseMaterial());
        else
            material = std::make_shared<Material>(c.shader);
        material->set_color(Color(0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, c.alpha));
        material->set_opacity(c.opacity);
        if (auto* specular = dynamic_cast<SpecularMaterial*>(material.get()))
            specular->set_specular(1);
        auto model = quad(g, whole, 0, 2);
        model->material = material;
        model->textures.push_back(TextureSlot{white.get(), false, false}); // the alpha companion, when read
        model->blend_mode = c.blend;
        list->add(base);
        list->add(model);
        const Pixels p = draw();
        EXPECT_EQ(draws, c.drawn ? 2u : 1u);
        EXPECT_NEAR(static_cast<int>(p.AtUp(30, 30) & 0xFF), static_cast<int>(c.pixel & 0xFF), 1);
        EXPECT_EQ(Rgb(p.AtUp(30, 30)) >> 8 & 0xFF, Rgb(p.AtUp(30, 30)) & 0xFF); // grey
    }
}

TEST_F(FrameRenderTest, ViewportEdgesBecomePixels)
{
    list->viewport_left = 0;
    list->clear_color = Color(1, 1, 1, 1);
    const Pixels p = draw();
    const D3DVIEWPORT9& viewport = hardware().get_viewport();
    EXPECT_EQ(viewport.X, 32u);
    EXPECT_EQ(viewport.Y, 0u);
    EXPECT_EQ(viewport.Width, 32u);
    EXPECT_EQ(viewport.Height, 64u);
    EXPECT_FLOAT_EQ(viewport.MaxZ, 1);
    // Clearing covers the whole target, as Direct3D's Clear without rectangles does.
    EXPECT_EQ(Rgb(p.At(40, 10)), kWhite);
}

TEST_F(FrameRenderTest, ATargetThatRefusesToBeginDrawsNothing)
{
    struct Refusing : vexo::lib3d::hard::RenderTarget {
        int get_width() override { return 1; }
        int get_height() override { return 1; }
        bool start_scene(double, double, double, double) override { return false; }
        vexo::lib3d::hard::Texture* get_texture() override { return nullptr; }
    } refusing;
    list->clear_color = Color(0, 0, 1, 1);
    draw();
    begin_list();
    list->clear_color = Color(1, 0, 0, 1);
    ASSERT_TRUE(hardware().start_frame());
    EXPECT_FALSE(directx8::draw_render_list(hardware(), *list, &refusing));
    const Pixels p = render_support::ReadBackBuffer(hardware());
    hardware().end_frame();
    EXPECT_EQ(Rgb(p.At(3, 3)), kBlue); // not cleared
}

TEST_F(FrameRenderTest, AlikeSpritesOfOneAtlasDrawInOneCall)
{
    // A 2 x 2 atlas: red, green (bottom row), blue, white (top row).
    auto atlas = render_support::MakeTexture(hardware(), 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    std::vector<SpriteModel> sprites(64);
    for (int i = 0; i < 64; ++i) {
        SpriteModel& s = sprites[static_cast<std::size_t>(i)];
        const float x = static_cast<float>(i % 8) * 8.0f;
        const float y = static_cast<float>(i / 8) * 8.0f;
        s.corners[0] = {0, 0};
        s.corners[1] = {0, 6};
        s.corners[2] = {6, 6};
        s.corners[3] = {6, 0};
        s.transform = vexo::math::Affine2D(1, 0, x, 0, 1, y);
        // The frame of texel (i % 2, (i / 8) % 2): a quarter of the atlas.
        const float u = static_cast<float>(i % 2) * 0.5f;
        const float v = static_cast<float>((i / 8) % 2) * 0.5f;
        s.uvs.uv[0] = {u + 0.125f, v + 0.125f};
        s.uvs.uv[1] = {u + 0.125f, v + 0.375f};
        s.uvs.uv[2] = {u + 0.375f, v + 0.375f};
        s.uvs.uv[3] = {u + 0.375f, v + 0.125f};
        s.textures.push_back(TextureSlot{atlas.get(), false, true});
        s.filtering = false;
    }
    SpriteBatchRenderer& renderer = *list->get_renderer<SpriteBatchRenderer>();
    for (const SpriteModel& s : sprites)
        renderer.add_sprite(s);
    Pixels p = draw();
    EXPECT_EQ(draws, 1u);
    EXPECT_EQ(Rgb(p.AtUp(2, 2)), kRed);
    EXPECT_EQ(Rgb(p.AtUp(10, 2)), kGreen);
    EXPECT_EQ(Rgb(p.AtUp(2, 10)), kBlue);
    EXPECT_EQ(Rgb(p.AtUp(10, 10)), kWhite);
    EXPECT_EQ(Rgb(p.AtUp(7, 7)), kBlack); // the gaps between sprites
    EXPECT_EQ(render_support::CompareGolden(p, "sprites"), "");

    // Sprites at another depth make a second draw, drawn first.
    begin_list();
    sprites[0].depth = 5;
    for (const SpriteModel& s : sprites)
        renderer.add_sprite(s);
    p = draw();
    EXPECT_EQ(draws, 2u);
    EXPECT_EQ(Rgb(p.AtUp(2, 2)), kRed);
}

TEST_F(FrameRenderTest, WorldStackMultipliesLikeTheDevice)
{
    D3DMATRIX translate{};
    translate._11 = translate._22 = translate._33 = translate._44 = 1;
    translate._41 = 5;
    D3DMATRIX scale{};
    scale._11 = 2;
    scale._22 = scale._33 = scale._44 = 1;

    hardware().push_world(translate);
    EXPECT_FLOAT_EQ(hardware().get_world()._41, 5);
    hardware().push_world_multiply(scale); // scale x translate: x' = 2x + 5
    EXPECT_FLOAT_EQ(hardware().get_world()._11, 2);
    EXPECT_FLOAT_EQ(hardware().get_world()._41, 5);
    hardware().pop_world();
    hardware().pop_world();
    EXPECT_FLOAT_EQ(hardware().get_world()._41, 0);
    // The device still holds the popped transform; the next multiply sets the top first.
    hardware().push_world_multiply(scale);
    EXPECT_FLOAT_EQ(hardware().get_world()._41, 0);
    EXPECT_FLOAT_EQ(hardware().get_world()._11, 2);
    D3DMATRIX device{};
    hardware().get_device()->GetTransform(D3DTS_WORLD, &device);
    EXPECT_FLOAT_EQ(device._11, 2);
    EXPECT_FLOAT_EQ(device._41, 0);
    hardware().pop_world();
    EXPECT_THROW(hardware().pop_world(), vexo::Gluck);
}

} // namespace
