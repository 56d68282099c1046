#pragma once
// Windows bitmaps of 24 or 32 bits per pixel, read in place from the file bytes.
#include <cstddef>
#include <cstdint>

#include "vexo/pictureformat/decompressor.h"

namespace vexo::pictureformat {

// Reads up to 20 bitmaps stored back to back; each is one frame. Rows are
// delivered in file order (bottom row first for the usual bottom-up files).
// The bytes must outlive the decoder.
class DecompressorBmp : public Decompressor {
public:
    static constexpr int kMaxFrames = 20;

    DecompressorBmp(const std::uint8_t* data, std::size_t size);

    int width(int frame) const override;
    int height(int frame) const override;
    Format format() const override;
    int frame_count() const override { return m_frame_count; }
    void reset(Format format, int frame) override;
    void unpack_row(std::uint8_t* destination) override;
    void skip_rows(int count) override;

private:
    struct Frame {
        const std::uint8_t* data;
        std::int32_t width;
        std::int32_t height;
    };

    Frame m_frames[kMaxFrames] = {};
    int m_frame_count = 0;
    int m_bytes_per_pixel = 0;
    std::size_t m_row_size[kMaxFrames] = {};
    int m_row = 0;
    Format m_target = BGRA;
    int m_frame = 0;
};

} // namespace vexo::pictureformat
