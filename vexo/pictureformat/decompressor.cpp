#include "vexo/pictureformat/decompressor.h"

#include "vexo/gluck.h"

namespace vexo::pictureformat {

void BufferedDecompressor::reset(Format format, int frame)
{
    if (reset_place_ && frame > 0)
        throw Gluck(reset_place_, "Frame is out of range");
    target_ = format;
    delivered_ = 0;
}

void BufferedDecompressor::unpack_row(std::uint8_t* destination)
{
    if (delivered_ >= height_)
        return;
    ConvertRow(source_, target_, pixels_.get() + row_bytes_ * delivered_, destination, width_);
    ++delivered_;
}

void BufferedDecompressor::skip_rows(int count)
{
    if (count <= 0)
        return;
    delivered_ = count >= height_ - delivered_ ? height_ : delivered_ + count;
}

std::uint8_t* BufferedDecompressor::allocate(int width, int height, int bytes_per_pixel, bool clear)
{
    clear_picture();
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > kMaxDecodedPixels)
        return nullptr;
    const std::size_t size = std::size_t(width) * std::size_t(height) * std::size_t(bytes_per_pixel);
    pixels_.reset(clear ? new std::uint8_t[size]() : new std::uint8_t[size]);
    return pixels_.get();
}

void BufferedDecompressor::set_picture(int width, int height, Format source, Format natural)
{
    width_ = width;
    height_ = height;
    source_ = source;
    natural_ = natural;
    row_bytes_ = std::size_t(width) * BytesPerPixel(source);
    delivered_ = 0;
}

void BufferedDecompressor::clear_picture()
{
    pixels_.reset();
    width_ = height_ = 0;
    row_bytes_ = 0;
    delivered_ = 0;
}

} // namespace vexo::pictureformat
