/*
 * Builds PVR picture files in memory, word by word, decodes them and compares the pixels with
 * values worked out by hand from the block bits. Block and Repeat make compressed data, V3::file
 * and V2File put a 52-byte header in front of it, and Decode or IsEmpty hand the result to
 * DecompressorPVR. The first tests use equal blocks, so that blending between neighbours changes
 * nothing; later ones vary the blocks to show order, blending and wrapping. Header variants, cut
 * files, target formats and uncompressed layouts follow. The last test alone goes through a file
 * on disk and ResourceLoader.
 */
#include "tests/support/temp_folder.h"
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/picture_test_util.h"
#include "vexo/pictureformat/decompressor_pvr.h"
#include "vexo/pictureformat/pvrtc.h"
#include "vexo/pictureformat/resource_loader.h"
#include "vexo/resource/active.h"

namespace {

using picture_test::Bytes;
using vexo::pictureformat::A4R4G4B4;
using vexo::pictureformat::A8;
using vexo::pictureformat::BGR;
using vexo::pictureformat::BGRA;
using vexo::pictureformat::BGRKeyed;
using vexo::pictureformat::BytesPerPixel;
using vexo::pictureformat::DecompressorPVR;
using vexo::pictureformat::Format;
using vexo::pictureformat::Other32;
using vexo::pictureformat::PvrHeader;
using vexo::pictureformat::PvrHeaderV2;
using vexo::pictureformat::PvrHeaderV3;
using vexo::pictureformat::pvrtc_data_size;
using vexo::pictureformat::R5G6B5;
using vexo::pictureformat::R5G6B5Keyed;
using vexo::pictureformat::ResourceLoader;
using vexo::pictureformat::RGB;
using vexo::pictureformat::RGBA;
using vexo::pictureformat::X1R5G5B5;
using Rgba = std::array<int, 4>;

// ---- Fixture bytes ---------------------------------------------------------

void Put32(Bytes& out, std::uint32_t v, bool big_endian = false)
{
    // The loop shifts out one byte at a time, so the result does not depend on the byte order of
    // the machine. The value 52 becomes 34 00 00 00 in hexadecimal, or 00 00 00 34 when big_endian
    // is set.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(big_endian ? v >> (24 - 8 * i) : v >> (8 * i)));
}

void Put64(Bytes& out, std::uint64_t v, bool big_endian = false)
{
    // The halves change places as well as the bytes within them, so the eight bytes form one
    // 64-bit number in the chosen order. The value 3 is 03 and seven zeros in little-endian order,
    // and seven zeros and 03 in big-endian order.
    Put32(out, std::uint32_t(big_endian ? v >> 32 : v), big_endian);
    Put32(out, std::uint32_t(big_endian ? v : v >> 32), big_endian);
}

// One PVRTC block: modulation word, colour word (colour B high, colour A low,
// mode in bit 0), both little-endian.
Bytes Block(std::uint32_t modulation, std::uint32_t colours)
{
    Bytes out;
    Put32(out, modulation);
    Put32(out, colours);
    return out;
}

// With equal blocks on all sides, blending between them gives back the same two colours
// everywhere. A pixel then depends only on its own modulation value, which lets tests compare
// against one constant.
Bytes Repeat(const Bytes& block, int count)
{
    Bytes out;
    for (int i = 0; i < count; ++i)
        out.insert(out.end(), block.begin(), block.end());
    return out;
}

// The defaults describe an 8 x 8 picture, which at 4 bits per pixel is 2 x 2 blocks or 32 bytes of
// data. Nothing compares the sizes with the data passed to file(), so a test can also describe a
// picture that the data does not fit.
struct V3 {
    int width = 8;
    int height = 8;
    std::uint64_t pixel_format = 3;  // PVRTC 4 bits per pixel
    std::uint32_t channel_type = 0;
    Bytes metadata;
    bool big_endian = false;

    Bytes file(const Bytes& data) const
    {
        Bytes out;
        const bool be = big_endian;
        Put32(out, 0x03525650, be);  // "PVR" 3 in the file's byte order
        Put32(out, 0, be);           // flags
        Put64(out, pixel_format, be);
        Put32(out, 0, be);  // colour space
        Put32(out, channel_type, be);
        // Height comes before width in both header versions; exchanging them would go unnoticed
        // with square pictures only.
        Put32(out, std::uint32_t(height), be);
        Put32(out, std::uint32_t(width), be);
        Put32(out, 1, be);  // depth
        Put32(out, 1, be);  // surfaces
        Put32(out, 1, be);  // faces
        Put32(out, 1, be);  // mip-maps
        // This is the last word of the header, at bytes 48 to 51. TruncatedFilesAreRefused
        // overwrites it by that position, so a field added or removed before it breaks that test.
        Put32(out, std::uint32_t(metadata.size()), be);
        // Metadata and picture data are copied as given even when big_endian is set. Compressed
        // blocks stay little-endian in such a file, while 16-bit pixels must already be passed
        // with their bytes exchanged.
        out.insert(out.end(), metadata.begin(), metadata.end());
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

Bytes V2File(int width, int height, std::uint8_t type, const Bytes& data)
{
    Bytes out;
    // The header starts with its own size: thirteen 4-byte words, 52 bytes. These files are
    // written in little-endian order only.
    Put32(out, 52);
    Put32(out, std::uint32_t(height));
    Put32(out, std::uint32_t(width));
    Put32(out, 0);            // mip-maps
    Put32(out, 0x8000 | type);  // flags: alpha, pixel type in the low byte
    Put32(out, std::uint32_t(data.size()));
    // The pixel type in the flags is all that tells the layout here; the tests expect the right
    // pixels although these five words are zero.
    for (int i = 0; i < 5; ++i)
        Put32(out, 0);  // bits per pixel, channel masks
    out.insert(out.end(), {'P', 'V', 'R', '!'});
    Put32(out, 1);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The pixel-format word of an uncompressed version 3 picture.
std::uint64_t Channels(const char* names, std::array<int, 4> bits)
{
    // The low four bytes hold the channel names and the high four their bit counts, both in the
    // same order. "rgb" with 5, 6, 5 gives 0x0005060500626772. The loop stops at the end of the
    // names, so counts without a name are dropped.
    std::uint64_t v = 0;
    for (int i = 0; i < 4 && names[i]; ++i)
        v |= std::uint64_t(std::uint8_t(names[i])) << (8 * i) | std::uint64_t(bits[i]) << (32 + 8 * i);
    return v;
}

// 4 bits per pixel modulation: values[y][x], 2 bits each, row by row.
std::uint32_t Modulation4(const int (&values)[4][4])
{
    // Pixel (x, y) sits at bit 2 * (4y + x). A first row of 0, 1, 2, 3 therefore gives 0 + 4 + 32
    // + 192 = 0xE4 in the lowest byte.
    std::uint32_t m = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            m |= std::uint32_t(values[y][x]) << (2 * (y * 4 + x));
    return m;
}

// Colour A opaque (red 16, green 8, blue 21 of 31) and colour B translucent
// (alpha 3 of 7, red 15, green 8, blue 11 of 15), decoded to 8 bits.
constexpr std::uint32_t kColours = 0x3F8BC114;
// Bit 0 belongs to the mode and not to colour A, whose blue field has one bit less than that of
// colour B. Setting it leaves both colours as they are.
constexpr std::uint32_t kColoursMode1 = kColours | 1;
// Fields widen by repeating their top bits. Red 16 of 31 becomes 16 x 8 + 16 / 4 = 132. In colour
// B, green 8 of 15 first becomes 17 of 31 and then 140, and alpha 3 of 7 becomes 6 of 15, which is
// 6 x 17 = 102.
const Rgba kA = {132, 66, 173, 255};
const Rgba kB = {255, 140, 189, 102};
// Blends (A x 8 + w x (B - A)) >> 3 for the weights in use.
const Rgba kW1 = {147, 75, 175, 235};
// Red is (132 x 8 + 2 x 123) >> 3 = 1302 >> 3 = 162, with the remainder cut off. Weights 1 and 2
// occur only as means of neighbours in 2-bit blocks.
const Rgba kW2 = {162, 84, 177, 216};
// Weights 3 and 5 belong to the modulation values 1 and 2 in mode 0, where the values 0 and 3
// select the plain colours.
const Rgba kW3 = {178, 93, 179, 197};
// Weight 4 stands for both middle values of mode 1 at 4 bits per pixel.
const Rgba kW4 = {193, 103, 181, 178};
const Rgba kW5 = {208, 112, 183, 159};
// The other two kinds: colour A translucent (alpha 5 of 7, red 9, green 2,
// blue 7 of 7), colour B opaque (red 1, green 2, blue 3 of 31).
constexpr std::uint32_t kOtherColours = 0x8443592E;
// The 3-bit blue 7 widens to 31 and then to 255, and alpha 5 of 7 becomes 10 of 15, which is 170.
// Together with kColours this covers the opaque and the translucent layout of both colours.
const Rgba kOtherA = {156, 33, 255, 170};
const Rgba kOtherB = {8, 16, 24, 255};

// ---- Reading pixels ----------------------------------------------------------

struct Picture {
    int width = 0;
    int height = 0;
    Bytes rgba;  // rows in delivered order

    // Row 0 is the first row the decoder delivers. There is no range check, so tests compare the
    // width first where a refused file would otherwise lead to reads outside the vector.
    Rgba at(int x, int y) const
    {
        const std::size_t i = (std::size_t(y) * width + x) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Sizes and pixels are copied out before the decoder goes away, so the result stays usable after a
// temporary file passed in here has been destroyed.
Picture Decode(const Bytes& file)
{
    DecompressorPVR d(file.data(), file.size());
    Picture p;
    p.width = d.width(0);
    p.height = d.height(0);
    p.rgba = picture_test::Unpack(d, RGBA);
    return p;
}

bool IsEmpty(const Bytes& file)
{
    // An exact-size copy, so that a read past the end shows under a sanitizer.
    const std::vector<std::uint8_t> copy(file);
    // A refused file shows as zero sizes and no frames, not as an exception. All three must agree,
    // so a half-filled result does not count as empty.
    DecompressorPVR d(copy.data(), copy.size());
    return d.width(0) == 0 && d.height(0) == 0 && d.frame_count() == 0;
}

// ---- Solid colours and punch-through ----------------------------------------

struct SolidCase {
    const char* name;
    bool two_bit;
    std::uint32_t modulation;
    std::uint32_t colours;
    Rgba expected;
};

// GoogleTest finds this function through the argument's namespace and prints the name in place of
// the raw bytes of the struct.
void PrintTo(const SolidCase& c, std::ostream* os)
{
    *os << c.name;
}

class PvrtcSolid : public ::testing::TestWithParam<SolidCase> {};

TEST_P(PvrtcSolid, EveryPixelHasTheBlockColour)
{
    const SolidCase& c = GetParam();
    V3 header;
    header.pixel_format = c.two_bit ? 1 : 3;
    // A 2-bit block covers 8 x 4 pixels and a 4-bit block 4 x 4, both in 8 bytes, so the same four
    // blocks fill either picture.
    header.width = c.two_bit ? 16 : 8;  // 2 x 2 blocks either way
    const Picture p = Decode(header.file(Repeat(Block(c.modulation, c.colours), 4)));
    ASSERT_EQ(p.width, header.width);
    ASSERT_EQ(p.height, 8);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            ASSERT_EQ(p.at(x, y), c.expected) << "pixel " << x << ", " << y;
}

// Each pair of bits is 01 in 0x55555555 and 10 in 0xAAAAAAAA, giving the values 1 and 2 at every
// pixel. The 2-bit cases have no middle weights, because mode 0 has a single bit per pixel there
// and can only choose colour A or colour B.
INSTANTIATE_TEST_SUITE_P(Blocks, PvrtcSolid,
                         ::testing::Values(SolidCase{"bpp4_colourA", false, 0x00000000, kColours, kA},
                                           SolidCase{"bpp4_colourB", false, 0xFFFFFFFF, kColours, kB},
                                           SolidCase{"bpp4_weight3", false, 0x55555555, kColours, kW3},
                                           SolidCase{"bpp4_weight5", false, 0xAAAAAAAA, kColours, kW5},
                                           SolidCase{"bpp4_translucentA", false, 0, kOtherColours, kOtherA},
                                           SolidCase{"bpp4_opaqueB", false, 0xFFFFFFFF, kOtherColours, kOtherB},
                                           SolidCase{"bpp2_colourA", true, 0x00000000, kColours, kA},
                                           SolidCase{"bpp2_colourB", true, 0xFFFFFFFF, kColours, kB},
                                           SolidCase{"bpp2_translucentA", true, 0, kOtherColours, kOtherA},
                                           SolidCase{"bpp2_opaqueB", true, 0xFFFFFFFF, kOtherColours, kOtherB}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Pvrtc, FourBitPunchThroughBlock)
{
    // Mode 1 weights are 0, 4, 4, 8; the value 2 also clears the alpha.
    const int values[4][4] = {{0, 1, 2, 3}, {2, 2, 2, 2}, {3, 0, 1, 2}, {0, 0, 0, 0}};
    const Picture p = Decode(V3{}.file(Repeat(Block(Modulation4(values), kColoursMode1), 4)));
    ASSERT_EQ(p.width, 8);
    // Punching through clears only the alpha; the colour is still the blend at weight 4.
    Rgba punched = kW4;
    punched[3] = 0;
    const Rgba by_value[4] = {kA, kW4, punched, kB};
    // The masks find the place within the block: pixel (6, 4) is local (2, 0), whose value 2 gives
    // the punched colour.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(p.at(x, y), by_value[values[y & 3][x & 3]]) << "pixel " << x << ", " << y;

    // The same block in mode 0 keeps its alpha for the value 2.
    const Picture mode0 = Decode(V3{}.file(Repeat(Block(Modulation4(values), kColours), 4)));
    EXPECT_EQ(mode0.at(2, 0), kW5);
    EXPECT_EQ(mode0.at(1, 0), kW3);
}

TEST(Pvrtc, TwoBitBlocks)
{
    V3 header;
    header.pixel_format = 1;
    header.width = 16;

    // Mode 0: one bit per pixel, row by row; 1 selects colour B.
    const Picture mode0 = Decode(header.file(Repeat(Block(1u << 10, kColours), 4)));
    // Bit 10 is row 1, column 2 of an 8-pixel row. Pixel (10, 5) is the same place in the block to
    // the right and below.
    EXPECT_EQ(mode0.at(2, 1), kB);
    EXPECT_EQ(mode0.at(10, 5), kB);
    EXPECT_EQ(mode0.at(3, 1), kA);
    EXPECT_EQ(mode0.at(2, 0), kA);

    // Mode 1: 2-bit values only where column xor row is even (stored in row
    // order); the other pixels take the rounded mean weight of their four
    // neighbours. Here local (2, 2) holds 3, local (0, 0) holds 2 and local
    // (5, 3) holds 1; a 2 does not punch through at 2 bits per pixel.
    const std::uint32_t modulation = 1u << 28 | 3u << 18 | 2u;
    // Each row stores four values, so local (x, y) is value 4y + x / 2. Local (2, 2) is value 9 at
    // bit 18, and local (5, 3) is value 14 at bit 28.
    const Picture mode1 = Decode(header.file(Repeat(Block(modulation, kColoursMode1), 4)));
    struct {
        int x, y;
        Rgba expected;
    } const cases[] = {
        {2, 2, kB},  {1, 2, kW2}, {3, 2, kW2}, {2, 1, kW2}, {2, 3, kW2},
        {0, 0, kW5}, {1, 0, kW1}, {0, 1, kW1},
        {7, 0, kW1},   // its right neighbour lies in the next block
        {5, 3, kW3}, {6, 3, kW1}, {5, 2, kW1},  // (3 + 2) / 4 rounds up to 1
        {5, 1, kA},  {3, 3, kA},  {10, 6, kB}, {8, 4, kW5},
    };
    // Pixel (1, 2) has one neighbour of weight 8 and three of weight 0, so its weight is (8 + 2) /
    // 4 = 2. Pixel (1, 0) touches only the weight 5 at (0, 0), which gives (5 + 2) / 4 = 1.
    for (const auto& c : cases)
        EXPECT_EQ(mode1.at(c.x, c.y), c.expected) << "pixel " << c.x << ", " << c.y;
}

// ---- Block order, blending and rows -------------------------------------------

// Block `index` of the data gets colour A with red 2 x index (of 31).
Bytes BlocksByIndex(int count)
{
    // Modulation 0 shows colour A alone, and both colours are opaque. Red has five bits, so count
    // may be at most 16: index 16 would need red 32, which runs into the opaque bit.
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const Bytes b = Block(0, 0x80000000u | 0x8000u | std::uint32_t(2 * i) << 10);
        out.insert(out.end(), b.begin(), b.end());
    }
    return out;
}

TEST(Pvrtc, BlocksAreInMortonOrder)
{
    // The pixel at (4 bx + 2, 4 by + 2) shows block (bx, by) unblended. Row
    // bits take the even index bits; the longer axis keeps its high bits on top.
    struct {
        // The fields are the picture size, the block column and row, and the expected red. For
        // block (3, 2) the row 2 gives index bit 2 and the column 3 gives bits 1 and 3, so the
        // index is 4 + 2 + 8 = 14. Its red is 28 of 31, which widens to 231.
        int width, height, bx, by, red;
    } const cases[] = {
        {16, 16, 0, 0, 0},   {16, 16, 1, 0, 33},  {16, 16, 0, 1, 16},
        {16, 16, 2, 1, 148}, {16, 16, 3, 2, 231}, {16, 16, 1, 3, 115},  // indices 2, 1, 9, 14, 7
        {16, 8, 2, 0, 66},   {16, 8, 3, 1, 115},  {16, 8, 1, 1, 49},    // indices 4, 7, 3
        {8, 16, 0, 2, 66},   {8, 16, 1, 3, 115},  {8, 16, 0, 1, 16},    // indices 4, 7, 1
    };
    for (const auto& c : cases) {
        V3 header;
        header.width = c.width;
        header.height = c.height;
        const Picture p = Decode(header.file(BlocksByIndex(c.width * c.height / 16)));
        ASSERT_EQ(p.width, c.width);
        EXPECT_EQ(p.at(4 * c.bx + 2, 4 * c.by + 2), (Rgba{c.red, 0, 0, 255}))
            << c.width << "x" << c.height << " block " << c.bx << ", " << c.by;
    }
}

// 8 x 8 at 4 bits per pixel: blocks 0 and 1 (left column) red 0, blocks 2
// and 3 (right column) red 31 when `by_column`, else the top row red 0 and
// the bottom row red 31.
Bytes TwoTone(bool by_column)
{
    Bytes out;
    for (int i = 0; i < 4; ++i) {
        // Bit 1 of the index is the block column and bit 0 the block row, so this choice depends
        // on the order that BlocksAreInMortonOrder checks.
        const bool bright = by_column ? i >= 2 : (i & 1) != 0;
        const Bytes b = Block(0, 0x80008000u | (bright ? 31u << 10 : 0u));
        out.insert(out.end(), b.begin(), b.end());
    }
    return V3{}.file(out);
}

TEST(Pvrtc, ColoursBlendBetweenBlocksAndWrapAtTheEdges)
{
    const Picture p = Decode(TwoTone(true));
    // Block centres lie at x = 2 (black) and x = 6 (red 255), with steps of a quarter between
    // them, cut to 63, 127 and 191. Pixel 0 is halfway between the centre at 2 and the right block
    // wrapped round to -2, hence 127.
    const int expected[8] = {127, 63, 0, 63, 127, 191, 255, 191};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(p.at(x, y), (Rgba{expected[x], 0, 0, 255})) << "pixel " << x << ", " << y;
}

TEST(Pvrtc, FourBlocksBlendTogether)
{
    // Only block (0, 0) is red; the blend between four blocks carries the
    // cross term, and the pixel (0, 0) blends the four corner blocks.
    Bytes blocks = Repeat(Block(0, 0x80008000u), 4);
    // Bytes 4 to 7 of a block are the colour word, lowest byte first, so byte 5 holds bits 8 to
    // 15: the opaque bit, five red bits and the top of green. 0xFC sets the first six.
    blocks[5] = 0xFC;  // colour A of block 0: red 31
    const Picture p = Decode(V3{}.file(blocks));
    EXPECT_EQ(p.at(2, 2), (Rgba{255, 0, 0, 255}));
    // One pixel from the centre in both directions, block 0 counts 3/4 x 3/4 = 9/16, and 255 x
    // 9/16 is cut to 143. At (4, 4) it counts 1/2 x 1/2, which gives 63.
    EXPECT_EQ(p.at(3, 3), (Rgba{143, 0, 0, 255}));
    EXPECT_EQ(p.at(4, 4), (Rgba{63, 0, 0, 255}));
    EXPECT_EQ(p.at(0, 0), (Rgba{63, 0, 0, 255}));
    EXPECT_EQ(p.at(6, 6), (Rgba{0, 0, 0, 255}));
}

TEST(Pvrtc, EachBlockKeepsItsOwnMode)
{
    // Every pixel has the value 2; only block 0 is in mode 1, so only its
    // own 4 x 4 pixels punch through.
    Bytes blocks = Repeat(Block(0xAAAAAAAA, kColours), 4);
    // Byte 4 is the low byte of the colour word. The colours of the four blocks stay equal, so
    // outside block 0 the alpha is that of weight 5, which is 159.
    blocks[4] |= 1;
    const Picture p = Decode(V3{}.file(blocks));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(p.at(x, y)[3], x < 4 && y < 4 ? 0 : 159) << "pixel " << x << ", " << y;
}

// The order matters to callers: the other formats deliver the bottom row first, as the flipped
// comparison in loader_test.cpp shows.
TEST(Pvrtc, RowsComeTopFirst)
{
    const Bytes file = TwoTone(false);
    DecompressorPVR d(file.data(), file.size());
    ASSERT_EQ(d.height(0), 8);
    d.reset(RGBA, 0);
    std::uint8_t row[8 * 4];
    const int expected_red[8] = {127, 63, 0, 63, 127, 191, 255, 191};
    for (int y = 0; y < 8; ++y) {
        // Each call writes one row and moves on to the next, so the loop needs no row number.
        d.unpack_row(row);
        EXPECT_EQ(row[0], expected_red[y]) << "row " << y;
    }
    // reset ignores the frame and starts again at the top; skip_rows skips.
    d.reset(RGBA, 5);
    d.skip_rows(6);
    d.unpack_row(row);
    EXPECT_EQ(row[0], 255);
}

TEST(Pvrtc, SmallPicturesStillReadTwoByTwoBlocks)
{
    const Bytes blocks = Repeat(Block(0, kColours), 4);
    V3 header;
    header.width = 4;
    header.height = 4;
    const Picture p = Decode(header.file(blocks));
    ASSERT_EQ(p.width, 4);
    EXPECT_EQ(p.at(3, 3), kA);
    // Three blocks are not enough.
    EXPECT_TRUE(IsEmpty(header.file(Bytes(blocks.begin(), blocks.begin() + 24))));

    // Here a single block is wider than the picture, yet all four are still required.
    header.pixel_format = 1;  // 2 bits per pixel, narrower than a block
    EXPECT_EQ(Decode(header.file(blocks)).at(1, 2), kA);
    EXPECT_EQ(pvrtc_data_size(true, 4, 4), 32u);
    // 64 x 8 pixels are 8 x 2 blocks at 2 bits per pixel and 16 x 2 at 4 bits, at 8 bytes each.
    // The result 0 marks a size that is not a power of two.
    EXPECT_EQ(pvrtc_data_size(true, 64, 8), 8u * 2 * 8);
    EXPECT_EQ(pvrtc_data_size(false, 64, 8), 16u * 2 * 8);
    EXPECT_EQ(pvrtc_data_size(false, 12, 8), 0u);
}

// ---- Headers ------------------------------------------------------------------

TEST(PvrHeader, BothVersionsAndByteOrders)
{
    const Bytes blocks4 = Repeat(Block(Modulation4({{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 3, 3}, {1, 1, 2, 2}}),
                                       kColoursMode1), 4);
    const Bytes blocks2 = Repeat(Block(0x12345678, kColoursMode1), 4);
    V3 v3_4;
    V3 v3_2;
    v3_2.pixel_format = 1;
    v3_2.width = 16;
    const Bytes reference4 = Decode(v3_4.file(blocks4)).rgba;
    const Bytes reference2 = Decode(v3_2.file(blocks2)).rgba;
    // Without these size checks two refused references would both be empty, and every comparison
    // below would pass without having decoded a pixel.
    ASSERT_EQ(reference4.size(), 8u * 8 * 4);
    ASSERT_EQ(reference2.size(), 16u * 8 * 4);

    V3 swapped = v3_4;
    swapped.big_endian = true;
    V3 with_metadata = v3_4;
    // Sixteen bytes of metadata move the picture data from offset 52 to 68. The filler is not
    // zero, so reading it as blocks would change the pixels.
    with_metadata.metadata = Bytes(16, 0xAB);
    V3 swapped_metadata = with_metadata;
    swapped_metadata.big_endian = true;

    struct {
        const char* name;
        Bytes file;
        int version;
        int kind;
        std::ptrdiff_t data_offset;
        const Bytes* expected;
    } const cases[] = {
        {"v3", v3_4.file(blocks4), 3, PvrHeader::Pvrtc4, 52, &reference4},
        {"v3 other byte order", swapped.file(blocks4), 3, PvrHeader::Pvrtc4, 52, &reference4},
        {"v3 metadata", with_metadata.file(blocks4), 3, PvrHeader::Pvrtc4, 68, &reference4},
        {"v3 metadata, other byte order", swapped_metadata.file(blocks4), 3, PvrHeader::Pvrtc4, 68, &reference4},
        {"v3 2 bpp", v3_2.file(blocks2), 3, PvrHeader::Pvrtc2, 52, &reference2},
        {"v2 0x0D", V2File(8, 8, 0x0D, blocks4), 2, PvrHeader::Pvrtc4, 52, &reference4},
        {"v2 0x19", V2File(8, 8, 0x19, blocks4), 2, PvrHeader::Pvrtc4, 52, &reference4},
        {"v2 0x18", V2File(16, 8, 0x18, blocks2), 2, PvrHeader::Pvrtc2, 52, &reference2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = PvrHeader::create(c.file.data(), c.file.size());
        ASSERT_TRUE(header);
        EXPECT_EQ(dynamic_cast<const PvrHeaderV3*>(header.get()) != nullptr, c.version == 3);
        EXPECT_EQ(dynamic_cast<const PvrHeaderV2*>(header.get()) != nullptr, c.version == 2);
        EXPECT_EQ(header->kind(), c.kind);
        EXPECT_EQ(header->width(), c.kind == PvrHeader::Pvrtc2 ? 16 : 8);
        EXPECT_EQ(header->height(), 8);
        // The offset is meaningful only because data() points into the caller's bytes and not into
        // a copy, so those bytes must outlive the header.
        EXPECT_EQ(header->data() - c.file.data(), c.data_offset);

        DecompressorPVR d(c.file.data(), c.file.size());
        EXPECT_EQ(d.format(), BGRA);
        EXPECT_EQ(d.frame_count(), 1);
        EXPECT_EQ(picture_test::Unpack(d, RGBA), *c.expected);
    }
}

TEST(PvrHeader, OtherBytesAreNoPicture)
{
    Bytes v3_magic = V3{}.file(Repeat(Block(0, kColours), 4));
    Bytes not_pvr = v3_magic;
    not_pvr[0] = 'X';
    EXPECT_FALSE(PvrHeader::create(not_pvr.data(), not_pvr.size()));
    EXPECT_TRUE(IsEmpty(not_pvr));
    // Three bytes are less than the four of the version 3 signature, so create must look at the
    // size before it reads.
    EXPECT_FALSE(PvrHeader::create(v3_magic.data(), 3));
    EXPECT_FALSE(PvrHeader::create(nullptr, 0));
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(IsEmpty(png));
}

TEST(PvrHeader, UnsupportedPicturesAreEmpty)
{
    // The 128 bytes are more than the small pictures need, so those are refused for their format
    // or size and not for missing data. The huge one has 2^32 pixels, a product that becomes 0 in
    // 32 bits and would then seem to fit.
    const Bytes blocks = Repeat(Block(0, kColours), 16);
    auto v3 = [&](std::uint64_t format, int width, int height, std::uint32_t channel_type = 0) {
        V3 h;
        h.pixel_format = format;
        h.width = width;
        h.height = height;
        h.channel_type = channel_type;
        return h.file(blocks);
    };
    struct {
        const char* name;
        Bytes file;
    } const cases[] = {
        {"PVRTC 2 bpp without alpha", v3(0, 8, 8)},
        {"PVRTC 4 bpp without alpha", v3(2, 8, 8)},
        {"ETC1", v3(6, 8, 8)},
        {"width not a power of two", v3(3, 12, 8)},
        {"height not a power of two", v3(3, 8, 12)},
        {"zero width", v3(3, 0, 8)},
        {"huge", v3(3, 1 << 16, 1 << 16)},
        {"16-bit channels", v3(Channels("rgba", {16, 16, 16, 16}), 2, 2)},
        {"float channels", v3(Channels("rgba", {8, 8, 8, 8}), 2, 2, 12)},
        {"signed channels", v3(Channels("rgba", {8, 8, 8, 8}), 2, 2, 1)},
        {"unknown channel", v3(Channels("rgbq", {8, 8, 8, 8}), 2, 2)},
        {"repeated channel", v3(Channels("rgr", {8, 8, 8}), 2, 2)},
        {"bits not a whole byte", v3(Channels("rgb", {5, 5, 5}), 2, 2)},
        {"v2 DXT1", V2File(8, 8, 0x20, blocks)},
        {"v2 RGB 555", V2File(2, 2, 0x14, blocks)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(IsEmpty(c.file)) << c.name;
}

TEST(PvrHeader, TruncatedFilesAreRefused)
{
    V3 v3;
    V3 swapped;
    swapped.big_endian = true;
    V3 with_metadata;
    with_metadata.metadata = Bytes(16, 0);
    V3 rgba;
    rgba.pixel_format = Channels("rgba", {8, 8, 8, 8});
    rgba.width = rgba.height = 2;
    const Bytes blocks = Repeat(Block(0x1234, kColours), 4);
    // Each file holds exactly the data its picture needs, 32 bytes of blocks or 16 of pixels. With
    // a spare byte at the end, the longest cut below would still decode.
    const Bytes files[] = {
        v3.file(blocks), swapped.file(blocks), with_metadata.file(blocks),
        V2File(8, 8, 0x19, blocks), V2File(16, 8, 0x18, blocks), V2File(2, 2, 0x12, Bytes(16, 9)),
        rgba.file(Bytes(16, 7)),
    };
    for (const Bytes& file : files) {
        // The whole file must decode first; otherwise the refusals in the loop would prove nothing
        // about the cut.
        ASSERT_FALSE(IsEmpty(file));
        for (std::size_t size = 0; size < file.size(); ++size)
            ASSERT_TRUE(IsEmpty(Bytes(file.begin(), file.begin() + std::ptrdiff_t(size)))) << "size " << size;
    }

    // A metadata size that runs past the end (or wraps around) refuses too.
    Bytes huge_metadata = v3.file(blocks);
    // All four bytes set make the metadata size 0xFFFFFFFF. Added to 52 in 32 bits this wraps to
    // 51, which lies inside the file.
    for (int i = 48; i < 52; ++i)
        huge_metadata[i] = 0xFF;
    EXPECT_TRUE(IsEmpty(huge_metadata));
}

// ---- Target formats ------------------------------------------------------------

TEST(DecompressorPVR, WritesRowsInTheTargetFormat)
{
    // Row 0 of the punch-through block: colour A, weight 4, punched, colour B.
    const int values[4][4] = {{0, 1, 2, 3}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const Bytes file = V3{}.file(Repeat(Block(Modulation4(values), kColoursMode1), 4));
    DecompressorPVR d(file.data(), file.size());
    ASSERT_EQ(d.width(0), 8);

    struct {
        Format format;
        // In R5G6B5 the parts are 16, 16 and 21, making 0x8215, stored low byte first. X1R5G5B5
        // takes its top bit from the alpha: set here, clear for the punched pixel.
        std::vector<int> pixel0;  // colour A (132, 66, 173, 255)
        // The keyed formats write zeros where the alpha is 0. A8 receives the red value and not
        // the alpha, and Other32 leaves the row untouched.
        std::vector<int> pixel2;  // punched: (193, 103, 181, 0)
    } const cases[] = {
        {BGRA, {173, 66, 132, 255}, {181, 103, 193, 0}},
        {RGBA, {132, 66, 173, 255}, {193, 103, 181, 0}},
        {Other32, {0xEE, 0xEE, 0xEE, 0xEE}, {0xEE, 0xEE, 0xEE, 0xEE}},
        {RGB, {132, 66, 173}, {193, 103, 181}},
        {BGRKeyed, {173, 66, 132}, {0, 0, 0}},
        {BGR, {132, 66, 173}, {193, 103, 181}},
        {R5G6B5, {0x15, 0x82}, {0x36, 0xC3}},
        {X1R5G5B5, {0x15, 0xC1}, {0x96, 0x61}},
        {A4R4G4B4, {0x4A, 0xF8}, {0x6B, 0x0C}},
        {R5G6B5Keyed, {0x15, 0x82}, {0x00, 0x00}},
        {A8, {132}, {193}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        const int bpp = BytesPerPixel(c.format);
        // The row has room for eight pixels of 4 bytes and 16 guard bytes more, so the check past
        // the row has something to look at in every format.
        Bytes row(8 * 4 + 16, 0xEE);
        d.reset(c.format, 0);
        d.unpack_row(row.data());
        for (int i = 0; i < bpp; ++i) {
            EXPECT_EQ(row[i], c.pixel0[i]) << "byte " << i;
            EXPECT_EQ(row[2 * bpp + i], c.pixel2[i]) << "byte " << i;
        }
        // Exactly one row of the target's width is written, never 4 bytes a pixel.
        for (std::size_t i = std::size_t(8 * bpp); i < row.size(); ++i)
            ASSERT_EQ(row[i], 0xEE) << "byte " << i << " past the row";
    }
}

TEST(DecompressorPVR, RowsPastTheEndWriteNothing)
{
    const Bytes file = V3{}.file(Repeat(Block(0, kColours), 4));
    DecompressorPVR d(file.data(), file.size());
    d.reset(BGRA, 0);
    // The picture has 8 rows. Skipping far beyond them must leave the decoder at the end, not wrap
    // to the top or read outside the data.
    d.skip_rows(100);
    Bytes row(8 * 4, 0xEE);
    d.unpack_row(row.data());
    EXPECT_EQ(row, Bytes(8 * 4, 0xEE));
}

// ---- Uncompressed pictures -------------------------------------------------------

TEST(DecompressorPVR, UncompressedPictures)
{
    // One column and two rows show both the channel layout and the row order, and the rows follow
    // each other without padding: rgb888 takes 3 + 3 bytes.
    auto v3 = [](const char* names, std::array<int, 4> bits, const Bytes& data, bool big_endian = false) {
        V3 h;
        h.pixel_format = Channels(names, bits);
        h.width = 1;
        h.height = 2;
        h.big_endian = big_endian;
        return h.file(data);
    };
    struct {
        const char* name;
        Bytes file;
        // In 16-bit pixels the first channel has the highest bits: 34 12 is 0x1234, so red 1,
        // green 2, blue 3 and alpha 4 of 15 become 17, 34, 51 and 68. A missing alpha reads as
        // 255, missing colours as 0.
        Rgba top, bottom;
        // The decoder's own choice of format: BGRA when the picture has an alpha channel, RGB when
        // it has none.
        Format natural;
    } const cases[] = {
        {"rgba8888", v3("rgba", {8, 8, 8, 8}, {10, 20, 30, 40, 50, 60, 70, 80}),
         {10, 20, 30, 40}, {50, 60, 70, 80}, BGRA},
        {"bgra8888", v3("bgra", {8, 8, 8, 8}, {30, 20, 10, 40, 0, 0, 255, 255}),
         {10, 20, 30, 40}, {255, 0, 0, 255}, BGRA},
        {"rgb888", v3("rgb", {8, 8, 8, 0}, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 255}, {4, 5, 6, 255}, RGB},
        {"rgb565", v3("rgb", {5, 6, 5, 0}, {0x00, 0xF8, 0xE0, 0x07}), {255, 0, 0, 255}, {0, 255, 0, 255}, RGB},
        {"rgb565 other byte order", v3("rgb", {5, 6, 5, 0}, {0xF8, 0x00, 0x00, 0x1F}, true),
         {255, 0, 0, 255}, {0, 0, 255, 255}, RGB},
        {"rgba4444", v3("rgba", {4, 4, 4, 4}, {0x34, 0x12, 0x0F, 0xF0}), {17, 34, 51, 68}, {255, 0, 0, 255}, BGRA},
        {"rgba5551", v3("rgba", {5, 5, 5, 1}, {0x01, 0xF8, 0x3E, 0x00}), {255, 0, 0, 255}, {0, 0, 255, 0}, BGRA},
        {"la88", v3("la", {8, 8, 0, 0}, {100, 200, 7, 0}), {100, 100, 100, 200}, {7, 7, 7, 0}, BGRA},
        {"a8", v3("a", {8, 0, 0, 0}, {77, 0}), {0, 0, 0, 77}, {0, 0, 0, 0}, BGRA},
        {"v2 rgba8888", V2File(1, 2, 0x12, {10, 20, 30, 40, 50, 60, 70, 80}), {10, 20, 30, 40}, {50, 60, 70, 80}, BGRA},
        {"v2 bgra8888", V2File(1, 2, 0x1A, {30, 20, 10, 40, 70, 60, 50, 80}), {10, 20, 30, 40}, {50, 60, 70, 80}, BGRA},
        {"v2 rgba4444", V2File(1, 2, 0x10, {0x34, 0x12, 0x0F, 0xF0}), {17, 34, 51, 68}, {255, 0, 0, 255}, BGRA},
        {"v2 rgba5551", V2File(1, 2, 0x11, {0x01, 0xF8, 0x3E, 0x00}), {255, 0, 0, 255}, {0, 0, 255, 0}, BGRA},
        {"v2 rgb565", V2File(1, 2, 0x13, {0x00, 0xF8, 0x1F, 0x00}), {255, 0, 0, 255}, {0, 0, 255, 255}, RGB},
        {"v2 rgb888", V2File(1, 2, 0x15, {1, 2, 3, 4, 5, 6}), {1, 2, 3, 255}, {4, 5, 6, 255}, RGB},
        {"v2 i8", V2File(1, 2, 0x16, {9, 250}), {9, 9, 9, 255}, {250, 250, 250, 255}, RGB},
        {"v2 ai88", V2File(1, 2, 0x17, {9, 128, 250, 0}), {9, 9, 9, 128}, {250, 250, 250, 0}, BGRA},
        {"v2 a8", V2File(1, 2, 0x1B, {5, 6}), {0, 0, 0, 5}, {0, 0, 0, 6}, BGRA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecompressorPVR d(c.file.data(), c.file.size());
        ASSERT_EQ(d.frame_count(), 1);
        ASSERT_EQ(d.width(0), 1);
        ASSERT_EQ(d.height(0), 2);
        EXPECT_EQ(d.format(), c.natural);
        const Bytes rows = picture_test::Unpack(d, RGBA);
        EXPECT_EQ((Rgba{rows[0], rows[1], rows[2], rows[3]}), c.top);
        EXPECT_EQ((Rgba{rows[4], rows[5], rows[6], rows[7]}), c.bottom);
    }
}

// ---- Through the picture loader ---------------------------------------------------

TEST(DecompressorPVR, LoadedByNameFromAPvrFile)
{
    // The loader finds and reads its file through these services, so they come before it and are
    // destroyed after it.
    vexo::resource::ActiveMultithreaded::Creator services;
    const std::filesystem::path dir = vexo_test::UniqueTempPath("vexo_pvr_loader");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const Bytes file = TwoTone(false);
    // The stream is a temporary that closes at the end of this statement, so the whole file is
    // written before the loader looks for it.
    std::ofstream(dir / "pic.pvr", std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                             std::streamsize(file.size()));
    {
        // The name has no suffix; the loader has to find pic.pvr by itself. The inner scope
        // destroys the loader before the folder is removed.
        ResourceLoader loader(vexo::filesystem::String((dir / "pic").string()));
        loader.wait();
        ASSERT_TRUE(loader.is_ready());
        ASSERT_TRUE(loader.is_valid());
        EXPECT_FALSE(loader.has_alpha());
        EXPECT_EQ(loader.format(), BGRA);
        EXPECT_EQ(loader.width(0), 8);
        EXPECT_EQ(loader.height(0), 8);
        // 16-bit rows, top row first: row 2 is block row 0 (black), row 6 block row 1 (red).
        Bytes row(8 * 2 + 4, 0xEE);
        loader.reset(R5G6B5, 0);
        loader.skip_rows(2);
        loader.unpack_row(row.data());
        EXPECT_EQ(row[0], 0x00);
        EXPECT_EQ(row[1], 0x00);
        // Reading row 2 left the loader at row 3, so skipping three more reaches row 6. Full red
        // in R5G6B5 is 0xF800, stored as 00 F8.
        loader.skip_rows(3);
        loader.unpack_row(row.data());
        EXPECT_EQ(row[0], 0x00);
        EXPECT_EQ(row[1], 0xF8);
        // Eight 2-byte pixels end at byte 15, so this is the first byte past the row.
        EXPECT_EQ(row[16], 0xEE);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
