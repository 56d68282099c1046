// The DirectSound hardware: listener properties, channel factories, the
// per-frame placement of "3D" voices, and detaching channels at the end.
#include "vexo/noise/hard/directx8/hardware.h"

#include <algorithm>

#include "vexo/noise/hard/directx8/channel_static.h"
#include "vexo/noise/hard/directx8/channel_streaming.h"
#include "vexo/noise/hard/directx8/format.h"

namespace vexo::noise::hard::directx8 {

// Owns the device, primary buffer and listener, and shares out the limited voice buffers among
// "3D" channels. Each update first refreshes audibility and drops finished voices, then ranks the
// rest and moves buffers to the loudest, then refills the streams and finally commits the listener
// settings. The channel lists hold plain pointers without ownership, so channels can outlive the
// hardware once its destructor has detached them.
Hardware::Hardware(ComHandle<IDirectSound8> device, ComHandle<IDirectSoundBuffer> primary)
    : m_device(std::move(device)), m_primary(std::move(primary))
{
    m_primary->Play(0, 0, DSBPLAY_LOOPING);
    void* listener = nullptr;
    if (SUCCEEDED(m_primary->QueryInterface(IID_IDirectSound3DListener, &listener)))
        m_listener.Reset(static_cast<IDirectSound3DListener*>(listener));
    AddProperty(Atom("Position"), &m_position);
    AddProperty(Atom("Speed"), &m_speed);
    AddProperty(Atom("Front"), &m_front);
    AddProperty(Atom("Up"), &m_up);
    AddProperty(Atom("GlobalVolume"), &m_global_volume);
    // "Front" and "Up" need no handler, because update sends the orientation every frame.
    m_position.ConnectPlain(this, &Hardware::on_listener_position);
    m_speed.ConnectPlain(this, &Hardware::on_listener_speed);
    m_global_volume.ConnectPlain(this, &Hardware::on_global_volume);
}

Hardware::~Hardware()
{
    // The loop walks a copy, so a channel that changes the member list while detaching cannot
    // invalidate the iteration.
    const std::vector<ChannelStatic*> statics = m_static_channels;
    for (ChannelStatic* channel : statics)
        channel->detach();
    m_static_channels.clear();
    m_active_3d.clear();
    const std::vector<ChannelStreaming*> streams = m_streaming_channels;
    for (ChannelStreaming* channel : streams)
        channel->detach();
    m_streaming_channels.clear();
    m_primary->Stop();
    // The listener, the primary buffer and the device are released in
    // this order, as the members go.
}

std::unique_ptr<hard::Channel> Hardware::create_static_channel(const Atom& kind, const filesystem::String& path)
{
    return std::make_unique<ChannelStatic>(this, kind, path);
}

std::unique_ptr<hard::Channel> Hardware::create_streaming_channel(const Atom& kind)
{
    return std::make_unique<ChannelStreaming>(this, kind, 5.0);
}

void Hardware::update(double dt)
{
    const math::Vector3<float> listener = m_position.Get();
    for (std::size_t i = 0; i < m_active_3d.size();) {
        ChannelStatic* channel = m_active_3d[i];
        channel->audibility_step(dt, listener);
        // The index stays put after an erase, since the next voice has moved into this place.
        if (channel->m_finished)
            m_active_3d.erase(m_active_3d.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // Being stable, the sort leaves equally audible voices in their previous order, so they do not
    // trade buffers from frame to frame.
    std::stable_sort(m_active_3d.begin(), m_active_3d.end(),
                     [](const ChannelStatic* a, const ChannelStatic* b) { return a->m_audibility > b->m_audibility; });
    for (std::size_t i = 0; i < m_active_3d.size(); ++i) {
        ChannelStatic* channel = m_active_3d[i];
        // With 14 active voices, places 0 to 11 hold a buffer, while 12 and 13 give theirs up.
        if (i < static_cast<std::size_t>(kVoiceLimit) && !channel->has_voice())
            channel->take_voice();
        else if (i >= static_cast<std::size_t>(kVoiceLimit) && channel->has_voice())
            channel->give_up_voice();
    }
    const std::vector<ChannelStreaming*> streams = m_streaming_channels;
    for (ChannelStreaming* channel : streams)
        channel->update(dt);
    if (m_listener) {
        const auto& f = m_front.Get();
        const auto& u = m_up.Get();
        m_listener->SetOrientation(f.x, f.y, f.z, u.x, u.y, u.z, DS3D_DEFERRED);
        // The position and velocity sent by the property handlers are deferred as well, so they
        // take effect only here, together with the orientation.
        m_listener->CommitDeferredSettings();
    }
}

void Hardware::on_listener_position()
{
    if (m_listener) {
        const auto& p = m_position.Get();
        m_listener->SetPosition(p.x, p.y, p.z, DS3D_DEFERRED);
    }
}

void Hardware::on_listener_speed()
{
    if (m_listener) {
        const auto& v = m_speed.Get();
        m_listener->SetVelocity(v.x, v.y, v.z, DS3D_DEFERRED);
    }
}

void Hardware::on_global_volume()
{
    // Kept within 0..1 through the property itself, whose listeners then
    // see the limited value.
    const double volume = m_global_volume.Get();
    // Setting the property runs this handler again with the limited value, and that inner call
    // applies the volume; hence the return. A value of 1.7 becomes 1.0 and reaches the primary
    // buffer once, as 0.
    if (volume > 1.0) {
        m_global_volume.Set(1.0);
        return;
    }
    if (volume < 0.0) {
        m_global_volume.Set(0.0);
        return;
    }
    apply_volume(m_primary.Get(), volume);
}

} // namespace vexo::noise::hard::directx8
