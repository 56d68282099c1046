#pragma once
// PVR texture files: PVRTC 2 and 4 bits per pixel and uncompressed pixels,
// decoded in software.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexo/nocopy.h"
#include "vexo/pictureformat/decompressor.h"

namespace vexo::pictureformat {

// How an uncompressed pixel is stored: `bytes` bytes read as one value (the
// first byte most significant when `first_byte_high`, else the last), and for
// red, green, blue and alpha the lowest bit and the bit count of the channel
// in that value (count 0: the channel is absent). With `luminance` the red
// channel is a grey level that stands for red, green and blue.
struct PvrPixelLayout {
    int bytes = 0;
    bool first_byte_high = false;
    bool luminance = false;
    int shift[4] = {};
    int bits[4] = {};

    bool has_alpha() const { return bits[3] > 0; }
    // Writes `count` pixels as red, green, blue, alpha bytes.
    void expand(const std::uint8_t* source, int count, std::uint8_t* rgba) const;
};

// A view over the header of a PVR file; the bytes stay with the caller.
class PvrHeader : public Nocopy {
public:
    enum Kind { Unsupported = 0, Pvrtc2 = 1, Pvrtc4 = 2, Uncompressed = 3 };

    virtual ~PvrHeader() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The pixel data of the first image; null when the file ends before it.
    virtual const std::uint8_t* data() const = 0;
    virtual int kind() const = 0;

    // Bytes of the file from `data` on (0 without data).
    std::size_t data_size() const;
    // For kind Uncompressed: how its pixels are stored.
    const PvrPixelLayout& layout() const { return m_layout; }

    // Version 3 when the first word is "PVR" 3 in either byte order; else
    // version 2 when the bytes at offset 44 are "PVR!"; else none.
    static std::unique_ptr<PvrHeader> create(const std::uint8_t* bytes, std::size_t size);

protected:
    PvrHeader(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    const std::uint8_t* m_bytes;
    std::size_t m_size;
    PvrPixelLayout m_layout;
};

// Version 3: 52 bytes, then metadata of the size given at offset 48, then the
// data. The fields are read in the byte order that the version word shows.
class PvrHeaderV3 : public PvrHeader {
public:
    static constexpr std::uint32_t kVersion = 0x03525650;
    static constexpr std::uint32_t kVersionSwapped = 0x50565203;

    PvrHeaderV3(const std::uint8_t* bytes, std::size_t size);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    const std::uint8_t* data() const override { return m_data; }
    int kind() const override { return m_kind; }

private:
    bool read_layout(std::uint64_t pixel_format, std::uint32_t channel_type, bool big_endian);

    int m_width = 0;
    int m_height = 0;
    const std::uint8_t* m_data = nullptr;
    int m_kind = Unsupported;
};

// Version 2 (legacy): 52 little-endian bytes with the tag "PVR!" at offset 44,
// then the data.
class PvrHeaderV2 : public PvrHeader {
public:
    PvrHeaderV2(const std::uint8_t* bytes, std::size_t size);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    const std::uint8_t* data() const override { return m_data; }
    int kind() const override { return m_kind; }

private:
    int m_width = 0;
    int m_height = 0;
    const std::uint8_t* m_data = nullptr;
    int m_kind = Unsupported;
};

// Decodes the first image of a PVR file when constructed and hands out its
// rows top row first, converted into the format chosen by `reset`. `reset`
// accepts every frame. A file that is not a PVR file, has an unsupported
// pixel format or a size that is not a power of two (PVRTC), or ends before
// its header or pixel data is an empty picture (no frames). The bytes are
// only read during construction.
class DecompressorPVR : public BufferedDecompressor {
public:
    DecompressorPVR(const std::uint8_t* data, std::size_t size);

private:
    void decode(const std::uint8_t* data, std::size_t size);
};

} // namespace vexo::pictureformat
