/*
 * Passes each picture call on to the colour or the alpha decoder, and chooses a decoder from the
 * leading bytes of a picture. Either pointer may be null: queries then give fallback values and
 * row calls return without writing, which also holds for a ResourceLoader until its is_ready has
 * filled them.
 */
#include "vexo/pictureformat/loader.h"

#include "vexo/pictureformat/decompressor_gif.h"
#include "vexo/pictureformat/decompressor_jpeg.h"
#include "vexo/pictureformat/decompressor_png.h"

namespace vexo::pictureformat {

Loader::~Loader() = default;

Format Loader::format() const
{
    return m_colour ? m_colour->format() : RGB;
}

int Loader::frame_count() const
{
    return m_colour ? m_colour->frame_count() : 0;
}

int Loader::width(int frame) const
{
    return m_colour ? m_colour->width(frame) : 0;
}

int Loader::height(int frame) const
{
    return m_colour ? m_colour->height(frame) : 0;
}

bool Loader::is_valid() const
{
    // A decoder can exist without frames, as for a PVR file that fails to decode, so the pointer
    // alone does not decide.
    return m_colour && m_colour->frame_count() > 0;
}

bool Loader::has_alpha() const
{
    return m_alpha != nullptr;
}

void Loader::reset(Format format, int frame)
{
    // Stored before the decoder runs, so current_frame changes even when the decoder is absent or
    // throws.
    m_current_frame = frame;
    if (m_colour)
        m_colour->reset(format, frame);
}

void Loader::reset_alpha(Format format, int frame)
{
    if (m_alpha)
        m_alpha->reset(format, frame);
}

void Loader::unpack_row(std::uint8_t* destination)
{
    if (m_colour)
        m_colour->unpack_row(destination);
}

void Loader::unpack_alpha_row(std::uint8_t* destination)
{
    if (m_alpha)
        m_alpha->unpack_row(destination);
}

void Loader::skip_rows(int count)
{
    if (m_colour)
        m_colour->skip_rows(count);
}

void Loader::skip_alpha_rows(int count)
{
    if (m_alpha)
        m_alpha->skip_rows(count);
}

std::unique_ptr<Decompressor> CreateDecompressorBySignature(const std::uint8_t* data, std::size_t size)
{
    if (!data)
        return nullptr;
    // Each size test comes before the byte tests, so short input is not read past its end. A match
    // only picks the decoder; whether the picture decodes shows in its frame count.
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
    m_colour = CreateDecompressorBySignature(data, size);
}

} // namespace vexo::pictureformat
