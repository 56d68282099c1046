// The demo content's sounds: the list names the game's eleven effects, each
// one a short WAVE that opens; the main theme (MPEG audio) and the game
// theme (an XM module) play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "tests/support/sound_test_support.h"
#include "tests/support/tree_paths.h"
#include "vexo/noise/data_source_xm.h"
#include "vexo/noise/music_player.h"
#include "vexo/noise/sounds.h"
#include "vexo/noise/xm/module.h"

namespace {

using vexo::Atom;
using vexo::filesystem::String;
using vexo::noise::create_data_source;
using vexo::noise::DataSource;
using vexo::noise::DataSourceXM;
using vexo::noise::OUTPUT_LEFT;
using vexo::noise::OUTPUT_MONO;
using vexo::noise::Sounds;

// The content folder, whose names start at "data/".
const std::string& Content()
{
    static const std::string root =
        std::filesystem::canonical(std::string(test_support::TestDataFolder()) + "/../../content").string() + "/";
    return root;
}

// File names resolved inside the content folder.
vexo::resource::Manager::Factory ContentFiles()
{
    return [] {
        return vexo::resource::StrictPrefixAdapter::Create(String(Content()), vexo::resource::ProviderFile::Create());
    };
}

TEST(DemoSounds, TheListNamesTheGamesElevenEffectsAndEachOpens)
{
    sound_test::Services services(ContentFiles());
    Sounds sounds;
    sounds.doLoadSoundsFrom(String("data/sounds/sounds.xml"));
    const std::set<std::string> want = {"MonsterCollected", "MonsterEvolved", "PowerUp",       "BubblePop",
                                        "IceMeltdown",      "GroupRemoved",   "LevelComplete", "LevelLost",
                                        "LightningStrike",  "RemoveFailed",   "MonsterDied"};
    std::set<std::string> names;
    for (const auto& [name, entry] : sounds.entries()) {
        names.insert(name.GetName());
        std::unique_ptr<DataSource> source = create_data_source(entry.path);
        ASSERT_NE(source, nullptr) << entry.path;
        EXPECT_TRUE(source->supports(OUTPUT_MONO)) << entry.path;
        EXPECT_EQ(source->frequency(), 22050) << entry.path;
        EXPECT_GT(source->length(), 22050 / 20) << entry.path;
        EXPECT_LT(source->length(), 22050 * 2) << entry.path << ": effects are short";
        ASSERT_NE(sounds.play(name, false), nullptr) << name.GetName();
    }
    EXPECT_EQ(names, want);
}

TEST(DemoSounds, TheThemesPlay)
{
    sound_test::Services services(ContentFiles());
    std::unique_ptr<DataSource> main_theme = create_data_source(String("data/music/main_theme"));
    ASSERT_NE(main_theme, nullptr);
    EXPECT_EQ(main_theme->frequency(), 22050);
    long frames = 0;
    for (int n; (n = main_theme->read(4096)) > 0;)
        frames += n;
    EXPECT_GT(frames, 22050L * 15);

    std::unique_ptr<DataSource> game_theme = create_data_source(String("data/music/game_theme"));
    ASSERT_NE(game_theme, nullptr);
    const auto* module = dynamic_cast<DataSourceXM*>(game_theme.get());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->module().channels, 4);
    // Four patterns of 32 rows, and the last row jumps back to the first
    // order entry: the song never ends, so its stream never breaks to
    // rewind. Two passes read whole.
    const long song = 4L * 32 * 6 * 441;
    frames = 0;
    int loud = 0;
    std::vector<std::int16_t> left(4096);
    while (frames < 2 * song) {
        const int n = game_theme->read(4096);
        ASSERT_EQ(n, 4096) << "at frame " << frames;
        game_theme->get(OUTPUT_LEFT, reinterpret_cast<std::uint8_t*>(left.data()), 2, 16);
        for (int i = 0; i < n; ++i)
            loud += std::abs(left[static_cast<std::size_t>(i)]) > 2000;
        frames += n;
    }
    EXPECT_GT(loud, frames / 10) << "it is heard";
}

// The music as the game plays it: DirectSound on the virtual clock, the
// music player's track, frames of 20 ms.
class DemoMusic : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::dsound_test::SetVirtualClock(true);
        m_services = std::make_unique<sound_test::Services>(ContentFiles());
        m_services->Initialize(sound_test::FakeWindow());
        ASSERT_NE(vexo::noise::hard::directx8::Creator::get_hardware(), nullptr);
        m_music = std::make_unique<vexo::noise::MusicPlayer>(3.0);
    }
    void TearDown() override
    {
        m_music.reset();
        m_sounds.reset();
        m_services.reset();
        platform::dsound_test::SetVirtualClock(false);
    }

    // Plays on for the seconds given and appends what was mixed.
    void PlayOn(double seconds, std::vector<std::int16_t>& mixed)
    {
        for (int frame = 0; frame < int(seconds / 0.02 + 0.5); ++frame) {
            m_music->update(0.02);
            if (m_sounds)
                m_sounds->update(0.02);
            m_services->update(0.02);
            const std::vector<std::int16_t> mix = platform::dsound_test::Advance(441);
            mixed.insert(mixed.end(), mix.begin(), mix.end());
        }
    }

    // The longest run of 10 ms stretches whose every sample is below a
    // tenth of a percent of full scale, after the first heard one (seconds).
    static double LongestPause(const std::vector<std::int16_t>& mixed)
    {
        const std::size_t stretch = 2 * 221;
        int run = 0, longest = 0;
        bool heard = false;
        for (std::size_t at = 0; at + stretch <= mixed.size(); at += stretch) {
            int peak = 0;
            for (std::size_t i = at; i < at + stretch; ++i)
                peak = std::max(peak, std::abs(int(mixed[i])));
            heard = heard || peak >= 33;
            run = heard && peak < 33 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return longest * 0.01;
    }

    // The root mean square of the samples from..to (both channels), in dB
    // of full scale.
    static double RmsDb(const std::vector<std::int16_t>& mixed, std::size_t from, std::size_t to)
    {
        double sum = 0;
        to = std::min(to, mixed.size());
        for (std::size_t i = from; i < to; ++i)
            sum += double(mixed[i]) * mixed[i];
        return to > from && sum > 0 ? 20 * std::log10(std::sqrt(sum / double(to - from)) / 32768.0) : -1000.0;
    }

    // The loudest 50 ms (both channels, in steps of 25 ms), in dB of full
    // scale.
    static double LoudestDb(const std::vector<std::int16_t>& mixed)
    {
        const std::size_t window = 2 * 1102;
        double loudest = -1000.0;
        for (std::size_t at = 0; at + window <= mixed.size(); at += window / 2)
            loudest = std::max(loudest, RmsDb(mixed, at, at + window));
        return loudest;
    }

    static int Peak(const std::vector<std::int16_t>& mixed, std::size_t from, std::size_t to)
    {
        int peak = 0;
        for (std::size_t i = from; i < std::min(to, mixed.size()); ++i)
            peak = std::max(peak, std::abs(int(mixed[i])));
        return peak;
    }

    std::unique_ptr<sound_test::Services> m_services;
    std::unique_ptr<vexo::noise::MusicPlayer> m_music;
    std::unique_ptr<Sounds> m_sounds;
};

TEST_F(DemoMusic, BothThemesRepeatWithoutAPause)
{
    // Two passes and more of each: the main theme lasts 68.6 s, the game
    // theme 15.4 s.
    for (const auto& [track, seconds] : {std::pair{"data/music/main_theme", 72.0}, {"data/music/game_theme", 40.0}}) {
        m_music->play(String(track));
        std::vector<std::int16_t> mixed;
        PlayOn(seconds, mixed);
        EXPECT_LT(LongestPause(mixed), 0.1) << track;
        EXPECT_GT(Peak(mixed, 0, mixed.size()), 4000) << track << " is heard";
        m_music->play(String());
        PlayOn(4.0, mixed); // faded out
    }
}

TEST_F(DemoMusic, EffectsOverTheGameThemeNeverReachFullScale)
{
    m_sounds = std::make_unique<Sounds>();
    m_sounds->doLoadSoundsFrom(String("data/sounds/sounds.xml"));
    std::vector<std::int16_t> mixed;
    m_music->play(String("data/music/game_theme"));
    PlayOn(16.0, mixed);
    ASSERT_GT(Peak(mixed, 0, mixed.size()), 4000) << "the music is heard";
    // Over the music, each effect twice at once (two quick taps): loud, never
    // cut off at full scale.
    for (const auto& [name, entry] : m_sounds->entries()) {
        const std::size_t from = mixed.size();
        ASSERT_NE(m_sounds->play(name, false), nullptr) << name.GetName();
        m_sounds->play(name, false); // (nothing where the sound may not overlap)
        PlayOn(1.5, mixed);
        EXPECT_LT(Peak(mixed, from, mixed.size()), 32767) << name.GetName();
    }
}

// How loud each effect sounds as the game plays it, by the root mean square
// of its loudest 50 ms as mixed (in dB of full scale): the effects stand
// within 3 dB of the set's middle, none far above the others, and the
// refused tap is no louder than the pop of a group taken.
TEST_F(DemoMusic, NoEffectStandsAboveTheOthersAndARefusedTapIsNoLouderThanAPop)
{
    m_sounds = std::make_unique<Sounds>();
    m_sounds->doLoadSoundsFrom(String("data/sounds/sounds.xml"));
    std::map<std::string, double> loudness;
    for (const auto& [name, entry] : m_sounds->entries()) {
        std::vector<std::int16_t> mixed;
        ASSERT_NE(m_sounds->play(name, false), nullptr) << name.GetName();
        PlayOn(1.5, mixed);
        // 50 ms of both channels, in steps of 25 ms.
        const std::size_t window = 2 * 1102;
        double loudest = 0;
        for (std::size_t at = 0; at + window <= mixed.size(); at += window / 2) {
            double sum = 0;
            for (std::size_t i = at; i < at + window; ++i)
                sum += double(mixed[i]) * mixed[i];
            loudest = std::max(loudest, std::sqrt(sum / window) / 32768.0);
        }
        ASSERT_GT(loudest, 0) << name.GetName() << " is heard";
        loudness[name.GetName()] = 20 * std::log10(loudest);
    }
    std::vector<double> levels;
    for (const auto& [name, db] : loudness)
        levels.push_back(db);
    std::sort(levels.begin(), levels.end());
    const double middle = levels[levels.size() / 2];
    for (const auto& [name, db] : loudness)
        EXPECT_LE(std::fabs(db - middle), 3.0) << name << " at " << db << " dBFS, the set's middle " << middle;
    EXPECT_LE(loudness["RemoveFailed"], loudness["GroupRemoved"])
        << "a refused tap at " << loudness["RemoveFailed"] << " dBFS, a group's pop at " << loudness["GroupRemoved"];
}

// How loud the effects stand over the music, as the game mixes them at its
// default volumes (1.0 each): an effect's loudest 50 ms (root mean square,
// both channels) against a theme's loudness over a whole pass. A tap's sound
// is heard clearly over the level's music, about 10 dB above it, not a few
// decibels that the music's loud notes cover; the refused tap, a softer "no"
// by design, still stands 6 dB over. The main theme is as loud as the game
// theme, so the music does not jump when a level starts.
TEST_F(DemoMusic, EffectsStandClearlyAboveTheMusic)
{
    m_sounds = std::make_unique<Sounds>();
    m_sounds->doLoadSoundsFrom(String("data/sounds/sounds.xml"));
    std::map<std::string, double> effects;
    for (const auto& [name, entry] : m_sounds->entries()) {
        std::vector<std::int16_t> mixed;
        ASSERT_NE(m_sounds->play(name, false), nullptr) << name.GetName();
        PlayOn(1.5, mixed);
        effects[name.GetName()] = LoudestDb(mixed);
    }
    m_sounds.reset();
    // A pass of each theme after its fade in: the game theme lasts 15.4 s,
    // the main theme 68.6 s.
    std::map<std::string, double> music;
    for (const auto& [track, seconds] : {std::pair{"data/music/game_theme", 15.4}, {"data/music/main_theme", 68.6}}) {
        std::vector<std::int16_t> mixed;
        m_music->play(String(track));
        PlayOn(4.0, mixed);
        mixed.clear();
        PlayOn(seconds, mixed);
        music[track] = RmsDb(mixed, 0, mixed.size());
        EXPECT_GT(music[track], -30.0) << track << " is heard";
    }
    const double level = music["data/music/game_theme"];
    std::vector<double> over;
    for (const auto& [name, db] : effects) {
        over.push_back(db - level);
        EXPECT_GE(db - level, 6.0) << name << " at " << db << " dBFS, the game theme at " << level << " dBFS";
    }
    std::sort(over.begin(), over.end());
    EXPECT_GE(over[over.size() / 2], 9.0) << "the effects' middle stands " << over[over.size() / 2]
                                          << " dB over the game theme";
    EXPECT_LE(std::fabs(music["data/music/main_theme"] - level), 2.0)
        << "the main theme at " << music["data/music/main_theme"] << " dBFS, the game theme at " << level << " dBFS";
}

// The menus' theme goes somewhere before it comes round again: a minute and
// more, and none of its 17 s stretches (eight bars, as long as the whole theme
// once was) sounds as another does.
TEST(DemoSounds, TheMainThemeIsLongAndDoesNotRepeatWithinAPass)
{
    sound_test::Services services(ContentFiles());
    std::unique_ptr<DataSource> theme = create_data_source(String("data/music/main_theme"));
    ASSERT_NE(theme, nullptr);
    ASSERT_TRUE(theme->supports(OUTPUT_LEFT));
    std::vector<std::int16_t> samples, block(4096);
    for (int n; (n = theme->read(4096)) > 0;) {
        theme->get(OUTPUT_LEFT, reinterpret_cast<std::uint8_t*>(block.data()), 2, 16);
        samples.insert(samples.end(), block.begin(), block.begin() + n);
    }
    const double seconds = double(samples.size()) / theme->frequency();
    EXPECT_GE(seconds, 60.0) << "the main theme lasts " << seconds << " s";
    // Eight bars at 112 beats a minute.
    const std::size_t stretch = std::size_t(32 * 60.0 / 112 * theme->frequency());
    for (std::size_t a = 0; a + 2 * stretch <= samples.size(); a += stretch)
        for (std::size_t b = a + stretch; b + stretch <= samples.size(); b += stretch) {
            double difference = 0, energy = 0;
            for (std::size_t i = 0; i < stretch; ++i) {
                const double x = samples[a + i], y = samples[b + i];
                difference += (x - y) * (x - y);
                energy += x * x + y * y;
            }
            EXPECT_GT(difference, 0.25 * energy) << "the stretches from " << double(a) / theme->frequency() << " s and "
                                                << double(b) / theme->frequency() << " s sound alike";
        }
}

} // namespace
