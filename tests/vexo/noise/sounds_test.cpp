// The sound list on DirectSound's virtual clock: list files and their
// refusals, plays with and without overlap, the channel cache, the effects
// volume, switching off, and the silent hardware.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "tests/support/sound_test_support.h"
#include "vexo/gluck.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/noise/sounds.h"

namespace {

using vexo::noise::Sounds;
namespace sound_hard = vexo::noise::hard;
using vexo::Atom;
using vexo::filesystem::String;
using vexo::noise::play_sound;

// Sound files "s/<name>.wav": a constant level of `value` for `seconds`.
class SoundList : public sound_test::DirectSoundFilesTest {
protected:
    // The cast drops a part sample: 0.05 s is 1102.5 samples and gives 1102. A second call with
    // the same name replaces the file, because the map holds one entry for a path.
    void Add(const std::string& name, double seconds, std::int16_t value = 8000)
    {
        m_files["s/" + name + ".wav"] =
            sound_test::WaveFile(std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 22050), value));
    }
    // Writes the list into the file map and loads nothing. The text counts once doLoadSoundsFrom
    // reads "sounds.xml", and a later call replaces the text without touching entries already
    // loaded.
    void List(const std::string& xml) { m_files["sounds.xml"] = xml; }

    // One game frame: the list's update, then the mix of 0.02 s.
    std::vector<std::int16_t> Step()
    {
        // The update comes before the mix, so a volume set before Step is heard in the frame Step
        // returns. For the same reason a sound that runs out during this mix still counts as
        // playing until the next Step.
        m_sounds.update(0.02f);
        return Frame(0.02);
    }

    static int Peak(const std::vector<std::int16_t>& mix)
    {
        // Starts at 0, so an empty or silent mix gives 0. The sign is lost: a level of -3000 gives
        // 3000.
        int peak = 0;
        for (std::int16_t v : mix)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }

    // gtest builds a new fixture object for each test, so entries, cache, volume and the on/off
    // switch start afresh here.
    Sounds m_sounds;
};

// Three elements carry two names, so two entries remain. "s/melt" has no file behind it and the
// list still loads, because a sound that is not precached is not opened while the list is read.
TEST_F(SoundList, ReadsTheListFileAndALaterNameReplacesAnEarlierOne)
{
    Add("pop", 0.1);
    Add("pop2", 0.1);
    List(R"(<?xml version="1.0"?>
<Sounds>
  <Sound Name="Pop" Path="s/pop" AllowOverlap="false"/>
  <Sound Name="Melt" Path="s/melt" Precache="false" AllowOverlap="1"/>
  <Sound Name="Pop" Path="s/pop2"/>
</Sounds>)");
    m_sounds.doLoadSoundsFrom(String("sounds.xml"));
    ASSERT_EQ(m_sounds.entries().size(), 2u);
    // The later element replaces the whole entry instead of merging with it: the
    // AllowOverlap="false" of the first Pop is gone although the second one does not mention
    // overlap.
    const Sounds::Entry& pop = m_sounds.entries().at(Atom("Pop"));
    EXPECT_EQ(pop.path, String("s/pop2"));
    EXPECT_TRUE(pop.allow_overlap) << "the second element's default";
    EXPECT_TRUE(m_sounds.cached_names().empty()) << "nothing precached";
}

TEST_F(SoundList, PrecacheDecodesWhileTheListLoads)
{
    Add("pop", 0.1);
    List(R"(<Sounds><Sound Name="Pop" Path="s/pop" Precache="true"/></Sounds>)");
    // The counter may already hold buffers made earlier, so the test compares the difference
    // across the load.
    const long before = platform::dsound_test::GetCounters().buffersCreated;
    m_sounds.doLoadSoundsFrom(String("sounds.xml"));
    EXPECT_EQ(m_sounds.cached_names(), std::deque<Atom>{Atom("Pop")});
    // The load itself creates the buffer; no play has happened yet.
    EXPECT_EQ(platform::dsound_test::GetCounters().buffersCreated - before, 1);
    // A precached sound whose file does not open fails the load there.
    List(R"(<Sounds><Sound Name="Gone" Path="s/gone" Precache="true"/></Sounds>)");
    try {
        m_sounds.doLoadSoundsFrom(String("sounds.xml"));
        FAIL() << "no file for a precached sound";
    } catch (const vexo::GluckBadResource& g) {
        // Searching with rfind from position 0 can match at the start alone, so this tests the
        // prefix and leaves the rest of the message free.
        EXPECT_EQ(g.description.rfind("Could not create DataSource for static channel: ", 0), 0u) << g.description;
        EXPECT_EQ(g.resource, String("s/gone"));
    }
}

TEST_F(SoundList, AnythingElseFailsTheLoadAndEarlierEntriesStay)
{
    // One broken rule a line: an unknown element, an unknown attribute, a word that is no boolean,
    // an empty boolean, text inside a Sound, a nested element, an attribute on the root, and a
    // wrong root name. The first six put a good "A" ahead of the mistake; the last two go wrong at
    // the root, before "A" is reached.
    const char* const bad[] = {
        R"(<Sounds><Sound Name="A" Path="s/a"/><Noise Name="B"/></Sounds>)",
        R"(<Sounds><Sound Name="A" Path="s/a"/><Sound Name="B" Volume="1"/></Sounds>)",
        R"(<Sounds><Sound Name="A" Path="s/a"/><Sound Name="B" Precache="maybe"/></Sounds>)",
        R"(<Sounds><Sound Name="A" Path="s/a"/><Sound Name="B" AllowOverlap=""/></Sounds>)",
        R"(<Sounds><Sound Name="A" Path="s/a"/><Sound Name="B"><![CDATA[x]]></Sound></Sounds>)",
        R"(<Sounds><Sound Name="A" Path="s/a"/><Sound Name="B"><Sound/></Sound></Sounds>)",
        R"(<Sounds Volume="1"><Sound Name="A" Path="s/a"/></Sounds>)",
        R"(<Effects><Sound Name="A" Path="s/a"/></Effects>)",
    };
    for (const char* xml : bad) {
        // A new list for each case, or an "A" read in an earlier case would hide that this one did
        // not read it.
        Sounds sounds;
        sounds.add_sound(Atom("Old"), String("s/old"), false, true);
        List(xml);
        try {
            sounds.doLoadSoundsFrom(String("sounds.xml"));
            // ADD_FAILURE records the failure and lets the loop reach the other cases, where FAIL
            // would leave the test.
            ADD_FAILURE() << "accepted " << xml;
        } catch (const vexo::GluckBadResource& g) {
            EXPECT_EQ(g.place, "vexo::noise::Sounds::doLoadSoundsFrom");
            // The file and line of what the reader did not take.
            EXPECT_EQ(g.description.rfind("sounds.xml:1: ", 0), 0u) << g.description;
            EXPECT_EQ(g.resource, String("sounds.xml"));
        }
        EXPECT_EQ(sounds.entries().count(Atom("Old")), 1u) << xml;
        const bool first_read = sounds.entries().count(Atom("A")) == 1;
        // The closing bracket in "<Sounds>" matters: "<Sounds Volume=" does not match, so that
        // case and the one with the "Effects" root expect no "A", and the other six expect it.
        EXPECT_EQ(first_read, std::string(xml).find("<Sounds>") == 0) << "entries before the failure stay: " << xml;
    }
    try {
        m_sounds.doLoadSoundsFrom(String("no_such.xml"));
        FAIL() << "a missing list";
    } catch (const vexo::GluckBadResource& g) {
        // With no file to read there is no line to name, so the description is this fixed text
        // instead of a file and line.
        EXPECT_EQ(g.description, "load() failed");
    }
}

TEST_F(SoundList, PlayStartsTheSoundAtTheListVolume)
{
    Add("tone", 0.5);
    m_sounds.add_sound(Atom("Tone"), String("s/tone"), false, true);
    // Set before the play, so the channel starts at this volume and needs no update to receive it.
    m_sounds.set_volume(0.25);
    sound_hard::Channel* channel = m_sounds.play(Atom("Tone"), false);
    ASSERT_NE(channel, nullptr);
    // The property holds the level as it was set, 0.25, and not the amplitude that follows from
    // it.
    EXPECT_EQ(channel->FindPropertyAs<double>(Atom("Volume"))->Get(), 0.25);
    // The second argument of play arrives as the channel's Loop property.
    EXPECT_FALSE(channel->FindPropertyAs<bool>(Atom("Loop"))->Get());
    // The volume rule: 0.25 is -6.02 dB, half the amplitude.
    EXPECT_NEAR(Peak(Step()), 4000, 40);
    EXPECT_EQ(m_sounds.playing_count(Atom("Tone")), 1u);
    EXPECT_EQ(m_sounds.play(Atom("Nobody"), false), nullptr) << "unlisted";
    // An entry without a path is accepted into the list; it is the play that answers null.
    m_sounds.add_sound(Atom("Empty"), String(), false, true);
    EXPECT_EQ(m_sounds.play(Atom("Empty"), false), nullptr) << "no path";
}

TEST_F(SoundList, WithoutOverlapASecondPlayWaitsUntilAnUpdateSawTheFirstEnd)
{
    Add("pop", 0.1);
    m_sounds.add_sound(Atom("Pop"), String("s/pop"), false, false);
    sound_hard::Channel* first = m_sounds.play(Atom("Pop"), false);
    ASSERT_NE(first, nullptr);
    // Refused at once, before any update or mix: the first play counts from the moment it is made.
    EXPECT_EQ(m_sounds.play(Atom("Pop"), false), nullptr);
    int frames = 0;
    // The limit of 50 frames turns a sound that does not end into a failed bound below instead of
    // an endless loop.
    while (m_sounds.playing_count(Atom("Pop")) > 0 && frames < 50) {
        EXPECT_EQ(m_sounds.play(Atom("Pop"), false), nullptr) << "frame " << frames;
        Step();
        ++frames;
    }
    // The sound fills five mixes of 0.02 s, and a Step updates before it mixes, so its end can be
    // seen from about the sixth Step on. The bounds leave room for a frame or two of buffering.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 8);
    EXPECT_EQ(m_sounds.play(Atom("Pop"), false), first) << "the cached channel again";
    // The reused channel is heard again, so the play restarted it rather than handing back one
    // that had run out.
    EXPECT_GT(Peak(Step()), 7000);
}

TEST_F(SoundList, OverlappingPlaysUseFreshChannelsAndTheCacheKeepsOne)
{
    // Three plays of 6000 add up to 18000, which fits in 16 bits, so the sum below is not cut off
    // by clipping.
    Add("pop", 0.5, 6000);
    m_sounds.add_sound(Atom("Pop"), String("s/pop"), false, true);
    sound_hard::Channel* a = m_sounds.play(Atom("Pop"), false);
    sound_hard::Channel* b = m_sounds.play(Atom("Pop"), false);
    sound_hard::Channel* c = m_sounds.play(Atom("Pop"), false);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(m_sounds.cached_names().size(), 1u);
    // The first channel stays in the cache; the channels made for the overlapping plays do not
    // take its place.
    EXPECT_EQ(m_sounds.cached_channel(Atom("Pop")), a);
    EXPECT_EQ(m_sounds.playing_count(Atom("Pop")), 3u);
    // Two buffers are expected in total, and the subtraction leaves one of them out. The three
    // channels together account for a single one.
    EXPECT_EQ(platform::dsound_test::GetCounters().buffersCreated - 1, 1) << "one decode, shared";
    EXPECT_NEAR(Peak(Step()), 18000, 60) << "three at once";
    // 40 frames are 0.8 s, well past the 0.5 s of the sound, so an update has seen each of the
    // three plays end.
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_EQ(m_sounds.playing_count(Atom("Pop")), 0u);
}

TEST_F(SoundList, TheCacheHoldsTheTenMostRecentSounds)
{
    // Eleven names, one more than the cache keeps, so exactly one has to go.
    for (int i = 0; i < 11; ++i) {
        Add("s" + std::to_string(i), 0.05);
        m_sounds.add_sound(Atom("S" + std::to_string(i)), String("s/s" + std::to_string(i)), false, true);
    }
    ASSERT_NE(m_sounds.play(Atom("S0"), false), nullptr);
    for (int i = 1; i < 11; ++i)
        ASSERT_NE(m_sounds.play(Atom("S" + std::to_string(i)), false), nullptr);
    // The newest name is at the front: S10 down to S1. S0 was played first and has dropped off the
    // back.
    std::deque<Atom> names = m_sounds.cached_names();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), Atom("S10"));
    EXPECT_EQ(names.back(), Atom("S1"));
    EXPECT_EQ(m_sounds.cached_channel(Atom("S0")), nullptr);
    EXPECT_EQ(m_sounds.playing_count(Atom("S0")), 1u) << "still playing, held by its play";
    // 0.2 s is enough for the 0.05 s sounds to end, so the next play of S0 starts with no earlier
    // play of it still running.
    for (int i = 0; i < 10; ++i)
        Step();
    const long duplicates = platform::dsound_test::GetCounters().duplicates;
    ASSERT_NE(m_sounds.play(Atom("S0"), false), nullptr);
    EXPECT_EQ(platform::dsound_test::GetCounters().duplicates, duplicates + 1) << "a new channel";
    EXPECT_EQ(m_sounds.cached_names().front(), Atom("S0"));
    EXPECT_EQ(m_sounds.cached_channel(Atom("S1")), nullptr) << "the oldest dropped";
    // Playing a cached name moves it to the front, the others keep their order.
    m_sounds.play(Atom("S5"), false);
    // Before this play the order was S0, S10, S9 and so on. S5 is taken out of its place and put
    // in front, so nothing is dropped.
    names = m_sounds.cached_names();
    EXPECT_EQ(names[0], Atom("S5"));
    EXPECT_EQ(names[1], Atom("S0"));
    EXPECT_EQ(names[2], Atom("S10"));
}

TEST_F(SoundList, AVolumeChangeReachesPlayingSoundsAtTheNextUpdate)
{
    Add("long", 3.0);
    m_sounds.add_sound(Atom("Long"), String("s/long"), false, true);
    sound_hard::Channel* channel = m_sounds.play(Atom("Long"), true);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->FindPropertyAs<bool>(Atom("Loop"))->Get());
    EXPECT_NEAR(Peak(Step()), 8000, 20);
    m_sounds.set_volume(0.01);
    // Frame mixes without updating the list, which separates setting the volume from handing it to
    // the channels.
    EXPECT_NEAR(Peak(Frame(0.02)), 8000, 20) << "not before the update";
    // 0.01 gives 1000 * log10(0.01) = -2000 hundredths of a decibel, a tenth of the amplitude: 800
    // of 8000.
    EXPECT_NEAR(Peak(Step()), 800, 20) << "-20 dB";
    EXPECT_EQ(channel->FindPropertyAs<double>(Atom("Volume"))->Get(), 0.01);
}

TEST_F(SoundList, SwitchedOffItPlaysNothingAndSoundsPlayingGoOn)
{
    Add("long", 1.0);
    m_sounds.add_sound(Atom("Long"), String("s/long"), false, true);
    // A second name for the same file, so the refusal below cannot come from "Long" already
    // playing.
    m_sounds.add_sound(Atom("Other"), String("s/long"), false, true);
    ASSERT_NE(m_sounds.play(Atom("Long"), false), nullptr);
    m_sounds.set_enabled(false);
    EXPECT_EQ(m_sounds.play(Atom("Other"), false), nullptr);
    // Switching off refuses new plays but does not stop the one under way.
    EXPECT_NEAR(Peak(Step()), 8000, 20);
    m_sounds.set_enabled(true);
    EXPECT_NE(m_sounds.play(Atom("Other"), false), nullptr);
}

TEST(SoundListSilent, OnTheSilentHardwarePlaysOpenNothingAndEndAtTheNextUpdate)
{
    // Declared before the list, so it is destroyed after it and the hardware outlives the channels
    // the list holds.
    sound_hard::null::Creator silent;
    Sounds sounds;
    sounds.add_sound(Atom("Pop"), String("no/such/file"), true, false);
    sound_hard::Channel* channel = sounds.play(Atom("Pop"), false);
    ASSERT_NE(channel, nullptr);
    // The channel is finished from the start, yet the next play is refused: the list goes by what
    // its last update saw and does not ask the channel.
    EXPECT_TRUE(channel->is_finished());
    EXPECT_EQ(sounds.play(Atom("Pop"), false), nullptr) << "not yet seen finished";
    sounds.update(0.02f);
    EXPECT_EQ(sounds.playing_count(Atom("Pop")), 0u);
    EXPECT_NE(sounds.play(Atom("Pop"), false), nullptr);
}

TEST(SoundListSilent, PlaySoundGoesThroughTheProcessWideList)
{
    sound_hard::null::Creator silent;
    // The list lives as long as the process, so this entry stays after the test. A name used
    // nowhere else here keeps it from disturbing other tests.
    Sounds::Instance().add_sound(Atom("Process"), String("anything"), false, true);
    EXPECT_NE(play_sound(Atom("Process"), false), nullptr);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("Process")), 1u);
    // An update of zero seconds is enough to drop a finished play.
    Sounds::Instance().update(0.0f);
    EXPECT_EQ(Sounds::Instance().playing_count(Atom("Process")), 0u);
}

} // namespace

namespace {

// Sound files the game cannot play, each with the words that name it.
struct RefusedSoundCase {
    // The path with its extension, as the file map needs it; the list names the sound as "s/bad"
    // without one.
    const char* file;
    // A function, so the bytes are built when the case runs.
    std::function<std::string()> bytes;
    // Compared as the exact end of the printed line, so a change of wording in a loader has to be
    // made here too.
    const char* why;
};

// A WAVE file of 0.1 s with one field of its format chunk changed.
std::string WaveWithField(int offset, std::uint16_t value)
{
    std::string wave = sound_test::WaveFile(std::vector<std::int16_t>(2205, 8000));
    // WAVE fields are little-endian, so the low byte goes first: 1024 is 0x0400 and is stored as
    // 00 04. In the plain 44-byte header, offset 20 is the format tag, 22 the channel count and 32
    // the block alignment.
    wave[static_cast<std::size_t>(offset)] = static_cast<char>(value & 0xFF);
    wave[static_cast<std::size_t>(offset) + 1] = static_cast<char>(value >> 8);
    return wave;
}

// Bytes that are no sound at all, the same every run.
std::string RefusedSoundNoise(std::size_t size)
{
    // A fixed seed gives the same sequence with each standard library, because the standard
    // defines this generator's output exactly.
    std::mt19937 random(116);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

} // namespace

TEST_F(SoundList, ASoundWhoseFileIsRefusedIsNamedOnceBeforeItIsPlayedAndStaysSilent)
{
    const RefusedSoundCase cases[] = {
        {"s/bad.wav", [] { return WaveWithField(22, 0); }, "s/bad.wav: 0 channels"},
        {"s/bad.wav", [] { return WaveWithField(20, 2); }, "s/bad.wav: format tag 2 (ADPCM): only integer PCM (1) plays"},
        {"s/bad.wav", [] { return WaveWithField(32, 1024); },
         "s/bad.wav: a block alignment of 1024 for 1 channels: 1024 bytes a sample (1 to 4 play)"},
        {"s/bad.mp3", [] { return RefusedSoundNoise(100000); },
         "s/bad.mp3: no MPEG audio frames (Layer III frames one after another)"},
        {"s/bad.mp3", [] { return std::string(); }, "s/bad.mp3: an empty file"},
    };
    for (const RefusedSoundCase& refused : cases) {
        SCOPED_TRACE(refused.why);
        // Both names are erased, since "s/bad" could otherwise still find the WAVE file of an
        // earlier case when the case at hand is an MP3.
        m_files.erase("s/bad.wav");
        m_files.erase("s/bad.mp3");
        m_files[refused.file] = refused.bytes();
        // The list remembers which names are silent, so a list kept from the case before could
        // hold back the message expected here.
        Sounds sounds;
        List(R"(<Sounds><Sound Name="Bad" Path="s/bad"/></Sounds>)");
        sounds.doLoadSoundsFrom(String("sounds.xml"));
        // Capturing starts after the load, so the text compared below comes from prepare and the
        // two plays.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sounds.prepare(Atom("Bad")));
        EXPECT_EQ(sounds.play(Atom("Bad"), false), nullptr);
        EXPECT_EQ(sounds.play(Atom("Bad"), false), nullptr);
        const std::string said = testing::internal::GetCapturedStderr();
        // The whole output is compared, which shows that the message was printed once although
        // three calls met the refused file.
        EXPECT_EQ(said, std::string("vexo::noise::Sounds: the sound \"Bad\" is silent: ") + refused.why + "\n");
        EXPECT_EQ(sounds.silent().count(Atom("Bad")), 1u);
    }
    // A sound that plays prepares without a word.
    Add("pop", 0.1);
    List(R"(<Sounds><Sound Name="Pop" Path="s/pop"/></Sounds>)");
    m_sounds.doLoadSoundsFrom(String("sounds.xml"));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(m_sounds.prepare(Atom("Pop")));
    EXPECT_NE(m_sounds.play(Atom("Pop"), false), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
