#pragma once
// Picture loaders: a picture's colour decoder and its optional alpha companion.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexo/nocopy.h"
#include "vexo/pictureformat/decompressor.h"

namespace vexo::pictureformat {

// A picture source. Once ready, it hands out the picture row by row in any
// format: `reset` (format, frame) and then one `unpack_row` per row, bottom
// row first; frame i serves as mip level i. A separate grey alpha picture of
// the same size, when there is one, is read the same way through
// `reset_alpha` and `unpack_alpha_row` (usually in format A8).
class Loader : public Nocopy {
public:
    virtual ~Loader();

    // True once the decoders are chosen; never blocks.
    virtual bool is_ready() = 0;
    // Blocks until `is_ready` would answer true.
    virtual void wait() = 0;

    // Of the colour picture; an absent one has format RGB and no frames.
    Format format() const;
    int frame_count() const;
    int width(int frame) const;
    int height(int frame) const;

    // A colour picture with at least one frame exists.
    bool is_valid() const;
    // A separate alpha picture exists.
    bool has_alpha() const;

    // Restarts the colour picture at the first row of `frame` in `format`.
    // Throws vexo::Gluck for a frame the picture lacks (BMP, PPM, GIF, JPEG).
    void reset(Format format, int frame);
    void reset_alpha(Format format, int frame);
    void unpack_row(std::uint8_t* destination);
    void unpack_alpha_row(std::uint8_t* destination);
    void skip_rows(int count);
    void skip_alpha_rows(int count);
    // The frame of the last `reset`.
    int current_frame() const { return m_current_frame; }

protected:
    Loader() = default;

    std::unique_ptr<Decompressor> m_colour;
    std::unique_ptr<Decompressor> m_alpha;
    int m_current_frame = 0;
};

// A loader over picture bytes that the caller keeps alive for the loader's
// lifetime. JPEG, PNG and GIF are told by their signatures; other bytes give
// no picture (`is_valid` false). There is no alpha companion.
class MemoryLoader : public Loader {
public:
    MemoryLoader(const std::uint8_t* data, std::size_t size);

    bool is_ready() override { return true; }
    void wait() override {}
};

// The decoder for picture bytes by their signature (JPEG, PNG, GIF), or null.
std::unique_ptr<Decompressor> CreateDecompressorBySignature(const std::uint8_t* data, std::size_t size);

} // namespace vexo::pictureformat
