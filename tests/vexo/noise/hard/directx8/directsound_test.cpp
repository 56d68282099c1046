// The DirectSound back end on the virtual clock: start-up and its failures,
// the volume and pan rules, channel and listener properties, static channels
// with their shared buffers, the juggling of "3D" voices, and the end of the
// hardware before its channels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "tests/support/temp_folder.h"
#include "tests/support/sound_test_support.h"
#include "vexo/gluck.h"
#include "vexo/noise/hard/directx8/channel_static.h"
#include "vexo/noise/hard/directx8/format.h"
#include "vexo/noise/manager.h"
#include "platform/dsound/test_hooks.h"

namespace {

using vexo::noise::create_data_source;
using vexo::noise::Manager;
using vexo::noise::hard::directx8::ChannelStatic;
using vexo::noise::hard::directx8::Creator;
namespace sound_hard = vexo::noise::hard;
using sound_test::DirectSoundTest;
using sound_test::Fixture;
using vexo::noise::hard::directx8::kind_format;
using vexo::noise::hard::directx8::kind_layout;
using vexo::noise::hard::directx8::pan_to_directsound;
using vexo::noise::hard::directx8::volume_to_directsound;
namespace dsound_hooks = platform::dsound_test;
using Vector3 = vexo::math::Vector3<float>;

// Each turn breaks one start-up step, initializes, and expects the "null" hardware in place
// without an exception. The same Creator is then initialized again with the step repaired, so a
// failed attempt must leave nothing behind that blocks a second one.
TEST(DirectSoundStart, EveryFailingStepLeavesTheSilentHardwareCurrent)
{
    dsound_hooks::SetVirtualClock(true);
    struct Case {
        const char* step;
        std::function<void()> fail;
        std::function<void()> repair;
        HWND window = sound_test::FakeWindow();
    };
    // "no window" has nothing to arm: its failure is the null window itself. The other cases leave
    // that member out and take the fake window from its default initializer.
    const Case cases[] = {
        {"library", [] { platform::kernel_test::SetBuiltinModuleAvailable("DSOUND.DLL", false); },
         [] { platform::kernel_test::SetBuiltinModuleAvailable("DSOUND.DLL", true); }},
        {"device", [] { dsound_hooks::SetFailingCall("DirectSoundCreate8"); },
         [] { dsound_hooks::SetFailingCall(nullptr); }},
        {"primary buffer", [] { dsound_hooks::SetFailingCall("CreateSoundBuffer"); },
         [] { dsound_hooks::SetFailingCall(nullptr); }},
        {"cooperative level", [] { dsound_hooks::SetFailingCall("SetCooperativeLevel"); },
         [] { dsound_hooks::SetFailingCall(nullptr); }},
        {"no window", [] {}, [] {}, nullptr},
        {"primary format", [] { dsound_hooks::SetFailingCall("SetFormat"); },
         [] { dsound_hooks::SetFailingCall(nullptr); }},
    };
    // Buffers are compared with the count from before the loop. As the baseline stays the same, a
    // later turn also notices buffers left over from the successful start of the turn before it.
    const long alive = dsound_hooks::GetCounters().buffersAlive;
    for (const Case& c : cases) {
        Creator sound;
        c.fail();
        EXPECT_NO_THROW(sound.Initialize(c.window)) << c.step;
        // The repair comes before the checks, because the second Initialize below needs every step
        // working again.
        c.repair();
        EXPECT_EQ(Manager::get_hardware().name(), "null") << c.step;
        EXPECT_EQ(Creator::get_hardware(), nullptr) << c.step;
        EXPECT_TRUE(dsound_hooks::Advance(1).empty()) << c.step << ": no device is left open";
        EXPECT_EQ(dsound_hooks::GetCounters().buffersAlive, alive) << c.step;
        // A later attempt may still succeed.
        sound.Initialize(sound_test::FakeWindow());
        EXPECT_EQ(Manager::get_hardware().name(), "directx8") << c.step;
    }
    dsound_hooks::SetVirtualClock(false);
}

TEST(DirectSoundRules, VolumeAndPanTruncate)
{
    // The expected values follow 1000 x log10(volume), cut toward zero and held to -10000..0: 0.5
    // gives -301.03, so -301; 1e-12 gives -12000, so -10000; 2.0 gives +301, so 0. A negative
    // volume or NaN has no result at all, which callers must tell apart from silence.
    const std::pair<double, std::optional<LONG>> volumes[] = {
        {1.0, 0},       {0.1, -1000},  {0.01, -2000},        {0.0, -10000},       {2.0, 0},
        {0.5, -301},    {1e-12, -10000}, {-0.5, std::nullopt}, {std::nan(""), std::nullopt},
    };
    for (const auto& [volume, expected] : volumes)
        EXPECT_EQ(volume_to_directsound(volume), expected) << volume;
    // Pan is scaled by 10000 and cut toward zero: 0.33333 gives 3333.3, so 3333. Values outside
    // -1..1 are refused, not clamped as a volume above 1 is.
    const std::pair<double, std::optional<LONG>> pans[] = {
        {-1.0, -10000}, {0.5, 5000}, {0.0, 0}, {1.0, 10000}, {-0.25, -2500}, {0.33333, 3333},
        {1.5, std::nullopt}, {-1.01, std::nullopt},
    };
    for (const auto& [pan, expected] : pans)
        EXPECT_EQ(pan_to_directsound(pan), expected) << pan;
}

TEST(DirectSoundRules, KindsHaveTheirFormatsAndFlags)
{
    struct Case {
        vexo::Atom kind;
        int channels;
        DWORD flags;
    };
    // The three masks share 0x18080; "2D" adds 0x60 to it and "3D" adds 0x10. They are compared
    // whole, so an extra bit fails as surely as a lost one.
    const Case cases[] = {{sound_hard::kind_2d(), 2, 0x180E0},
                          {sound_hard::kind_3d(), 1, 0x18090},
                          {sound_hard::kind_surround(), 6, 0x18080}};
    for (const Case& c : cases) {
        const auto layout = kind_layout(c.kind);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->channels, c.channels);
        // Two bytes for each channel's 16-bit sample: six channels make 12 bytes a frame, and at
        // 11025 Hz 132300 bytes a second.
        EXPECT_EQ(layout->block_align, c.channels * 2);
        EXPECT_EQ(layout->flags, c.flags);
        const WAVEFORMATEXTENSIBLE f = kind_format(*layout, 11025);
        EXPECT_EQ(f.Format.nAvgBytesPerSec, 11025u * layout->block_align);
        EXPECT_EQ(f.Format.wFormatTag, c.channels == 6 ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM);
        if (c.channels == 6) {
            // 22 is the number of bytes WAVEFORMATEXTENSIBLE adds after the WAVEFORMATEX at its
            // head. The mask below has six bits set, one speaker for each channel.
            EXPECT_EQ(f.Format.cbSize, 22);
            EXPECT_EQ(f.dwChannelMask, 0x3Fu);
            EXPECT_TRUE(f.SubFormat == KSDATAFORMAT_SUBTYPE_PCM);
        }
    }
    // An unknown kind yields an empty layout and does not throw; a channel of such a kind can
    // still be created, but stays silent.
    EXPECT_FALSE(kind_layout(vexo::Atom("Quad")));
}

DWORD Flags(IDirectSoundBuffer* buffer)
{
    // GetCaps requires dwSize to be filled in beforehand, hence the size as first member.
    DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
    buffer->GetCaps(&caps);
    return caps.dwFlags;
}

TEST_F(DirectSoundTest, StaticChannelsPlayTheirSoundAsDecoded)
{
    // The expected samples are read straight from the WAVE file, whose name needs its extension
    // here; the channel is given the name without it.
    const std::vector<std::int16_t> stored = sound_test::ReadSamples16(Fixture("tone_s16_stereo").str() + ".wav");
    auto channel = m_hardware->create_static_channel(sound_hard::kind_2d(), Fixture("tone_s16_stereo"));
    EXPECT_TRUE(channel->is_finished()) << "finished until played";
    channel->play(nullptr);
    EXPECT_FALSE(channel->is_finished());
    // The cast is unchecked and relies on the DirectSound hardware making its static channels as
    // ChannelStatic.
    auto* statics = static_cast<ChannelStatic*>(channel.get());
    ASSERT_TRUE(statics->has_voice());
    EXPECT_EQ(Flags(statics->get_buffer()), 0x180E0u | DSBCAPS_LOCDEFER);
    // 2300 frames are 4600 interleaved samples. The fixture must be shorter than that, since the
    // sample just past its end is read below and has to be silence.
    std::vector<std::int16_t> mix = dsound_hooks::Advance(2300);
    for (std::size_t i = 0; i < stored.size(); ++i)
        ASSERT_EQ(mix[i], stored[i]) << i;
    EXPECT_EQ(mix[stored.size()], 0);
    EXPECT_TRUE(channel->is_finished()) << "the buffer stopped at its end";
    EXPECT_FALSE(statics->has_voice());

    // A mono file as "2D": the same sample on both sides; a stereo file as
    // "3D": its left channel.
    auto mono = m_hardware->create_static_channel(sound_hard::kind_2d(), Fixture("tone_u8_mono"));
    mono->play(nullptr);
    mix = dsound_hooks::Advance(100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(mix[2 * i], mix[2 * i + 1]);
    // Stopped while some of its sound is left, so that the next mix holds the "3D" channel alone
    // and can be compared exactly.
    mono->stop();
    auto positioned = m_hardware->create_static_channel(sound_hard::kind_3d(), Fixture("tone_s16_stereo"));
    positioned->play(nullptr);
    // The voice is given at the next update, from the sound's beginning
    // (the frame time before it is not skipped).
    mix = Frame(0.02);
    // Both sides are compared with stored[2 * i], the left sample of each stereo frame. No
    // position was set, so the sound arrives unattenuated and equal on both sides.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(mix[2 * i], stored[2 * i]) << i;
        ASSERT_EQ(mix[2 * i + 1], stored[2 * i]) << i;
    }
    EXPECT_EQ(Flags(static_cast<ChannelStatic*>(positioned.get())->get_buffer()), 0x18090u | DSBCAPS_LOCDEFER);
}

TEST_F(DirectSoundTest, ChannelPropertiesActOnThePlayingBuffer)
{
    auto channel = m_hardware->create_static_channel(sound_hard::kind_2d(), Fixture("tone_s16_mono"));
    for (const char* name : {"Loop", "Volume", "Pitch", "MinDistance", "MaxDistance", "Pan", "Position", "Speed"})
        EXPECT_NE(channel->FindProperty(vexo::Atom(name)), nullptr) << name;
    EXPECT_EQ(channel->FindPropertyAs<double>(vexo::Atom("MaxDistance"))->Get(), 1000000.0);
    ASSERT_TRUE(sound_hard::set_channel_property(*channel, vexo::Atom("Volume"), 0.1));
    channel->play(nullptr);
    // The pointer is borrowed from the channel's voice. The test does not advance the clock after
    // this, so the sound does not run out and later property changes can be read from the same
    // buffer.
    IDirectSoundBuffer* buffer = static_cast<ChannelStatic*>(channel.get())->get_buffer();
    LONG value = 0;
    buffer->GetVolume(&value);
    EXPECT_EQ(value, -1000) << "applied when the voice starts";
    sound_hard::set_channel_property(*channel, vexo::Atom("Volume"), 0.0);
    buffer->GetVolume(&value);
    EXPECT_EQ(value, -10000);
    sound_hard::set_channel_property(*channel, vexo::Atom("Volume"), -1.0);
    buffer->GetVolume(&value);
    EXPECT_EQ(value, -10000) << "a negative volume changes nothing";
    sound_hard::set_channel_property(*channel, vexo::Atom("Pan"), 0.5);
    buffer->GetPan(&value);
    EXPECT_EQ(value, 5000);
    // Pitch is relative to the sound's own rate: repeating a value never compounds.
    DWORD frequency = 0;
    // 2.0 comes twice on purpose: both times the rate must be 22050, where a compounding pitch
    // would reach 44100. 0.5 gives 5512.5, cut to 5512, and the closing 1.0 must return to exactly
    // 11025.
    for (double pitch : {1.0, 2.0, 2.0, 0.5, 1.0, 1.0}) {
        sound_hard::set_channel_property(*channel, vexo::Atom("Pitch"), pitch);
        buffer->GetFrequency(&frequency);
        EXPECT_EQ(frequency, static_cast<DWORD>(11025 * pitch)) << pitch;
    }
    // Setting a property reports failure when the value's type differs from the property's, with
    // no conversion. Callers must write 1.0 for a double and pass a bool for "Loop".
    EXPECT_FALSE(sound_hard::set_channel_property(*channel, vexo::Atom("Volume"), 1)) << "an int is not the double";
}

TEST_F(DirectSoundTest, ListenerPropertiesAndGlobalVolume)
{
    auto* global = m_hardware->FindPropertyAs<double>(vexo::Atom("GlobalVolume"));
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(m_hardware->FindPropertyAs<Vector3>(vexo::Atom("Front"))->Get(), Vector3(0, 0, 1));
    EXPECT_EQ(m_hardware->FindPropertyAs<Vector3>(vexo::Atom("Up"))->Get(), Vector3(0, 1, 0));
    // The global volume is clamped to 0..1 when set, and Get returns the clamped value. A
    // channel's negative volume is ignored instead.
    global->Set(2.0);
    EXPECT_EQ(global->Get(), 1.0);
    global->Set(-3.0);
    EXPECT_EQ(global->Get(), 0.0);
    // A tenth of the global volume is -20 dB on everything mixed.
    auto channel = m_hardware->create_static_channel(sound_hard::kind_2d(), Fixture("tone_s16_stereo"));
    const std::vector<std::int16_t> stored = sound_test::ReadSamples16(Fixture("tone_s16_stereo").str() + ".wav");
    global->Set(0.1);
    channel->play(nullptr);
    const std::vector<std::int16_t> mix = dsound_hooks::Advance(200);
    // 0.1 becomes -1000 by the volume rule, in hundredths of a decibel, so the amplitude factor is
    // 10^(-10/20) = 0.31623: a stored 10000 is mixed as about 3162. The tolerance of 1 takes up
    // rounding.
    for (int i = 0; i < 400; ++i)
        ASSERT_NEAR(mix[i], stored[i] * 0.31623, 1.0) << i;
}

TEST_F(DirectSoundTest, OneDecodeForFiftyPlays)
{
    int opens = 0;
    // The fixture's services go first, so that the new set is built on the counting provider.
    // m_hardware still points at the old hardware until it is fetched again below.
    m_services.reset();
    m_services = std::make_unique<sound_test::Services>([&opens] {
        struct Counting : vexo::resource::ResourceProvider {
            explicit Counting(int& n) : count(n) {}
            std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
            {
                ++count;
                return std::make_unique<vexo::resource::File>(name);
            }
            vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return name; }
            int& count;
        };
        return std::make_unique<Counting>(opens);
    });
    m_services->Initialize(sound_test::FakeWindow());
    m_hardware = Creator::get_hardware();
    // Reset after start-up, which creates a buffer of its own (the primary one), so that only
    // buffers made for the sound are counted.
    dsound_hooks::ResetCounters();
    std::vector<std::unique_ptr<sound_hard::Channel>> channels;
    for (int i = 0; i < 50; ++i) {
        channels.push_back(m_hardware->create_static_channel(sound_hard::kind_2d(), Fixture("tone_u8_mono")));
        channels.back()->play(nullptr);
    }
    // Playing a channel again takes a fresh duplicate too: 50 first plays and these two make the
    // 52 expected below, all copied from the one created buffer.
    channels[0]->play(nullptr);
    channels[0]->play(nullptr);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(dsound_hooks::GetCounters().buffersCreated, 1);
    EXPECT_EQ(dsound_hooks::GetCounters().duplicates, 52);
    // The count is kept per kind, path and hardware, and counts channels, not plays: still 50
    // after 52 plays.
    EXPECT_EQ(ChannelStatic::UseCount({sound_hard::kind_2d(), Fixture("tone_u8_mono"), m_hardware}), 50);
    // Another kind of the same sound is another buffer.
    auto other = m_hardware->create_static_channel(sound_hard::kind_3d(), Fixture("tone_u8_mono"));
    // The "3D" buffer already exists once the channel is created, before any play.
    EXPECT_EQ(dsound_hooks::GetCounters().buffersCreated, 2);
    EXPECT_EQ(opens, 1) << "the decoded file is still shared";
}

TEST_F(DirectSoundTest, MissingSoundsAreRefusedAndSoundsWithoutBufferStaySilent)
{
    // A path that cannot be opened is reported when the channel is created, not when it is played.
    // Only the start of the description is pinned; the path is checked through the resource field.
    try {
        m_hardware->create_static_channel(sound_hard::kind_2d(), Fixture("no_such_sound"));
        FAIL() << "no source opens the path";
    } catch (const vexo::GluckBadResource& g) {
        EXPECT_EQ(g.place, "vexo::noise::hard::directx8::ChannelStaticRep::ChannelStaticRep");
        EXPECT_EQ(g.description.rfind("Could not create DataSource for static channel: ", 0), 0u) << g.description;
        EXPECT_EQ(g.resource, Fixture("no_such_sound"));
    }
    // A WAVE file with no frames (as every length-0 source) gets no buffer:
    // its channels stay silent and finished, and it is logged once.
    vexo_test::TempFolder folder;
    // The explicit length is needed because the header contains zero bytes; without it the string
    // would end at the first one.
    const std::string head("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0data\0\0\0\0", 44);
    folder.Write("empty.wav", head);
    // "Quad" gets no buffer for want of a layout, the other two kinds for want of frames. All
    // three must end the same way.
    for (const vexo::Atom& kind : {sound_hard::kind_2d(), sound_hard::kind_3d(), vexo::Atom("Quad")}) {
        auto channel = m_hardware->create_static_channel(kind, vexo::filesystem::String(folder / "empty"));
        auto again = m_hardware->create_static_channel(kind, vexo::filesystem::String(folder / "empty"));
        // Capturing covers both plays and one update. The single line expected means that two
        // channels of the same sound and kind share one message, while each kind logs its own.
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(channel->play(nullptr));
        EXPECT_NO_THROW(again->play(nullptr));
        EXPECT_NO_THROW(Frame());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(channel->is_finished());
        EXPECT_TRUE(again->is_finished());
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("empty"), std::string::npos) << log;
    }
    EXPECT_TRUE(m_hardware->get_active_3d_voices().empty());
}

// Thirteen "3D" voices of a looping 8000 Hz sound, the i-th at distance i + 1.
class ThreeDimensionalVoices : public DirectSoundTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first, as it provides m_hardware. Looping keeps all thirteen
        // voices alive however long a test runs, so only distance decides who waits.
        DirectSoundTest::SetUp();
        for (int i = 0; i < 13; ++i) {
            channels.push_back(m_hardware->create_static_channel(sound_hard::kind_3d(), Fixture("three_seconds")));
            sound_hard::set_channel_property(*channels.back(), vexo::Atom("Loop"), true);
            Place(i, static_cast<float>(i + 1));
            channels.back()->play(nullptr);
        }
    }
    void Place(int i, float distance)
    {
        sound_hard::set_channel_property(*channels[i], vexo::Atom("Position"), Vector3(0, 0, distance));
    }
    ChannelStatic& At(int i) { return static_cast<ChannelStatic&>(*channels[i]); }
    // Counts the channels that hold a real buffer. get_active_3d_voices() differs: it includes the
    // waiting ones.
    int Voices()
    {
        int n = 0;
        for (int i = 0; i < 13; ++i)
            n += At(i).has_voice();
        return n;
    }

    std::vector<std::unique_ptr<sound_hard::Channel>> channels;
};

TEST_F(ThreeDimensionalVoices, TheFarthestWaitsAndResumesAtItsAdvancedCursor)
{
    // A frame of no length hands out the voices without moving any cursor, so the ten frames that
    // follow add up to exactly 3200 bytes.
    Frame(0.0);
    EXPECT_EQ(Voices(), 12);
    EXPECT_FALSE(At(12).has_voice()) << "the farthest has no buffer";
    // Ten frames of 0.02 s: the waiting voice moves 160 frames of 8000 Hz
    // (320 bytes of its 16-bit buffer) each frame.
    for (int i = 0; i < 10; ++i)
        Frame(0.02);
    EXPECT_EQ(At(12).get_cursor(), 10u * 320u);
    // Brought nearer than the 12th, it takes that one's voice at the next update.
    Place(12, 11.5f);
    // Only the services are updated, not a whole Frame, which would also run the mixer and move
    // the play position past the value checked. At 11.5 the voice is nearer than channel 11, which
    // stands at 12.
    m_services->update(0.02);
    EXPECT_EQ(Voices(), 12);
    EXPECT_TRUE(At(12).has_voice());
    EXPECT_FALSE(At(11).has_voice());
    DWORD play = 0;
    At(12).get_buffer()->GetCurrentPosition(&play, nullptr);
    // Ten frames of waiting and the step of this update: the virtual cursor is advanced before the
    // voice is handed over, giving 3520 bytes.
    EXPECT_EQ(play, 11u * 320u) << "resumed where its virtual cursor was";
    const std::uint32_t saved = At(11).get_cursor();
    EXPECT_GT(saved, 0u) << "the voice given up keeps its place";
    Frame(0.02);
    EXPECT_EQ(At(11).get_cursor(), saved + 320u);
}

TEST_F(ThreeDimensionalVoices, TiesKeepTheFirstTwelveStarted)
{
    // All distances become equal, set in reverse order, so the order of placing cannot pass for
    // the order of starting. Five frames show that a tie does not make voices change hands.
    for (int i = 0; i < 13; ++i)
        Place(12 - i, 5.0f);
    for (int n = 0; n < 5; ++n) {
        Frame(0.02);
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(At(i).has_voice()) << i;
        ASSERT_FALSE(At(12).has_voice());
    }
}

TEST_F(DirectSoundTest, AWaitingVoiceThatIsNotLoopedEndsWithItsVirtualCursor)
{
    std::vector<std::unique_ptr<sound_hard::Channel>> channels;
    for (int i = 0; i < 13; ++i) {
        channels.push_back(m_hardware->create_static_channel(sound_hard::kind_3d(), Fixture("tone_u8_mono")));
        sound_hard::set_channel_property(*channels.back(), vexo::Atom("Position"), Vector3(float(i), 0, 0));
        channels.back()->play(nullptr);
    }
    Frame(0.02);
    // Twelve voices with buffers and the waiting one. Ended voices must leave this list, as the
    // last check of the test expects.
    EXPECT_EQ(m_hardware->get_active_3d_voices().size(), 13u);
    // 0.1 s of sound: after six frames of 0.02 s all have ended.
    for (int i = 0; i < 6; ++i)
        Frame(0.02);
    EXPECT_TRUE(channels[12]->is_finished());
    EXPECT_TRUE(m_hardware->get_active_3d_voices().empty());
}

TEST_F(DirectSoundTest, TheHardwareMayGoBeforeItsChannels)
{
    auto fixed = m_hardware->create_static_channel(sound_hard::kind_2d(), Fixture("tone_s16_stereo"));
    auto positioned = m_hardware->create_static_channel(sound_hard::kind_3d(), Fixture("tone_s16_mono"));
    auto stream = m_hardware->create_streaming_channel(sound_hard::kind_2d());
    fixed->play(nullptr);
    positioned->play(nullptr);
    stream->play(create_data_source(Fixture("three_seconds")));
    // The "3D" channel gets its voice only at an update, so this frame makes sure that all three
    // channels hold buffers when the hardware goes.
    Frame();
    m_services.reset(); // the whole sound service, DirectSound first
    EXPECT_EQ(dsound_hooks::GetCounters().buffersAlive, 0) << "every buffer was released";
    // The channels outlive their hardware here, so each call must do nothing harmful and leave the
    // channel finished.
    for (sound_hard::Channel* channel : {fixed.get(), positioned.get(), stream.get()}) {
        EXPECT_TRUE(channel->is_finished());
        channel->play(nullptr);
        channel->update(0.02);
        channel->stop();
        EXPECT_TRUE(channel->is_finished());
    }
    // A real source handed to a channel without hardware must be accepted without a crash. The
    // resets then run the destructors while the hardware is already gone.
    stream->play(std::make_unique<sound_test::ToneSource>(1, 22050, 100, [](int) { return 1; }));
    fixed.reset();
    positioned.reset();
    stream.reset();
}

} // namespace
