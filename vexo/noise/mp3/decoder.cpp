// The Layer III stream decoder behind ".mp3" sound sources.
#include "vexo/noise/mp3/decoder.h"

#include <bit>
#include <cmath>
#include <exception>

#include "vexo/filesystem/string.h"
#include "vexo/noise/mp3/layer3.h"
#include "vexo/noise/mp3/sample_sink.h"
#include "vexo/noise/mp3/synthesis.h"
#include "vexo/noise/mp3/tables.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

namespace vexo::noise::mp3 {

// Turns a resource into blocks of interleaved 16-bit samples on demand. Opening reads the first
// header, sizes the synthesis filters and the sink from it, then decodes and drops the leading
// delay. After that, read() points the sink at m_output and alternates between decoding the
// pending frame and fetching the next one until the block is full or the frames run out.
static_assert(std::endian::native == std::endian::little, "samples are handed out as little-endian bytes");

namespace {

// The encoder delay of common encoders plus the decoder's own (529
// samples), skipped once so that the audio starts where it was encoded.
constexpr int kSkippedFrames = 1105;

std::unique_ptr<resource::Resource> OpenByName(const filesystem::String& name) noexcept
{
    try {
        return resource::Manager::CreateResource(filesystem::String(name.str() + ".mp3"));
    } catch (...) {
        // No resource service, or a provider that failed: no stream.
        return nullptr;
    }
}

} // namespace

Decoder::Decoder(const filesystem::String& name) : Decoder(OpenByName(name)) {}

Decoder::Decoder(std::unique_ptr<resource::Resource> resource)
{
    try {
        m_reader = std::make_unique<FrameReader>(std::move(resource));
    } catch (...) {
        // m_reader stays null here, but so does m_opened stay false, and read, rewind and length
        // test that flag before they touch the reader.
        return;
    }
    open();
}

Decoder::~Decoder() = default;

void Decoder::open() noexcept
{
    try {
        if (!m_reader->has_resource() || !next_header())
            return;
        m_channels = m_header.channels();
        m_frequency = m_header.sampling_rate();
        m_layer3 = std::make_unique<Layer3>();
        for (int ch = 0; ch < m_channels; ++ch)
            m_synthesis[ch] = std::make_unique<Synthesis>();
        m_sink = std::make_unique<SampleSink>(m_channels);
        m_opened = true;
        // read() returns 0 unless m_opened is already set. Two granules give 1152 frames, so 47
        // stay behind for the first real block.
        read(kSkippedFrames);
        m_frames = 0;
    } catch (...) {
        m_opened = false;
    }
}

bool Decoder::next_header()
{
    // A refused header may already have some fields filled in; the local copy keeps them out of
    // m_header, which length() uses.
    FrameHeader header;
    if (!m_reader->read_header(header))
        return false;
    m_header = header;
    m_pending = true;
    return true;
}

void Decoder::decode_pending()
{
    // Cleared first, so a frame whose decoding throws is not tried again.
    m_pending = false;
    const int granules = m_layer3->decode(m_header, m_reader->body(), m_reader->body_size());
    for (int gr = 0; gr < granules; ++gr) {
        std::int16_t* out = m_sink->reserve(576);
        // Interleaves by stride: in stereo, channel 0 fills samples 0, 2, 4 and channel 1 fills 1,
        // 3, 5.
        for (int ch = 0; ch < m_channels; ++ch)
            m_synthesis[ch]->run(m_layer3->subbands(gr, ch), 18, out + ch, m_channels);
        m_sink->commit();
    }
}

int Decoder::read(int n) noexcept
{
    m_frames = 0;
    if (!m_opened || n <= 0)
        return 0;
    try {
        m_output.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(m_channels), 0);
        if (m_sink->start(m_output.data(), n))
            return m_frames = n;
        if (!m_endOfStream) {
            while (!m_sink->full()) {
                // After a rewind no frame is pending: start from the first header.
                if (!m_pending && !next_header()) {
                    m_endOfStream = true;
                    break;
                }
                decode_pending();
                // Fetching overwrites the reader's only frame buffer, so it must follow decoding.
                // It also leaves m_header one frame ahead of the samples.
                if (!next_header()) {
                    m_endOfStream = true;
                    break;
                }
            }
        }
        m_frames = m_sink->written() / m_channels;
    } catch (...) {
        // Only an allocation can fail here: nothing is delivered.
        m_frames = 0;
    }
    return m_frames;
}

void Decoder::rewind() noexcept
{
    if (!m_opened)
        return;
    m_reader->rewind();
    m_endOfStream = false;
    // The buffered frame belongs to the old position.
    m_pending = false;
    m_layer3->reset();
    for (auto& s : m_synthesis)
        if (s)
            s->reset();
}

int Decoder::length() const
{
    if (!m_opened || !m_reader->resource())
        return 0;
    // Without the padding byte, frames of 417 and 418 bytes give the same estimate.
    const int frameSize = m_header.total_size() - m_header.padding;
    if (frameSize <= 0 || m_header.layer < 1 || m_header.layer > 3)
        return 0;
    const int frames = m_reader->resource()->GetSize() / frameSize;
    const float ms = kMsPerFrame[m_header.layer - 1][m_header.sampling_index % 3];
    return static_cast<int>(std::trunc(static_cast<float>(frames) * ms / 1000.0f * static_cast<float>(m_frequency)));
}

const DecoderStatistics& Decoder::statistics() const
{
    static const DecoderStatistics kNone;
    return m_layer3 ? m_layer3->statistics() : kNone;
}

} // namespace vexo::noise::mp3
