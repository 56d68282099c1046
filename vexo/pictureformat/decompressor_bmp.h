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
    int frame_count() const override { return frame_count_; }
    void reset(Format format, int frame) override;
    void unpack_row(std::uint8_t* destination) override;
    void skip_rows(int count) override;

private:
    struct Frame {
        const std::uint8_t* data;
        std::int32_t width;
        std::int32_t height;
    };

    Frame frames_[kMaxFrames] = {};
    int frame_count_ = 0;
    int bytes_per_pixel_ = 0;
    std::size_t row_size_[kMaxFrames] = {};
    int row_ = 0;
    Format target_ = BGRA;
    int frame_ = 0;
};

} // namespace vexo::pictureformat
