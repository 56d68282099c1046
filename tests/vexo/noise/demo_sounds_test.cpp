// The demo content's sounds: the list names the game's eleven effects, each
// one a short WAVE that opens; the main theme (MPEG audio) and the game
// theme (an XM module) play.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/sound_test_support.h"
#include "tests/support/tree_paths.h"
#include "vexo/noise/data_source_xm.h"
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
    frames = 0;
    int loud = 0;
    std::vector<std::int16_t> left(4096);
    for (int n; (n = game_theme->read(4096)) > 0;) {
        game_theme->get(OUTPUT_LEFT, reinterpret_cast<std::uint8_t*>(left.data()), 2, 16);
        for (int i = 0; i < n; ++i)
            loud += std::abs(left[static_cast<std::size_t>(i)]) > 2000;
        frames += n;
    }
    EXPECT_EQ(frames, 4L * 32 * 6 * 441) << "four patterns of 32 rows";
    EXPECT_GT(loud, frames / 10) << "it is heard";
    EXPECT_GT(game_theme->read(100), 0) << "and starts again";
}

} // namespace
