#pragma once
// Binary portable pixmaps ("P6"), read in place from the file bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vexo/pictureformat/decompressor.h"

namespace vexo::pictureformat {

// Reads up to 20 pixmaps stored back to back; each is one frame. Rows are
// delivered from the last stored row upwards. Samples of a maximum value
// below 255 are scaled to 0..255 row by row. The bytes must outlive the
// decoder.
class DecompressorPPM : public Decompressor {
public:
    static constexpr int kMaxFrames = 20;

    DecompressorPPM(const std::uint8_t* data, std::size_t size);

    int width(int frame) const override;
    int height(int frame) const override;
    Format format() const override { return RGB; }
    int frame_count() const override { return m_frame_count; }
    void reset(Format format, int frame) override;
    void unpack_row(std::uint8_t* destination) override;
    void skip_rows(int count) override;

private:
    struct Frame {
        const std::uint8_t* data;
        std::int32_t width;
        std::int32_t height;
        int max_value;
    };

    Frame m_frames[kMaxFrames] = {};
    int m_frame_count = 0;
    static constexpr int kBytesPerPixel = 3;
    int m_row = -1;  // stored row delivered next; -1 when none is left
    Format m_target = BGRA;
    int m_frame = 0;
    std::vector<std::uint8_t> m_scaled;  // one row, for maximum values below 255
};

} // namespace vexo::pictureformat
