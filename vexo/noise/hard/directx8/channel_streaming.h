#pragma once
// The streaming channel of the DirectSound back end: plays a queue of
// sources one after the other through a ring buffer, refilling the part
// already played whenever at least a quarter of the buffer is free, and ends
// once a whole buffer of silence followed the last sample.
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/dsound/dsound.h"
#include "vexo/noise/hard/directx8/channel.h"
#include "vexo/noise/hard/directx8/format.h"

namespace vexo::noise {
class DataSource;
}

namespace vexo::noise::hard::directx8 {

class ChannelStreaming final : public directx8::Channel {
public:
    // A ring buffer of `seconds` at 22050 Hz in the kind's format (5 seconds:
    // 441000 bytes for "2D", 220500 for "3D", 1323000 for "Surround").
    ChannelStreaming(Hardware* hardware, const Atom& kind, double seconds);
    ~ChannelStreaming() override;

    // Queues the source (none is ignored). The first source starts at once
    // from the start of the buffer, at its own rate; a source queued behind
    // it follows without a gap, at that same rate.
    void play(std::unique_ptr<DataSource> source) override;
    // Stops and destroys every queued source.
    void stop() override;
    bool is_finished() override { return !m_playing; }
    // Refills the free part of the ring when it reaches a quarter.
    void update(double dt) override;

    std::uint32_t get_buffer_size() const { return m_size; }
    std::uint32_t get_quantum() const { return m_quantum; }
    std::size_t get_queue_length() const { return m_queue.size(); }
    std::size_t queued_sources() const override { return m_queue.size(); }

private:
    friend class Hardware;

    // Writes queued frames into [offset, offset + length), then silence.
    void fill(std::uint32_t offset, std::uint32_t length);
    // The hardware is going: lose the buffer and the hardware.
    void detach();

    Hardware* m_hardware;
    std::deque<std::unique_ptr<DataSource>> m_queue;
    Atom m_kind;
    std::optional<KindLayout> m_layout;
    WAVEFORMATEXTENSIBLE m_format{};
    std::uint32_t m_size = 0;
    std::uint32_t m_quantum = 0;
    std::uint32_t m_write = 0;   // the buffer holds data for the coming lap up to here
    std::uint32_t m_silence = 0; // bytes of silence written since the last sample
    bool m_playing = false;
};

} // namespace vexo::noise::hard::directx8
