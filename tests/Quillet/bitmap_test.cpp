// Pixel layouts, blending and clipped span rendering.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "Quillet/src/Bitmap.h"
#include "Quillet/src/Drawer.h"
#include "tests/support/quillet_support.h"

namespace {

using quillet_test::ErrorOf;

// Each layout is pinned from both sides: four fixed bytes are read into channels, then those
// channels are written back and must give the same bytes, so a matching mistake in reading and
// writing cannot cancel out.
TEST(PixelTest, ThreeLayouts)
{
    // All four values differ, so any two swapped channels show up in the comparisons.
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    struct Row {
        int format;
        Quillet::Pixel pixel; // alpha, red, green, blue
    };
    // PixelA8R8G8B8 keeps blue in byte 0 and alpha in byte 3, so 1, 2, 3, 4 reads as alpha 4, red
    // 3, green 2, blue 1; PixelB8G8R8A8 has alpha first in memory.
    const Row rows[] = {
        {Quillet::PixelA8R8G8B8, {4, 3, 2, 1}},
        {Quillet::PixelB8G8R8A8, {1, 2, 3, 4}},
        {Quillet::PixelA8B8G8R8, {4, 1, 2, 3}},
    };
    for (const Row& row : rows) {
        const Quillet::Pixel p = Quillet::readPixel(bytes, row.format);
        EXPECT_EQ(p.alpha, row.pixel.alpha) << row.format;
        EXPECT_EQ(p.red, row.pixel.red) << row.format;
        EXPECT_EQ(p.green, row.pixel.green) << row.format;
        EXPECT_EQ(p.blue, row.pixel.blue) << row.format;
        std::uint8_t written[4] = {};
        Quillet::writePixel(written, row.format, p);
        EXPECT_EQ(0, std::memcmp(written, bytes, 4)) << row.format;
        EXPECT_EQ(Quillet::bytesPerPixel(row.format), 4);
    }
    std::uint8_t pixel[4] = {};
    // 3, -1 and 9 match none of the three layouts; each function must raise its own message, which
    // ErrorOf hands back for comparison.
    EXPECT_EQ(ErrorOf([] { Quillet::bytesPerPixel(3); }), L"Cannot get bytes per pixel for unsupported pixel format");
    EXPECT_EQ(ErrorOf([&] { Quillet::readPixel(pixel, -1); }), L"Cannot parse pixel of unknown pixel format");
    EXPECT_EQ(ErrorOf([&] { Quillet::writePixel(pixel, 9, {}); }), L"Cannot write pixel of unknown pixel format");
}

TEST(BlendPixelTest, Formulas)
{
    struct Row {
        const char* name;
        int mode;
        Quillet::Color color; // alpha, red, green, blue
        int coverage;
        Quillet::Pixel before, after;
    };
    // Coverage is first scaled by the colour's alpha, rounding down: 127 * 200 / 255 gives 99.
    // Replace stores that as alpha and leaves the colour unscaled. Over adds the scaled colour to
    // what remains of the old one: at 128 over opaque green 100, 128 + 100 * 127 / 255 gives 177.
    // Over a half pixel the old colour is also weighted by its own alpha: 255 * 128 / 255 * 191 /
    // 255 gives 95. Max takes the larger value per channel, again with the colour unscaled.
    const Row rows[] = {
        {"alpha 0 changes nothing", Quillet::BlendReplace, {0, 255, 255, 255}, 255, {9, 8, 7, 6}, {9, 8, 7, 6}},
        {"alpha 128 at full coverage", Quillet::BlendReplace, {128, 10, 20, 30}, 255, {0, 0, 0, 0}, {128, 10, 20, 30}},
        {"alpha 127 scales coverage", Quillet::BlendReplace, {127, 1, 2, 3}, 200, {0, 0, 0, 0}, {99, 1, 2, 3}},
        {"replace over opaque", Quillet::BlendReplace, {255, 1, 2, 3}, 40, {255, 200, 200, 200}, {40, 1, 2, 3}},
        {"over a cleared pixel premultiplies", Quillet::BlendOver, {255, 255, 128, 0}, 128, {0, 0, 0, 0},
         {128, 128, 64, 0}},
        {"over an opaque pixel", Quillet::BlendOver, {255, 255, 255, 255}, 128, {255, 0, 100, 200},
         {255, 128, 177, 227}},
        {"over a half pixel", Quillet::BlendOver, {255, 0, 0, 0}, 64, {128, 255, 255, 255}, {160, 95, 95, 95}},
        {"max", Quillet::BlendMax, {255, 10, 200, 30}, 100, {150, 50, 50, 50}, {150, 50, 200, 50}},
        {"max raises alpha", Quillet::BlendMax, {255, 0, 0, 0}, 200, {150, 50, 50, 50}, {200, 50, 50, 50}},
        {"unknown mode", 5, {255, 1, 2, 3}, 255, {4, 5, 6, 7}, {4, 5, 6, 7}},
    };
    for (const Row& row : rows) {
        std::uint8_t pixel[4];
        Quillet::writePixel(pixel, Quillet::PixelA8R8G8B8, row.before);
        Quillet::blendPixel(Quillet::LayerStyle{row.mode, row.color}, row.coverage, pixel, Quillet::PixelA8R8G8B8);
        const Quillet::Pixel p = Quillet::readPixel(pixel, Quillet::PixelA8R8G8B8);
        EXPECT_EQ(p.alpha, row.after.alpha) << row.name;
        EXPECT_EQ(p.red, row.after.red) << row.name;
        EXPECT_EQ(p.green, row.after.green) << row.name;
        EXPECT_EQ(p.blue, row.after.blue) << row.name;
    }
}

TEST(SpansLayerTest, ClipsToTheBitmap)
{
    // A 4 x 3 bitmap inside a larger buffer whose other bytes must stay 0xEE.
    constexpr int pitch = 8 * 4;
    std::array<std::uint8_t, pitch * 7> buffer;
    buffer.fill(0xEE);
    Quillet::Bitmap bitmap;
    // Starts two rows down and two pixels in, which leaves a guard border two pixels wide on all
    // four sides of the 4 x 3 area.
    bitmap.pixels = buffer.data() + 2 * pitch + 2 * 4;
    bitmap.pitch = pitch;
    bitmap.width = 4;
    bitmap.height = 3;
    // Clears just the 16 bytes of each bitmap row, so the guard bytes between rows keep 0xEE.
    for (int y = 0; y < 3; ++y)
        std::memset(bitmap.pixels + y * pitch, 0, 16);

    Quillet::SpansLayer layer;
    layer.setStyle(Quillet::LayerStyle{Quillet::BlendReplace, {255, 255, 255, 255}});
    // A span is x, y, length, coverage. The first covers x -3 to 1, so only columns 0 and 1
    // survive clipping.
    layer.spans() = {
        {-3, 0, 5, 255},   // starts left of the bitmap
        {2, 1, 100, 200},  // runs past the right edge
        {0, -1, 4, 255},   // above (a glyph reaching over its line)
        {0, 3, 4, 255},    // below
        {-10, 2, 5, 255},  // wholly left
        {1, 2, 1, 77},
    };
    layer.render(bitmap);
    const int expectedAlpha[3][4] = {{255, 255, 0, 0}, {0, 0, 200, 200}, {0, 77, 0, 0}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.pixels[y * pitch + x * 4 + 3], expectedAlpha[y][x]) << x << "," << y;
    // Maps a byte index back to bitmap coordinates: byte 72 is row 72 / 32 - 2 = 0, column 8 / 4 -
    // 2 = 0, the first bitmap pixel.
    for (int i = 0; i < static_cast<int>(buffer.size()); ++i) {
        const int row = i / pitch - 2, column = (i % pitch) / 4 - 2;
        if (row < 0 || row >= 3 || column < 0 || column >= 4) {
            ASSERT_EQ(buffer[static_cast<std::size_t>(i)], 0xEE) << "byte " << i << " outside the bitmap";
        }
    }
    // Offsets move the spans before clipping.
    layer.setOffset(0, 10);
    // Moved by 10, the spans' rows -1 to 3 all miss the three-row bitmap, so the pixel keeps the
    // 200 of the first render.
    layer.render(bitmap);
    EXPECT_EQ(bitmap.pixels[1 * pitch + 2 * 4 + 3], 200);

    // The bounds cover the spans as stored, neither clipped nor moved by the offset: yMax stays 3.
    // Maxima are inclusive, so the span at 2 with length 100 ends at 101.
    const Quillet::Box box = Quillet::spanBounds(layer);
    EXPECT_EQ(box.xMin, -10);
    EXPECT_EQ(box.yMin, -1);
    EXPECT_EQ(box.xMax, 101);
    EXPECT_EQ(box.yMax, 3);
    const Quillet::Box none = Quillet::spanBounds(Quillet::SpansLayer());
    // The OR is zero only when all four bounds are zero, the result for a layer without spans.
    EXPECT_EQ(none.xMin | none.yMin | none.xMax | none.yMax, 0);

    // A clone must carry the offset as well as the spans; the cast is needed to reach spans()
    // through the returned pointer.
    auto copy = layer.clone();
    EXPECT_EQ(static_cast<Quillet::SpansLayer&>(*copy).spans().size(), layer.spans().size());
    EXPECT_EQ(copy->offsetY(), 10);
}

} // namespace
