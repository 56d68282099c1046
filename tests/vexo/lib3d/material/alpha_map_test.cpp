/*
 * Checks how SimpleAlphaMap reduces a picture to cells of 4 x 4 pixels and answers, for a point,
 * whether its cell is transparent. The tests write pixel bytes by hand, build a map from format,
 * size and row step, and probe it with is_transparent. A cell is transparent when more than half
 * of its own pixels have an alpha below 127. Points count y upwards from the last stored row, so
 * the first stored rows belong to the highest y.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vexo/lib3d/material/alpha_map.h"

namespace {

using vexo::lib3d::material::SimpleAlphaMap;
using vexo::pictureformat::A4R4G4B4;
using vexo::pictureformat::A8;
using vexo::pictureformat::BGR;
using vexo::pictureformat::BGRA;
using vexo::pictureformat::BGRKeyed;
using vexo::pictureformat::Format;
using vexo::pictureformat::Other32;
using vexo::pictureformat::R5G6B5;
using vexo::pictureformat::R5G6B5Keyed;
using vexo::pictureformat::RGB;
using vexo::pictureformat::RGBA;
using vexo::pictureformat::X1R5G5B5;

// A BGRA picture of w x h with the given alpha per pixel (rows in stored order).
std::vector<std::uint8_t> Bgra(int w, int h, std::uint8_t (*alpha)(int x, int y))
{
    // Fills the colour bytes with 0x80 as well, so only byte 3 of each pixel differs between
    // pictures.
    std::vector<std::uint8_t> p(std::size_t(w) * h * 4, 0x80);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[(std::size_t(y) * w + x) * 4 + 3] = alpha(x, y);
    return p;
}

TEST(SimpleAlphaMap, NarrowLastCellCountsItsOwnPixels)
{
    // 6 x 6: 2 x 2 cells; the corner cell (column 1, row 1) covers stored rows
    // 0 and 1, columns 4 and 5: four pixels.
    struct Case {
        int transparent;  // how many of the corner cell's pixels
        bool expected;
    };
    // Two of four is exactly half and stays opaque. If the cell were measured against a full 16
    // pixels, even four transparent ones would not be enough.
    for (const Case c : {Case{2, false}, Case{3, true}, Case{4, true}}) {
        std::vector<std::uint8_t> p(6 * 6 * 4, 255);
        const int corner[4][2] = {{4, 0}, {5, 0}, {4, 1}, {5, 1}};
        for (int i = 0; i < c.transparent; ++i)
            p[(corner[i][1] * 6 + corner[i][0]) * 4 + 3] = 0;
        SimpleAlphaMap map(BGRA, p.data(), 6, 6, 6 * 4);
        EXPECT_EQ(map.columns(), 2);
        EXPECT_EQ(map.rows(), 2);
        EXPECT_EQ(map.is_transparent(4, 4), c.expected) << c.transparent;
        // y = 7 lies above the 6-pixel picture but still in cell row 7 / 4 = 1, so the corner cell
        // answers for it.
        EXPECT_EQ(map.is_transparent(5, 7), c.expected) << c.transparent;
        EXPECT_FALSE(map.is_transparent(0, 0));
        EXPECT_FALSE(map.is_transparent(4, 0));
    }
}

TEST(SimpleAlphaMap, HalfTransparentCellIsOpaque)
{
    // A full 4 x 4 cell with 8 transparent pixels is opaque, with 9 transparent.
    for (int count : {8, 9}) {
        std::vector<std::uint8_t> p(4 * 4 * 4, 255);
        for (int i = 0; i < count; ++i)
            p[i * 4 + 3] = 10;
        SimpleAlphaMap map(RGBA, p.data(), 4, 4, 16);
        EXPECT_EQ(map.is_transparent(0, 0), count == 9);
    }
}

TEST(SimpleAlphaMap, ThresholdIs127)
{
    // 9 x 5 pixels make 3 x 2 cells with a narrow last column and a low last row, so the threshold
    // is tested on partial cells too.
    const auto a126 = Bgra(9, 5, [](int, int) -> std::uint8_t { return 126; });
    const auto a127 = Bgra(9, 5, [](int, int) -> std::uint8_t { return 127; });
    SimpleAlphaMap t(BGRA, a126.data(), 9, 5, 9 * 4), o(BGRA, a127.data(), 9, 5, 9 * 4);
    for (unsigned y = 0; y < 5; ++y)
        for (unsigned x = 0; x < 9; ++x) {
            EXPECT_TRUE(t.is_transparent(x, y));
            EXPECT_FALSE(o.is_transparent(x, y));
        }
}

TEST(SimpleAlphaMap, OutsideThePictureIsTransparentOnlyWithAlpha)
{
    const auto p = Bgra(5, 3, [](int, int) -> std::uint8_t { return 255; });
    SimpleAlphaMap with_alpha(BGRA, p.data(), 5, 3, 5 * 4);
    EXPECT_FALSE(with_alpha.is_transparent(4, 2));
    // A 5 x 3 picture has 2 x 1 cells. x = 8 falls in column 2 and y = 4 in row 1, both past the
    // end.
    EXPECT_TRUE(with_alpha.is_transparent(8, 0));
    EXPECT_TRUE(with_alpha.is_transparent(0, 4));
    const std::vector<std::uint8_t> rgb(5 * 3 * 3, 0);
    SimpleAlphaMap without(RGB, rgb.data(), 5, 3, 15);
    EXPECT_FALSE(without.has_alpha());
    for (unsigned xy : {0u, 4u, 100u, 1000000u})
        EXPECT_FALSE(without.is_transparent(xy, xy));
}

TEST(SimpleAlphaMap, RowsCountFromTheLastStoredRow)
{
    // 8 x 10: the first four stored rows are transparent. Cell rows: 0 holds
    // stored rows 6..9, 1 rows 2..5 (half transparent: opaque), 2 rows 0..1.
    const auto p = Bgra(8, 10, [](int, int y) -> std::uint8_t { return y < 4 ? 0 : 255; });
    SimpleAlphaMap map(BGRA, p.data(), 8, 10, 8 * 4);
    // y = 6 and 7 are transparent rows as well, but they share their cell with two opaque ones.
    for (unsigned y = 0; y < 10; ++y)
        EXPECT_EQ(map.is_transparent(3, y), y >= 8) << y;
}

TEST(SimpleAlphaMap, RowStepSkipsPadding)
{
    // Rows of 2 pixels stored 16 bytes apart; the padding holds opaque noise.
    std::vector<std::uint8_t> p(16 * 4, 255);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            p[y * 16 + x * 4 + 3] = 0;
    // If the step were ignored, rows of 8 bytes would mix pixels and padding: 4 of 8 would be
    // transparent, only half, and the cell would come out opaque.
    SimpleAlphaMap map(BGRA, p.data(), 2, 4, 16);
    EXPECT_TRUE(map.is_transparent(1, 3));
}

TEST(SimpleAlphaMap, AlphaOfEveryFormat)
{
    // One pixel each: a transparent and an opaque value per format.
    struct Case {
        Format format;
        std::vector<std::uint8_t> transparent, opaque;
    };
    // The 16-bit values are stored low byte first: {0xFF, 0x7F} is 0x7FFF with the top bit clear,
    // {0x00, 0x80} is 0x8000 with it set. The keyed formats have no alpha bits; a pixel of all
    // zeros is the transparent one, and a single non-zero byte makes it opaque.
    const Case cases[] = {
        {BGRA, {9, 9, 9, 126}, {0, 0, 0, 127}},
        {RGBA, {9, 9, 9, 0}, {0, 0, 0, 255}},
        {Other32, {9, 9, 9, 0}, {0, 0, 0, 200}},
        {BGRKeyed, {0, 0, 0}, {0, 0, 1}},
        {X1R5G5B5, {0xFF, 0x7F}, {0x00, 0x80}},
        {A4R4G4B4, {0xFF, 0x7F}, {0x00, 0x80}},  // 0x70 < 127 <= 0x80
        {R5G6B5Keyed, {0, 0}, {1, 0}},
        {A8, {126}, {127}},
    };
    for (const Case& c : cases) {
        SimpleAlphaMap t(c.format, c.transparent.data(), 1, 1, 4), o(c.format, c.opaque.data(), 1, 1, 4);
        EXPECT_TRUE(t.is_transparent(0, 0)) << c.format;
        EXPECT_FALSE(o.is_transparent(0, 0)) << c.format;
    }
    for (Format f : {RGB, BGR, R5G6B5}) {
        const std::vector<std::uint8_t> zero(4, 0);
        SimpleAlphaMap m(f, zero.data(), 1, 1, 4);
        EXPECT_FALSE(m.has_alpha());
        EXPECT_FALSE(m.is_transparent(0, 0));
    }
}

} // namespace
