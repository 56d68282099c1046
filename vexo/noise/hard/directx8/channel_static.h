#pragma once
// Static channels of the DirectSound back end. The sound of a (hardware,
// kind, path) is decoded once into one shared buffer; every channel playing
// it holds a duplicate of that buffer while it has a voice.
#include <cstdint>
#include <memory>

#include "platform/dsound/dsound.h"
#include "vexo/noise/hard/directx8/channel.h"
#include "vexo/shared.h"

namespace vexo::noise {
class DataSource;
}

namespace vexo::noise::hard::directx8 {

// Ordered by hardware, then kind, then path.
struct ChannelStaticRepName {
    Atom kind;
    filesystem::String path;
    Hardware* hardware = nullptr;

    friend bool operator<(const ChannelStaticRepName& a, const ChannelStaticRepName& b);
};

// One decoded sound in one buffer.
struct ChannelStaticRep {
    // Decodes the sound into a new buffer of the kind at the source's rate.
    // Throws GluckBadResource ("Could not create DataSource for static
    // channel") when no source opens the path. A buffer that cannot be made
    // (a source of length 0, an unknown kind) leaves the buffer null.
    explicit ChannelStaticRep(const ChannelStaticRepName& name);
    ~ChannelStaticRep();
    ChannelStaticRep(const ChannelStaticRep&) = delete;
    ChannelStaticRep& operator=(const ChannelStaticRep&) = delete;

    WAVEFORMATEXTENSIBLE format{};
    ComHandle<IDirectSoundBuffer> buffer;
    std::uint32_t size = 0;
    std::unique_ptr<DataSource> source;
    bool reported_silent = false; // a missing buffer was logged
};

class ChannelStatic final : public Shared<ChannelStaticRepName, ChannelStaticRep>, public directx8::Channel {
public:
    ChannelStatic(Hardware* hardware, const Atom& kind, const filesystem::String& path);
    ~ChannelStatic() override;

    // Restarts the sound from its start (a given source is destroyed): at
    // once for "2D" and "Surround", at the next hardware update for "3D".
    // Without a sound buffer the channel stays silent and finished, and the
    // sound is logged once.
    void play(std::unique_ptr<DataSource> source) override;
    void stop() override;
    bool is_finished() override;
    void update(double) override {}

    bool has_voice() const { return static_cast<bool>(m_buffer); }
    double get_audibility() const { return m_audibility; }
    std::uint32_t get_cursor() const { return m_cursor; }

private:
    friend class Hardware;

    // Audibility from the distance to the listener; moves the cursor of a
    // voice without buffer by dt, and notices a voice whose buffer stopped.
    void audibility_step(double dt, const math::Vector3<float>& listener);
    void take_voice();
    void give_up_voice();
    // The hardware is going: stop, forget it and the shared buffer.
    void detach();

    Hardware* m_hardware;
    Atom m_kind;
    std::uint32_t m_cursor = 0;
    double m_audibility = 0.0;
    bool m_finished = true;
    // Started since the last update: its first update does not move the
    // cursor, so a "3D" sound starts from its beginning.
    bool m_fresh = false;
};

} // namespace vexo::noise::hard::directx8
