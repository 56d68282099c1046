#pragma once
// The DirectSound sound hardware: static channels (a whole sound decoded once
// into a shared buffer, one duplicate per playing voice), streaming channels,
// the listener, and the juggling of "3D" voices: at most 12 of them hold a
// buffer, chosen by audibility at every update, the others advance their
// cursors virtually so they resume at the right place.
#include <memory>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "vexo/com_handle.h"
#include "vexo/math/vector.h"
#include "vexo/noise/hard/hardware.h"
#include "vexo/properties/dependency_property.h"

namespace vexo::noise::hard::directx8 {

class ChannelStatic;
class ChannelStreaming;

class Hardware final : public hard::Hardware {
public:
    // Takes over the device and the primary buffer: starts the primary
    // buffer (looping), gets the listener and registers the listener
    // properties "Position", "Speed", "Front" (0, 0, 1), "Up" (0, 1, 0) and
    // "GlobalVolume" (1.0, kept within 0..1; sets the primary volume).
    Hardware(ComHandle<IDirectSound8> device, ComHandle<IDirectSoundBuffer> primary);
    // Detaches every channel (static channels stop and stay finished,
    // streaming channels lose their buffer), then releases the primary
    // buffer and the device.
    ~Hardware() override;

    std::unique_ptr<hard::Channel> create_static_channel(const Atom& kind, const filesystem::String& path) override;
    // With a 5-second ring buffer.
    std::unique_ptr<hard::Channel> create_streaming_channel(const Atom& kind) override;
    std::string name() const override { return "directx8"; }

    // Once per frame: places the 3D voices (audibility, stable sort, the
    // first 12 hold buffers), updates the streaming channels, sets the
    // listener orientation and commits every deferred 3D setting.
    void update(double dt);

    // At most this many "3D" voices hold a buffer.
    static constexpr int kVoiceLimit = 12;

    IDirectSound8* get_device() const { return m_device.Get(); }
    const std::vector<ChannelStatic*>& get_active_3d_voices() const { return m_active_3d; }
    const math::Vector3<float>& get_listener_position() const { return m_position.Get(); }

private:
    friend class ChannelStatic;
    friend class ChannelStreaming;

    void on_listener_position();
    void on_listener_speed();
    void on_global_volume();

    std::vector<ChannelStatic*> m_active_3d; // playing or waiting, in order of starting
    std::vector<ChannelStatic*> m_static_channels;
    std::vector<ChannelStreaming*> m_streaming_channels;

    properties::DependencyProperty<math::Vector3<float>> m_position;
    properties::DependencyProperty<math::Vector3<float>> m_speed;
    properties::DependencyProperty<math::Vector3<float>> m_front{math::Vector3<float>(0, 0, 1)};
    properties::DependencyProperty<math::Vector3<float>> m_up{math::Vector3<float>(0, 1, 0)};
    properties::DependencyProperty<double> m_global_volume{1.0};

    ComHandle<IDirectSound8> m_device;
    ComHandle<IDirectSoundBuffer> m_primary;
    ComHandle<IDirectSound3DListener> m_listener;
};

} // namespace vexo::noise::hard::directx8
