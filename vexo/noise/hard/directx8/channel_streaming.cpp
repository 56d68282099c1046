// The streaming channel: queue, ring-buffer refills and the end of a stream.
#include "vexo/noise/hard/directx8/channel_streaming.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vexo/noise/data_source.h"
#include "vexo/noise/hard/directx8/hardware.h"

namespace vexo::noise::hard::directx8 {

namespace {

// Streaming buffers always play at the output rate's frame count.
constexpr double kStreamRate = 22050.0;

} // namespace

// Plays queued sources through one looping ring buffer. A source that arrives on an empty queue
// makes play fill the entire ring and start it; from then on update compares the play cursor with
// m_write and has fill overwrite what was already heard. fill drops sources as they run out and
// counts its padding in m_silence, by which update decides that the stream has ended. Without a
// buffer, play only queues. The channel registers with its hardware, whose update drives it and
// whose destructor detaches it.
ChannelStreaming::ChannelStreaming(Hardware* hardware, const Atom& kind, double seconds)
    : m_hardware(hardware), m_kind(kind), m_layout(kind_layout(kind))
{
    if (m_layout && m_hardware) {
        m_format = kind_format(*m_layout, static_cast<DWORD>(kStreamRate));
        const double frames = std::trunc(kStreamRate * seconds);
        // The product is tested as a double before the casts, so they cannot overflow; zero,
        // negative and NaN lengths fail the first test. Five seconds of "2D" give 110250 frames of
        // 4 bytes: 441000 bytes.
        if (frames > 0 && frames * m_layout->block_align <= DSBSIZE_MAX) {
            m_size = static_cast<std::uint32_t>(frames) * static_cast<std::uint32_t>(m_layout->block_align);
            m_quantum = static_cast<std::uint32_t>(std::trunc(m_size * 0.25));
            DSBUFFERDESC description{};
            description.dwSize = sizeof(DSBUFFERDESC);
            description.dwFlags = m_layout->flags;
            description.dwBufferBytes = m_size;
            description.lpwfxFormat = &m_format.Format;
            if (FAILED(m_hardware->get_device()->CreateSoundBuffer(&description, m_buffer.Put(), nullptr)))
                m_buffer.Reset();
            if (m_buffer && kind == kind_3d()) {
                void* interface3d = nullptr;
                if (SUCCEEDED(m_buffer->QueryInterface(IID_IDirectSound3DBuffer, &interface3d))) {
                    m_buffer3d.Reset(static_cast<IDirectSound3DBuffer*>(interface3d));
                    apply_3d();
                }
            }
            if (m_buffer)
                apply_volume(m_buffer.Get(), m_volume.Get());
        }
    }
    m_playing = false;
    if (m_hardware)
        m_hardware->m_streaming_channels.push_back(this);
}

ChannelStreaming::~ChannelStreaming()
{
    // After detach the pointer is null and there is no list to leave; otherwise the entry must go,
    // or Hardware::update would call a destroyed channel.
    if (m_hardware) {
        auto& list = m_hardware->m_streaming_channels;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    m_queue.clear();
    release_buffer();
}

void ChannelStreaming::play(std::unique_ptr<DataSource> source)
{
    if (!source)
        return;
    m_queue.push_back(std::move(source));
    if (m_queue.size() != 1 || !m_buffer)
        return;
    // Read before filling, which may use the source up and destroy it.
    const int rate = m_queue.front()->frequency();
    m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
    m_write = 0;
    m_silence = 0;
    m_playing = true;
    fill(0, m_size);
    if (rate > 0) {
        m_buffer->SetFrequency(static_cast<DWORD>(rate));
        m_base_frequency = static_cast<DWORD>(rate);
    }
    m_buffer->Play(0, 0, DSBPLAY_LOOPING);
    update(0.0);
}

void ChannelStreaming::stop()
{
    m_playing = false;
    if (m_buffer)
        m_buffer->Stop();
    m_queue.clear();
}

void ChannelStreaming::update(double)
{
    if (!m_buffer || !m_playing)
        return;
    DWORD play = 0, write = 0;
    if (FAILED(m_buffer->GetCurrentPosition(&play, &write)) || play == write)
        return;
    const std::uint32_t P = play, W = write, Q = m_quantum, S = m_size;
    std::uint32_t F = m_write;
    bool filled = false;
    if (W >= P) {
        // Bytes between the play and write cursors are already committed to the device, so an
        // overtaken mark moves up to the write cursor.
        if (F > P && F < W)
            F = W;
        if (F >= W) {
            // Free: from F to the end, then from the start to P; a wrap is two fills.
            if (S - F + P >= Q) {
                // With S = 441000, F = 400000 and P = 80000, the free span is 41000 + 80000 =
                // 121000 bytes, which reaches the quantum of 110250.
                fill(F, S - F);
                fill(0, P);
                F = P;
                filled = true;
            }
        } else if (P - F >= Q) {
            fill(F, P - F);
            F = P;
            filled = true;
        }
    } else {
        // The write cursor has wrapped past the end.
        if (F < W || F > P)
            F = W;
        if (P - F >= Q) {
            fill(F, P - F);
            F = P;
            filled = true;
        }
    }
    m_write = F;
    // Refills end at the play cursor, so once S bytes of silence follow the last sample, that
    // sample has been played. A sound of 100000 bytes leaves 341000 of silence in the first fill
    // of 441000; the next refill of at least 110250 passes the limit.
    if (filled && m_silence >= S) {
        m_playing = false;
        m_buffer->Stop();
    }
}

void ChannelStreaming::fill(std::uint32_t offset, std::uint32_t length)
{
    if (length == 0 || !m_buffer || !m_layout)
        return;
    void* data = nullptr;
    DWORD locked = 0;
    if (FAILED(m_buffer->Lock(offset, length, &data, &locked, nullptr, nullptr, 0)))
        return;
    auto* out = static_cast<std::uint8_t*>(data);
    const int align = m_layout->block_align;
    const int frames = static_cast<int>(locked / static_cast<DWORD>(align));
    int done = 0;
    while (done < frames && !m_queue.empty()) {
        DataSource& source = *m_queue.front();
        const int n = source.read(frames - done);
        if (n > 0) {
            std::uint8_t* frame = out + static_cast<std::size_t>(done) * align;
            for (int i = 0; i < m_layout->output_count; ++i)
                source.get(m_layout->outputs[i], frame + m_layout->offsets[i], align, 16);
            m_silence = 0;
            done += std::min(n, frames - done);
        } else if (m_queue.size() == 1 && m_loop.Get()) {
            // Looping by rewinding: the rest of this span stays silent, the
            // source starts again at the next fill.
            source.rewind();
            // Leaving the loop here keeps a source that yields no frames even after rewinding from
            // spinning forever.
            break;
        } else {
            // A source is destroyed once it is read out, which can be almost a whole buffer before
            // its last frame is heard.
            m_queue.pop_front();
        }
    }
    const std::size_t rest = static_cast<std::size_t>(locked) - static_cast<std::size_t>(done) * align;
    std::memset(out + static_cast<std::size_t>(done) * align, 0, rest);
    m_silence = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(m_silence) + rest, 0xFFFFFFFFu));
    m_buffer->Unlock(data, locked, nullptr, 0);
}

void ChannelStreaming::detach()
{
    release_buffer();
    m_hardware = nullptr;
    m_playing = false;
}

} // namespace vexo::noise::hard::directx8
