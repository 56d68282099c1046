#pragma once
// Where decoded samples go: straight into the output of the current read
// while it has room, then into an overflow buffer that the next read
// empties first.
#include <cstdint>

namespace vexo::noise::mp3 {

class SampleSink {
public:
    // 8192 samples hold far more than the one frame (1152 frames of two
    // samples) that can be left over by a read.
    static constexpr int kOverflowSamples = 8192;
    static constexpr int kMaxBlockFrames = 576;

    explicit SampleSink(int channels);

    // Starts a request for `frames` interleaved frames into `out`: the
    // samples waiting in the overflow buffer are copied first. True when
    // they fill the request on their own.
    bool start(std::int16_t* out, int frames);

    // A place for a block of up to 576 interleaved frames: in the output when
    // they fit, else a staging area; `commit` hands them on.
    std::int16_t* reserve(int frames);
    void commit();

    // Samples written into the output of the current request.
    int written() const { return m_written; }
    bool full() const { return m_written >= m_capacity; }
    int waiting() const { return m_waiting; }
    // Drops the samples waiting in the overflow buffer.
    void clear();

private:
    int m_channels;
    std::int16_t* m_out = nullptr;
    int m_capacity = 0;  // samples
    int m_written = 0;
    int m_reserved = 0;  // samples of the block being written
    bool m_staged = false;
    int m_overflowRead = 0;
    int m_waiting = 0;
    std::int16_t m_staging[kMaxBlockFrames * 2];
    std::int16_t m_overflow[kOverflowSamples];
};

} // namespace vexo::noise::mp3
