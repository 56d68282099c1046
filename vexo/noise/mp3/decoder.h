#pragma once
// An MPEG-1 or MPEG-2 Layer III stream decoded on demand into 16-bit
// samples at its own sampling rate: everything a sound source over an
// ".mp3" resource needs.
#include <cstdint>
#include <memory>
#include <vector>

#include "vexo/noise/mp3/frame_reader.h"
#include "vexo/noise/mp3/statistics.h"

namespace vexo::filesystem {
class String;
}
namespace vexo::resource {
class Resource;
}

namespace vexo::noise::mp3 {

class Layer3;
class SampleSink;
class Synthesis;

// Decodes frame by frame inside `read`. One channel for single-channel
// streams, two (left, right) for stereo, joint stereo and dual channel.
// The first 1105 sample frames of a stream are skipped when it is opened
// (the encoder's and the filter banks' delay), not after a rewind.
// No exception leaves any operation: failures read as the end of the stream.
class Decoder {
public:
    // Opens name + ".mp3" through the resource manager.
    explicit Decoder(const filesystem::String& name);
    // Decodes the given resource (none: a decoder that is not opened).
    explicit Decoder(std::unique_ptr<resource::Resource> resource);
    ~Decoder();

    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Whether the first frame header was found.
    bool is_opened() const { return m_opened; }
    int frequency() const { return m_frequency; }
    int channels() const { return m_channels; }
    int bits_per_sample() const { return 16; }

    // An estimate of the sample frames in the stream, from the resource size
    // and the last header read; 0 when no header was read.
    int length() const;

    // Decodes until n sample frames are available and makes them the current
    // block; returns how many there are (fewer than n only at the end of the
    // stream, 0 there or when not opened).
    int read(int n) noexcept;
    // The current block: frames() frames of interleaved 16-bit
    // little-endian samples.
    const std::uint8_t* data() const { return reinterpret_cast<const std::uint8_t*>(m_output.data()); }
    int frames() const { return m_frames; }

    // Starts again from the first frame of the resource. The reservoir and
    // the filter banks are cleared; samples still waiting from before are
    // delivered first.
    void rewind() noexcept;

    // Counters for tests and diagnostics.
    const DecoderStatistics& statistics() const;
    // The header of the last frame read.
    const FrameHeader& header() const { return m_header; }

private:
    void open() noexcept;
    bool next_header();
    void decode_pending();

    std::unique_ptr<FrameReader> m_reader;
    std::unique_ptr<Layer3> m_layer3;
    std::unique_ptr<Synthesis> m_synthesis[2];
    std::unique_ptr<SampleSink> m_sink;
    std::vector<std::int16_t> m_output;
    FrameHeader m_header;
    int m_frequency = 0;
    int m_channels = 0;
    int m_frames = 0;
    bool m_opened = false;
    bool m_endOfStream = false;
    bool m_pending = false;  // a frame was read and awaits decoding
};

} // namespace vexo::noise::mp3
