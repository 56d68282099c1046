// The ".mp3" sound source over the Layer III decoder.
#include "vexo/noise/mp3_file.h"

#include "vexo/noise/convert.h"
#include "vexo/noise/mp3/decoder.h"

namespace vexo::noise {

// Adapts the Layer III decoder to the sound source interface: read has the decoder produce a block
// of frames, then get converts one channel of that block into the caller's buffer.
MP3File::MP3File(const filesystem::String& name) : m_decoder(std::make_unique<mp3::Decoder>(name)) {}

// Defaulted here because unique_ptr needs the complete Decoder type to delete it, and the header
// only forward-declares it.
MP3File::~MP3File() = default;

std::unique_ptr<DataSource> MP3File::open(const filesystem::String& name)
{
    auto source = std::make_unique<MP3File>(name);
    if (!source->is_opened())
        return nullptr;
    return source;
}

bool MP3File::is_opened() const
{
    return m_decoder->is_opened();
}

bool MP3File::supports(int type) const
{
    return type == OUTPUT_LEFT || type == OUTPUT_RIGHT;
}

int MP3File::frequency() const
{
    return m_decoder->frequency();
}

int MP3File::length() const
{
    return m_decoder->length();
}

int MP3File::read(int n)
{
    return m_decoder->read(n);
}

int MP3File::get(int type, std::uint8_t* dst, int stride, int bits)
{
    const int frames = m_decoder->frames();
    if (frames <= 0)
        return 0;
    const int channels = m_decoder->channels();
    const std::uint8_t* src = m_decoder->data();
    if (channels == 2 && is_second_of_stereo(type))
        src += 2;
    // Source frames lie channels * 2 bytes apart, 4 for stereo, so the other channel's samples are
    // stepped over; bits rounds up to whole bytes, 12 giving 2.
    convert_samples(src, channels * 2, 16, 2, dst, stride, bits, (bits + 7) / 8, frames);
    return frames;
}

void MP3File::rewind()
{
    m_decoder->rewind();
}

} // namespace vexo::noise
