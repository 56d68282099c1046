// Channel properties of the DirectSound back end and their handlers.
#include "vexo/noise/hard/directx8/channel.h"

#include <cmath>

#include "vexo/noise/hard/directx8/format.h"

namespace vexo::noise::hard::directx8 {

// Ties the named channel properties to a DirectSound buffer. The constructor publishes each
// property and connects all but m_loop to a handler that passes a new value to the buffer. Without
// a buffer the handlers do nothing and the value just stays in its property; a derived class that
// installs a buffer must therefore apply the stored values itself, with apply_3d for the 3D ones.
Channel::Channel()
{
    AddProperty(Atom("Loop"), &m_loop);
    AddProperty(Atom("Volume"), &m_volume);
    AddProperty(Atom("Pitch"), &m_pitch);
    AddProperty(Atom("MinDistance"), &m_min_distance);
    AddProperty(Atom("MaxDistance"), &m_max_distance);
    AddProperty(Atom("Pan"), &m_pan);
    AddProperty(Atom("Position"), &m_position);
    AddProperty(Atom("Speed"), &m_speed);
    m_volume.ConnectPlain(this, &Channel::on_volume);
    m_pitch.ConnectPlain(this, &Channel::on_pitch);
    m_pan.ConnectPlain(this, &Channel::on_pan);
    m_min_distance.ConnectPlain(this, &Channel::on_min_distance);
    m_max_distance.ConnectPlain(this, &Channel::on_max_distance);
    m_position.ConnectPlain(this, &Channel::on_position);
    m_speed.ConnectPlain(this, &Channel::on_speed);
}

Channel::~Channel()
{
    release_buffer();
}

// Safe to repeat. The property values survive, and with both handles null the handlers leave the
// device alone until a new buffer is set.
void Channel::release_buffer()
{
    m_buffer3d.Reset();
    m_buffer.Reset();
}

// All four settings are deferred, so they take effect together at the next commit and not one by
// one.
void Channel::apply_3d()
{
    if (!m_buffer3d)
        return;
    const auto& p = m_position.Get();
    const auto& v = m_speed.Get();
    m_buffer3d->SetPosition(p.x, p.y, p.z, DS3D_DEFERRED);
    m_buffer3d->SetVelocity(v.x, v.y, v.z, DS3D_DEFERRED);
    m_buffer3d->SetMinDistance(static_cast<float>(m_min_distance.Get()), DS3D_DEFERRED);
    m_buffer3d->SetMaxDistance(static_cast<float>(m_max_distance.Get()), DS3D_DEFERRED);
}

void Channel::on_volume()
{
    if (m_buffer)
        apply_volume(m_buffer.Get(), m_volume.Get());
}

// Computes from the base rate, not the buffer's current one: 22050 with pitch 1.5 gives 33075,
// however often it is set.
void Channel::on_pitch()
{
    if (!m_buffer || m_base_frequency == 0)
        return;
    const double frequency = std::trunc(static_cast<double>(m_base_frequency) * m_pitch.Get());
    // Rates the buffer cannot take leave it as it is.
    if (frequency >= DSBFREQUENCY_MIN && frequency <= DSBFREQUENCY_MAX)
        m_buffer->SetFrequency(static_cast<DWORD>(frequency));
}

void Channel::on_pan()
{
    if (m_buffer)
        apply_pan(m_buffer.Get(), m_pan.Get());
}

void Channel::on_min_distance()
{
    if (m_buffer && m_buffer3d)
        m_buffer3d->SetMinDistance(static_cast<float>(m_min_distance.Get()), DS3D_DEFERRED);
}

void Channel::on_max_distance()
{
    if (m_buffer && m_buffer3d)
        m_buffer3d->SetMaxDistance(static_cast<float>(m_max_distance.Get()), DS3D_DEFERRED);
}

// Without a 3D interface the position still counts: ChannelStatic::audibility_step reads it from
// the property.
void Channel::on_position()
{
    if (m_buffer && m_buffer3d) {
        const auto& p = m_position.Get();
        m_buffer3d->SetPosition(p.x, p.y, p.z, DS3D_DEFERRED);
    }
}

void Channel::on_speed()
{
    if (m_buffer && m_buffer3d) {
        const auto& v = m_speed.Get();
        m_buffer3d->SetVelocity(v.x, v.y, v.z, DS3D_DEFERRED);
    }
}

} // namespace vexo::noise::hard::directx8
