#pragma once
// The music player: one looping streaming "2D" channel that fades the
// current track out before starting the next. Main thread only.
//
// States: silent (no current track) -> playing -> fading out (another track
// requested) -> playing the new track. A new track starts at full level
// without a fade-in; asking again for the track being faded out brings its
// level back up; an empty track fades to silence and leaves the channel
// stopped. The channel's "Volume" is the music volume times the fade level.
// A track repeats without a gap: while it plays, its next pass waits queued.
#include <memory>

#include "vexo/filesystem/string.h"

namespace vexo::noise {

namespace hard {
class Channel;
}

class MusicPlayer {
public:
    // Makes the channel on the hardware current now; a fade takes
    // fade_time seconds (the framework uses 3).
    explicit MusicPlayer(double fade_time);
    ~MusicPlayer();

    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Asks for a track: an interned path without extension ("data/music/
    // main_theme"), or empty for silence. The switch happens in update.
    void play(const filesystem::String& track);
    // The music volume; the next update applies it.
    void set_volume(double volume) { m_volume = volume; }

    // Advances the fade by dt seconds, switches tracks when the old one has
    // faded out (or already ended), and runs the channel's update.
    void update(double dt);

    const filesystem::String& current_track() const { return m_current; }
    const filesystem::String& requested_track() const { return m_requested; }
    double get_volume() const { return m_volume; }
    double get_level() const { return m_level; }
    hard::Channel& channel() { return *m_channel; }

private:
    void apply(double volume);
    // Queues the next pass of the current track behind the playing one.
    void queue_next();

    std::unique_ptr<hard::Channel> m_channel;
    filesystem::String m_current;
    filesystem::String m_requested;
    double m_fade_speed;
    double m_volume = 1.0;
    double m_level = 1.0;
    double m_pitch = 1.0;
    bool m_queue_next = false; // the current track's next pass may be queued
};

} // namespace vexo::noise
