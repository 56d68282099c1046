// The player profile and its file: a new profile, every field through a save
// and a load, older versions, level blocks longer and shorter than the
// catalogue, damaged files, volumes and play time.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Services/Profile.h"
#include "tests/support/peak_memory.h"
#include "tests/support/profile_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/filesystem/binary_stream.h"

namespace {

using vexo_test::FileBytes;
using vexo_test::PeakMemory;
using vexo_test::ProfileBytes;

double PendingSeconds(const Profile& profile)
{
    return std::chrono::duration<double>(profile.pendingPlayTime).count();
}

// Four levels whose files give the four level types.
class ProfileTest : public testing::Test {
protected:
    ProfileTest()
    {
        m_dir.Write("data/levels/a.xml", vexo_test::LevelFileText("Night"));
        m_dir.Write("data/levels/b.xml", vexo_test::LevelFileText("Underwater"));
        m_dir.Write("data/levels/c.xml", vexo_test::LevelFileText("Air"));
        m_dir.Write("data/levels/d.xml", vexo_test::LevelFileText("Day"));
    }

    std::unique_ptr<Profile> Make(std::vector<std::string> names = {"a", "b", "c", "d"})
    {
        auto profile = std::make_unique<Profile>(m_path, LevelManager(names));
        profile->SetSaveOnDestroy(false);
        return profile;
    }
    void WriteFile(const std::string& bytes) { m_dir.Write("save/profile.dat", bytes); }

    // A version-3 file of the given level records with every field away
    // from its new-profile value.
    static ProfileBytes Full(std::int32_t version, const std::vector<std::int32_t>& types)
    {
        ProfileBytes bytes;
        bytes.Int32(version).Name("Ann").Uint8(1).Uint8(0x5A).Uint8(0).Uint8(2).Int32(7).Uint8(0).Uint64(1234);
        bytes.Int32(static_cast<std::int32_t>(types.size()));
        for (std::size_t k = 0; k < types.size(); ++k)
            bytes.Level(types[k], 0, 0x17);
        return bytes.Uint8(64).Uint8(128).Int32(-1).Int32(5).Uint8(3);
    }

    vexo_test::TempFolder m_dir;
    vexo_test::FolderResources m_resources{m_dir.path().string()};
    std::string m_path = m_dir / "save/profile.dat";
};

TEST_F(ProfileTest, NewProfileTakesItsDefaultsAndSavesFortySixPlusNineBytesALevel)
{
    auto profile = Make();
    EXPECT_EQ(profile->name, "Player");
    EXPECT_EQ(profile->GetMusicVolume(), 1.0f);
    EXPECT_EQ(profile->GetSoundVolume(), 1.0f);
    EXPECT_EQ(profile->soundOn, 1);
    EXPECT_EQ(profile->musicOn, 1);
    EXPECT_EQ(profile->fullscreen, 1);
    EXPECT_EQ(profile->bombHintCount, 0);
    EXPECT_EQ(profile->playTime, 0u);
    EXPECT_EQ(profile->GetLastRatePromptProgress(), -1);
    EXPECT_FALSE(profile->IsRatePromptDisabled());
    EXPECT_FALSE(profile->IsRated());
    EXPECT_FALSE(profile->IsGameCompleted());
    const std::vector<int> types = {1, 2, 3, 0};
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(profile->levels.GetLevelProfile(n).locked, n == 1 ? 0 : 1) << n;
        EXPECT_EQ(profile->levels.GetLevelProfile(n).flags, 0) << n;
        EXPECT_EQ(profile->levels.GetLevelProfile(n).levelType, types[n - 1]) << n;
    }

    ASSERT_TRUE(profile->Save());
    ProfileBytes expected;
    expected.Int32(3).Name("Player").Uint8(0).Uint8(0).Uint8(1).Uint8(1).Int32(0).Uint8(1).Uint64(0).Int32(4);
    expected.Level(1, 0, 0).Level(2, 1, 0).Level(3, 1, 0).Level(0, 1, 0);
    expected.Uint8(255).Uint8(255).Int32(0).Int32(-1).Uint8(0);
    EXPECT_EQ(expected.size(), 46u + 9u * 4u);
    EXPECT_EQ(FileBytes(m_path), expected.str());
}

TEST_F(ProfileTest, EveryFieldRoundTripsAndFlagBytesStayAsStored)
{
    auto profile = Make();
    profile->name = std::string("N\x01\xff", 3);
    profile->bombHintCount = -9;
    profile->SetLastRatePromptProgress(12);
    profile->ratePromptDisabled = -3;
    profile->rated = 0x80;
    profile->playTime = 0x1'0000'0001ull;
    profile->AddPlayTime(2.9f);
    profile->SetMusicVolume(0.25f);
    profile->SetSoundVolume(0.75f);
    profile->gameCompleted = 2;
    profile->soundOn = 0;
    profile->musicOn = 9;
    profile->fullscreen = 0;
    profile->reserved = 0xA5;
    LevelProfile& second = profile->levels.GetLevelProfile(2);
    second.locked = 3;
    second.flags = 0x17;
    second.levelType = 7;
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(profile->playTime, 0x1'0000'0003ull); // 2.9 s pending fold to 2
    EXPECT_NEAR(PendingSeconds(*profile), 0.9, 1e-6) << "the fraction stays pending";

    auto loaded = Make();
    EXPECT_EQ(loaded->name, std::string("N\x01\xff", 3));
    EXPECT_EQ(loaded->bombHintCount, -9);
    EXPECT_EQ(loaded->GetLastRatePromptProgress(), 12);
    EXPECT_TRUE(loaded->IsRatePromptDisabled());
    EXPECT_EQ(loaded->rated, 0x80);
    EXPECT_TRUE(loaded->IsRated());
    EXPECT_EQ(loaded->playTime, 0x1'0000'0003ull);
    EXPECT_EQ(loaded->musicVolume, 63);
    EXPECT_EQ(loaded->soundVolume, 191);
    EXPECT_EQ(loaded->gameCompleted, 2);
    EXPECT_TRUE(loaded->IsGameCompleted());
    EXPECT_EQ(loaded->soundOn, 0);
    EXPECT_EQ(loaded->musicOn, 9);
    EXPECT_EQ(loaded->fullscreen, 0);
    EXPECT_EQ(loaded->reserved, 0xA5);
    for (int n = 1; n <= 4; ++n) {
        const LevelProfile& a = profile->levels.GetLevelProfile(n);
        const LevelProfile& b = loaded->levels.GetLevelProfile(n);
        EXPECT_EQ(b.locked, a.locked) << n;
        EXPECT_EQ(b.flags, a.flags) << n;
        EXPECT_EQ(b.levelType, a.levelType) << n;
        EXPECT_EQ(b.fileName, a.fileName) << n;
    }
    // And the same bytes again.
    const std::string first = FileBytes(m_path);
    ASSERT_TRUE(loaded->Save());
    EXPECT_EQ(FileBytes(m_path), first);
}

TEST_F(ProfileTest, OlderVersionsKeepTheDefaultsOfTheFieldsTheyLackAndNewerReadAsThree)
{
    struct Case {
        std::int32_t version;
        int volume;
        std::int32_t ratePromptDisabled, lastRatePromptProgress, rated;
    };
    for (const Case& c : {Case{1, 255, 0, -1, 0}, Case{2, 64, 0, -1, 0}, Case{3, 64, -1, 5, 3}, Case{4, 64, -1, 5, 3},
                          Case{0x7FFFFFFF, 64, -1, 5, 3}, Case{-5, 255, 0, -1, 0}}) {
        // A shorter file for the older versions would not matter: the
        // fields after the level block are only read for their versions.
        WriteFile(Full(c.version, {0, 1}).str());
        auto profile = Make();
        SCOPED_TRACE(c.version);
        EXPECT_EQ(profile->name, "Ann");
        EXPECT_EQ(profile->playTime, 1234u);
        EXPECT_EQ(profile->reserved, 0x5A);
        EXPECT_EQ(profile->musicOn, 2);
        EXPECT_EQ(profile->musicVolume, c.volume);
        EXPECT_EQ(profile->soundVolume, c.volume == 255 ? 255 : 128);
        EXPECT_EQ(profile->ratePromptDisabled, c.ratePromptDisabled);
        EXPECT_EQ(profile->GetLastRatePromptProgress(), c.lastRatePromptProgress);
        EXPECT_EQ(profile->rated, c.rated);
    }
}

TEST_F(ProfileTest, LevelBlocksLongerOrShorterThanTheCatalogue)
{
    struct Case {
        std::vector<std::int32_t> records;
        std::int32_t count; // as stored; records.size() when -100
        std::vector<std::int32_t> types;
        std::vector<int> locked;
        std::vector<std::int32_t> flags;
    };
    const std::vector<Case> cases = {
        // More records than levels: the surplus is read and dropped.
        {{3, 3, 3, 3, 3, 3}, -100, {3, 3, 3, 3}, {0, 0, 0, 0}, {0x17, 0x17, 0x17, 0x17}},
        // Fewer: the others keep the catalogue's values, types from the files.
        {{0}, -100, {0, 2, 3, 0}, {0, 1, 1, 1}, {0x17, 0, 0, 0}},
        {{}, -100, {1, 2, 3, 0}, {0, 1, 1, 1}, {0, 0, 0, 0}},
        // A negative count is no record; the fields after it follow at once.
        {{}, -7, {1, 2, 3, 0}, {0, 1, 1, 1}, {0, 0, 0, 0}},
        {{}, INT_MIN, {1, 2, 3, 0}, {0, 1, 1, 1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ProfileBytes bytes = Full(3, c.records);
        std::string text = bytes.str();
        if (c.count != -100) {
            const std::size_t at = 28; // version, name, 4 flags, bombHintCount, fullscreen, playTime
            for (int i = 0; i < 4; ++i)
                text[at + i] = static_cast<char>(static_cast<std::uint32_t>(c.count) >> (8 * i));
        }
        WriteFile(text);
        auto profile = Make();
        SCOPED_TRACE(testing::Message() << c.records.size() << " records, count " << c.count);
        for (int n = 1; n <= 4; ++n) {
            const LevelProfile& level = profile->levels.GetLevelProfile(n);
            EXPECT_EQ(level.levelType, c.types[n - 1]) << n;
            EXPECT_EQ(level.locked, c.locked[n - 1]) << n;
            EXPECT_EQ(level.flags, c.flags[n - 1]) << n;
        }
        // The fields after the block stayed in place.
        EXPECT_EQ(profile->musicVolume, 64);
        EXPECT_EQ(profile->soundVolume, 128);
        EXPECT_EQ(profile->GetLastRatePromptProgress(), 5);
        EXPECT_EQ(profile->rated, 3);
    }
}

TEST_F(ProfileTest, NameEndsAtItsFirstZeroByte)
{
    ProfileBytes bytes;
    bytes.Int32(3).Name(std::string("Bo\0b", 4)).Uint8(0).Uint8(0).Uint8(1).Uint8(1).Int32(4);
    WriteFile(bytes.str());
    auto profile = Make();
    EXPECT_EQ(profile->name, "Bo");
    EXPECT_EQ(profile->bombHintCount, 4);

    WriteFile(ProfileBytes().Int32(3).Int32(0).Uint8(1).str());
    EXPECT_EQ(Make()->name, "");
    EXPECT_EQ(Make()->gameCompleted, 1);
}

// A file cut after any byte keeps the file's value of every field it holds
// in full and the new-profile value of every other field.
TEST_F(ProfileTest, FileCutAtEveryByteKeepsTheFieldsItHoldsInFull)
{
    const std::string whole = Full(3, {0, 1, 2, 3, 0}).str();
    // Field ends, in file order.
    const std::size_t nameEnd = 11, flagsEnd = 15, bombEnd = 19, fullscreenEnd = 20, playTimeEnd = 28,
                      blockEnd = 32 + 45, volumesEnd = blockEnd + 2, rateEnd = volumesEnd + 9;
    ASSERT_EQ(whole.size(), rateEnd);
    for (std::size_t length = 0; length <= whole.size(); ++length) {
        WriteFile(whole.substr(0, length));
        auto profile = Make();
        SCOPED_TRACE(length);
        EXPECT_EQ(profile->name, length >= nameEnd ? "Ann" : "Player");
        EXPECT_EQ(profile->gameCompleted, length >= nameEnd + 1 ? 1 : 0);
        EXPECT_EQ(profile->reserved, length >= nameEnd + 2 ? 0x5A : 0);
        EXPECT_EQ(profile->soundOn, length >= nameEnd + 3 ? 0 : 1);
        EXPECT_EQ(profile->musicOn, length >= flagsEnd ? 2 : 1);
        EXPECT_EQ(profile->bombHintCount, length >= bombEnd ? 7 : 0);
        EXPECT_EQ(profile->fullscreen, length >= fullscreenEnd ? 0 : 1);
        EXPECT_EQ(profile->playTime, length >= playTimeEnd ? 1234u : 0u);
        // Records held in full are taken; the others keep the catalogue's.
        for (int n = 1; n <= 4; ++n) {
            const bool held = length >= 32 + 9u * static_cast<std::size_t>(n);
            const LevelProfile& level = profile->levels.GetLevelProfile(n);
            EXPECT_EQ(level.flags, held ? 0x17 : 0) << n;
            EXPECT_EQ(level.levelType, held ? n - 1 : (n == 4 ? 0 : n)) << n;
        }
        EXPECT_EQ(profile->musicVolume, length >= blockEnd + 1 ? 64 : 255);
        EXPECT_EQ(profile->soundVolume, length >= volumesEnd ? 128 : 255);
        EXPECT_EQ(profile->ratePromptDisabled, length >= volumesEnd + 4 ? -1 : 0);
        EXPECT_EQ(profile->GetLastRatePromptProgress(), length >= volumesEnd + 8 ? 5 : -1);
        EXPECT_EQ(profile->rated, length >= rateEnd ? 3 : 0);
    }
}

// Lengths and counts that the file cannot hold cost no memory beyond the
// file: the name is not allocated from its length, the records are read one
// at a time.
TEST_F(ProfileTest, HugeOrNegativeLengthsAndCountsLoadInMemoryBoundedByTheFile)
{
    const std::string tail = ProfileBytes().Uint8(1).Uint8(0).Uint8(1).Uint8(1).Int32(4).str();
    struct Case {
        std::string bytes;
        std::string name;
        std::int32_t bombHintCount;
        std::int32_t firstFlags = 0;
    };
    const std::vector<Case> cases = {
        {ProfileBytes().Int32(3).Int32(INT32_MAX).Bytes("Ann").Bytes(tail).str(), "Player", 0},
        {ProfileBytes().Int32(3).Int32(-1).Bytes("Ann").Bytes(tail).str(), "Player", 0},
        {ProfileBytes().Int32(3).Int32(INT32_MIN).Bytes(tail).str(), "Player", 0},
        {ProfileBytes().Int32(3).Int32(static_cast<std::int32_t>(3 + tail.size() + 1)).Bytes("Ann").Bytes(tail).str(),
         "Player", 0},
        {ProfileBytes().Int32(3).Name("Ann").Bytes(tail).Uint8(0).Uint64(9).Int32(INT32_MAX).Level(1, 0, 0x10).str(),
         "Ann", 4, 0x10},
        {ProfileBytes().Int32(3).Name("Ann").Bytes(tail).Uint8(0).Uint64(9).Int32(INT32_MAX).str(), "Ann", 4},
    };
    const long before = PeakMemory();
    for (const Case& c : cases) {
        WriteFile(c.bytes);
        auto profile = Make();
        EXPECT_EQ(profile->name, c.name);
        EXPECT_EQ(profile->bombHintCount, c.bombHintCount);
        EXPECT_EQ(profile->musicVolume, 255);
        // A record held in full before the file ends is still taken.
        EXPECT_EQ(profile->levels.GetLevelProfile(1).flags, c.firstFlags);
    }
    // Allocating from any of those lengths would take 2 GiB (or 18 GiB of records).
    EXPECT_LT(PeakMemory() - before, 16L << 20);
}

TEST_F(ProfileTest, VolumesClampThenTruncate)
{
    auto profile = Make();
    struct Case {
        float value;
        int stored;
    };
    for (const Case& c : {Case{1.5f, 255}, Case{-0.2f, 0}, Case{0.5f, 127}, Case{1.0f, 255}, Case{0.0f, 0},
                          Case{0.999f, 254}, Case{NAN, 0}}) {
        profile->SetMusicVolume(c.value);
        profile->SetSoundVolume(c.value);
        EXPECT_EQ(profile->musicVolume, c.stored) << c.value;
        EXPECT_EQ(profile->soundVolume, c.stored) << c.value;
        EXPECT_EQ(profile->GetMusicVolume(), static_cast<float>(c.stored) / 255.0f) << c.value;
    }
}

// Whole seconds are folded, and the fraction waits for the next fold: a save
// costs no time played, however often the game saves (a win saves twice in
// a moment).
TEST_F(ProfileTest, TakePlayTimeFoldsWholeSecondsAndKeepsTheFractionPending)
{
    auto profile = Make();
    profile->playTime = 10;
    profile->AddPlayTime(1.4f);
    profile->AddPlayTime(1.5f);
    EXPECT_EQ(profile->TakePlayTime(), 12u);
    EXPECT_NEAR(PendingSeconds(*profile), 0.9, 1e-6);
    profile->AddPlayTime(0.99f);
    EXPECT_EQ(profile->TakePlayTime(), 13u);
    EXPECT_NEAR(PendingSeconds(*profile), 0.89, 1e-6);
    const auto pending = profile->pendingPlayTime;
    for (const float nothing : {-5.0f, 0.0f, std::nanf("")})
        profile->AddPlayTime(nothing);
    EXPECT_EQ(profile->TakePlayTime(), 13u);
    EXPECT_EQ(profile->pendingPlayTime, pending) << "a time below 0, or not a number, adds nothing";
    // Three rounds of 0.9 s, each ended by a save, keep 2 s, and the file
    // holds them.
    profile->playTime = 0;
    profile->pendingPlayTime = {};
    for (int round = 0; round < 3; ++round) {
        profile->AddPlayTime(0.9f);
        ASSERT_TRUE(profile->Save());
    }
    EXPECT_EQ(profile->playTime, 2u);
    EXPECT_EQ(Make()->playTime, 2u);
}

// Every frame counts, to the nanosecond, however long the game plays
// without a save: a day at 60 frames a second is a day (a float sum lost
// 3 % of it), and frames still count once 2^19 s are pending (where a float
// sum stopped counting).
TEST_F(ProfileTest, PlayTimeCountsEveryFrameOfALongSessionWithoutASave)
{
    auto profile = Make();
    const float frame = 1.0f / 60.0f;
    for (int i = 0; i < 86400 * 60; ++i)
        profile->AddPlayTime(frame);
    EXPECT_EQ(profile->TakePlayTime(), 86400u);
    profile->AddPlayTime(524288.0f);
    for (int i = 0; i < 600; ++i)
        profile->AddPlayTime(frame);
    EXPECT_EQ(profile->TakePlayTime(), 86400u + 524288u + 10u);
    EXPECT_LT(PendingSeconds(*profile), 0.01);
}

// A total at or near the most a play time holds stays at its most: a
// stored 2^64 - 1 read from a file and saved after a few seconds of play
// never wraps to those few seconds.
TEST_F(ProfileTest, PlayTimeStaysAtItsMostInsteadOfWrapping)
{
    const struct {
        std::uint64_t stored;
        float pending;
        std::uint64_t folded;
    } cases[] = {
        {UINT64_MAX, 5.5f, UINT64_MAX},
        {UINT64_MAX - 2, 7.0f, UINT64_MAX},
        {UINT64_MAX - 10, 3.0f, UINT64_MAX - 7},
        // The time pending holds 2^63 ns at its most (292 years).
        {1, 1e30f, 1 + 9223372036u},
    };
    for (const auto& c : cases) {
        auto profile = Make();
        profile->playTime = c.stored;
        profile->AddPlayTime(c.pending);
        EXPECT_EQ(profile->TakePlayTime(), c.folded) << c.stored << " + " << c.pending;
    }
    {
        std::string text = Full(3, {1, 2, 3, 0}).str();
        const std::size_t at = 4 + 4 + 3 + 4 + 4 + 1; // version, name "Ann", 4 flags, bombHintCount, fullscreen
        for (std::size_t k = 0; k < 8; ++k)
            text[at + k] = '\xff';
        WriteFile(text);
    }
    auto profile = Make();
    ASSERT_EQ(profile->playTime, UINT64_MAX);
    profile->AddPlayTime(5.0f);
    ASSERT_TRUE(profile->Save());
    EXPECT_EQ(Make()->playTime, UINT64_MAX);
}

TEST(ProfilePaths, TheProfileLivesInTheUsersApplicationDataFolder)
{
    EXPECT_EQ(Profile::GetFolder(), "%local_appdata%/tibbolumo");
    EXPECT_EQ(Profile::GetFilePath(), "%local_appdata%/tibbolumo/profile.dat");
}

} // namespace
