#pragma once
// The sound list: a process-wide player of named sound effects, filled from
// a list file (root "Sounds"), which caches a few channels, lets a sound
// overlap itself or not, and applies a common effects volume. Updated once a
// frame by the per-frame pump; main thread only.
//
// List file: a root "Sounds" without attributes or text, holding "Sound"
// elements with only the attributes "Name" (the name a sound is played by),
// "Path" (the sound file without extension; ".wav", ".mp3", ".xm" are
// probed), "Precache" (bool, false: make the channel, and so decode the
// sound, while the list loads) and "AllowOverlap" (bool, true: a new play
// may start while an earlier one of the name still sounds).
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "vexo/animate/soul.h"
#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/singleton.h"
#include "vexo/xml/object.h"

namespace vexo::noise {

namespace hard {
class Channel;
}

class Sounds : public Singleton<Sounds>, public animate::Soul {
public:
    // The process-wide list is Sounds::Instance(); tests may make their own.
    Sounds();
    ~Sounds() override;

    // Reads the list file, adding its sounds in file order. A file that does
    // not open, or holds any other element, attribute or value, throws
    // GluckBadResource ("vexo::noise::Sounds::doLoadSoundsFrom",
    // "load() failed", name); the sounds added before stay.
    void doLoadSoundsFrom(const filesystem::String& name);

    // Lists the sound, or replaces the path and overlap choice of a listed
    // name; with precache, makes its channel now (the front of the cache).
    void add_sound(const Atom& name, const filesystem::String& path, bool precache, bool allow_overlap);

    // Starts the sound from its start on a "2D" channel of the current
    // hardware at the list volume, looping or not, and answers that channel
    // (valid while the list holds it). None when the list is disabled, when
    // the name is still playing and may not overlap, or for an unlisted name
    // or an empty path. A sound whose file does not open (on DirectSound;
    // the silent hardware opens nothing) is named once on stderr with the
    // file and what is wrong with it, and answers none from then on.
    hard::Channel* play(const Atom& name, bool loop);

    // Opens the listed sound's file as a play would, so that a file that
    // does not open is met before it is needed (a level prepares its sounds
    // before it starts): false, with the sound named once on stderr and
    // silent from then on, when it does not open; false for an unlisted
    // name or an empty path.
    bool prepare(const Atom& name);
    // The sounds said to be silent.
    const std::set<Atom>& silent() const { return m_silent; }

    // Forgets finished plays, updates the others and gives them a changed
    // volume.
    void update(float dt) override;

    // Later plays return none while disabled; sounds already playing go on.
    void set_enabled(bool enabled) { m_enabled = enabled; }
    bool is_enabled() const { return m_enabled; }
    // Taken by later plays at once, by playing channels at the next update.
    void set_volume(double volume);
    double get_volume() const { return m_volume; }

    // What the list holds, for tests and tools.
    struct Entry {
        filesystem::String path;
        bool allow_overlap = true;
    };
    const std::map<Atom, Entry>& entries() const { return m_entries; }
    std::size_t playing_count(const Atom& name) const { return m_playing.count(name); }
    // The cached names, most recently used first.
    std::deque<Atom> cached_names() const;
    hard::Channel* cached_channel(const Atom& name) const;

    static constexpr int kCacheCapacity = 10;

private:
    struct Record {
        Atom name;
        std::shared_ptr<hard::Channel> channel;
        bool allow_overlap = true;
    };

    // The channel for a play of the name: its cached channel, or a fresh one
    // when that may still sound; none for an empty path.
    bool acquire(const Atom& name, Record& out);
    std::shared_ptr<hard::Channel> make_channel(const filesystem::String& path);
    // Says once that the sound is silent, and why.
    void silence(const Atom& name);

    std::map<Atom, Entry> m_entries;
    std::multimap<Atom, Record> m_playing;
    std::deque<Record> m_cache;
    double m_volume = 1.0;
    bool m_volume_changed = false;
    int m_cache_capacity = kCacheCapacity;
    bool m_enabled = true;
    std::set<Atom> m_silent;
};

// One entry of the list file as it is read: its name, path, precache and
// overlap switches.
using SoundListEntry = std::function<void(const Atom& name, const filesystem::String& path, bool precache,
                                          bool allow_overlap)>;

// The loader of the list file's root element: each "Sound" element calls
// add_sound on the target, or the entry function.
class SoundsEntryLoader : public xml::ObjectANSI {
public:
    explicit SoundsEntryLoader(Sounds& target);
    explicit SoundsEntryLoader(SoundListEntry add) : m_add(std::move(add)) {}

    bool OnNode(xml::Provider& provider, const std::string& name) override;

private:
    SoundListEntry m_add;
};

// Reads the list file "name" (root "Sounds") as the list loads it, handing
// each entry to add; a file the reader refuses throws vexo::GluckBadResource
// with the file, the line and what was refused. The content check reads the
// game's list with it.
void read_sound_list(const filesystem::String& name, const SoundListEntry& add);

// Plays through the process-wide list (made when it does not exist yet):
// what the game's sound manager and the "PlaySound" action of animation
// files call.
hard::Channel* play_sound(const Atom& name, bool loop);

} // namespace vexo::noise
