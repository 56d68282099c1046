// The streaming channel on the virtual clock: ring sizes, refills, the end
// of a stream after a buffer of silence, loops and queued sources.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "tests/support/sound_test_support.h"
#include "vexo/noise/hard/directx8/channel_streaming.h"
#include "platform/dsound/test_hooks.h"

namespace {

using vexo::noise::create_data_source;
using vexo::noise::DataSource;
using vexo::noise::hard::directx8::ChannelStreaming;
namespace sound_hard = vexo::noise::hard;
using sound_test::DirectSoundTest;
using sound_test::ToneSource;
namespace dsound_hooks = platform::dsound_test;

// A sample that tells its frame: 1, 2, ... 30000, 1, ...
std::int16_t Ramp(int i)
{
    return static_cast<std::int16_t>(i % 30000 + 1);
}

TEST_F(DirectSoundTest, RingsHoldFiveSecondsOfTheirKind)
{
    const std::pair<vexo::Atom, std::uint32_t> kinds[] = {
        {sound_hard::kind_2d(), 441000}, {sound_hard::kind_3d(), 220500}, {sound_hard::kind_surround(), 1323000}};
    for (const auto& [kind, size] : kinds) {
        auto channel = m_hardware->create_streaming_channel(kind);
        auto& stream = static_cast<ChannelStreaming&>(*channel);
        EXPECT_EQ(stream.get_buffer_size(), size);
        EXPECT_EQ(stream.get_quantum(), size / 4);
        DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
        stream.get_buffer()->GetCaps(&caps);
        EXPECT_EQ(caps.dwFlags & DSBCAPS_LOCDEFER, 0u) << "streaming buffers are not deferred";
        EXPECT_TRUE(channel->is_finished());
    }
    auto odd = m_hardware->create_streaming_channel(vexo::Atom("Quad"));
    bool destroyed = false;
    odd->play(std::make_unique<ToneSource>(1, 22050, 10, Ramp, &destroyed));
    EXPECT_TRUE(odd->is_finished()) << "no buffer: it only queues";
    odd.reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(DirectSoundTest, RefillsAQuarterAtATimeWithOneLockPerSpan)
{
    auto channel = m_hardware->create_streaming_channel(sound_hard::kind_2d());
    const long before = dsound_hooks::GetCounters().locks;
    // 30 s of stereo ramp at the output rate: the mix must be the ramp, whole.
    channel->play(std::make_unique<ToneSource>(2, 22050, 22050 * 30, Ramp));
    EXPECT_EQ(dsound_hooks::GetCounters().locks - before, 1) << "the first fill is the whole ring";
    std::vector<std::int16_t> heard;
    int refills = 0, spans = 0;
    for (int frame = 0; frame < 50 * 20; ++frame) {
        const long locks = dsound_hooks::GetCounters().locks;
        const std::vector<std::int16_t> mix = Frame(0.02);
        const long now = dsound_hooks::GetCounters().locks - locks;
        ASSERT_LE(now, 2) << "a wrap is two fills, each one lock";
        refills += now > 0;
        spans += static_cast<int>(now);
        heard.insert(heard.end(), mix.begin(), mix.end());
    }
    // 20 s of 88200 bytes against quarters of 110250 bytes: 16 refills.
    EXPECT_GE(refills, 15);
    EXPECT_LE(refills, 16);
    EXPECT_LE(spans, refills + 4);
    for (std::size_t i = 0; i < heard.size() / 2; ++i) {
        ASSERT_EQ(heard[2 * i], Ramp(static_cast<int>(i))) << "frame " << i;
        ASSERT_EQ(heard[2 * i + 1], -Ramp(static_cast<int>(i))) << "frame " << i;
    }
    EXPECT_FALSE(channel->is_finished());
}

// Plays the source on a fresh "2D" streaming channel until it finishes;
// answers the time of the last sound heard and the time it finished.
std::pair<double, double> PlayToTheEnd(DirectSoundTest& test, sound_hard::Hardware& hardware,
                                       std::unique_ptr<DataSource> source,
                                       const std::function<std::vector<std::int16_t>(double)>& frame)
{
    (void)test;
    auto channel = hardware.create_streaming_channel(sound_hard::kind_2d());
    channel->play(std::move(source));
    double time = 0.0, last_sound = 0.0;
    while (!channel->is_finished() && time < 20.0) {
        const std::vector<std::int16_t> mix = frame(0.02);
        time += 0.02;
        for (std::size_t i = 0; i < mix.size(); ++i)
            if (mix[i] != 0)
                last_sound = time - 0.02 + static_cast<double>(i / 2) / 22050.0;
    }
    return {last_sound, time};
}

TEST_F(DirectSoundTest, AThreeSecondWaveEndsOnlyAfterABufferOfSilence)
{
    const auto frame = [this](double dt) { return Frame(dt); };
    // 3 s at 22050 Hz: the first fill writes the sound and 2 s of silence;
    // the refills at 1.25, 2.5 and 3.75 s add silence, and the one that
    // brings it to a whole buffer (5 s) ends the stream.
    auto [last, end] = PlayToTheEnd(*this, *m_hardware,
                                    std::make_unique<ToneSource>(1, 22050, 22050 * 3, Ramp), frame);
    EXPECT_NEAR(last, 3.0, 0.001);
    EXPECT_NEAR(end, 3.75, 0.06); // frames of 0.02 s: noticed at the next update
    // The WAVE of 3 s at 8000 Hz plays its ring (5 s of 22050 frames) at
    // 8000 Hz: the first refill after its end already completes the silence.
    std::tie(last, end) = PlayToTheEnd(*this, *m_hardware, create_data_source(sound_test::Fixture("three_seconds")),
                                       frame);
    EXPECT_NEAR(last, 3.0, 0.001);
    EXPECT_GT(end, last);
    EXPECT_NEAR(end, 110250.0 / 4.0 / 8000.0, 0.06) << "a quarter of the ring at 8000 Hz";
}

TEST_F(DirectSoundTest, LoopsNeverEndAndLeaveTheRestOfTheSpanSilent)
{
    auto channel = m_hardware->create_streaming_channel(sound_hard::kind_2d());
    sound_hard::set_channel_property(*channel, vexo::Atom("Loop"), true);
    bool destroyed = false;
    channel->play(std::make_unique<ToneSource>(1, 22050, 22050, Ramp, &destroyed)); // 1 s
    int starts = 0;
    std::int16_t previous = 0;
    for (int frame = 0; frame < 50 * 30; ++frame) {
        const std::vector<std::int16_t> mix = Frame(0.02);
        for (std::size_t i = 0; i < mix.size(); i += 2) {
            starts += mix[i] == 1 && previous == 0;
            previous = mix[i];
        }
        ASSERT_FALSE(channel->is_finished()) << frame;
    }
    // The pass through the end leaves the rest of its refill silent, so the
    // sound starts again once per refill rather than every second.
    EXPECT_GE(starts, 20);
    EXPECT_LE(starts, 26);
    EXPECT_FALSE(destroyed);
    channel->stop();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(channel->is_finished());
}

TEST_F(DirectSoundTest, QueuedSourcesPlayBackToBackAtTheFirstRate)
{
    auto channel = m_hardware->create_streaming_channel(sound_hard::kind_2d());
    auto& stream = static_cast<ChannelStreaming&>(*channel);
    bool first_gone = false, second_gone = false;
    // Longer than the ring, so it is still queued when the second one comes.
    const int first = 22050 * 7;
    channel->play(std::make_unique<ToneSource>(1, 22050, first, Ramp, &first_gone));
    // The second one says 11025 Hz, but plays at the first one's rate.
    channel->play(std::make_unique<ToneSource>(1, 11025, 22050, [](int i) { return std::int16_t(-1 - i); },
                                               &second_gone));
    EXPECT_EQ(stream.get_queue_length(), 2u);
    std::vector<std::int16_t> heard;
    for (int frame = 0; frame < 50 * 9; ++frame) {
        const std::vector<std::int16_t> mix = Frame(0.02);
        heard.insert(heard.end(), mix.begin(), mix.end());
        if (frame == 50 * 8) {
            EXPECT_TRUE(first_gone) << "the first source goes once it ran out";
        }
    }
    for (int i = 0; i < first; ++i)
        ASSERT_EQ(heard[2 * i], Ramp(i)) << i;
    for (int i = 0; i < 22050; ++i)
        ASSERT_EQ(heard[2 * (first + i)], -1 - i) << i;
    EXPECT_EQ(heard[2 * (first + 22050)], 0);
    EXPECT_EQ(stream.get_queue_length(), 0u);
    EXPECT_TRUE(second_gone);
}

TEST_F(DirectSoundTest, StopThenPlayStartsTheNewSourceAtOnce)
{
    auto channel = m_hardware->create_streaming_channel(sound_hard::kind_2d());
    channel->play(std::make_unique<ToneSource>(1, 22050, 22050 * 10, Ramp));
    for (int frame = 0; frame < 100; ++frame)
        Frame(0.02);
    channel->stop();
    EXPECT_TRUE(channel->is_finished());
    EXPECT_EQ(Frame(0.02)[0], 0);
    channel->play(std::make_unique<ToneSource>(1, 22050, 22050, [](int) { return std::int16_t(777); }));
    const std::vector<std::int16_t> mix = dsound_hooks::Advance(10);
    EXPECT_EQ(mix[0], 777);
    EXPECT_EQ(mix[18], 777);
}

TEST_F(DirectSoundTest, AnEmptySourceEndsAtTheFirstRefill)
{
    auto channel = m_hardware->create_streaming_channel(sound_hard::kind_2d());
    channel->play(std::make_unique<ToneSource>(1, 22050, 0, Ramp));
    EXPECT_FALSE(channel->is_finished());
    double time = 0.0;
    while (!channel->is_finished() && time < 5.0) {
        Frame(0.02);
        time += 0.02;
    }
    EXPECT_NEAR(time, 1.25, 0.05);
}

TEST_F(DirectSoundTest, StreamingPitchAndVolumeFollowTheFirstSource)
{
    auto channel = m_hardware->create_streaming_channel(sound_hard::kind_2d());
    channel->play(std::make_unique<ToneSource>(1, 11025, 22050, Ramp));
    IDirectSoundBuffer* buffer = static_cast<ChannelStreaming&>(*channel).get_buffer();
    DWORD frequency = 0;
    buffer->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 11025u);
    for (int i = 0; i < 3; ++i)
        sound_hard::set_channel_property(*channel, vexo::Atom("Pitch"), 1.0);
    buffer->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 11025u) << "the same pitch again never compounds";
    sound_hard::set_channel_property(*channel, vexo::Atom("Volume"), 0.01);
    LONG volume = 0;
    buffer->GetVolume(&volume);
    EXPECT_EQ(volume, -2000);
}

} // namespace
