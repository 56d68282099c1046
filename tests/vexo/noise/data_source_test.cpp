// create_data_source: the probing order, and a failed file tried again later.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/sound_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tree_paths.h"
#include "vexo/noise/wave_file.h"

namespace {

using vexo::noise::create_data_source;
using vexo::noise::data_source_kinds;
using vexo::noise::DataSource;
using vexo::noise::DataSourceKind;
using vexo::noise::DataSourceWaveFile;

TEST(DataSource, ProbesWaveThenMpegThenModule)
{
    // The count comes back through the reference. The table's order is the probing order, so a
    // wave file is preferred to an .mp3 of the same name.
    int count = 0;
    const DataSourceKind* kinds = data_source_kinds(count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(kinds[0].extension, ".wav");
    EXPECT_STREQ(kinds[1].extension, ".mp3");
    EXPECT_STREQ(kinds[2].extension, ".xm");
    EXPECT_NE(kinds[0].open, nullptr);
}

TEST(DataSource, OpensTheFirstFileThatLoadsAndReleasesFailures)
{
    sound_test::Services services;
    vexo_test::TempFolder folder;
    // The name has no extension; create_data_source adds those of its kinds in turn.
    const vexo::filesystem::String name(folder / "sound");
    EXPECT_EQ(create_data_source(sound_test::Fixture("no_such_sound")), nullptr);
    EXPECT_EQ(create_data_source(sound_test::Fixture("list_first")), nullptr);
    // The registry of loaded wave files does not even exist yet, so neither failure above left an
    // entry behind.
    EXPECT_EQ(DataSourceWaveFile::GetRegistry(), nullptr) << "a file that did not load is not kept";

    // A damaged file is refused; once repaired, the next request loads it.
    std::filesystem::copy_file(std::string(test_support::TestDataFolder()) + "/sound/zero_channels.wav", folder / "sound.wav");
    // This failure must not be remembered under the name, or the repaired file below would be
    // refused as well.
    EXPECT_EQ(create_data_source(name), nullptr);
    // The good file takes the same path; without overwrite_existing, copy_file would throw because
    // the target exists.
    std::filesystem::copy_file(std::string(test_support::TestDataFolder()) + "/sound/tone_u8_mono.wav", folder / "sound.wav",
                               std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<DataSource> source = create_data_source(name);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->length(), 800);
    EXPECT_EQ(source->frequency(), 8000);
}

} // namespace
