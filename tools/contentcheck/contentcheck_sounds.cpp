// The content check's "listen": every sound decoded by the game's decoders
// and listened to (contentcheck_sounds.h).
#include "contentcheck_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

#include "contentcheck_load.h"
#include "contentcheck_names.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/data_source_xm.h"
#include "vexo/noise/sounds.h"
#include "vexo/noise/wave_file.h"

namespace contentcheck {

namespace {

// A sound is silent when no sample reaches this part of full scale (60 dB
// below it), and sounds once one rises above kSoundAbove (50 dB below).
constexpr double kSilentBelow = 0.001;
constexpr double kSoundAbove = 0.00316;
// Clipped: samples held at full scale (within kFullScale of it), in runs of
// at least kClipRun equal samples, make at least kClippedPart of the sound.
constexpr int kFullScale = 32000;
constexpr int kClipRun = 3;
constexpr double kClippedPart = 0.01;
// Or kLoudPart of its samples within kFullScale of full scale, in runs or
// not.
constexpr double kLoudPart = 0.02;
// The longest silence before an effect's first sound, and before a track
// of music's (seconds).
constexpr double kEffectLead = 0.5;
constexpr double kMusicLead = 2.0;
// At most this much is decoded: ten minutes at 48 kHz.
constexpr long kMaxFrames = 10L * 60 * 48000;
// What is heard is what moves: a constant offset (DC) makes no sound. The
// samples are listened to through a high-pass filter of this corner
// (hertz), below anything heard, which takes the offset away.
constexpr double kOffsetCorner = 10.0;
// The lowest rate sound is saved at (telephone sound; MPEG's lowest): a
// header that says less has lost a digit (2205 for 22050), and the game
// plays the samples that much slower and lower.
constexpr int kLowestRate = 8000;
// The longest an effect may last (seconds). The game plays an effect for a
// moment: a tap's action (the next tap follows within a second or so), a
// monster, a bomb, a level's end; the longest is the end, whose sequence
// runs 2 s for a loss and up to about 9 s for a win over a full field (two
// 1 s pauses, half a second for each monster's bonus, 0.07 s for each of up
// to a hundred shapes cleared, the label's second) before the window that
// follows opens. An effect longer than this sounds on over what follows it
// (and one that may not overlap itself swallows its next plays).
constexpr double kLongestEffect = 10.0;

std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

std::string Decibels(double part)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", part > 0 ? 20.0 * std::log10(part) : -96.0);
    return text;
}

// What listening found.
struct Heard {
    long frames = 0;
    int rate = 0;
    int peak = 0;      // of the samples as stored
    double moved = 0;  // the loudest sample of what moves (the offset taken away)
    long firstSound = -1; // frame, of what moves
    long clipped = 0;     // samples in runs at full scale
    long loud = 0;        // samples at full scale or within kFullScale of it
    long samples = 0;
};

// The output codes a source gives, one a channel.
std::vector<int> Channels(const vexo::noise::DataSource& source)
{
    if (source.supports(vexo::noise::OUTPUT_MONO))
        return {vexo::noise::OUTPUT_MONO};
    if (source.supports(vexo::noise::OUTPUT_LEFT) && source.supports(vexo::noise::OUTPUT_RIGHT))
        return {vexo::noise::OUTPUT_LEFT, vexo::noise::OUTPUT_RIGHT};
    if (source.supports(vexo::noise::OUTPUT_LEFT))
        return {vexo::noise::OUTPUT_LEFT};
    return {vexo::noise::OUTPUT_MONO};
}

Heard Listen(vexo::noise::DataSource& source)
{
    Heard heard;
    heard.rate = source.frequency();
    const auto* module = dynamic_cast<const vexo::noise::DataSourceXM*>(&source);
    const std::vector<int> channels = Channels(source);
    const int sound = static_cast<int>(kSoundAbove * 32768.0);
    std::vector<std::int16_t> block;
    std::vector<int> last(channels.size(), 0);
    std::vector<int> run(channels.size(), 0);
    // The high-pass filter of each channel: its last input and output. It
    // starts at the first sample, so that an offset there is no step.
    const double keep = heard.rate > 0 ? std::exp(-2.0 * M_PI * kOffsetCorner / heard.rate) : 0.0;
    std::vector<double> input(channels.size(), 0.0);
    std::vector<double> output(channels.size(), 0.0);
    const auto endRun = [&](std::size_t c) {
        if (run[c] >= kClipRun)
            heard.clipped += run[c];
        run[c] = 0;
    };
    while (heard.frames < kMaxFrames) {
        const int got = source.read(4096);
        if (got <= 0)
            break;
        block.resize(static_cast<std::size_t>(got));
        for (std::size_t c = 0; c < channels.size(); ++c) {
            source.get(channels[c], reinterpret_cast<std::uint8_t*>(block.data()), 2, 16);
            for (int i = 0; i < got; ++i) {
                const int s = block[static_cast<std::size_t>(i)];
                const int size = s < 0 ? -s : s;
                heard.peak = std::max(heard.peak, size);
                heard.loud += size >= kFullScale ? 1 : 0;
                if (heard.frames + i == 0)
                    input[c] = s;
                output[c] = s - input[c] + keep * output[c];
                input[c] = s;
                const double moved = std::fabs(output[c]);
                heard.moved = std::max(heard.moved, moved);
                if (heard.firstSound < 0 && moved > sound)
                    heard.firstSound = heard.frames + i;
                if (size >= kFullScale && s == last[c]) {
                    ++run[c];
                } else {
                    endRun(c);
                    run[c] = size >= kFullScale ? 1 : 0;
                }
                last[c] = s;
            }
        }
        heard.frames += got;
        heard.samples += static_cast<long>(got) * static_cast<long>(channels.size());
        if (module && module->played_through())
            break;
    }
    for (std::size_t c = 0; c < channels.size(); ++c)
        endRun(c);
    return heard;
}

// A WAVE file's 8-bit samples are unsigned: silence is 128. Samples written
// signed (silence 0) lie round 0 and 255 instead, where the game reads them
// as the loudest there are: most of such a file (its quiet part) is near 0
// read signed and far from 128 read unsigned.
bool WrittenSigned(const vexo::noise::WaveFileRep& rep)
{
    if (rep.bits_per_sample != 8 || rep.sample_bytes.empty())
        return false;
    std::vector<int> asUnsigned;
    std::vector<int> asSigned;
    asUnsigned.reserve(rep.sample_bytes.size());
    asSigned.reserve(rep.sample_bytes.size());
    for (const std::uint8_t byte : rep.sample_bytes) {
        asUnsigned.push_back(std::abs(static_cast<int>(byte) - 128));
        asSigned.push_back(std::abs(static_cast<int>(static_cast<std::int8_t>(byte))));
    }
    const auto median = [](std::vector<int>& values) {
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    const int unsignedMiddle = median(asUnsigned);
    const int signedMiddle = median(asSigned);
    return unsignedMiddle >= 64 && signedMiddle * 4 <= unsignedMiddle;
}

// The Sound entries of the list by the file they play (path without its
// ending): the effect's name and the entry's line.
struct Entry {
    std::string name;
    int line = 0;
};
std::map<std::string, std::vector<Entry>> EntriesByPath(const std::string& list)
{
    std::map<std::string, std::vector<Entry>> entries;
    std::string error;
    WalkXml(
        ReadMember(list),
        [&](const Attribute& attribute) {
            if (attribute.element != "Sound" || attribute.name != "Path")
                return;
            std::string path = attribute.value;
            if (!path.empty() && path[0] == '/')
                path.erase(0, 1);
            const auto name = attribute.siblings.find("Name");
            entries[path].push_back({name == attribute.siblings.end() ? std::string() : name->second, attribute.line});
        },
        error);
    return entries;
}

} // namespace

void CheckListen(const std::set<std::string>& members, std::vector<std::string>& faults, std::string& counts)
{
    // The effects: the sounds the game's list names (the others are the
    // music's tracks).
    std::set<std::string> effects;
    try {
        vexo::noise::read_sound_list(vexo::filesystem::String("data/sounds/sounds.xml"),
                                     [&](const vexo::Atom&, const vexo::filesystem::String& path, bool, bool) {
                                         std::string name = path.str();
                                         if (!name.empty() && name[0] == '/')
                                             name.erase(0, 1);
                                         effects.insert(name);
                                     });
    } catch (const vexo::Gluck&) {
        // The list is named by the readers check; every sound then counts
        // as an effect.
    }

    const std::string list = "data/sounds/sounds.xml";
    const std::map<std::string, std::vector<Entry>> entries = EntriesByPath(list);

    int count = 0;
    const vexo::noise::DataSourceKind* kinds = vexo::noise::data_source_kinds(count);
    std::size_t heardCount = 0;
    double seconds = 0.0;
    for (const std::string& member : members) {
        const vexo::noise::DataSourceKind* kind = nullptr;
        for (int i = 0; i < count; ++i)
            if (kinds[i].open && member.ends_with(kinds[i].extension))
                kind = &kinds[i];
        if (!kind)
            continue;
        const std::string name = member.substr(0, member.rfind('.'));
        std::unique_ptr<vexo::noise::DataSource> source;
        try {
            source = kind->open(vexo::filesystem::String(name));
        } catch (const vexo::Gluck&) {
            source.reset();
        }
        if (!source || source->frequency() <= 0)
            continue; // the load check names it
        ReadMember(member); // read, as the decoder read it
        ++heardCount;
        const Heard heard = Listen(*source);
        const double length = static_cast<double>(heard.frames) / heard.rate;
        seconds += length;
        const bool music = !effects.empty() && !effects.count(name);
        const std::string what = music ? "a track of music" : "a sound effect";

        // A rate below any sound is saved at: the header is wrong, and the
        // sound plays that much too slow and low (and long).
        const bool slowed = heard.rate < kLowestRate;
        if (slowed) {
            std::string lost;
            for (const int rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000})
                if (heard.rate * 10 == rate || heard.rate * 10 + 5 == rate)
                    lost = " (" + std::to_string(rate) + " Hz with a digit lost?)";
            faults.push_back(member + ": its header says " + std::to_string(heard.rate) + " Hz" + lost +
                             ", below any rate sound is saved at (allowed: " + std::to_string(kLowestRate) +
                             " Hz or more): the game plays its samples at that rate, " + Seconds(length) +
                             " s long and lower by as much");
        }
        if (const auto* wave = dynamic_cast<const vexo::noise::DataSourceWaveFile*>(source.get())) {
            const vexo::noise::WaveFileRep& rep = wave->GetRep();
            if (WrittenSigned(rep)) {
                faults.push_back(member + ": 8-bit samples written signed: a WAVE file's 8-bit samples are unsigned "
                                          "(silence is 128), and this file's lie round 0, as signed ones do: the "
                                          "game plays its quiet part at full scale, a loud buzz (write them "
                                          "unsigned, or as 16-bit samples)");
                continue;
            }
            if (rep.claimed_frames > rep.frame_count())
                faults.push_back(member + ": cut short: its data chunk claims " +
                                 Seconds(static_cast<double>(rep.claimed_frames) / rep.sample_rate) + " s (" +
                                 std::to_string(rep.claimed_frames) + " frames), the file holds " +
                                 Seconds(static_cast<double>(rep.frame_count()) / rep.sample_rate) + " s (" +
                                 std::to_string(rep.frame_count()) +
                                 " frames): the game plays the part that is there (a file cut, or a wrong size "
                                 "written in its header)");
        }
        if (heard.frames == 0)
            continue; // the load check names a sound without samples
        if (heard.peak <= static_cast<int>(kSilentBelow * 32768.0)) {
            faults.push_back(member + ": silent: its loudest sample is " + Decibels(heard.peak / 32768.0) +
                             " dB of full scale over its " + Seconds(length) + " s (allowed: louder than " +
                             Decibels(kSilentBelow) + " dB): the player hears nothing");
            continue;
        }
        if (heard.moved <= kSilentBelow * 32768.0) {
            faults.push_back(member + ": no sound in it: its samples hold still at " +
                             Decibels(heard.peak / 32768.0) + " dB of full scale (a constant offset) over its " +
                             Seconds(length) + " s, and what moves is below " + Decibels(kSilentBelow) +
                             " dB: the player hears nothing (a click as it starts and stops at most)");
            continue;
        }
        // An effect far longer than any moment the game plays one for.
        const auto played = entries.find(name);
        if (!slowed && !music && length > kLongestEffect && played != entries.end())
            for (const Entry& entry : played->second)
                faults.push_back(list + ":" + std::to_string(entry.line) + ": Sound \"" + entry.name + "\": " +
                                 member + " lasts " + Seconds(length) + " s (allowed: " + Seconds(kLongestEffect) +
                                 " s for an effect, the longest moment the game plays one for, a level's end, "
                                 "lasting less): it sounds on over what follows" +
                                 (member.starts_with("data/music/") ? " (a track of music, played as an effect)"
                                                                    : std::string()));
        const double clipped = heard.samples ? static_cast<double>(heard.clipped) / heard.samples : 0.0;
        // A clipped sound encoded again (an MP3) rings round full scale
        // rather than holding it: as many samples within 0.2 dB of it.
        const double loud = heard.samples ? static_cast<double>(heard.loud) / heard.samples : 0.0;
        if (clipped < kClippedPart && loud >= kLoudPart)
            faults.push_back(member + ": clipped: " + std::to_string(static_cast<int>(loud * 100.0 + 0.5)) +
                             " % of its samples lie within 0.2 dB of full scale (allowed: less than " +
                             std::to_string(static_cast<int>(kLoudPart * 100.0)) +
                             " %): it was made louder than full scale before it was encoded, and plays distorted");
        if (clipped >= kClippedPart)
            faults.push_back(member + ": clipped: " + std::to_string(static_cast<int>(clipped * 100.0 + 0.5)) +
                             " % of its samples are held at full scale, in runs (allowed: less than " +
                             std::to_string(static_cast<int>(kClippedPart * 100.0)) +
                             " %): it was made louder than full scale, and plays distorted");
        const double lead = static_cast<double>(heard.firstSound) / heard.rate;
        const double allowed = music ? kMusicLead : kEffectLead;
        if (lead > allowed)
            faults.push_back(member + ": " + Seconds(lead) + " s of silence before its first sound (allowed: " +
                             Seconds(allowed) + " s for " + what + "): " +
                             (music ? "the track seems not to play" : "it is heard late, after its event"));
    }
    counts = std::to_string(heardCount) + " sounds listened to as the game decodes them (" + Seconds(seconds) +
             " s): none silent, without sound (an offset), clipped, cut short, late or slowed (a rate below " +
             std::to_string(kLowestRate) + " Hz), no effect longer than " + Seconds(kLongestEffect) + " s";
}

} // namespace contentcheck
