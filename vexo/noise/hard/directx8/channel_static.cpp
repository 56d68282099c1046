// Static channels: the shared decoded buffer, voices, and the virtual cursor
// of "3D" voices without a buffer.
#include "vexo/noise/hard/directx8/channel_static.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "vexo/gluck.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/hard/directx8/format.h"
#include "vexo/noise/hard/directx8/hardware.h"

namespace vexo::noise::hard::directx8 {

// Plays sounds decoded once into a buffer that channels of the same kind, path and hardware share
// through ChannelStaticRep, whose key this operator orders. A playing channel is heard through its
// own duplicate of that buffer, its voice. Non-3D channels take a voice in play; 3D ones join the
// hardware's m_active_3d list and, while voiceless, audibility_step moves m_cursor, a byte offset,
// as if they sounded. take_voice starts from that offset and give_up_voice saves it again, so a
// sound can lose its voice and resume in the right place.
bool operator<(const ChannelStaticRepName& a, const ChannelStaticRepName& b)
{
    // std::less orders unrelated pointers consistently, which a plain < does not promise.
    if (a.hardware != b.hardware)
        return std::less<Hardware*>()(a.hardware, b.hardware);
    if (a.kind != b.kind)
        return a.kind < b.kind;
    return a.path < b.path;
}

// A missing source throws, while an unknown kind, absent hardware or a refused buffer leaves
// buffer null, which play treats as a silent sound.
ChannelStaticRep::ChannelStaticRep(const ChannelStaticRepName& name)
{
    source = create_data_source(name.path);
    if (!source)
        throw GluckBadResource("vexo::noise::hard::directx8::ChannelStaticRep::ChannelStaticRep",
                               "Could not create DataSource for static channel: " + why_no_source(name.path),
                               name.path);
    const std::optional<KindLayout> layout = kind_layout(name.kind);
    if (!layout || !name.hardware)
        return;
    format = kind_format(*layout, static_cast<DWORD>(std::max(0, source->frequency())));
    // Multiplied in 64 bits: 1073741824 frames of 4 bytes would wrap to 0 in 32 and slip past the
    // size check.
    const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(0, source->length())) * layout->block_align;
    if (bytes > DSBSIZE_MAX)
        return; // more than a buffer can hold: no buffer, as for any refused creation
    size = static_cast<std::uint32_t>(bytes);

    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    // LOCDEFER postpones the choice between hardware and software mixing until a buffer is played.
    description.dwFlags = layout->flags | DSBCAPS_LOCDEFER;
    description.dwBufferBytes = size;
    description.lpwfxFormat = &format.Format;
    if (FAILED(name.hardware->get_device()->CreateSoundBuffer(&description, buffer.Put(), nullptr))) {
        buffer.Reset();
        return;
    }

    void* data = nullptr;
    DWORD locked = 0;
    // Locking from offset 0 cannot wrap round the end, so one region is enough and the second
    // pointer stays null.
    if (FAILED(buffer->Lock(0, size, &data, &locked, nullptr, nullptr, 0)))
        return;
    auto* out = static_cast<std::uint8_t*>(data);
    const int frames = static_cast<int>(locked / static_cast<DWORD>(layout->block_align));
    int written = 0;
    while (written < frames) {
        const int n = source->read(std::min(source->length(), frames - written));
        if (n <= 0)
            break;
        std::uint8_t* frame = out + static_cast<std::size_t>(written) * layout->block_align;
        // Interleaves the outputs: with blocks of 4 bytes and offsets 0 and 2, one fills bytes 0,
        // 4, 8 and the other 2, 6, 10.
        for (int i = 0; i < layout->output_count; ++i)
            source->get(layout->outputs[i], frame + layout->offsets[i], layout->block_align, 16);
        written += n;
    }
    buffer->Unlock(data, locked, nullptr, 0);
}

ChannelStaticRep::~ChannelStaticRep() = default;

// The hardware must not be null. The channel joins its list only after the shared base is
// constructed, so an exception there leaves no entry behind.
ChannelStatic::ChannelStatic(Hardware* hardware, const Atom& kind, const filesystem::String& path)
    : Shared(ChannelStaticRepName{kind, path, hardware}), m_hardware(hardware), m_kind(kind)
{
    m_hardware->m_static_channels.push_back(this);
}

ChannelStatic::~ChannelStatic()
{
    stop();
    if (m_hardware) {
        auto& list = m_hardware->m_static_channels;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// The given source is dropped at once, as the samples come from the shared buffer.
void ChannelStatic::play(std::unique_ptr<DataSource> source)
{
    source.reset();
    if (!IsBound())
        return;
    ChannelStaticRep& rep = GetRep();
    if (!rep.buffer) {
        // Sounds without a buffer (a source of length 0, such as every XM
        // module) stay silent; saying so once per sound is enough.
        stop();
        if (!rep.reported_silent) {
            rep.reported_silent = true;
            std::fprintf(stderr, "vexo::noise: the sound \"%s\" (%s) has no sound buffer and plays silent\n",
                         GetName().path.c_str(), m_kind.GetName().c_str());
        }
        return;
    }
    // Must come before the new state is set, because stop marks the channel finished. It also
    // removes an earlier m_active_3d entry, so a replay does not list the channel twice.
    stop();
    m_cursor = 0;
    m_finished = false;
    // Makes the next audibility_step skip its advance, since that step's time span began before
    // the sound did.
    m_fresh = true;
    if (m_kind == kind_3d())
        m_hardware->m_active_3d.push_back(this);
    else
        take_voice();
}

void ChannelStatic::stop()
{
    if (!IsBound())
        return;
    if (m_hardware && m_kind == kind_3d()) {
        auto& active = m_hardware->m_active_3d;
        active.erase(std::remove(active.begin(), active.end(), this), active.end());
    }
    // give_up_voice stores the play position in m_cursor, so the reset to 0 has to follow it.
    if (m_buffer)
        give_up_voice();
    m_finished = true;
    m_cursor = 0;
}

bool ChannelStatic::is_finished()
{
    if (!IsBound())
        return true;
    // A zero time step moves nothing and serves to notice that the voice has run out. 3D channels
    // answer with the flag from their last step.
    if (m_kind != kind_3d() && m_hardware)
        audibility_step(0.0, m_hardware->get_listener_position());
    return m_finished;
}

void ChannelStatic::audibility_step(double dt, const math::Vector3<float>& listener)
{
    const math::Vector3<float> offset = m_position.Get() - listener;
    const float d = std::sqrt(offset.Dot(offset));
    const double minimum = m_min_distance.Get();
    const double maximum = m_max_distance.Get();
    // The distance is held between minimum and maximum, then halves the audibility per minimum
    // distance: with minimum 1, distance 3 gives 0.125, and anything nearer than 1 gives 0.5.
    const double f = d < minimum ? minimum : (d > maximum ? maximum : d);
    m_audibility = std::pow(2.0, -(f / minimum));
    if (std::isnan(m_audibility))
        m_audibility = 0.0; // a zero minimum distance: the sort needs an order
    if (!m_buffer && !m_finished && m_fresh) {
        m_fresh = false;
    } else if (!m_buffer && !m_finished) {
        const ChannelStaticRep& rep = GetRep();
        // Whole frames keep the cursor on a block boundary: 22050 Hz for 0.5 s is 11025 frames, or
        // 22050 bytes at 2 per block. Negative or NaN times give no step, and the cap keeps the
        // cast defined.
        const double frames = std::trunc(static_cast<double>(rep.format.Format.nSamplesPerSec) * dt);
        const std::uint64_t step =
            frames > 0 ? static_cast<std::uint64_t>(std::min(frames, 4294967295.0)) * rep.format.Format.nBlockAlign
                       : 0;
        const std::uint64_t cursor = m_cursor + step;
        // A loop wraps with the remainder: cursor 90000 in 88200 bytes becomes 1800. The size test
        // prevents a division by zero.
        if (cursor >= rep.size) {
            if (m_loop.Get() && rep.size > 0)
                m_cursor = static_cast<std::uint32_t>(cursor % rep.size);
            else
                m_finished = true;
        } else {
            m_cursor = static_cast<std::uint32_t>(cursor);
        }
    } else if (m_buffer) {
        // A voice that stopped by itself has played to its end. Looping voices keep the playing
        // status, so they do not finish here.
        DWORD status = 0;
        if (SUCCEEDED(m_buffer->GetStatus(&status)) && !(status & DSBSTATUS_PLAYING)) {
            give_up_voice();
            m_finished = true;
        }
    }
}

// The duplicate shares the sample memory but has its own position, volume and pan. It becomes
// m_buffer only once created, so a failure throws with the channel still voiceless.
void ChannelStatic::take_voice()
{
    ChannelStaticRep& rep = GetRep();
    if (!rep.buffer || !m_hardware)
        return;
    ComHandle<IDirectSoundBuffer> duplicate;
    if (FAILED(m_hardware->get_device()->DuplicateSoundBuffer(rep.buffer.Get(), duplicate.Put())))
        throw Gluck("vexo::noise::hard::directx8::ChannelStaticRep::create_diplicate",
                    "DuplicateSoundBuffer() failed");
    m_buffer = std::move(duplicate);
    m_fresh = false;
    m_base_frequency = rep.format.Format.nSamplesPerSec;
    if (m_kind == kind_3d()) {
        void* interface3d = nullptr;
        if (SUCCEEDED(m_buffer->QueryInterface(IID_IDirectSound3DBuffer, &interface3d))) {
            m_buffer3d.Reset(static_cast<IDirectSound3DBuffer*>(interface3d));
            apply_3d();
        }
    }
    apply_volume(m_buffer.Get(), m_volume.Get());
    apply_pan(m_buffer.Get(), m_pan.Get());
    // Set before Play, so a 3D sound enters where its virtual cursor has got to.
    m_buffer->SetCurrentPosition(m_cursor);
    m_buffer->Play(0, 0, m_loop.Get() ? DSBPLAY_LOOPING : 0);
}

// Leaves m_finished and the m_active_3d entry alone, so an unfinished channel goes on virtually.
// The position is read before the release; if that fails, the older m_cursor stands.
void ChannelStatic::give_up_voice()
{
    if (!m_buffer)
        return;
    DWORD play = 0;
    if (SUCCEEDED(m_buffer->GetCurrentPosition(&play, nullptr)))
        m_cursor = play;
    release_buffer();
}

// stop needs the hardware pointer and the binding to leave m_active_3d, so it runs first. The
// entry in m_static_channels stays, and the destructor will not remove it either once m_hardware
// is null: the caller has to drop it.
void ChannelStatic::detach()
{
    stop();
    m_hardware = nullptr;
    Unbind();
}

} // namespace vexo::noise::hard::directx8
