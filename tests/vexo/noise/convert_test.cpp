// Sample conversion between byte widths: the kept bits, unsigned bytes,
// strides, and refused arguments.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vexo/noise/convert.h"

namespace {

using vexo::noise::convert_samples;

// Samples are little-endian and signed, except that a single byte is unsigned with 0x80 as
// silence. A sample with fewer bits than its bytes hold keeps them at the top.
TEST(ConvertSamples, KeepsTheTopBitsOfEachSample)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> src;
        int src_bits, src_bytes, dst_bits, dst_bytes;
        std::vector<std::uint8_t> expected;
    };
    // To 8 bits, 0xF000 keeps its high byte 0xF0, and adding 0x80 gives 0x170, stored as 0x70.
    // With 20 bits in 3 bytes, 0x7FFFFF loses its lowest four and becomes 0x7FFFF0.
    const Case cases[] = {
        {"8 to 16: 0x80 is 0", {0x80}, 8, 1, 16, 2, {0x00, 0x00}},
        {"8 to 16: 0xFF is 0x7F00", {0xFF}, 8, 1, 16, 2, {0x00, 0x7F}},
        {"8 to 16: 0x00 is -32768", {0x00}, 8, 1, 16, 2, {0x00, 0x80}},
        {"16 to 16 unchanged", {0x34, 0x92}, 16, 2, 16, 2, {0x34, 0x92}},
        {"16 to 12 bits clears 4", {0x3F, 0x12}, 16, 2, 12, 2, {0x30, 0x12}},
        {"16 to 8: high byte plus 128", {0x34, 0x12}, 16, 2, 8, 1, {0x92}},
        {"16 to 8: negative", {0x00, 0xF0}, 16, 2, 8, 1, {0x70}},
        {"24 to 16 keeps the top two bytes", {0x56, 0x34, 0x12}, 24, 3, 16, 2, {0x34, 0x12}},
        {"16 to 24 fills the low byte with 0", {0x34, 0x12}, 16, 2, 24, 3, {0x00, 0x34, 0x12}},
        {"16 to 32", {0x34, 0x12}, 16, 2, 32, 4, {0x00, 0x00, 0x34, 0x12}},
        {"32 to 16", {0x78, 0x56, 0x34, 0x12}, 32, 4, 16, 2, {0x34, 0x12}},
        {"32 to 32 unchanged", {0x78, 0x56, 0x34, 0x92}, 32, 4, 32, 4, {0x78, 0x56, 0x34, 0x92}},
        {"8 to 8 unchanged", {0x13}, 8, 1, 8, 1, {0x13}},
        {"20 of 24 bits", {0xFF, 0xFF, 0x7F}, 20, 3, 24, 3, {0xF0, 0xFF, 0x7F}},
        {"8 to 32", {0xC0}, 8, 1, 32, 4, {0x00, 0x00, 0x00, 0x40}},
    };
    for (const Case& c : cases) {
        // The filler makes a byte that was left unwritten show up in the comparison.
        std::vector<std::uint8_t> dst(c.expected.size(), 0xEE);
        convert_samples(c.src.data(), c.src_bytes, c.src_bits, c.src_bytes, dst.data(), c.dst_bytes, c.dst_bits,
                        c.dst_bytes, 1);
        EXPECT_EQ(dst, c.expected) << c.what;
    }
}

TEST(ConvertSamples, StepsByTheStridesAndTouchesNothingElse)
{
    // Left samples of two stereo 16-bit frames into every other 16-bit slot.
    const std::uint8_t src[8] = {0x01, 0x02, 0xAA, 0xAA, 0x03, 0x04, 0xAA, 0xAA};
    std::vector<std::uint8_t> dst(8, 0xEE);
    // Both strides are 4 bytes, so the two samples come from offsets 0 and 4 and go to the same
    // offsets; the 0xAA bytes must not appear.
    convert_samples(src, 4, 16, 2, dst.data(), 4, 16, 2, 2);
    EXPECT_EQ(dst, (std::vector<std::uint8_t>{0x01, 0x02, 0xEE, 0xEE, 0x03, 0x04, 0xEE, 0xEE}));
    // Widths outside 1..4 bytes or 1..32 bits, or no samples: nothing written.
    for (auto args : {std::vector<int>{0, 8, 2, 16, 1}, {5, 8, 2, 16, 1}, {1, 0, 2, 16, 1}, {1, 8, 2, 33, 1},
                      {1, 8, 2, 16, 0}}) {
        // Each list holds source bytes, source bits, target bytes, target bits and count, while
        // the call takes bits before bytes. The buffer still starts with 0x01 from the conversion
        // above; a valid 8 to 16 bit call would turn that into 0x00.
        convert_samples(src, 1, args[1], args[0], dst.data(), 2, args[3], args[2], args[4]);
        EXPECT_EQ(dst[0], 0x01);
    }
}

} // namespace
