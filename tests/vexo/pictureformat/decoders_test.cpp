/*
 * Checks the BMP, PPM, GIF, PNG and JPEG decoders, first against stored reference pixels and then
 * with damaged or handmade files. A decoder takes a pointer and a size, reports frames, sizes and
 * a format, and delivers rows after reset, which picks the target format and the frame. Rows come
 * bottom row first, so the tests either expect that order or use TopDownRGBA to turn it round.
 * Refused input leaves a decoder with no frames instead of failing in its constructor. What reset
 * does after that differs: BMP throws, PNG accepts the call and writes nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "tests/support/picture_test_util.h"
#include "vexo/gluck.h"
#include "vexo/pictureformat/decompressor_bmp.h"
#include "vexo/pictureformat/decompressor_gif.h"
#include "vexo/pictureformat/decompressor_jpeg.h"
#include "vexo/pictureformat/decompressor_png.h"
#include "vexo/pictureformat/decompressor_ppm.h"

namespace {

using picture_test::Bytes;
using picture_test::ReadFixture;
using picture_test::TopDownRGBA;
using picture_test::Unpack;
using vexo::pictureformat::BGRA;
using vexo::pictureformat::Decompressor;
using vexo::pictureformat::DecompressorBmp;
using vexo::pictureformat::DecompressorGif;
using vexo::pictureformat::DecompressorJpeg;
using vexo::pictureformat::DecompressorPng;
using vexo::pictureformat::DecompressorPPM;
using vexo::pictureformat::Format;
using vexo::pictureformat::RGB;
using vexo::pictureformat::RGBA;

// Any kind that isn't named here goes to the JPEG decoder. The decoder gets only a pointer and a
// size, and the callers keep the bytes alive for as long as they use it.
std::unique_ptr<Decompressor> Decode(const Bytes& bytes, const std::string& kind)
{
    if (kind == "bmp")
        return std::make_unique<DecompressorBmp>(bytes.data(), bytes.size());
    if (kind == "ppm")
        return std::make_unique<DecompressorPPM>(bytes.data(), bytes.size());
    if (kind == "gif")
        return std::make_unique<DecompressorGif>(bytes.data(), bytes.size());
    if (kind == "png")
        return std::make_unique<DecompressorPng>(bytes.data(), bytes.size());
    return std::make_unique<DecompressorJpeg>(bytes.data(), bytes.size());
}

// The text after the last dot picks the decoder: "gif89.gif" gives "gif" and "jpeg_grey.jpg" gives
// "jpeg". A name without a dot comes back whole, since npos + 1 wraps to 0.
std::string Kind(const std::string& file)
{
    const std::string ext = file.substr(file.rfind('.') + 1);
    return ext == "jpg" ? "jpeg" : ext;
}

// One fixture with the size and the format its decoder must report. The format is the decoder's
// own choice for that picture, not the one used for comparing pixels.
struct Oracle {
    const char* file;
    int width, height;
    Format format;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Oracle. Without it a failing test would print the struct as raw bytes.
void PrintTo(const Oracle& o, std::ostream* os)
{
    *os << o.file;
}

// Every fixture decodes to exactly the pixels that ImageMagick, netpbm or
// djpeg give for it.
class OracleTest : public testing::TestWithParam<Oracle> {};

TEST_P(OracleTest, MatchesTheReferenceDecoder)
{
    const Oracle& o = GetParam();
    const std::string file = o.file;
    const Bytes bytes = ReadFixture(file);
    ASSERT_FALSE(bytes.empty()) << file;
    // The reference lies beside the picture under the same stem: "gif89.gif" is compared with
    // "gif89.rgba". It holds four bytes per pixel, top row first, so 17 x 9 pixels take 612 bytes.
    const Bytes expected = ReadFixture(file.substr(0, file.rfind('.')) + ".rgba");
    auto d = Decode(bytes, Kind(file));
    ASSERT_EQ(d->frame_count(), 1);
    ASSERT_EQ(d->width(0), o.width);
    ASSERT_EQ(d->height(0), o.height);
    EXPECT_EQ(d->format(), o.format);
    // A fatal check, because the loop below indexes expected by the size of got. A reference that
    // is too short must stop the test here.
    ASSERT_EQ(expected.size(), std::size_t(o.width) * o.height * 4);
    const Bytes got = TopDownRGBA(*d);
    // The message turns the byte index back into a position. In a picture 17 wide, i = 70 is pixel
    // 17, reported as "0,1" with byte 2, the blue of the first pixel in the second row. The casts
    // to int make the values print as numbers, not characters.
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(int(got[i]), int(expected[i])) << "pixel " << i / 4 % o.width << "," << i / 4 / o.width
                                                 << " byte " << i % 4;
}

// A width of 17 leaves rows that don't end evenly: 51 bytes in a 24-bit BMP are padded to 52, and
// 17 one-bit PNG pixels spill into a third byte. PNG pictures with an alpha channel or
// transparency are expected as BGRA, those without as RGB.
INSTANTIATE_TEST_SUITE_P(
    Pictures, OracleTest,
    testing::Values(Oracle{"bmp24.bmp", 17, 9, RGB}, Oracle{"bmp32.bmp", 17, 9, BGRA},
                    Oracle{"ppm_plain.ppm", 17, 9, RGB}, Oracle{"ppm_comments.ppm", 17, 9, RGB},
                    Oracle{"ppm_max100.ppm", 17, 9, RGB}, Oracle{"gif87.gif", 17, 9, RGB},
                    Oracle{"gif89.gif", 17, 9, RGB}, Oracle{"gif_interlaced.gif", 17, 9, RGB},
                    Oracle{"gif_small.gif", 5, 3, RGB}, Oracle{"gif_local.gif", 17, 9, RGB},
                    Oracle{"gif_global_local.gif", 17, 9, RGB}, Oracle{"gif_noise.gif", 97, 61, RGB},
                    Oracle{"png_grey1.png", 17, 9, RGB}, Oracle{"png_grey2.png", 17, 9, RGB},
                    Oracle{"png_grey4.png", 17, 9, RGB}, Oracle{"png_grey8.png", 17, 9, RGB},
                    Oracle{"png_grey16.png", 17, 9, RGB}, Oracle{"png_grey_trns.png", 17, 9, BGRA},
                    Oracle{"png_greya8.png", 17, 9, BGRA}, Oracle{"png_greya16.png", 17, 9, BGRA},
                    Oracle{"png_rgb8.png", 17, 9, RGB}, Oracle{"png_rgb16.png", 17, 9, RGB},
                    Oracle{"png_rgb_trns.png", 17, 9, BGRA}, Oracle{"png_pal1.png", 17, 9, RGB},
                    Oracle{"png_pal2.png", 17, 9, RGB}, Oracle{"png_pal4.png", 17, 9, RGB},
                    Oracle{"png_pal8.png", 17, 9, RGB}, Oracle{"png_pal_trns.png", 17, 9, BGRA},
                    Oracle{"png_rgba8.png", 17, 9, BGRA}, Oracle{"png_rgba16.png", 17, 9, BGRA},
                    Oracle{"png_interlaced.png", 17, 9, BGRA}, Oracle{"jpeg_baseline.jpg", 17, 9, RGB},
                    Oracle{"jpeg_progressive.jpg", 17, 9, RGB}, Oracle{"jpeg_grey.jpg", 17, 9, RGB}),
    [](const testing::TestParamInfo<Oracle>& info) {
        // GoogleTest allows only letters, digits and underscores in a test name, so "bmp24.bmp"
        // becomes "bmp24_bmp". Two fixtures whose names differ only in punctuation would collide.
        std::string name = info.param.file;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// --- BMP ---

// A bitmap with a plain 54-byte header: w x h pixels of `bits`, each pixel
// filled with `fill` (one byte per channel).
Bytes MakeBmp(int w, int h, int bits, std::uint8_t fill)
{
    const int bpp = bits / 8;
    // Rounds the row up to a multiple of 4, as BMP requires: 3 pixels of 24 bits take 9 bytes and
    // are stored in 12.
    const int row = (w * bpp + 3) & ~3;
    Bytes b(54 + std::size_t(row) * h, 0);
    // Writes the value lowest byte first, whatever the byte order of the machine, so 54 becomes 36
    // 00 00 00 in hexadecimal.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    // The fields set from here are the file size, the offset of the pixels, the size of the info
    // header, width, height, planes and bits per pixel. All others stay 0, which includes the
    // compression field at 30 and so means uncompressed rows.
    put32(2, std::uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    b[26] = 1;
    b[28] = std::uint8_t(bits);
    // Only the pixel bytes are filled. Padding stays 0, so a decoder that took it for pixels would
    // give a visibly different result.
    for (int y = 0; y < h; ++y)
        std::memset(b.data() + 54 + std::size_t(row) * y, fill, std::size_t(w) * bpp);
    return b;
}

TEST(DecompressorBmp, PicturesBackToBackAreFrames)
{
    // Each picture has its own size and fill, so a frame read from the wrong offset shows. The
    // first one takes 54 + 64 * 64 * 4 = 16438 bytes, and the second header starts right there.
    Bytes file = MakeBmp(64, 64, 32, 0x11);
    const Bytes second = MakeBmp(32, 32, 32, 0x22);
    const Bytes third = MakeBmp(16, 16, 24, 0x33);
    file.insert(file.end(), second.begin(), second.end());
    file.insert(file.end(), third.begin(), third.end());
    DecompressorBmp d(file.data(), file.size());
    ASSERT_EQ(d.frame_count(), 2);  // the 24-bit picture after them is not taken
    EXPECT_EQ(d.width(1), 32);
    EXPECT_EQ(d.height(1), 32);
    EXPECT_EQ(d.format(), BGRA);
    // Frame 1 is read before frame 0, so frames can be unpacked in any order and more than once
    // through reset.
    EXPECT_EQ(Unpack(d, BGRA, 1), Bytes(32 * 32 * 4, 0x22));
    EXPECT_EQ(Unpack(d, BGRA, 0), Bytes(64 * 64 * 4, 0x11));
}

TEST(DecompressorBmp, RowsComeInFileOrderWithPadding)
{
    // 3 x 2, 24 bits: rows of 9 bytes padded to 12. Bottom-up file: the first
    // stored row is the bottom row and is delivered first.
    Bytes file = MakeBmp(3, 2, 24, 0);
    const std::uint8_t bottom[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::uint8_t top[9] = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    // The second stored row begins at 54 + 12, not 54 + 9. The three padding bytes between the
    // rows must not reach the output.
    std::memcpy(file.data() + 54, bottom, 9);
    std::memcpy(file.data() + 54 + 12, top, 9);
    DecompressorBmp d(file.data(), file.size());
    EXPECT_EQ(d.format(), RGB);
    // The file stores blue, green, red.
    EXPECT_EQ(Unpack(d, RGB), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10, 15, 14, 13, 18, 17, 16}));
}

TEST(DecompressorBmp, RefusedHeadersGiveNoFrame)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes short_data = MakeBmp(5, 3, 24, 1);
    // Rows of 5 pixels hold 15 bytes and one of padding, so the byte removed is only padding. The
    // file is refused all the same: the last row has to be stored in full.
    short_data.pop_back();
    Bytes negative_height = MakeBmp(5, 3, 32, 1);
    // Little-endian FD FF FF FF is -3, and a negative height is how BMP marks rows stored from the
    // top down.
    negative_height[22] = 0xFD, negative_height[23] = negative_height[24] = negative_height[25] = 0xFF;
    Bytes compressed = MakeBmp(5, 3, 24, 1);
    compressed[30] = 1;
    // The row length and data size are right for 16 bits, which leaves the depth as the only
    // reason to refuse the file.
    Bytes bits16 = MakeBmp(4, 2, 16, 1);
    Bytes huge_width = MakeBmp(5, 3, 24, 1);
    // Byte 21 is the highest byte of the width, which becomes 0x7F000005. Three bytes for each of
    // these pixels no longer fit in 32 bits, so the size check must not wrap round to a small
    // number.
    huge_width[21] = 0x7F;
    Bytes bad_magic = MakeBmp(5, 3, 24, 1);
    bad_magic[1] = 'A';
    Bytes header_only = MakeBmp(5, 3, 24, 1);
    header_only.resize(54);
    const Case cases[] = {
        {"pixel data one byte short", short_data}, {"top-down rows", negative_height},
        {"compressed", compressed},                 {"16 bits", bits16},
        {"width beyond the data", huge_width},      {"no BM", bad_magic},
        {"header only", header_only},
    };
    for (const Case& c : cases) {
        DecompressorBmp d(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.frame_count(), 0) << c.what;
        // Frame 0 doesn't exist either when the header was refused, so reset has to throw instead
        // of leaving a decoder that looks ready.
        EXPECT_THROW(d.reset(BGRA, 0), vexo::Gluck) << c.what;
    }
}

TEST(DecompressorBmp, MissingFrameThrows)
{
    // One-picture BMP and PPM files: frame 1 (and -1) do not exist.
    const Bytes bmp = MakeBmp(5, 3, 24, 1);
    const Bytes ppm = ReadFixture("ppm_plain.ppm");
    DecompressorBmp b(bmp.data(), bmp.size());
    DecompressorPPM p(ppm.data(), ppm.size());
    const struct {
        Decompressor* decoder;
        const char* place;
    } cases[] = {{&b, "vexo::pictureformat::DecompressorBmp::reset"},
                 {&p, "vexo::pictureformat::DecompressorPPM::reset"}};
    for (const auto& c : cases) {
        ASSERT_EQ(c.decoder->frame_count(), 1) << c.place;
        try {
            c.decoder->reset(BGRA, 1);
            // ADD_FAILURE records the error and carries on, so the other decoder is still checked;
            // FAIL would leave the test.
            ADD_FAILURE() << c.place;
        } catch (const vexo::Gluck& g) {
            EXPECT_EQ(g.place, c.place);
            EXPECT_EQ(g.description, "frame does not exist");
        }
        EXPECT_THROW(c.decoder->reset(BGRA, -1), vexo::Gluck) << c.place;
    }
}

// --- PPM ---

Bytes Text(const std::string& s)
{
    // Copies the characters as bytes. A string built from a literal ends at its first zero byte,
    // so none of the texts passed here contains one.
    return Bytes(s.begin(), s.end());
}

TEST(DecompressorPPM, DataSizeAndMaximumValue)
{
    // 0x40 is neither a digit, white space nor '#', so pixel bytes can't pass for part of the
    // header when a case shifts or shortens the data.
    const std::string pixels(2 * 2 * 3, '\x40');
    struct Case {
        std::string file;
        int frames;
    };
    // Each refused case keeps the rest of the file plausible; the 16-bit one, for example, carries
    // twice the pixel bytes, so its size fits. In the last case two P6 pictures follow each other
    // and count as two frames, and the P5 picture after them ends the list.
    const Case cases[] = {
        {"P6\n2 2\n255\n" + pixels, 1},
        {"P6\n2 2\n255\n" + pixels.substr(1), 0},         // one byte short
        {"P6\n2 2\n65535\n" + pixels + pixels, 0},        // 16-bit samples
        {"P6\n2 2\n0\n" + pixels, 0},                     // no maximum value
        {"P6\n2 # comment\n2\n255\n" + pixels, 0},        // comment between the sizes
        {"P6 #c\n 2 2\n255\n" + pixels, 1},              // comment before the width
        {"P6\n-2 -2\n255\n" + pixels, 0},
        {"P6\n2 2\n255", 0},
        {"P6\n2 x\n255\n" + pixels, 0},
        {"P3\n2 2\n255\n" + pixels, 0},
        {"P6\n2 2\n255\n" + pixels + "P6\n1 1\n255\nabc" + "P5\n1 1\n255\na", 2},
    };
    for (const Case& c : cases) {
        const Bytes b = Text(c.file);
        DecompressorPPM d(b.data(), b.size());
        // Only the first 16 characters go into the message, enough for the header without all of
        // the pixel bytes.
        EXPECT_EQ(d.frame_count(), c.frames) << c.file.substr(0, 16);
    }
}

TEST(DecompressorPPM, LastStoredRowComesFirst)
{
    const Bytes b = Text(std::string("P6\n2 2\n255\n") + "\x01\x02\x03\x04\x05\x06" + "\x07\x08\x09\x0A\x0B\x0C");
    DecompressorPPM d(b.data(), b.size());
    ASSERT_EQ(d.frame_count(), 1);
    // Twelve different values show both the order of rows and the order of channels. BGRA swaps
    // red and blue within each pixel and adds an alpha of 255.
    EXPECT_EQ(Unpack(d, RGB), (Bytes{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Unpack(d, BGRA), (Bytes{9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}));
    // Skipping the first row delivered reaches the first stored row.
    d.reset(RGB, 0);
    d.skip_rows(1);
    Bytes row(6, 0);
    d.unpack_row(row.data());
    EXPECT_EQ(row, (Bytes{1, 2, 3, 4, 5, 6}));
    // Past the last row nothing is written.
    Bytes untouched(6, 0xAA);
    d.unpack_row(untouched.data());
    EXPECT_EQ(untouched, Bytes(6, 0xAA));
}

// --- GIF ---

TEST(DecompressorGif, ColourComponentsAbove250ReadAs255)
{
    Bytes file = ReadFixture("gif_small.gif");
    // The offsets below hold only for this fixture, so its size is pinned first. The signature
    // takes 6 bytes and the screen descriptor 7, which puts the first global colour at byte 13.
    ASSERT_EQ(file.size(), 52u);
    // The first global colour (red, used by most pixels) becomes 251, 250, 0.
    file[13] = 251, file[14] = 250, file[15] = 0;
    DecompressorGif d(file.data(), file.size());
    const Bytes rgba = TopDownRGBA(d);
    EXPECT_EQ((Bytes{rgba[0], rgba[1], rgba[2], rgba[3]}), (Bytes{255, 250, 0, 255}));
}

TEST(DecompressorGif, BrokenFilesAreEmptyOrPartial)
{
    const Bytes good = ReadFixture("gif89.gif");
    struct Case {
        const char* what;
        Bytes bytes;
        int frames;
    };
    Bytes bad_signature = good;
    // The signature then reads "GIF88a", which is neither of the two GIF versions.
    bad_signature[4] = '8';
    Bytes no_table = good;
    // Byte 10 holds the screen flags, and its top bit says that a global colour table follows.
    no_table[10] &= 0x7F;  // the global table's bytes then read as blocks
    // The table of 256 colours runs from byte 13 to byte 780, so 400 bytes end inside it.
    Bytes truncated_header(good.begin(), good.begin() + 400);
    Bytes truncated_data(good.begin(), good.end() - 100);
    Bytes huge_code_size = good;
    // minimum code size byte: after header, table, the extension and the descriptor
    const std::size_t min_code_at = 13 + 768 + 8 + 10;
    // The offset is a sum of fixed block sizes. Finding the ',' that opens the image descriptor 10
    // bytes earlier proves that the fixture still has this layout.
    ASSERT_EQ(good[min_code_at - 10], ',');
    huge_code_size[min_code_at] = 12;
    const Case cases[] = {
        {"bad signature", bad_signature, 0},
        {"no colour table", no_table, 0},
        {"ends inside the colour table", truncated_header, 0},
        {"code size 12", huge_code_size, 0},
        {"image data ends early", truncated_data, 1},
        {"empty", Bytes(), 0},
    };
    for (const Case& c : cases) {
        DecompressorGif d(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(d.frame_count(), c.frames) << c.what;
        if (c.frames) {
            EXPECT_EQ(d.width(0), 17) << c.what;
            // The result is dropped: the call is there to run through all rows, including those
            // the shortened data never filled.
            TopDownRGBA(d);
        } else {
            EXPECT_EQ(d.width(0), 0) << c.what;
        }
    }
    // The rows decoded before the data ended match the whole picture's.
    DecompressorGif whole(good.data(), good.size());
    DecompressorGif part(truncated_data.data(), truncated_data.size());
    const Bytes a = TopDownRGBA(whole), b = TopDownRGBA(part);
    // Only the first row, 17 pixels of 4 bytes, is compared. Rows further down may lie beyond the
    // point where the data stopped.
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 17 * 4, b.begin()));
}

// A GIF with a 4-colour global table whose image codes are written as
// clear code, literal, clear code, literal ... so every code has 3 bits.
Bytes MakeGif(int screen_w, int screen_h, int left, int top, int w, int h, bool interlaced,
              const std::vector<int>& indices)
{
    // Sizes are written into the low byte only, so they must stay below 256. Flags of 0x81
    // announce a global table of 4 colours.
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', std::uint8_t(screen_w), 0, std::uint8_t(screen_h), 0, 0x81, 0, 0};
    const std::uint8_t table[12] = {10, 20, 30, 200, 0, 0, 0, 200, 0, 0, 0, 200};
    b.insert(b.end(), table, table + 12);
    const std::uint8_t descriptor[10] = {',', std::uint8_t(left), 0, std::uint8_t(top), 0, std::uint8_t(w), 0,
                                         std::uint8_t(h), 0, std::uint8_t(interlaced ? 0x40 : 0)};
    b.insert(b.end(), descriptor, descriptor + 10);
    b.push_back(2);  // minimum code size: clear 4, end 5
    std::vector<int> codes;
    // A clear code before each literal keeps the decoder's dictionary from growing, so codes never
    // get wider than 3 bits and the packing below can use a fixed width.
    for (int i : indices)
        codes.push_back(4), codes.push_back(i);
    codes.push_back(5);
    Bytes data;
    std::uint32_t bits = 0;
    int count = 0;
    for (int c : codes) {
        // Codes are packed from the lowest bit up. For 4, 1, 4 the sum is 4 + 8 + 256 = 0x10C with
        // 9 bits held: 0x0C is written and one bit, a 1, stays for the next byte.
        bits |= std::uint32_t(c) << count;
        count += 3;
        while (count >= 8)
            data.push_back(std::uint8_t(bits)), bits >>= 8, count -= 8;
    }
    if (count)
        data.push_back(std::uint8_t(bits));
    // All codes go into a single block whose length must fit in one byte. An image of n pixels
    // needs 6n + 3 bits, so up to 339 pixels work.
    b.push_back(std::uint8_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // A block of length 0 ends the image data, and ';' then ends the file.
    b.push_back(0);
    b.push_back(';');
    return b;
}

// Red of each pixel, top row first.
std::vector<int> Reds(DecompressorGif& d)
{
    // One number per pixel is enough to tell index 0 (10) from index 1 (200). Indices 2 and 3 have
    // red 0, just like an uncovered pixel, so the tests use only the first two.
    const Bytes rgba = TopDownRGBA(d);
    std::vector<int> reds;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        reds.push_back(rgba[i]);
    return reds;
}

TEST(DecompressorGif, ImageIsPlacedOnTheScreen)
{
    // Colours' reds: 10, 200, 0, 0 for indices 0..3; uncovered pixels are 0.
    const Bytes placed = MakeGif(4, 3, 1, 1, 2, 2, false, {1, 0, 1, 1});
    DecompressorGif d(placed.data(), placed.size());
    ASSERT_EQ(d.width(0), 4);
    // The 2 x 2 image covers columns 1 and 2 of rows 1 and 2. The pixels around it read 0 and not
    // 10, so they aren't filled with colour 0 of the table.
    EXPECT_EQ(Reds(d), (std::vector<int>{0, 0, 0, 0, 0, 200, 10, 0, 0, 200, 200, 0}));
    // Parts beyond the screen are clipped.
    const Bytes clipped = MakeGif(4, 3, 3, 2, 2, 2, false, {1, 1, 1, 1});
    DecompressorGif c(clipped.data(), clipped.size());
    // The image starts at column 3 of row 2, the last pixel of the screen, so only its first pixel
    // is visible, at index 2 * 4 + 3 = 11.
    EXPECT_EQ(Reds(c), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200}));
}

TEST(DecompressorGif, InterlacedRowsAreReordered)
{
    // Stream rows land on rows 0, 4, 2, 1, 3.
    const Bytes file = MakeGif(1, 5, 0, 0, 1, 5, true, {1, 0, 0, 1, 0});
    DecompressorGif d(file.data(), file.size());
    // stream row 0 -> row 0 (200), 1 -> row 4 (10), 2 -> row 2 (10), 3 -> row 1 (200), 4 -> row 3 (10)
    EXPECT_EQ(Reds(d), (std::vector<int>{200, 200, 10, 10, 10}));
}

TEST(DecompressorGif, OnlyFrameZeroExists)
{
    const Bytes file = ReadFixture("gif_small.gif");
    DecompressorGif d(file.data(), file.size());
    try {
        d.reset(RGBA, 1);
        FAIL();
    } catch (const vexo::Gluck& g) {
        // The wording differs from that of BMP and PPM, which say "frame does not exist", so the
        // text is checked for each decoder.
        EXPECT_EQ(g.place, "vexo::pictureformat::DecompressorGif::reset");
        EXPECT_EQ(g.description, "Frame is out of range");
    }
}

// --- PNG ---

TEST(DecompressorPng, BrokenFilesAreEmpty)
{
    const Bytes good = ReadFixture("png_rgba8.png");
    Bytes bad_crc = good;
    bad_crc[50] ^= 0xFF;  // inside the pixel data
    // The cuts fall inside the 8-byte signature, inside the checksum of the first chunk, and 18
    // bytes before the 12-byte end chunk. The text at the end starts like a signature but doesn't
    // complete it.
    const Bytes cases[] = {
        Bytes(good.begin(), good.begin() + 7),
        Bytes(good.begin(), good.begin() + 30),
        Bytes(good.begin(), good.end() - 30),
        bad_crc,
        Text("\x89PNG but not really a picture"),
    };
    for (const Bytes& b : cases) {
        DecompressorPng d(b.data(), b.size());
        EXPECT_EQ(d.frame_count(), 0);
        EXPECT_EQ(d.width(0), 0);
        EXPECT_EQ(d.height(0), 0);
        Bytes row(17 * 4, 0xAA);
        // Unlike BMP, a PNG decoder without frames accepts reset. Rows must then leave the buffer
        // as it was, which the 0xAA filling makes visible.
        d.reset(RGBA, 0);
        d.unpack_row(row.data());
        EXPECT_EQ(row, Bytes(17 * 4, 0xAA));
    }
}

// A chunk whose CRC does not match refuses the picture; a reader that skips
// the checksums (the fuzz target's) takes the chunk as it stands.
TEST(DecompressorPng, ChecksumsAreCheckedUnlessTheReaderSkipsThem)
{
    const Bytes good = ReadFixture("png_rgba8.png");
    Bytes bad_crc = good;
    // The signature takes 8 bytes, length and type 4 each and the IHDR data 13, so the checksum
    // starts at byte 29. Only the checksum is damaged and the data stays intact, so a reader that
    // ignores it must give the same pixels.
    bad_crc[30] ^= 0xFF; // the IHDR chunk's CRC: bytes 29 to 32
    DecompressorPng checked(bad_crc.data(), bad_crc.size());
    EXPECT_EQ(checked.width(0), 0);
    DecompressorPng reference(good.data(), good.size());
    DecompressorPng unchecked(bad_crc.data(), bad_crc.size(), DecompressorPng::Checksums::Ignore);
    // Without this check two empty decoders would agree on a size of 0 and the loop would compare
    // nothing.
    ASSERT_GT(reference.width(0), 0);
    ASSERT_EQ(unchecked.width(0), reference.width(0));
    ASSERT_EQ(unchecked.height(0), reference.height(0));
    const std::size_t row_bytes = std::size_t(reference.width(0)) * 4;
    reference.reset(RGBA, 0);
    unchecked.reset(RGBA, 0);
    for (int y = 0; y < reference.height(0); ++y) {
        Bytes expected(row_bytes), row(row_bytes);
        reference.unpack_row(expected.data());
        unchecked.unpack_row(row.data());
        ASSERT_EQ(row, expected) << "row " << y;
    }
}

// --- JPEG ---

TEST(DecompressorJpeg, BrokenFilesNeverEndTheProcess)
{
    const Bytes good = ReadFixture("jpeg_baseline.jpg");
    Bytes bad_marker = good;
    // Byte 3 is the code of the first marker after the two start bytes.
    bad_marker[3] = 0xC3;  // a lossless frame, which the library refuses
    Bytes bad_tables = good;
    for (std::size_t i = 20; i < 200; ++i)
        bad_tables[i] = 0xFF;  // quantisation and Huffman tables destroyed
    const Bytes cases[] = {Bytes(good.begin(), good.begin() + 2), Bytes(good.begin(), good.begin() + 100), bad_marker,
                           bad_tables, Text("\xFF\xD8\xFF not a picture")};
    // Getting to the checks is part of the test: an error inside the library has to come back as
    // an empty decoder.
    for (const Bytes& b : cases) {
        DecompressorJpeg d(b.data(), b.size());
        EXPECT_EQ(d.frame_count(), 0);
        EXPECT_EQ(d.width(0), 0);
    }
}

TEST(DecompressorJpeg, FourComponentPicturesAreRefused)
{
    const Bytes cmyk = ReadFixture("jpeg_cmyk.jpg");
    // An unreadable fixture would also give no frame, and the test would then pass without having
    // tried a CMYK picture.
    ASSERT_FALSE(cmyk.empty());
    DecompressorJpeg d(cmyk.data(), cmyk.size());
    EXPECT_EQ(d.frame_count(), 0);
    EXPECT_EQ(d.width(0), 0);
}

TEST(DecompressorJpeg, TruncatedDataKeepsItsSize)
{
    const Bytes good = ReadFixture("jpeg_progressive.jpg");
    for (std::size_t cut : {100u, 300u}) {
        const Bytes part(good.begin(), good.end() - cut);
        DecompressorJpeg d(part.data(), part.size());
        // A shortened file may be refused or accepted. If it's accepted it must report the full
        // size, and unpacking every row must work although the data ends early.
        if (d.frame_count() == 1) {
            EXPECT_EQ(d.width(0), 17);
            EXPECT_EQ(d.height(0), 9);
            TopDownRGBA(d);
        }
    }
}

TEST(DecompressorJpeg, OnlyFrameZeroExists)
{
    const Bytes file = ReadFixture("jpeg_grey.jpg");
    DecompressorJpeg d(file.data(), file.size());
    try {
        d.reset(RGBA, 1);
        // FAIL returns from the test, so it is reached only when reset didn't throw.
        FAIL();
    } catch (const vexo::Gluck& g) {
        EXPECT_EQ(g.place, "vexo::pictureformat::DecompressorJpeg::reset");
        EXPECT_EQ(g.description, "Frame is out of range");
    }
}

// Delivering rows past the last row, or skipping beyond it, never reads or
// writes outside the picture.
TEST(Decompressors, RowsPastTheEndWriteNothing)
{
    // One 17 x 9 fixture for each decoder, all delivered through the common base class.
    for (const char* file : {"bmp24.bmp", "ppm_plain.ppm", "gif89.gif", "png_rgb8.png", "jpeg_baseline.jpg"}) {
        const Bytes bytes = ReadFixture(file);
        auto d = Decode(bytes, Kind(file));
        d->reset(BGRA, 0);
        d->skip_rows(5);
        // Five of the nine rows are already gone, so this goes far past the end. The position must
        // stop there without reading on.
        d->skip_rows(1000);
        Bytes row(17 * 4, 0xAA);
        d->unpack_row(row.data());
        EXPECT_EQ(row, Bytes(17 * 4, 0xAA)) << file;
        // reset starts over
        d->reset(BGRA, 0);
        d->unpack_row(row.data());
        // These pictures have no alpha, so BGRA output gets an alpha of 255 in each pixel and a
        // row that was written can't still be all 0xAA.
        EXPECT_NE(row, Bytes(17 * 4, 0xAA)) << file;
    }
}

} // namespace
