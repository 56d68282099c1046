// The music player on DirectSound's virtual clock: the first track at once,
// a 3 s fade whose amplitude follows the volume rule, the new track at full
// level, fading back up, fading to silence, and tracks that do not open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/sound_test_support.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/noise/music_player.h"

namespace {

using vexo::noise::MusicPlayer;
namespace sound_hard = vexo::noise::hard;
using vexo::Atom;
using vexo::filesystem::String;

class Music : public sound_test::DirectSoundFilesTest {
protected:
    void SetUp() override
    {
        sound_test::DirectSoundFilesTest::SetUp();
        // Two 8 s tracks of a constant level (a stream rewinds at its end).
        m_files["music/a.wav"] = sound_test::WaveFile(std::vector<std::int16_t>(22050 * 8, 8000));
        m_files["music/b.wav"] = sound_test::WaveFile(std::vector<std::int16_t>(22050 * 8, -3000));
        m_music = std::make_unique<MusicPlayer>(3.0);
    }
    void TearDown() override
    {
        m_music.reset();
        sound_test::DirectSoundFilesTest::TearDown();
    }

    // One frame: the player's update, then 0.02 s mixed; the frame's peak
    // (signed: the sample of largest magnitude).
    int Step()
    {
        m_music->update(0.02);
        const std::vector<std::int16_t> mix = Frame(0.02);
        int peak = 0;
        for (std::int16_t v : mix)
            if (std::abs(v) > std::abs(peak))
                peak = v;
        return peak;
    }

    // The amplitude a level gives: volume in hundredths of a decibel,
    // truncated, then 10^(hdB / 2000), about the level's square root.
    static double Amplitude(double level)
    {
        if (level <= 0.0)
            return 0.0;
        const double hundredths = std::trunc(std::max(-10000.0, 1000.0 * std::log10(level)));
        return std::pow(10.0, hundredths / 2000.0);
    }

    std::unique_ptr<MusicPlayer> m_music;
};

TEST_F(Music, TheFirstTrackStartsAtOnceAndLoops)
{
    EXPECT_TRUE(m_music->channel().is_finished());
    EXPECT_TRUE(m_music->channel().FindPropertyAs<bool>(Atom("Loop"))->Get());
    m_music->play(String("music/a"));
    EXPECT_NEAR(Step(), 8000, 2) << "nothing to fade out";
    EXPECT_EQ(m_music->current_track(), String("music/a"));
    for (int i = 0; i < 500; ++i)
        Step();
    EXPECT_FALSE(m_music->channel().is_finished()) << "10 s of an 8 s track: it loops";
}

TEST_F(Music, ATrackRepeatsWithoutAPause)
{
    // Three passes of an 8 s track of a constant level: no frame of the
    // mix falls silent at the end of a pass, not even for one sample.
    m_music->play(String("music/a"));
    EXPECT_NEAR(Step(), 8000, 2);
    int quietest = 32767;
    for (int i = 0; i < 1250; ++i) {
        m_music->update(0.02);
        for (std::int16_t v : Frame(0.02))
            quietest = std::min(quietest, std::abs(int(v)));
    }
    EXPECT_NEAR(quietest, 8000, 2);
    // Asking for another track still fades this one out and starts that one.
    m_music->play(String("music/b"));
    int frames = 0;
    while (m_music->current_track() != String("music/b") && frames < 1000)
        Step(), ++frames;
    EXPECT_LT(frames, 1000);
    EXPECT_NEAR(Step(), -3000, 2);
}

TEST_F(Music, ANewTrackFadesTheOldOneOutOverThreeSecondsThenStartsAtFullLevel)
{
    m_music->play(String("music/a"));
    Step();
    m_music->play(String("music/b"));
    int frame = 0;
    double level = 1.0;
    for (; m_music->current_track() == String("music/a"); ++frame) {
        const int peak = Step();
        level -= 0.02 / 3.0;
        if (level < 0.0)
            break;
        ASSERT_NEAR(peak, 8000.0 * Amplitude(level), 2.0 + 8000.0 * 0.002) << "frame " << frame << " level " << level;
        ASSERT_LT(frame, 200);
    }
    EXPECT_EQ(frame, 149) << "3 s at 0.02 s a frame";
    EXPECT_EQ(m_music->current_track(), String("music/b"));
    EXPECT_EQ(m_music->get_level(), 1.0);
    EXPECT_NEAR(Step(), -3000, 2) << "the new track at full level, no fade-in";
    // At half way the amplitude is the square root of the level, not the level.
    EXPECT_NEAR(Amplitude(0.5), std::sqrt(0.5), 0.001);
}

TEST_F(Music, AskingAgainForTheFadingTrackBringsItBack)
{
    m_music->play(String("music/a"));
    Step();
    m_music->play(String("music/b"));
    for (int i = 0; i < 75; ++i)
        Step();
    EXPECT_NEAR(m_music->get_level(), 0.5, 1e-9);
    const int low = Step();
    m_music->play(String("music/a"));
    int peak = low;
    for (int i = 0; i < 80; ++i) {
        const int now = Step();
        EXPECT_GE(now, peak - 1) << "rising";
        peak = now;
    }
    EXPECT_EQ(m_music->get_level(), 1.0);
    EXPECT_NEAR(peak, 8000, 2);
    EXPECT_EQ(m_music->current_track(), String("music/a"));
}

TEST_F(Music, AnEmptyTrackFadesToSilenceAndStopsTheChannel)
{
    m_music->set_volume(0.5);
    m_music->play(String("music/a"));
    EXPECT_NEAR(Step(), 8000 * Amplitude(0.5), 2) << "the music volume";
    m_music->play(String());
    for (int i = 0; i < 160; ++i)
        Step();
    EXPECT_TRUE(m_music->current_track().empty());
    EXPECT_TRUE(m_music->channel().is_finished());
    EXPECT_EQ(Step(), 0);
}

TEST_F(Music, ATrackThatDoesNotOpenPlaysNothing)
{
    m_music->play(String("music/none"));
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(m_music->current_track(), String("music/none"));
    EXPECT_TRUE(m_music->channel().is_finished());
    m_music->play(String("music/a"));
    EXPECT_NEAR(Step(), 8000, 2) << "a finished channel switches at once";
}

TEST_F(Music, ATrackOfNoiseIsNamedWithItsFileAndPlaysNothingAndTheMusicPlaysOn)
{
    // An MP3 file overwritten with bytes that are no sound (the same every
    // run): no frame of it is taken for MPEG audio.
    std::mt19937 random(116);
    std::string noise(100000, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    m_files["music/noise.mp3"] = noise;
    testing::internal::CaptureStderr();
    m_music->play(String("music/noise"));
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexo::noise::MusicPlayer: the track \"music/noise\" is silent: music/noise.mp3: no MPEG audio frames "
              "(Layer III frames one after another)\n");
    EXPECT_TRUE(m_music->channel().is_finished());
    m_music->play(String("music/a"));
    EXPECT_NEAR(Step(), 8000, 2) << "the next track plays";
}

TEST(MusicSilent, OnTheSilentHardwareTheStatesMoveOn)
{
    sound_hard::null::Creator silent;
    MusicPlayer music(3.0);
    music.play(String("data/music/main_theme"));
    music.update(0.02);
    EXPECT_EQ(music.current_track(), String("data/music/main_theme"));
    music.play(String("data/music/game_theme"));
    music.update(0.02);
    EXPECT_EQ(music.current_track(), String("data/music/game_theme")) << "silent channels are always finished";
    MusicPlayer at_once(0.0);
    at_once.play(String("x"));
    at_once.update(0.0);
    at_once.update(0.02);
    EXPECT_EQ(at_once.current_track(), String("x"));
    EXPECT_EQ(at_once.get_level(), 1.0);
}

} // namespace
