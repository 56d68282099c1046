#include "vexo/pictureformat/loader.h"

#include "vexo/pictureformat/decompressor_gif.h"
#include "vexo/pictureformat/decompressor_jpeg.h"
#include "vexo/pictureformat/decompressor_png.h"

namespace vexo::pictureformat {

Loader::~Loader() = default;

Format Loader::format() const
{
    return colour_ ? colour_->format() : RGB;
}

int Loader::frame_count() const
{
    return colour_ ? colour_->frame_count() : 0;
}

int Loader::width(int frame) const
{
    return colour_ ? colour_->width(frame) : 0;
}

int Loader::height(int frame) const
{
    return colour_ ? colour_->height(frame) : 0;
}

bool Loader::is_valid() const
{
    return colour_ && colour_->frame_count() > 0;
}

bool Loader::has_alpha() const
{
    return alpha_ != nullptr;
}

void Loader::reset(Format format, int frame)
{
    current_frame_ = frame;
    if (colour_)
        colour_->reset(format, frame);
}

void Loader::reset_alpha(Format format, int frame)
{
    if (alpha_)
        alpha_->reset(format, frame);
}

void Loader::unpack_row(std::uint8_t* destination)
{
    if (colour_)
        colour_->unpack_row(destination);
}

void Loader::unpack_alpha_row(std::uint8_t* destination)
{
    if (alpha_)
        alpha_->unpack_row(destination);
}

void Loader::skip_rows(int count)
{
    if (colour_)
        colour_->skip_rows(count);
}

void Loader::skip_alpha_rows(int count)
{
    if (alpha_)
        alpha_->skip_rows(count);
}

std::unique_ptr<Decompressor> CreateDecompressorBySignature(const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return nullptr;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return std::make_unique<DecompressorJpeg>(data, size);
    if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return std::make_unique<DecompressorPng>(data, size);
    if (size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F')
        return std::make_unique<DecompressorGif>(data, size);
    return nullptr;
}

MemoryLoader::MemoryLoader(const std::uint8_t* data, std::size_t size)
{
    colour_ = CreateDecompressorBySignature(data, size);
}

} // namespace vexo::pictureformat
