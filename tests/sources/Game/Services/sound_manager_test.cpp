// The game's sound manager on DirectSound's virtual clock: the effects that
// follow an action (heard, and in their order), the music switch, the
// suspension count and the music volume as the player hears them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "game/src/game_application.h"
#include "sources/Game/Services/ActionRecord.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SoundManager.h"
#include "tests/support/sound_test_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/gluck.h"
#include "vexo/noise/music_player.h"
#include "vexo/noise/sounds.h"
#include "vexo/xml/stream.h"

namespace {

using vexo::Atom;
using vexo::noise::MusicPlayer;
using vexo::noise::Sounds;

// The game's effects, in the order the sound manager names them.
const std::vector<std::string>& EffectNames()
{
    static const std::vector<std::string> names = {"MonsterCollected", "MonsterEvolved", "PowerUp",       "BubblePop",
                                                   "IceMeltdown",      "GroupRemoved",   "LevelComplete", "LevelLost",
                                                   "LightningStrike",  "RemoveFailed",   "MonsterDied"};
    return names;
}

// Effect k is a tone of its own: a sine of kToneCycles * (k + 1) cycles in
// a frame of kEffectFrameSamples, so that a frame's spectrum tells which effects
// sound in it however many there are (up to kMaxTones, the frame's
// frequencies below half the rate), and of kTonesPeak / count, so that all
// of them together stay below a sample's largest value.
constexpr int kEffectFrameSamples = 441; // 0.02 s at 22050 Hz
constexpr int kToneCycles = 2;
constexpr std::size_t kMaxTones = kEffectFrameSamples / 2 / kToneCycles - 1;
constexpr double kTonesPeak = 24000.0;

double ToneAmplitude()
{
    return kTonesPeak / static_cast<double>(EffectNames().size());
}

int ToneCycles(std::size_t effect)
{
    return kToneCycles * static_cast<int>(effect + 1);
}

constexpr int kMainThemeLevel = 8000;
constexpr int kGameThemeLevel = -3000;

class SoundManagerTest : public sound_test::DirectSoundFilesTest {
protected:
    void SetUp() override
    {
        sound_test::DirectSoundFilesTest::SetUp();
        std::string list = "<Sounds>";
        ASSERT_LE(EffectNames().size(), kMaxTones) << "more effects than tones a frame tells apart";
        for (std::size_t k = 0; k < EffectNames().size(); ++k) {
            const std::string& name = EffectNames()[k];
            list += "<Sound Name=\"" + name + "\" Path=\"s/" + name + "\"/>";
            // A tenth of a second, long enough to sound in the first frames.
            std::vector<std::int16_t> tone(2205);
            for (std::size_t i = 0; i < tone.size(); ++i)
                tone[i] = static_cast<std::int16_t>(std::lround(
                    ToneAmplitude() * std::sin(2.0 * std::numbers::pi * ToneCycles(k) * static_cast<double>(i) / kEffectFrameSamples)));
            m_files["s/" + name + ".wav"] = sound_test::WaveFile(tone);
        }
        m_files["data/sounds/sounds.xml"] = list + "</Sounds>";
        // Themes of 8 s (the player loops them).
        m_files["data/music/main_theme.wav"] =
            sound_test::WaveFile(std::vector<std::int16_t>(22050 * 8, kMainThemeLevel));
        m_files["data/music/game_theme.wav"] =
            sound_test::WaveFile(std::vector<std::int16_t>(22050 * 8, kGameThemeLevel));
        m_music = std::make_unique<MusicPlayer>(3.0);
        Fresh();
    }
    void TearDown() override
    {
        m_manager.reset();
        m_sounds.reset();
        m_music.reset();
        sound_test::DirectSoundFilesTest::TearDown();
    }

    // A new effect player (nothing cached or playing) with a new sound
    // manager over it and the music player.
    void Fresh()
    {
        m_manager.reset();
        m_sounds = std::make_unique<Sounds>();
        m_manager = std::make_unique<SoundManager>(*m_sounds, m_music.get());
    }

    // One game frame: the sound manager's and the effect player's updates,
    // then 0.02 s mixed; the left channel's samples.
    std::vector<std::int16_t> StepSamples()
    {
        m_manager->Update(0.02f);
        m_sounds->update(0.02f);
        const std::vector<std::int16_t> stereo = Frame(0.02);
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < stereo.size(); i += 2)
            left.push_back(stereo[i]);
        return left;
    }
    // The same frame's peak (signed: the sample of largest magnitude).
    int Step()
    {
        int peak = 0;
        for (std::int16_t v : StepSamples())
            if (std::abs(v) > std::abs(peak))
                peak = v;
        return peak;
    }

    // The amplitude of effect k's tone in a frame (its part of the
    // frame's spectrum).
    static double ToneLevel(const std::vector<std::int16_t>& samples, std::size_t effect)
    {
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double phase = 2.0 * std::numbers::pi * ToneCycles(effect) * static_cast<double>(i) / kEffectFrameSamples;
            re += samples[i] * std::cos(phase);
            im += samples[i] * std::sin(phase);
        }
        return 2.0 * std::hypot(re, im) / static_cast<double>(samples.size());
    }
    static double ToneLevel(const std::vector<std::int16_t>& samples, const std::string& name)
    {
        const auto& names = EffectNames();
        return ToneLevel(samples, static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin()));
    }

    // The effects a frame holds, in list order: those whose tone sounds at
    // more than half its amplitude.
    static std::vector<std::string> Heard(const std::vector<std::int16_t>& samples)
    {
        EXPECT_EQ(samples.size(), static_cast<std::size_t>(kEffectFrameSamples));
        std::vector<std::string> names;
        for (std::size_t k = 0; k < EffectNames().size(); ++k)
            if (ToneLevel(samples, k) > ToneAmplitude() / 2)
                names.push_back(EffectNames()[k]);
        return names;
    }

    // The effects started on the current player, first started first.
    std::vector<std::string> Started() const
    {
        std::vector<std::string> names;
        for (const Atom& name : m_sounds->cached_names())
            names.insert(names.begin(), name.GetName());
        return names;
    }

    // The amplitude a music volume gives: hundredths of a decibel, truncated,
    // then 10^(hdB / 2000).
    static double Amplitude(double volume)
    {
        if (volume <= 0.0)
            return 0.0;
        const double hundredths = std::trunc(std::max(-10000.0, 1000.0 * std::log10(volume)));
        return std::pow(10.0, hundredths / 2000.0);
    }

    std::unique_ptr<MusicPlayer> m_music;
    std::unique_ptr<Sounds> m_sounds;
    std::unique_ptr<SoundManager> m_manager;
};

RemovedShapeRecord RemovedShape(bool frozen, bool bubbled)
{
    RemovedShapeRecord shape;
    shape.frozen = frozen;
    shape.bubbled = bubbled;
    return shape;
}

// The game's effects are the eleven the test plays, named; every one is
// listed once loaded.
TEST_F(SoundManagerTest, TheListLoadsAtConstructionAndAMissingListThrows)
{
    std::vector<std::string> named;
    for (const Atom& name : SoundManager::EffectNames())
        named.push_back(name.GetName());
    EXPECT_EQ(named, EffectNames());
    std::vector<std::string> listed;
    for (const auto& [name, entry] : m_sounds->entries())
        listed.push_back(name.GetName());
    std::vector<std::string> expected = EffectNames();
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    m_files.erase("data/sounds/sounds.xml");
    Sounds empty;
    try {
        SoundManager manager(empty, m_music.get());
        FAIL() << "no list, no sound manager";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "vexo::noise::Sounds::doLoadSoundsFrom");
        EXPECT_EQ(error.description, "load() failed");
    }
}

TEST_F(SoundManagerTest, AnActionPlaysItsEffectsInOrder)
{
    struct Case {
        const char* what;
        int collected, born, powerUps;
        std::vector<RemovedShapeRecord> removed;
        std::vector<std::string> played;
    };
    const std::vector<Case> cases = {
        {"a monster collected, one frozen and one bubbled shape",
         1,
         0,
         0,
         {RemovedShape(false, false), RemovedShape(true, false), RemovedShape(false, true)},
         {"MonsterCollected", "BubblePop", "IceMeltdown"}},
        {"plain shapes only", 0, 0, 0, {RemovedShape(false, false), RemovedShape(false, false)}, {"GroupRemoved"}},
        {"nothing removed", 0, 0, 0, {}, {"GroupRemoved"}},
        {"a birth, a power-up and a frozen shape",
         0,
         1,
         2,
         {RemovedShape(true, false)},
         {"MonsterEvolved", "PowerUp", "IceMeltdown"}},
        {"all counters and a shape both frozen and bubbled",
         3,
         1,
         1,
         {RemovedShape(true, true), RemovedShape(false, false)},
         {"MonsterCollected", "MonsterEvolved", "PowerUp", "BubblePop", "IceMeltdown"}},
        {"bubbled shapes only", 0, 0, 0, {RemovedShape(false, true), RemovedShape(false, true)}, {"BubblePop"}},
    };
    for (const Case& c : cases) {
        Fresh();
        ActionRecord action;
        action.monstersCollected = c.collected;
        action.monstersBorn = c.born;
        action.powerUpCount = c.powerUps;
        action.removed = c.removed;
        SoundManager::PlayRemovalSounds(action, [this](const Atom& name) { m_manager->PlaySound(name); });
        EXPECT_EQ(Started(), c.played) << c.what;
        std::vector<std::string> sorted = c.played;
        std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
            const auto& names = EffectNames();
            return std::find(names.begin(), names.end(), a) < std::find(names.begin(), names.end(), b);
        });
        EXPECT_EQ(Heard(StepSamples()), sorted) << c.what << ": together in the first frame";
    }
}

TEST_F(SoundManagerTest, AnEffectWhoseFileIsRefusedIsNamedBeforeTheLevelAndThePlayGoesOn)
{
    // GroupRemoved's file with 0 channels in its format chunk.
    std::string& wave = m_files["s/GroupRemoved.wav"];
    wave[22] = 0;
    wave[23] = 0;
    Fresh();
    testing::internal::CaptureStderr();
    m_manager->PrepareEffects();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vexo::noise::Sounds: the sound \"GroupRemoved\" is silent: s/GroupRemoved.wav: 0 channels\n");
    // The tap that removes a group plays nothing for it, and ends nothing.
    testing::internal::CaptureStderr();
    ActionRecord plain;
    plain.removed = {RemovedShape(false, false)};
    EXPECT_NO_THROW(SoundManager::PlayRemovalSounds(plain, [this](const Atom& name) { m_manager->PlaySound(name); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once, before the level";
    EXPECT_TRUE(Heard(StepSamples()).empty());
    // The other effects play on.
    ActionRecord collected;
    collected.monstersCollected = 1;
    collected.removed = {RemovedShape(true, false)};
    SoundManager::PlayRemovalSounds(collected, [this](const Atom& name) { m_manager->PlaySound(name); });
    EXPECT_EQ(Heard(StepSamples()), (std::vector<std::string>{"MonsterCollected", "IceMeltdown"}));
}

TEST_F(SoundManagerTest, EffectsFollowTheSwitchAndTheVolume)
{
    m_manager->PlaySound(Atom("LevelLost"));
    EXPECT_EQ(Heard(StepSamples()), std::vector<std::string>{"LevelLost"});
    Fresh();
    m_manager->PlaySound(Atom("NoSuchSound"));
    EXPECT_EQ(Step(), 0) << "a name the list lacks plays nothing";
    m_manager->SetSoundsEnabled(false);
    m_manager->PlaySound(Atom("LevelLost"));
    EXPECT_EQ(Step(), 0) << "switched off";
    m_manager->SetSoundsEnabled(true);
    m_manager->SetSoundVolume(0.5f);
    EXPECT_EQ(m_manager->GetSoundVolume(), 0.5f);
    m_manager->PlaySound(Atom("MonsterDied"));
    const std::vector<std::int16_t> half = StepSamples();
    EXPECT_EQ(Heard(half), std::vector<std::string>{"MonsterDied"});
    EXPECT_NEAR(ToneLevel(half, "MonsterDied"), ToneAmplitude() * Amplitude(0.5), 2.0);
}

TEST_F(SoundManagerTest, TheThemesStartAndFade)
{
    m_manager->PlayMainTheme();
    EXPECT_NEAR(Step(), kMainThemeLevel, 2);
    m_manager->PlayGameTheme();
    EXPECT_LT(Step(), kMainThemeLevel) << "the main theme fades out first";
    for (int i = 0; i < 200 && m_music->current_track() != vexo::filesystem::String("data/music/game_theme"); ++i)
        Step();
    EXPECT_NEAR(Step(), kGameThemeLevel, 2);
}

// Switched off, the music stays silent even when a slider sets a volume;
// switched on again it plays at that volume.
TEST_F(SoundManagerTest, SwitchedOffMusicStaysSilentWhateverTheVolume)
{
    m_manager->SetMusicEnabled(false);
    m_manager->PlayMainTheme();
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(m_music->current_track(), vexo::filesystem::String("data/music/main_theme")) << "started, at volume 0";
    m_manager->SetMusicVolume(0.5f);
    EXPECT_EQ(m_manager->GetMusicVolume(), 0.5f);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Step(), 0) << "frame " << i;
    m_music->set_volume(1.0); // as a music player made after the switch starts
    EXPECT_EQ(Step(), 0) << "gated again at the sound manager's update";
    m_manager->SetMusicEnabled(true);
    EXPECT_NEAR(Step(), kMainThemeLevel * Amplitude(0.5), 3.0);
    m_manager->SetMusicVolume(1.0f);
    EXPECT_NEAR(Step(), kMainThemeLevel, 2);
}

TEST_F(SoundManagerTest, SuspensionsCountDownToZeroAndNoFurther)
{
    m_manager->PlayMainTheme();
    EXPECT_NEAR(Step(), kMainThemeLevel, 2);
    m_manager->SuspendMusic(true);
    m_manager->SuspendMusic(true);
    EXPECT_EQ(Step(), 0);
    m_manager->SuspendMusic(false);
    EXPECT_EQ(m_manager->GetSuspendCount(), 1);
    EXPECT_EQ(Step(), 0) << "two suspensions, one release: still silent";
    m_manager->SuspendMusic(false);
    EXPECT_NEAR(Step(), kMainThemeLevel, 2) << "the second release";
    m_manager->SuspendMusic(false);
    EXPECT_EQ(m_manager->GetSuspendCount(), 0) << "a third release stays at 0";
    EXPECT_NEAR(Step(), kMainThemeLevel, 2);
    m_manager->SuspendMusic(true);
    EXPECT_EQ(Step(), 0) << "one suspension silences again: the count did not go below 0";
    m_manager->SetMusicVolume(0.5f);
    EXPECT_EQ(Step(), 0) << "a volume change keeps suspended music silent";
}

TEST_F(SoundManagerTest, PausingSetsTheCountToOneAndUnpausingClearsIt)
{
    m_manager->PlayMainTheme();
    for (int i = 0; i < 3; ++i)
        m_manager->SuspendMusic(true);
    m_manager->SetMusicPaused(true);
    EXPECT_EQ(m_manager->GetSuspendCount(), 1);
    EXPECT_EQ(Step(), 0);
    m_manager->SuspendMusic(false);
    EXPECT_NEAR(Step(), kMainThemeLevel, 2) << "one release undoes a pause";
    for (int i = 0; i < 3; ++i)
        m_manager->SuspendMusic(true);
    m_manager->SetMusicPaused(false);
    EXPECT_EQ(m_manager->GetSuspendCount(), 0);
    EXPECT_NEAR(Step(), kMainThemeLevel, 2);
}

TEST_F(SoundManagerTest, TheProfileSwitchesMusicAndEffects)
{
    vexo::xml::Creator xml;
    vexo_test::TempFolder folder;
    Profile profile(folder / "profile.dat", LevelManager({"one"}));
    profile.SetSaveOnDestroy(false);
    profile.musicOn = 0;
    profile.soundOn = 0;
    m_manager->PlayMainTheme();
    m_manager->ApplyProfile(profile);
    EXPECT_FALSE(m_manager->IsMusicEnabled());
    EXPECT_FALSE(m_sounds->is_enabled());
    m_manager->PlaySound(Atom("LevelLost"));
    EXPECT_EQ(Step(), 0) << "neither music nor effects";
    profile.musicOn = 2; // any non-zero byte is set
    profile.soundOn = 1;
    m_manager->ApplyProfile(profile);
    m_manager->PlaySound(Atom("LevelLost"));
    const std::vector<std::int16_t> both = StepSamples();
    EXPECT_EQ(Heard(both), std::vector<std::string>{"LevelLost"});
    EXPECT_NEAR(ToneLevel(both, "LevelLost"), ToneAmplitude(), 2.0);
    double sum = 0.0;
    for (std::int16_t v : both)
        sum += v;
    EXPECT_NEAR(sum / static_cast<double>(both.size()), kMainThemeLevel, 2.0) << "the theme under the effect";
}

// The process-wide sound manager follows the live application's music
// player; with no application every music call only keeps its state.
TEST_F(SoundManagerTest, WithoutAnApplicationMusicCallsOnlyKeepTheirState)
{
    ASSERT_EQ(game::GameApplication::GetInstance(), nullptr);
    Sounds sounds;
    SoundManager manager(sounds, nullptr);
    manager.PlayMainTheme();
    manager.SetMusicVolume(0.25f);
    manager.SuspendMusic(true);
    manager.SetMusicEnabled(false);
    manager.Update(0.02f);
    EXPECT_EQ(manager.GetMusicVolume(), 0.25f);
    EXPECT_EQ(manager.GetSuspendCount(), 1);
    EXPECT_FALSE(manager.IsMusicEnabled());
    EXPECT_EQ(manager.GetAudibleMusicVolume(), 0.0f);
    EXPECT_TRUE(m_music->current_track().empty()) << "the test's player is not the application's";
}

} // namespace
