/*
 * Turns PVR texture files, version 2 or 3, into a buffer of four bytes per pixel. The factory
 * picks a header class from the leading bytes; its constructor works out the size, the kind of
 * pixel data and where that data starts. Decoding then takes one of two paths: uncompressed pixels
 * are unpacked row by row through a layout of shifts and bit counts, and PVRTC data goes to the
 * block decoder. Both header versions fill the same layout structure, so one unpacking loop serves
 * both. Header sizes and the data length are checked before any pixel is read.
 */
#include "vexo/pictureformat/decompressor_pvr.h"

#include <climits>
#include <cstring>

#include "vexo/pictureformat/pvrtc.h"

namespace vexo::pictureformat {

namespace {

constexpr std::size_t kPvrHeaderSize = 52;

std::uint32_t Read32(const std::uint8_t* p, bool big_endian)
{
    if (big_endian)
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint64_t Read64(const std::uint8_t* p, bool big_endian)
{
    const std::uint64_t first = Read32(p, big_endian), second = Read32(p + 4, big_endian);
    return big_endian ? first << 32 | second : second << 32 | first;
}

// A dimension of the header as a positive int, or 0.
int Dimension(std::uint32_t value)
{
    // Values above INT_MAX become 0 rather than negative, and decode refuses a 0 dimension.
    return value > 0 && value <= std::uint32_t(INT_MAX) ? int(value) : 0;
}

// Channel slot of a version 3 channel name: red, green, blue, alpha; 4 for
// padding; -1 for a name that is not supported.
int ChannelSlot(std::uint8_t name, bool& luminance)
{
    switch (name) {
    case 'r': return 0;
    case 'g': return 1;
    case 'b': return 2;
    case 'a': return 3;
    // The flag is only ever set here, never cleared, so one grey channel marks the whole pixel.
    // Grey shares slot 0 with red, which makes a format naming both fail the duplicate check in
    // read_layout.
    case 'l': luminance = true; return 0;
    case 'x': return 4;
    default: return -1;
    }
}

struct LegacyLayout {
    std::uint8_t type;
    int bytes;
    bool first_byte_high;
    bool luminance;
    // Shift and bit count are indexed red, green, blue, alpha and apply to the value once its
    // bytes are assembled. For BGRA 8888 the first byte, blue, ends up at bit 24, so red has shift
    // 8.
    int shift[4];
    int bits[4];
};

// The uncompressed legacy pixel types: the OpenGL formats of version 2 files.
const LegacyLayout kLegacyLayouts[] = {
    {0x10, 2, false, false, {12, 8, 4, 0}, {4, 4, 4, 4}},   // RGBA 4444
    {0x11, 2, false, false, {11, 6, 1, 0}, {5, 5, 5, 1}},   // RGBA 5551
    {0x12, 4, true, false, {24, 16, 8, 0}, {8, 8, 8, 8}},   // RGBA 8888
    {0x13, 2, false, false, {11, 5, 0, 0}, {5, 6, 5, 0}},   // RGB 565
    {0x15, 3, true, false, {16, 8, 0, 0}, {8, 8, 8, 0}},    // RGB 888
    {0x16, 1, true, true, {0, 0, 0, 0}, {8, 0, 0, 0}},      // intensity 8
    {0x17, 2, true, true, {8, 0, 0, 0}, {8, 0, 0, 8}},      // intensity, alpha 88
    {0x1A, 4, true, false, {8, 16, 24, 0}, {8, 8, 8, 8}},   // BGRA 8888
    {0x1B, 1, true, false, {0, 0, 0, 0}, {0, 0, 0, 8}},     // alpha 8
};

} // namespace

void PvrPixelLayout::expand(const std::uint8_t* source, int count, std::uint8_t* rgba) const
{
    for (int i = 0; i < count; ++i, source += bytes, rgba += 4) {
        std::uint32_t value = 0;
        // Assembles one pixel into an integer. For RGB 565 with the low byte first, bytes 00 F8
        // give 0xF800, and shift 11 yields red 31.
        for (int k = 0; k < bytes; ++k) {
            if (first_byte_high)
                value = value << 8 | source[k];
            else
                value |= std::uint32_t(source[k]) << (8 * k);
        }
        for (int channel = 0; channel < 4; ++channel) {
            if (bits[channel] == 0) {
                // A channel the format lacks reads as 0, but a lacking alpha reads as opaque.
                rgba[channel] = channel == 3 ? 255 : 0;
                continue;
            }
            const std::uint32_t mask = (1u << bits[channel]) - 1;
            const std::uint32_t v = (value >> shift[channel]) & mask;
            // Scales to 0..255 with rounding: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132, and
            // the maximum 31 becomes exactly 255.
            rgba[channel] = std::uint8_t((v * 255 + mask / 2) / mask);
        }
        if (luminance)
            rgba[1] = rgba[2] = rgba[0];
    }
}

std::size_t PvrHeader::data_size() const
{
    const std::uint8_t* start = data();
    return start ? m_size - std::size_t(start - m_bytes) : 0;
}

std::unique_ptr<PvrHeader> PvrHeader::create(const std::uint8_t* bytes, std::size_t size)
{
    if (!bytes || size < 4)
        return nullptr;
    // The version is read low byte first whatever the file's order; a file in the other order
    // shows up as the swapped constant.
    const std::uint32_t version = Read32(bytes, false);
    if (version == PvrHeaderV3::kVersion || version == PvrHeaderV3::kVersionSwapped)
        return std::make_unique<PvrHeaderV3>(bytes, size);
    // Version 2 is recognised by its tag at byte 44, so 48 bytes are enough to choose the class;
    // the constructor still wants the full 52.
    if (size >= 48 && std::memcmp(bytes + 44, "PVR!", 4) == 0)
        return std::make_unique<PvrHeaderV2>(bytes, size);
    return nullptr;
}

PvrHeaderV3::PvrHeaderV3(const std::uint8_t* bytes, std::size_t size) : PvrHeader(bytes, size)
{
    if (size < kPvrHeaderSize)
        return;
    const bool big_endian = Read32(bytes, false) == kVersionSwapped;
    const std::uint64_t pixel_format = Read64(bytes + 8, big_endian);
    m_height = Dimension(Read32(bytes + 24, big_endian));
    m_width = Dimension(Read32(bytes + 28, big_endian));
    // The length at byte 48 counts extra bytes between header and pixels. The sum is made in 64
    // bits so that a length near 2^32 cannot wrap round and pass the check below.
    const std::uint64_t offset = kPvrHeaderSize + std::uint64_t(Read32(bytes + 48, big_endian));
    if (offset <= size)
        m_data = bytes + offset;

    // A zero high half means a numbered compressed format; otherwise the eight bytes hold channel
    // names and bit counts.
    if ((pixel_format >> 32) == 0) {
        switch (pixel_format & 0xFFFF) {
        case 1: m_kind = Pvrtc2; break;
        case 3: m_kind = Pvrtc4; break;
        default: break;
        }
    } else if (read_layout(pixel_format, Read32(bytes + 20, big_endian), big_endian)) {
        m_kind = Uncompressed;
    }
}

// An uncompressed format names up to four channels in its low four bytes
// (first channel lowest) and their bit counts in its high four bytes. Pixels
// whose channels are all 8 bits wide store the channels as bytes in that
// order; narrower channels are packed into one value in the file's byte order
// with the first channel in the highest bits.
bool PvrHeaderV3::read_layout(std::uint64_t pixel_format, std::uint32_t channel_type, bool big_endian)
{
    // Unsigned integer channels only (byte, short and int, plain or
    // normalised); signed and floating-point channels are not supported.
    if (channel_type > 10 || (channel_type & 1) != 0)
        return false;
    PvrPixelLayout layout;
    int names[4];
    int widths[4];
    int count = 0;
    int total = 0;
    bool all_bytes = true;
    for (; count < 4; ++count) {
        const int name = int(pixel_format >> (8 * count)) & 0xFF;
        const int width = int(pixel_format >> (32 + 8 * count)) & 0xFF;
        if (name == 0)
            break;
        // At most four channels of at most 8 bits keep the pixel within the 32-bit value that
        // expand assembles.
        if (width == 0 || width > 8)
            return false;
        names[count] = name;
        widths[count] = width;
        total += width;
        all_bytes = all_bytes && width == 8;
    }
    for (int k = count; k < 4; ++k)
        if ((pixel_format >> (8 * k)) & 0xFF)
            return false;  // a name after the end of the list
    if (count == 0 || total % 8 != 0)
        return false;

    layout.bytes = total / 8;
    layout.first_byte_high = all_bytes || big_endian;
    int used = 0;
    for (int i = 0; i < count; ++i) {
        // Counting the bits used so far puts the first channel highest: r, g, b with 5, 6, 5 bits
        // total 16 and get shifts 11, 5 and 0. Padding advances the count too, but fills no slot.
        used += widths[i];
        const int slot = ChannelSlot(std::uint8_t(names[i]), layout.luminance);
        if (slot < 0)
            return false;
        if (slot == 4)
            continue;
        if (layout.bits[slot] != 0)
            return false;  // the same channel twice
        layout.bits[slot] = widths[i];
        layout.shift[slot] = total - used;
    }
    if (layout.luminance && (layout.bits[1] != 0 || layout.bits[2] != 0))
        return false;  // grey mixed with colour channels
    if (layout.bits[0] == 0 && layout.bits[1] == 0 && layout.bits[2] == 0 && layout.bits[3] == 0)
        return false;
    // Stored only after every check has passed, so a refused format leaves the member untouched.
    m_layout = layout;
    return true;
}

PvrHeaderV2::PvrHeaderV2(const std::uint8_t* bytes, std::size_t size) : PvrHeader(bytes, size)
{
    if (size < kPvrHeaderSize)
        return;
    m_height = Dimension(Read32(bytes + 4, false));
    m_width = Dimension(Read32(bytes + 8, false));
    m_data = bytes + kPvrHeaderSize;

    const std::uint8_t type = bytes[16];
    if (type == 0x18) {
        m_kind = Pvrtc2;
    } else if (type == 0x19 || type == 0x0D) {
        m_kind = Pvrtc4;
    } else {
        for (const LegacyLayout& legacy : kLegacyLayouts) {
            if (legacy.type != type)
                continue;
            m_layout.bytes = legacy.bytes;
            m_layout.first_byte_high = legacy.first_byte_high;
            m_layout.luminance = legacy.luminance;
            for (int c = 0; c < 4; ++c) {
                m_layout.shift[c] = legacy.shift[c];
                m_layout.bits[c] = legacy.bits[c];
            }
            m_kind = Uncompressed;
        }
    }
}

DecompressorPVR::DecompressorPVR(const std::uint8_t* data, std::size_t size) : BufferedDecompressor(nullptr)
{
    decode(data, size);
}

void DecompressorPVR::decode(const std::uint8_t* data, std::size_t size)
{
    const std::unique_ptr<PvrHeader> header = PvrHeader::create(data, size);
    if (!header || header->kind() == PvrHeader::Unsupported)
        return;
    const int width = header->width(), height = header->height();
    // The product is taken in 64 bits: 46341 by 46341 already overflows an int.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxDecodedPixels)
        return;

    if (header->kind() == PvrHeader::Uncompressed) {
        const PvrPixelLayout& layout = header->layout();
        const std::size_t row_bytes = std::size_t(width) * std::size_t(layout.bytes);
        // This check covers all rows at once, since expand has no bounds check of its own.
        if (header->data_size() < row_bytes * std::size_t(height))
            return;
        std::uint8_t* pixels = allocate(width, height, 4, false);  // every pixel is written
        if (!pixels)
            return;
        const std::uint8_t* source = header->data();
        // Rows keep the file's order, with row y going to buffer row y.
        for (int y = 0; y < height; ++y)
            layout.expand(source + row_bytes * std::size_t(y), width, pixels + std::size_t(y) * width * 4);
        set_picture(width, height, RGBA, layout.has_alpha() ? BGRA : RGB);
        return;
    }

    const bool two_bit = header->kind() == PvrHeader::Pvrtc2;
    const std::size_t needed = pvrtc_data_size(two_bit, width, height);
    if (needed == 0 || header->data_size() < needed)
        return;  // not a power of two, or the file ends inside the data
    std::uint8_t* pixels = allocate(width, height, 4, false);  // every pixel is written
    if (!pixels || !decode_pvrtc(header->data(), header->data_size(), two_bit, width, height, pixels))
        return;
    set_picture(width, height, RGBA, BGRA);
}

} // namespace vexo::pictureformat
