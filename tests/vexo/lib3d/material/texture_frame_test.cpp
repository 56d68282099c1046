/*
 * Checks how transform flags are parsed and applied to quad corners, how an atlas frame and a
 * wanted part of it become a drawn rectangle with four texture coordinates, and how sprite layers
 * share or copy a texture frame. The mapping tests build their frames in memory and call static
 * functions, so they need no file or service. The later tests write a small atlas to the temporary
 * directory and load it through the resource and XML services. Order matters there: a frame can be
 * chosen by name or index once the atlas is loaded, and before that such calls change nothing.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "vexo/lib3d/material/multi_uv.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture_frame.h"

namespace {

using vexo::lib3d::material::apply_transform_flags;
using vexo::lib3d::material::AtlasFrame;
using vexo::lib3d::material::parse_transform_flags;
using vexo::lib3d::material::QuadUV;
using vexo::lib3d::material::TextureFrame;
using vexo::lib3d::material::TransformFlipX;
using vexo::lib3d::material::TransformFlipY;
using vexo::lib3d::material::TransformRotateCCW;
using vexo::lib3d::material::TransformRotateCW;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

TEST(TransformFlags, ParsesNamesJoinedByBlanksAndBars)
{
    struct Case {
        const char* text;
        bool ok;
        int flags;
    };
    // The expected sums show one bit per name: FlipX 1, FlipY 2, RotateCW 4, RotateCCW 8, so both
    // rotations give 12. Blanks and bars separate names equally well, in runs and at either end. A
    // comma does not, which makes "FlipX,FlipY" one unknown name.
    const Case cases[] = {
        {"FlipX|FlipY", true, 3},
        {"FlipX FlipY", true, 3},
        {"FlipX | FlipY", true, 3},
        {" ||FlipX  | FlipY| ", true, 3},
        {"None", true, 0},
        {"", true, 0},
        {"RotateCW|RotateCCW", true, 12},
        {"RotateCW", true, 4},
        {"FlipY|Flipx", false, 2},   // the pieces before the unknown one stay
        {"flipx", false, 0},
        {"FlipX,FlipY", false, 0},
    };
    for (const Case& c : cases) {
        // The odd starting value shows that the output is always written in these cases: "None"
        // and the empty text must turn 77 into 0, and so must a text whose first name is unknown.
        int flags = 77;
        EXPECT_EQ(parse_transform_flags(c.text, flags), c.ok) << c.text;
        EXPECT_EQ(flags, c.flags) << c.text;
    }
}

TEST(TransformFlags, AppliesFlipsAndRotationsToCorners)
{
    struct Case {
        int flags;
        Vec2 expected; // the corner (0.25, 0.75) afterwards
    };
    // The combined cases fix the order of flip and rotation. For FlipX with RotateCW, rotating
    // first would take (0.25, 0.75) to (0.25, 0.25) and the flip would then give (0.75, 0.25)
    // instead of the expected (0.25, 0.75).
    const Case cases[] = {
        {0, {0.25f, 0.75f}},
        {TransformFlipX, {0.75f, 0.75f}},
        {TransformFlipY, {0.25f, 0.25f}},
        {TransformRotateCW, {0.25f, 0.25f}},   // (1 - v, u)
        {TransformRotateCCW, {0.75f, 0.75f}},  // (v, 1 - u)
        {TransformRotateCW | TransformRotateCCW, {0.25f, 0.75f}},
        {TransformFlipX | TransformRotateCW, {0.25f, 0.75f}},  // flip first: (0.75, 0.75) -> (0.25, 0.75)
        {TransformFlipY | TransformRotateCCW, {0.25f, 0.75f}}, // (0.25, 0.25) -> (0.25, 0.75)
    };
    for (const Case& c : cases) {
        // The function takes a full quad, but only the first corner is compared; the other three
        // fill the array.
        Vec2 corners[4] = {{0.25f, 0.75f}, {0, 0}, {1, 1}, {0, 1}};
        apply_transform_flags(corners, c.flags);
        EXPECT_FLOAT_EQ(corners[0].x, c.expected.x) << c.flags;
        EXPECT_FLOAT_EQ(corners[0].y, c.expected.y) << c.flags;
    }
}

// Builds an untrimmed frame. Fields not set here keep the defaults of AtlasFrame, and tests that
// need a scale or a trim set those fields afterwards.
AtlasFrame Frame(float x, float y, float w, float h, int transform = 0)
{
    AtlasFrame f;
    f.x = x;
    f.y = y;
    f.width = w;
    f.height = h;
    f.transform = transform;
    return f;
}

// The corners run bottom-left, top-left, top-right, bottom-right, with v growing upwards. Taking
// the expected values as a reference to a 4 by 2 array lets the compiler reject a table of another
// shape.
void ExpectUV(const QuadUV& q, const float (&expected)[4][2], const char* what)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(q.uv[i].x, expected[i][0]) << what << " corner " << i;
        EXPECT_FLOAT_EQ(q.uv[i].y, expected[i][1]) << what << " corner " << i;
    }
}

TEST(TextureFrameTransformUV, UntrimmedFrameMapsIntoThePicture)
{
    const AtlasFrame f = Frame(10, 20, 100, 50);
    // The rectangle names the wanted part in fractions of the frame, and the last two numbers are
    // the picture's size in pixels.
    const QuadUV q = TextureFrame::TransformUV(f, Rect(0, 0, 1, 1), 256, 128);
    EXPECT_TRUE(q.valid);
    EXPECT_EQ(q.rect, Rect(0, 0, 100, 50));
    // Frame positions count rows from the top while v counts from the bottom. The frame's lower
    // edge is row 20 + 50 = 70, so v0 = 1 - 70 / 128 = 0.453125, and its upper edge is row 20, so
    // v1 = 0.84375.
    const float u0 = 10.0f / 256, u1 = 110.0f / 256, v0 = 1 - 70.0f / 128, v1 = 1 - 20.0f / 128;
    ExpectUV(q, {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}}, "whole frame");

    // The left half of the frame's lower half.
    const QuadUV part = TextureFrame::TransformUV(f, Rect(0, 0, 0.5f, 0.5f), 256, 128);
    EXPECT_EQ(part.rect, Rect(0, 0, 50, 25));
    // Half the width ends at column 10 + 50 = 60. The lower half reaches from row 70 up to row 70
    // - 25 = 45, so the part shares u0 and v0 with the whole frame.
    const float um = 60.0f / 256, vm = 1 - 45.0f / 128;
    ExpectUV(part, {{u0, v0}, {u0, vm}, {um, vm}, {um, v0}}, "quarter");
}

TEST(TextureFrameTransformUV, ScaleMultipliesFramePositions)
{
    AtlasFrame f = Frame(10, 20, 100, 50);
    // The scale applies to position and size together, while the divisor stays the real picture
    // size: the right edge is (10 + 100) * 0.5 = 55 out of 256.
    f.scale = 0.5f;
    const QuadUV q = TextureFrame::TransformUV(f, Rect(0, 0, 1, 1), 256, 128);
    // Picture pixels: x 5 .. 55, rows 10 .. 35 from the top.
    ExpectUV(q, {{5.0f / 256, 1 - 35.0f / 128}, {5.0f / 256, 1 - 10.0f / 128},
                 {55.0f / 256, 1 - 10.0f / 128}, {55.0f / 256, 1 - 35.0f / 128}}, "scaled");
}

TEST(TextureFrameTransformUV, FlagsOfTheFrameOrOfTheCaller)
{
    const float u0 = 10.0f / 256, u1 = 110.0f / 256, v0 = 1 - 70.0f / 128, v1 = 1 - 20.0f / 128;
    // A rotation flag swaps the drawn sides, so the 100 x 50 frame reports 50 x 100. Flags passed
    // explicitly take the place of the frame's own, which is why a 0 brings the width back to 100.
    const AtlasFrame rotated = Frame(10, 20, 100, 50, TransformRotateCW);
    EXPECT_FLOAT_EQ(TextureFrame::GetFrameWidth(rotated), 50);
    EXPECT_FLOAT_EQ(TextureFrame::GetFrameHeight(rotated), 100);
    EXPECT_FLOAT_EQ(TextureFrame::GetFrameWidth(rotated, 0), 100);

    const QuadUV q = TextureFrame::TransformUV(rotated, Rect(0, 0, 1, 1), 256, 128);
    EXPECT_EQ(q.rect, Rect(0, 0, 50, 100));
    // RotateCW: c0 (0, 0) -> (1, 0), c1 (0, 1) -> (0, 0), c2 (1, 1) -> (0, 1), c3 (1, 0) -> (1, 1).
    ExpectUV(q, {{u1, v0}, {u0, v0}, {u0, v1}, {u1, v1}}, "rotated");

    // The caller's flags replace the frame's own.
    const QuadUV flipped = TextureFrame::TransformUV(rotated, Rect(0, 0, 1, 1), 256, 128, TransformFlipX);
    EXPECT_EQ(flipped.rect, Rect(0, 0, 100, 50));
    ExpectUV(flipped, {{u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}}, "flipped");

    // Having either rotation is enough to swap the drawn sides, yet the corner rotations cancel
    // out: (0, 1) goes to (0, 0) by RotateCW and back to (0, 1) by RotateCCW.
    const QuadUV both = TextureFrame::TransformUV(Frame(10, 20, 100, 50, TransformRotateCW | TransformRotateCCW),
                                                  Rect(0, 0, 1, 1), 256, 128);
    EXPECT_EQ(both.rect, Rect(0, 0, 50, 100)); // stored rotated, corners unchanged
    ExpectUV(both, {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}}, "both rotations");
}

TEST(TextureFrameTransformUV, TrimmedFrameClipsToItsContent)
{
    // A 100 x 80 picture trimmed to its 60 x 40 content at (30, 10) from the
    // top-left, stored at (0, 0) of a 64 x 64 atlas.
    AtlasFrame f = Frame(0, 0, 60, 40);
    f.trim_x = 30;
    f.trim_y = 10;
    f.original_width = 100;
    f.original_height = 80;
    EXPECT_FLOAT_EQ(TextureFrame::GetFrameWidth(f), 100);
    EXPECT_FLOAT_EQ(TextureFrame::GetFrameHeight(f), 80);

    // Content rows from the bottom: 80 - 40 - 10 = 30 .. 70; columns 30 .. 90.
    const QuadUV whole = TextureFrame::TransformUV(f, Rect(0, 0, 1, 1), 64, 64);
    EXPECT_TRUE(whole.valid);
    EXPECT_EQ(whole.rect, Rect(30, 30, 60, 40));
    // The stored content touches the atlas's top-left corner, so v runs from 1 - 40 / 64 = 0.375
    // up to 1 and u from 0 to 0.9375.
    const float u1 = 60.0f / 64, v0 = 1 - 40.0f / 64;
    ExpectUV(whole, {{0, v0}, {0, 1}, {u1, 1}, {u1, v0}}, "whole");

    // The left half of the original picture holds content columns 30 .. 50.
    const QuadUV left = TextureFrame::TransformUV(f, Rect(0, 0, 0.5f, 1), 64, 64);
    EXPECT_EQ(left.rect, Rect(30, 30, 20, 40));
    ExpectUV(left, {{0, v0}, {0, 1}, {20.0f / 64, 1}, {20.0f / 64, v0}}, "left half");

    // The bottom quarter lies wholly in the trimmed-away border.
    const QuadUV empty = TextureFrame::TransformUV(f, Rect(0, 0, 1, 0.25f), 64, 64);
    EXPECT_FALSE(empty.valid);
    EXPECT_EQ(empty.rect, Rect());
    EXPECT_EQ(empty.uv[2], Vec2());
}

TEST(TextureFrameTransformUV, TrimmedFrameRefusesTransformsAndEmptyPictures)
{
    // An original size alone makes the frame count as trimmed here. The frame's own FlipX leads to
    // the refusal even though the caller passes 0 as flags.
    AtlasFrame f = Frame(0, 0, 60, 40, TransformFlipX);
    f.original_width = 100;
    f.original_height = 80;
    try {
        TextureFrame::TransformUV(f, Rect(0, 0, 1, 1), 64, 64, 0);
        FAIL() << "no exception";
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "TextureFrame::TransformUV: trim and transform not supported");
    }

    const AtlasFrame plain = Frame(0, 0, 10, 10);
    try {
        TextureFrame::TransformUV(plain, Rect(0, 0, 1, 1), 0, 0);
        FAIL() << "no exception";
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "TextureFrame::TransformU: height == 0"); // height first
    }
    try {
        TextureFrame::TransformUV(plain, Rect(0, 0, 1, 1), 0, 16);
        FAIL() << "no exception";
    } catch (const std::overflow_error& e) {
        EXPECT_STREQ(e.what(), "TextureFrame::TransformU: width == 0");
    }
}

TEST(TextureFrameImageUV, UsesTheRectangleItself)
{
    // The image's rectangle is given in fractions and may go past 1. The drawn size is 0.5 * 64 =
    // 32 by 2 * 32 = 64, and v reaches 2 without being clamped or turned upside down.
    const QuadUV q = TextureFrame::ImageUV(Rect(0.25f, 0, 0.5f, 2), 64, 32);
    EXPECT_TRUE(q.valid);
    EXPECT_EQ(q.rect, Rect(16, 0, 32, 64));
    ExpectUV(q, {{0.25f, 0}, {0.25f, 2}, {0.75f, 2}, {0.75f, 0}}, "image");
}

} // namespace

#include "vexo/lib3d/hard/sprite_model.h"
#include "vexo/lib3d/material/sprite_texture.h"

namespace {

using vexo::lib3d::material::SpriteTexture;

TEST(SpriteTexture, WithoutATextureFrame)
{
    // A layer without a texture frame answers every getter used here with a neutral value: index
    // -1, empty paths and the unit rectangle.
    SpriteTexture layer;
    EXPECT_EQ(layer.get_frame_index(), -1);
    EXPECT_TRUE(layer.get_source().empty());
    EXPECT_TRUE(layer.get_atlas().empty());
    EXPECT_EQ(layer.get_frame(), "");
    EXPECT_FALSE(layer.is_loaded());
    EXPECT_EQ(layer.get_rect(), Rect(0, 0, 1, 1));
    // Commands that need a frame do nothing.
    layer.set_frame(vexo::Atom("any"));
    layer.set_frame_index(3);
    layer.load();
    vexo::lib3d::hard::SpriteModel model;
    // Without a texture frame the model's texture list stays empty, even with a null first
    // argument.
    layer.get_texture(nullptr, model, 0);
    EXPECT_TRUE(model.textures.empty());

    // Tile and TileOffset are named properties; copies and assignments keep them.
    EXPECT_TRUE(layer.SetPropertyFromString("Tile", "2 3"));
    EXPECT_TRUE(layer.SetPropertyFromString("TileOffset", "0.5 0.25"));
    // The rectangle joins both properties: TileOffset gives x and y, Tile gives width and height.
    EXPECT_EQ(layer.get_rect(), Rect(0.5f, 0.25f, 2, 3));
    // Copy construction and assignment are separate paths, so each is checked for carrying the
    // property values over.
    const SpriteTexture copy(layer);
    EXPECT_EQ(copy.get_rect(), layer.get_rect());
    SpriteTexture assigned;
    assigned = layer;
    EXPECT_EQ(assigned.get_tile(), Vec2(2, 3));
    EXPECT_EQ(assigned.FindProperty(vexo::Atom("FrameIndex"))->GetAsString(), "-1");
}

} // namespace

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/resource/active.h"
#include "vexo/xml/stream.h"

namespace {

// The resource and XML services and an atlas file of two frames (its picture
// is never needed here).
struct AtlasFile : ::testing::Test {
    AtlasFile()
    {
        // The process id in the name keeps test processes that run at the same time from
        // overwriting each other's atlas.
        path = (std::filesystem::temp_directory_path() /
                ("vexo_texture_frame_" + std::to_string(::getpid()) + ".atlas"))
                   .string();
        // The stream is local to the constructor, so the file is flushed and closed before a test
        // body reads it.
        std::ofstream out(path);
        out << "<Atlas TextureSrc=\"no_picture\">\n"
               "  <Frame Name=\"wide\" X=\"10\" Y=\"20\" Width=\"100\" Height=\"50\"/>\n"
               "  <Frame Name=\"turned\" X=\"0\" Y=\"0\" Width=\"8\" Height=\"16\" Transform=\"RotateCW\"/>\n"
               "</Atlas>\n";
    }
    ~AtlasFile() override { std::remove(path.c_str()); }

    // Members are destroyed in reverse order, so the resource service ends before the XML service
    // declared ahead of it. Both outlast the destructor body that removes the file.
    vexo::xml::Creator xml;
    vexo::resource::ActiveMultithreaded::Creator resources;
    std::string path;
};

TEST_F(AtlasFile, FramesAreChosenOnlyOnceTheAtlasIsLoaded)
{
    // Construction records the path and the frame's name but loads nothing, so the frame pointer
    // is null and the size 0 until somebody loads the atlas.
    TextureFrame frame{vexo::filesystem::String(path), vexo::Atom("turned")};
    EXPECT_FALSE(frame.is_loaded());
    EXPECT_EQ(frame.get_frame(), nullptr);
    EXPECT_EQ(frame.get_frame_index(), -1); // by name, while unloaded
    frame.set_frame(vexo::Atom("wide"));     // not loaded: nothing happens
    frame.set_frame_index(0);
    EXPECT_FLOAT_EQ(frame.get_width(), 0);

    // The handle is a temporary and gone after this statement, yet what it loaded remains visible
    // through frame. The earlier set_frame("wide") left no trace either: the frame found below is
    // still "turned".
    vexo::lib3d::material::TextureAtlas(vexo::filesystem::String(path)).ensure_loaded();
    // Another handle loaded the shared atlas: the frame chosen at construction counts.
    EXPECT_TRUE(frame.is_loaded());
    ASSERT_NE(frame.get_frame(), nullptr);
    EXPECT_EQ(frame.get_frame()->name, vexo::Atom("turned"));
    EXPECT_EQ(frame.get_frame_index(), 1);
    EXPECT_EQ(frame.get_frame_name(), "turned");
    EXPECT_FLOAT_EQ(frame.get_width(), 16); // stored rotated
    EXPECT_FLOAT_EQ(frame.get_height(), 8);

    frame.set_frame_index(0);
    EXPECT_EQ(frame.get_frame_name(), "wide");
    EXPECT_EQ(frame.get_frame_index(), 0);
    EXPECT_THROW(frame.set_frame(vexo::Atom("missing")), vexo::lib3d::material::TextureAtlasFrameException);
    EXPECT_EQ(frame.get_frame_name(), "wide"); // unchanged
    // The error records the texture frame that asked.
    for (int by = 0; by < 2; ++by) {
        // The atlas holds two frames, so index 2 is one past the last. A failed search by name
        // records index -1, a failed search by index records the index asked for.
        try {
            if (by == 0)
                frame.set_frame(vexo::Atom("missing"));
            else
                frame.set_frame_index(2);
            ADD_FAILURE() << "no error";
        } catch (const vexo::lib3d::material::TextureAtlasFrameException& error) {
            EXPECT_EQ(error.texture_frame, &frame);
            EXPECT_EQ(error.index, by == 0 ? -1 : 2);
        }
    }
    EXPECT_EQ(frame.get_frame_index(), 0);

    // The copy keeps the choice; the picture's size is still unknown, so
    // mapping coordinates is refused until it is loaded.
    TextureFrame copy(frame);
    EXPECT_EQ(copy.get_frame_name(), "wide");
    EXPECT_EQ(copy.get_atlas_path(), frame.get_atlas_path());
    EXPECT_THROW(copy.get_uv(Rect(0, 0, 1, 1)), std::overflow_error);

    SpriteTexture layer;
    // The atlas is already loaded at this point, so the name resolves at once to index 1. The
    // source path stays empty because the picture comes through the atlas.
    layer.set_atlas_frame(vexo::filesystem::String(path), vexo::Atom("turned"), false);
    EXPECT_EQ(layer.get_frame_index(), 1);
    EXPECT_EQ(layer.get_frame(), "turned");
    EXPECT_TRUE(layer.get_source().empty());
    EXPECT_TRUE(layer.is_loaded());
    SpriteTexture shared;
    // assign makes both layers point to the same texture frame, so choosing a frame through one
    // shows in the other. The copy constructor used below gives the new layer a texture frame of
    // its own.
    shared.assign(layer);
    EXPECT_EQ(shared.get_texture_frame(), layer.get_texture_frame());
    shared.set_frame_index(0);
    EXPECT_EQ(layer.get_frame(), "wide"); // one frame for both layers
    const SpriteTexture copied(layer);
    EXPECT_NE(copied.get_texture_frame(), layer.get_texture_frame());
}

} // namespace

namespace {

// A Scale of 0 (every frame drawn at nothing) is refused at its line. (A
// picture the atlas names that does not load is said with the atlas's
// TextureSrc line: content.planted.screens_texture_with_ending.)
TEST_F(AtlasFile, AScaleOfZeroIsRefusedAtItsLine)
{
    const std::string scaled = path + ".scaled.atlas";
    // The line breaks put Scale on the third line of the file, the number that the expected
    // message names. The stream is a temporary, so the text is on disk before the atlas is loaded.
    std::ofstream(scaled) << "<Atlas\n  TextureSrc=\"no_picture\"\n  Scale=\"0\">\n"
                             "  <Frame Name=\"wide\" X=\"10\" Y=\"20\" Width=\"100\" Height=\"50\"/>\n</Atlas>\n";
    try {
        vexo::lib3d::material::TextureAtlas(vexo::filesystem::String(scaled)).ensure_loaded();
        ADD_FAILURE() << "no error for a scale of 0";
    } catch (const vexo::lib3d::material::TextureAtlasException& error) {
        // The path stands twice in the message: once for the atlas that could not be loaded and
        // once in front of the line number.
        EXPECT_EQ(error.description, "Couldn't load atlas \"" + scaled + "\": " + scaled +
                                         ":3: <Atlas>: attribute Scale=\"0\" is not taken (no such attribute, or a "
                                         "value of another kind)");
    }
    // The fixture removes only its own file. ADD_FAILURE does not return from the test, so this
    // line is reached even when no error was thrown.
    std::remove(scaled.c_str());
}

} // namespace
