#pragma once
// The channel base of the DirectSound back end: the eight channel properties
// and the sound buffer (and its 3D interface) they act on.
#include "platform/dsound/dsound.h"
#include "vexo/com_handle.h"
#include "vexo/math/vector.h"
#include "vexo/noise/hard/hardware.h"
#include "vexo/properties/dependency_property.h"

namespace vexo::noise::hard::directx8 {

class Hardware;

class Channel : public hard::Channel {
public:
    ~Channel() override;

    // The current sound buffer, or null (for tests and the hardware).
    IDirectSoundBuffer* get_buffer() const { return m_buffer.Get(); }
    IDirectSound3DBuffer* get_buffer_3d() const { return m_buffer3d.Get(); }

protected:
    // Registers "Loop", "Volume", "Pitch", "MinDistance", "MaxDistance",
    // "Pan", "Position" and "Speed", in this order. Every one but "Loop" acts
    // at once on the current buffer when there is one: volume and pan by
    // their rules, distances, position and velocity deferred until the
    // hardware's next update.
    Channel();

    // Releases the 3D interface and the buffer.
    void release_buffer();

    properties::DependencyProperty<bool> m_loop{false};
    properties::DependencyProperty<double> m_volume{1.0};
    properties::DependencyProperty<double> m_pitch{1.0};
    properties::DependencyProperty<double> m_min_distance{1.0};
    properties::DependencyProperty<double> m_max_distance{1000000.0};
    properties::DependencyProperty<double> m_pan{0.0};
    properties::DependencyProperty<math::Vector3<float>> m_position;
    properties::DependencyProperty<math::Vector3<float>> m_speed;

    ComHandle<IDirectSoundBuffer> m_buffer;
    ComHandle<IDirectSound3DBuffer> m_buffer3d;
    // The rate "Pitch" multiplies: the rate of the sound being played, so
    // setting the same pitch again never compounds.
    DWORD m_base_frequency = 0;

    // Gives a new 3D interface the channel's position, velocity and
    // distances (deferred).
    void apply_3d();

private:
    void on_volume();
    void on_pitch();
    void on_pan();
    void on_min_distance();
    void on_max_distance();
    void on_position();
    void on_speed();
};

} // namespace vexo::noise::hard::directx8
