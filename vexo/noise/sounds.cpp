// The sound list and its list-file loader.
#include "vexo/noise/sounds.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/hard/hardware.h"
#include "vexo/noise/manager.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace vexo::noise {

namespace {

// Keeps a table of named sounds and starts them on hardware channels. A list file is parsed
// element by element, and each finished "Sound" goes through a callback into add_sound, which
// fills m_entries. play asks acquire for a channel, taken from the small cache or newly made, and
// stores it in m_playing, where it stays until update finds it finished. Cache and playing records
// share ownership of a channel, so either may drop it first. Names whose file fails to open
// collect in m_silent, which play and prepare consult before trying again.
const Atom& volume_name()
{
    // Built on the first call and reused after that, so play and update do not make the Atom again
    // for each channel.
    static const Atom name("Volume");
    return name;
}

const Atom& loop_name()
{
    static const Atom name("Loop");
    return name;
}

// One "Sound" element: its four attributes, then the entry at its end.
class SoundLoader : public xml::ObjectANSI {
public:
    explicit SoundLoader(const SoundListEntry& add) : m_add(add) {}

    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override
    {
        if (name == "Name")
            return converter::Convert(value, m_name);
        if (name == "Path")
            return converter::ParsePathString(value, m_path);
        if (name == "Precache")
            return ReadSwitch(provider, name, value, m_precache);
        if (name == "AllowOverlap")
            return ReadSwitch(provider, name, value, m_allow_overlap);
        // Any other attribute is refused, so a misspelled switch fails the load instead of quietly
        // leaving its default.
        return false;
    }

    bool OnEndNode(xml::Provider&) override
    {
        // Attributes may stand in any order, so the entry is handed over only once the element
        // ends and all of them have been read.
        m_add(m_name, m_path, m_precache, m_allow_overlap);
        return true;
    }

private:
    static bool ReadSwitch(xml::Provider& provider, const std::string& name, const std::string& value, bool& out)
    {
        if (converter::ParseBool(value, out))
            return true;
        xml::Refuse(provider, "<Sound>: " + name + " \"" + value + "\" is not taken (allowed: one of " +
                                  converter::BoolWordsText() + ")");
        return false;
    }

    // Only a reference: the function belongs to the SoundsEntryLoader whose OnNode keeps this
    // object on its stack while parsing.
    const SoundListEntry& m_add;
    Atom m_name;
    filesystem::String m_path;
    // The two defaults apply when the attribute is left out: no channel is made at load, and
    // overlapping is allowed.
    bool m_precache = false;
    bool m_allow_overlap = true;
};

} // namespace

// The callback holds target by reference, so the Sounds object must outlive this loader.
SoundsEntryLoader::SoundsEntryLoader(Sounds& target)
    : m_add([&target](const Atom& name, const filesystem::String& path, bool precache, bool allow_overlap) {
          target.add_sound(name, path, precache, allow_overlap);
      })
{
}

bool SoundsEntryLoader::OnNode(xml::Provider& provider, const std::string& name)
{
    if (name != "Sound")
        return false;
    SoundLoader sound(m_add);
    return provider.ParseObject(sound);
}

void read_sound_list(const filesystem::String& name, const SoundListEntry& add)
{
    SoundsEntryLoader loader(add);
    xml::Root root(loader, "Sounds");
    xml::StreamResource stream(resource::Manager::CreateResource(name));
    if (!stream.Parse(root)) {
        xml::ClaimRefusal(name.str());
        throw GluckBadResource("vexo::noise::Sounds::doLoadSoundsFrom", xml::RefusalText(name.str(), "load() failed"),
                               name);
    }
}

Sounds::Sounds() : animate::Soul(true) {}

Sounds::~Sounds() = default;

// Each entry is added as its element ends, not after the whole parse, which is why sounds read
// before a refused element remain listed.
void Sounds::doLoadSoundsFrom(const filesystem::String& name)
{
    read_sound_list(name, [this](const Atom& sound, const filesystem::String& path, bool precache,
                                 bool allow_overlap) { add_sound(sound, path, precache, allow_overlap); });
}

void Sounds::add_sound(const Atom& name, const filesystem::String& path, bool precache, bool allow_overlap)
{
    Entry& entry = m_entries[name];
    entry.path = path;
    entry.allow_overlap = allow_overlap;
    if (precache) {
        // The record is thrown away: acquire is called for its side effect of leaving the channel
        // at the front of the cache.
        Record record;
        acquire(name, record);
    }
}

std::shared_ptr<hard::Channel> Sounds::make_channel(const filesystem::String& path)
{
    std::shared_ptr<hard::Channel> channel = Manager::get_hardware().create_static_channel(hard::kind_2d(), path);
    VEXO_ASSERT(channel.get());
    return channel;
}

bool Sounds::acquire(const Atom& name, Record& out)
{
    // An unlisted name gains an entry with an empty path here, which the next test then turns
    // down.
    const Entry& entry = m_entries.try_emplace(name).first->second;
    if (entry.path.empty())
        return false;
    const auto cached = std::find_if(m_cache.begin(), m_cache.end(), [&](const Record& r) { return r.name == name; });
    if (cached != m_cache.end()) {
        if (cached != m_cache.begin()) {
            // The record is moved out before the erase, because erasing from the deque ends the
            // life of the element and invalidates the iterator. Moving it to the front keeps the
            // cache ordered by last use.
            Record moved = std::move(*cached);
            m_cache.erase(cached);
            m_cache.push_front(std::move(moved));
        }
        if (m_playing.count(name) != 0) {
            // The cached channel may still sound: a fresh one, not cached.
            out = Record{name, make_channel(entry.path), entry.allow_overlap};
            return true;
        }
        out = m_cache.front();
        return true;
    }
    // The channel is made before anything is pushed, so when that throws the cache is unchanged.
    // With a capacity of 10, an eleventh name pushes out the one at the back, the least recently
    // used.
    m_cache.push_front(Record{name, make_channel(entry.path), entry.allow_overlap});
    while (static_cast<int>(m_cache.size()) > m_cache_capacity)
        m_cache.pop_back(); // a channel still playing lives on in its playing record
    out = m_cache.front();
    return true;
}

hard::Channel* Sounds::play(const Atom& name, bool loop)
{
    if (!m_enabled)
        return nullptr;
    // A play counts as still sounding until update removes it, even if its channel has finished
    // since. The overlap choice tested is the one stored when that play began.
    const auto playing = m_playing.find(name);
    if (playing != m_playing.end() && !playing->second.allow_overlap)
        return nullptr;
    if (m_silent.count(name) != 0)
        return nullptr;
    Record record;
    try {
        if (!acquire(name, record))
            return nullptr;
    } catch (const GluckBadResource&) {
        // A sound file that does not open costs the player that sound,
        // never the game: it is said once and stays silent.
        silence(name);
        return nullptr;
    }
    // A cached channel can still carry the volume and loop setting of its previous play, so both
    // are set before it starts.
    hard::set_channel_property(*record.channel, volume_name(), m_volume);
    hard::set_channel_property(*record.channel, loop_name(), loop);
    record.channel->play(nullptr);
    // Taken before the record is moved into m_playing, since the move leaves its shared pointer
    // empty.
    hard::Channel* channel = record.channel.get();
    m_playing.emplace(name, std::move(record));
    return channel;
}

bool Sounds::prepare(const Atom& name)
{
    // find, unlike the lookup in acquire, adds no entry for an unlisted name.
    const auto entry = m_entries.find(name);
    if (entry == m_entries.end() || entry->second.path.empty() || m_silent.count(name) != 0)
        return false;
    // The source is dropped at once: this only proves that the file opens, and neither makes nor
    // caches a channel.
    if (create_data_source(entry->second.path))
        return true;
    silence(name);
    return false;
}

void Sounds::silence(const Atom& name)
{
    // insert reports whether the name was new, which limits the message to one for each name.
    if (!m_silent.insert(name).second)
        return;
    const auto entry = m_entries.find(name);
    const std::string why =
        entry == m_entries.end() ? std::string("not listed") : why_no_source(entry->second.path);
    std::fprintf(stderr, "vexo::noise::Sounds: the sound \"%s\" is silent: %s\n", name.GetName().c_str(), why.c_str());
}

void Sounds::update(float dt)
{
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        hard::Channel& channel = *it->second.channel;
        if (channel.is_finished()) {
            // erase answers the next element, so the loop must not also step forward. Dropping the
            // record frees the channel unless the cache or another holder shares it.
            it = m_playing.erase(it);
            continue;
        }
        channel.update(dt);
        if (m_volume_changed)
            hard::set_channel_property(channel, volume_name(), m_volume);
        ++it;
    }
    // Cleared only after the whole pass, so each channel still playing has received the new
    // volume. Idle cached channels get it from play.
    m_volume_changed = false;
}

void Sounds::set_volume(double volume)
{
    m_volume = volume;
    m_volume_changed = true;
}

std::deque<Atom> Sounds::cached_names() const
{
    std::deque<Atom> names;
    for (const Record& record : m_cache)
        names.push_back(record.name);
    return names;
}

// Looks without reordering the cache. The cache keeps ownership, so the pointer can go stale once
// the record is pushed out.
hard::Channel* Sounds::cached_channel(const Atom& name) const
{
    for (const Record& record : m_cache)
        if (record.name == name)
            return record.channel.get();
    return nullptr;
}

hard::Channel* play_sound(const Atom& name, bool loop)
{
    return Sounds::Instance().play(name, loop);
}

} // namespace vexo::noise
