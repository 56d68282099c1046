// The fading music player.
#include "vexo/noise/music_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "vexo/atom.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/hard/hardware.h"
#include "vexo/noise/manager.h"

namespace vexo::noise {

namespace {

const Atom& volume_property()
{
    static const Atom name("Volume");
    return name;
}

const Atom& pitch_property()
{
    static const Atom name("Pitch");
    return name;
}

const Atom& loop_property()
{
    static const Atom name("Loop");
    return name;
}

// The tracks said to be silent, so that each is said once per run.
std::set<std::string>& SilentTracks()
{
    static std::set<std::string> names;
    return names;
}

} // namespace

MusicPlayer::MusicPlayer(double fade_time)
    : m_channel(Manager::get_hardware().create_streaming_channel(hard::kind_2d())),
      m_fade_speed(fade_time > 0.0 ? 1.0 / fade_time : HUGE_VAL)
{
    hard::set_channel_property(*m_channel, loop_property(), true);
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::play(const filesystem::String& track)
{
    m_requested = track;
}

void MusicPlayer::apply(double volume)
{
    hard::set_channel_property(*m_channel, volume_property(), volume);
}

void MusicPlayer::queue_next()
{
    // The track repeats without a break: a second source of it waits behind
    // the one playing and takes over at its last frame (a source that only
    // rewound at its end would leave the rest of that refill silent).
    if (!m_queue_next || m_current.empty() || m_current != m_requested || m_channel->queued_sources() != 1)
        return;
    std::unique_ptr<DataSource> next = create_data_source(m_current);
    if (!next) {
        m_queue_next = false; // the track opened once and not again: it rewinds instead
        return;
    }
    m_channel->play(std::move(next));
}

void MusicPlayer::update(double dt)
{
    // A fade time of 0 switches at once (and never multiplies 0 by infinity).
    const double fade = dt > 0.0 ? dt * m_fade_speed : 0.0;
    if (m_current == m_requested) {
        m_level = std::clamp(m_level + fade, 0.0, 1.0);
        apply(m_volume * m_level);
        hard::set_channel_property(*m_channel, pitch_property(), m_pitch);
    } else {
        m_level -= fade;
        apply(m_volume * m_level);
        if (m_level < 0.0 || m_channel->is_finished()) {
            m_channel->stop();
            m_current = m_requested;
            if (!m_current.empty()) {
                m_level = 1.0;
                apply(m_volume);
                hard::set_channel_property(*m_channel, pitch_property(), m_pitch);
                std::unique_ptr<DataSource> source = create_data_source(m_current);
                // A track no decoder takes stays silent; it is said once, with
                // the file and what is wrong with it.
                if (!source && SilentTracks().insert(m_current.str()).second)
                    std::fprintf(stderr, "vexo::noise::MusicPlayer: the track \"%s\" is silent: %s\n", m_current.c_str(),
                                 why_no_source(m_current).c_str());
                m_channel->play(std::move(source));
                m_queue_next = true;
            }
        }
    }
    queue_next();
    m_channel->update(dt);
}

} // namespace vexo::noise
