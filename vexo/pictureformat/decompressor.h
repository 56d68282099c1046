#pragma once
// The decoder interface that every picture format implements.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexo/nocopy.h"
#include "vexo/pictureformat/format.h"

namespace vexo::pictureformat {

// Largest picture, in pixels, that a decoder decodes into a buffer of its own
// (4096 x 4096, beyond the largest texture a device takes). Larger pictures
// are refused as empty, so a few bytes of header cannot demand gigabytes.
constexpr std::int64_t kMaxDecodedPixels = std::int64_t(1) << 24;

// Hands out one picture row by row, converted into the format chosen by
// `reset`. Rows come bottom row first (the PVR decoder and top-down files
// excepted); frame i of a picture serves as mip level i.
class Decompressor : public Nocopy {
public:
    virtual ~Decompressor() = default;

    virtual int width(int frame) const = 0;
    virtual int height(int frame) const = 0;
    // The picture's natural format: BGRA with alpha, RGB without.
    virtual Format format() const = 0;
    virtual int frame_count() const = 0;
    // Chooses the target format and the frame and restarts at its first row.
    virtual void reset(Format format, int frame) = 0;
    // Writes one row of width(frame) pixels in the target format and advances.
    // Past the last row of the frame it writes nothing.
    virtual void unpack_row(std::uint8_t* destination) = 0;
    // Advances by `count` rows without writing.
    virtual void skip_rows(int count) = 0;
};

// Stands for an absent picture: no frames, nothing to deliver.
class DecompressorEmpty : public Decompressor {
public:
    int width(int) const override { return 0; }
    int height(int) const override { return 0; }
    Format format() const override { return RGB; }
    int frame_count() const override { return 0; }
    void reset(Format, int) override {}
    void unpack_row(std::uint8_t*) override {}
    void skip_rows(int) override {}
};

// Base of the decoders that decode a whole picture of one frame into a buffer
// of their own (GIF, PNG, JPEG): rows are delivered from the buffer's first
// row on, which the decoders fill bottom row first. A picture that could not
// be decoded has width and height 0 and no frames.
class BufferedDecompressor : public Decompressor {
public:
    // The frame is ignored: there is one picture.
    int width(int) const override { return m_width; }
    int height(int) const override { return m_height; }
    Format format() const override { return m_natural; }
    int frame_count() const override { return m_width > 0 && m_height > 0 ? 1 : 0; }
    void reset(Format format, int frame) override;
    void unpack_row(std::uint8_t* destination) override;
    void skip_rows(int count) override;

protected:
    // Place of the engine error thrown by `reset` for a frame above 0; null
    // when `reset` accepts every frame (and restarts the one picture).
    explicit BufferedDecompressor(const char* reset_place) : m_reset_place(reset_place) {}
    // A buffer for width x height pixels of `bytes_per_pixel` bytes, zeroed
    // when `clear` is set, or null when the size is not positive or the
    // picture is too large.
    std::uint8_t* allocate(int width, int height, int bytes_per_pixel, bool clear = true);
    // Publishes the buffer filled since `allocate`: rows of `source` layout,
    // bottom row first.
    void set_picture(int width, int height, Format source, Format natural);
    // Drops the buffer: the picture becomes empty.
    void clear_picture();

private:
    const char* m_reset_place;
    std::unique_ptr<std::uint8_t[]> m_pixels;
    int m_width = 0;
    int m_height = 0;
    Format m_source = RGB;
    Format m_natural = RGB;
    std::size_t m_row_bytes = 0;
    Format m_target = BGRA;
    int m_delivered = 0;
};

} // namespace vexo::pictureformat
