/*
 * Checks the conversion of single pixel rows between formats byte by byte, along with the size and
 * alpha depth of each format. Convert runs one row through ConvertRow into a pre-filled buffer,
 * and the tests compare the result with bytes worked out by hand. In the keyed formats an all-zero
 * pixel means transparent, so opaque black has to come out slightly different.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vexo/pictureformat/format.h"

namespace {

using vexo::pictureformat::A4R4G4B4;
using vexo::pictureformat::A8;
using vexo::pictureformat::AlphaBits;
using vexo::pictureformat::BGR;
using vexo::pictureformat::BGRA;
using vexo::pictureformat::BGRKeyed;
using vexo::pictureformat::BytesPerPixel;
using vexo::pictureformat::Format;
using vexo::pictureformat::kFormatCount;
using vexo::pictureformat::Other32;
using vexo::pictureformat::R5G6B5;
using vexo::pictureformat::R5G6B5Keyed;
using vexo::pictureformat::RGB;
using vexo::pictureformat::RGBA;
using vexo::pictureformat::X1R5G5B5;
using Bytes = std::vector<std::uint8_t>;

// The buffer holds exactly one target row and starts as 0xEE, so bytes that ConvertRow leaves
// alone can be told from written ones. ConvertRow has no using line; it is found through the
// namespace of its Format arguments.
Bytes Convert(Format source, Format target, const Bytes& src, int width)
{
    Bytes out(std::size_t(width) * BytesPerPixel(target), 0xEE);
    ConvertRow(source, target, src.data(), out.data(), width);
    return out;
}

TEST(PictureFormat, SizesAndAlphaBits)
{
    // Both tables are indexed by the numeric value of Format. A new or moved enumerator needs the
    // same change here, and fewer entries than kFormatCount would be read past the end.
    const int bytes[] = {4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 1};
    const int alpha[] = {8, 8, 8, 0, 1, 0, 0, 1, 4, 1, 8};
    for (int f = 0; f < kFormatCount; ++f) {
        EXPECT_EQ(BytesPerPixel(Format(f)), bytes[f]) << f;
        EXPECT_EQ(AlphaBits(Format(f)), alpha[f]) << f;
    }
}

// One colour (red 0x12, green 0x34, blue 0xF6, alpha 0x80) in each source
// layout, converted into every target.
TEST(PictureFormat, ConversionTable)
{
    struct Source {
        Format format;
        Bytes pixel;
    };
    const Source sources[] = {
        {BGRA, {0xF6, 0x34, 0x12, 0x80}},
        {RGBA, {0x12, 0x34, 0xF6, 0x80}},
        {RGB, {0x12, 0x34, 0xF6}},
        {BGR, {0xF6, 0x34, 0x12}},
    };
    // The channels lose their low bits: 2 << 11, 13 << 5 and 30 combine to 0x11BE, stored as BE
    // 11. With 5 bits for green the word is 0x08DE.
    const std::uint16_t w565 = (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0xF6 >> 3;
    const std::uint16_t w555 = (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | 0xF6 >> 3;
    auto word = [](std::uint16_t w) { return Bytes{std::uint8_t(w & 0xFF), std::uint8_t(w >> 8)}; };
    for (const Source& s : sources) {
        SCOPED_TRACE(int(s.format));
        const bool alpha = s.format == BGRA || s.format == RGBA;
        // Sources without alpha count as opaque. An alpha of 0x80 is already enough to set bit 15
        // and to keep a pixel from becoming the transparent key.
        const std::uint8_t a = alpha ? 0x80 : 0xFF;
        EXPECT_EQ(Convert(s.format, BGRA, s.pixel, 1), (Bytes{0xF6, 0x34, 0x12, a}));
        EXPECT_EQ(Convert(s.format, RGBA, s.pixel, 1), (Bytes{0x12, 0x34, 0xF6, a}));
        EXPECT_EQ(Convert(s.format, RGB, s.pixel, 1), (Bytes{0x12, 0x34, 0xF6}));
        EXPECT_EQ(Convert(s.format, BGRKeyed, s.pixel, 1), (Bytes{0xF6, 0x34, 0x12}));
        // BGR rows are copied; the others write red, green, blue.
        EXPECT_EQ(Convert(s.format, BGR, s.pixel, 1),
                  s.format == BGR ? (Bytes{0xF6, 0x34, 0x12}) : (Bytes{0x12, 0x34, 0xF6}));
        EXPECT_EQ(Convert(s.format, R5G6B5, s.pixel, 1), word(w565));
        EXPECT_EQ(Convert(s.format, X1R5G5B5, s.pixel, 1), word(w555 | 0x8000));
        // Each channel keeps its upper 4 bits, so the word is 0x813F with alpha 0x80 and 0xF13F
        // for an opaque source.
        EXPECT_EQ(Convert(s.format, A4R4G4B4, s.pixel, 1), word((a >> 4) << 12 | 0x1 << 8 | 0x3 << 4 | 0xF));
        EXPECT_EQ(Convert(s.format, R5G6B5Keyed, s.pixel, 1), word(w565));
        // The single byte is the red value 0x12, not the alpha, even when the source has one.
        EXPECT_EQ(Convert(s.format, A8, s.pixel, 1), Bytes{0x12});
    }
}

TEST(PictureFormat, GreyAlphaSourceGivesBlackWithAlpha)
{
    // The source byte becomes the alpha of a black pixel. In keyed targets 0x00 gives the key
    // itself, while 0x90 counts as opaque and gives a black moved up by 1.
    const Bytes grey = {0x00, 0x90};
    EXPECT_EQ(Convert(A8, BGRA, grey, 2), (Bytes{0, 0, 0, 0x00, 0, 0, 0, 0x90}));
    EXPECT_EQ(Convert(A8, RGBA, grey, 2), (Bytes{0, 0, 0, 0x00, 0, 0, 0, 0x90}));
    EXPECT_EQ(Convert(A8, RGB, grey, 2), (Bytes{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Convert(A8, BGRKeyed, grey, 2), (Bytes{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Convert(A8, R5G6B5, grey, 2), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Convert(A8, X1R5G5B5, grey, 2), (Bytes{0, 0, 0, 0x80}));
    EXPECT_EQ(Convert(A8, A4R4G4B4, grey, 2), (Bytes{0, 0, 0, 0x90}));
    EXPECT_EQ(Convert(A8, R5G6B5Keyed, grey, 2), (Bytes{0, 0, 1, 0}));
    EXPECT_EQ(Convert(A8, A8, grey, 2), grey);
}

TEST(PictureFormat, KeyedAndOneBitAlphaTargets)
{
    // Opaque black, transparent white, opaque near-black whose 565 word is 0.
    const Bytes bgra = {0, 0, 0, 255, 255, 255, 255, 0, 5, 3, 7, 255};
    EXPECT_EQ(Convert(BGRA, BGRKeyed, bgra, 3), (Bytes{0, 0, 1, 0, 0, 0, 5, 3, 7}));
    // The third pixel is not black, but 5, 3 and 7 all lose their bits in 565, so its word would
    // be 0. It is therefore nudged to 1, while the 24-bit target above keeps its bytes.
    EXPECT_EQ(Convert(BGRA, R5G6B5Keyed, bgra, 3), (Bytes{1, 0, 0, 0, 1, 0}));
    // Transparent white keeps its colour here and only loses bit 15, giving 0x7FFF; this format
    // needs no key.
    EXPECT_EQ(Convert(BGRA, X1R5G5B5, bgra, 3), (Bytes{0x00, 0x80, 0xFF, 0x7F, 0x00, 0x80}));
    // Without alpha every pixel is opaque: bit 15 set, black nudged off the key.
    const Bytes rgb = {0, 0, 0, 255, 255, 255};
    EXPECT_EQ(Convert(RGB, X1R5G5B5, rgb, 2), (Bytes{0x00, 0x80, 0xFF, 0xFF}));
    EXPECT_EQ(Convert(RGB, BGRKeyed, rgb, 2), (Bytes{0, 0, 1, 255, 255, 255}));
    EXPECT_EQ(Convert(BGR, R5G6B5Keyed, Bytes{0, 0, 0}, 1), (Bytes{1, 0}));
}

TEST(PictureFormat, Other32TargetLeavesTheRowUnchanged)
{
    // Eight bytes are enough for two pixels of any source in the loop, so the same row serves them
    // all.
    const Bytes bgra = {1, 2, 3, 4, 5, 6, 7, 8};
    for (Format source : {BGRA, RGBA, RGB, BGR, A8})
        EXPECT_EQ(Convert(source, Other32, bgra, 2), Bytes(8, 0xEE));
}

} // namespace
