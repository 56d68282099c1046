// The advertisement screen on the game's content with a test provider: the
// music silent only for a provider that mutes it, the preloaded atlases
// released while the advertisement runs and loaded again after it, and the
// way back by "Dismiss".
#include "sources/Game/Screens/AdScreen.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_stage_support.h"
#include "sources/Game/Services/AdProvider.h"
#include "sources/Game/Services/AdsManager.h"
#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/Preloader.h"
#include "sources/Game/Services/SoundManager.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "vexo/mp/particle_system.h"

namespace {

using screentest::ScreenStage;

class TestProvider : public AdProvider {
public:
    void Load() override {}
    bool IsReady() override { return true; }
    void Show(Callback done, Callback failed) override
    {
        ++shown;
        m_done = std::move(done);
        m_failed = std::move(failed);
    }
    void Hide() override {}

    void Finish() { m_done(); }
    void Fail() { m_failed(); }

    int shown = 0;

private:
    Callback m_done;
    Callback m_failed;
};

class AdTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(stage.Error(), "");
        AppProfile::Instance().OnRemoteProfile(
            R"({"social": {"store_link": "https://example.org/"},
                "ads": {"loud": {"mutes_music": true}, "quiet": {"mutes_music": false}}})",
            AppProfile::GetRemoteProfileRequest());
        AdsManager::Instance().SetScreenProvider("loud", &provider);
        AdsManager::Instance().SetScreenProvider("quiet", &provider);
        mp::ParticleSystem::create("data/game/");
        Preloader::Create();
        // The game screen's level reads its tutorial's hint scenes, with the
        // game's node types.
        RegisterTutorialNodeTypes();
        stage.Start(screentest::TestFlow("Game"));
        stage.Settle();
    }
    void TearDown() override
    {
        // What a test set up for the game screen goes with it, also when the
        // test stopped half-way: the provider is the fixture's.
        AdsManager::Instance().SetScreenProvider("big", nullptr);
        GameScreen::SetDueProviderQuery(nullptr);
        GameScreen::SetAdProviderSink(nullptr);
        GameScreen::ResetModuleState();
        AdsManager::Instance().SetScreenProvider("loud", nullptr);
        AdsManager::Instance().SetScreenProvider("quiet", nullptr);
        SoundManager::Instance().SetMusicPaused(false);
        stage.root.reset();
        Preloader::Destroy();
        mp::ParticleSystem::destroy();
        UnregisterTutorialNodeTypes();
    }

    // The game raises "Ad" for the provider; one frame switches.
    void EnterAd(const std::string& name)
    {
        AdScreen::SetProvider(name);
        stage.root->GetSwitcher().Exit("Ad");
        stage.Frame(0.01f);
        ASSERT_EQ(stage.Entry(), "Ad");
    }

    ScreenStage stage;
    TestProvider provider;
};

TEST_F(AdTest, MutingProviderSilencesTheMusicWhileItsAdvertisementRuns)
{
    const std::size_t atlases = Preloader::Get()->FrameCount();
    ASSERT_GT(atlases, 0u);
    EnterAd("loud");
    EXPECT_EQ(provider.shown, 1);
    EXPECT_TRUE(stage.Backend<AdScreen>()->IsMusicPaused());
    EXPECT_EQ(SoundManager::Instance().GetSuspendCount(), 1);
    EXPECT_EQ(SoundManager::Instance().GetAudibleMusicVolume(), 0.0f);
    EXPECT_EQ(Preloader::Get()->FrameCount(), 0u) << "atlases released during the advertisement";
    stage.Run(1.0f, 0.1f);
    EXPECT_EQ(stage.Entry(), "Ad") << "the screen waits for the advertisement";

    provider.Finish();
    EXPECT_EQ(Preloader::Get()->FrameCount(), atlases);
    EXPECT_EQ(SoundManager::Instance().GetSuspendCount(), 0);
    stage.Frame(0.01f);
    EXPECT_EQ(stage.Entry(), "Game");
    EXPECT_EQ(provider.shown, 1);
}

TEST_F(AdTest, QuietProviderLeavesTheMusicAlone)
{
    EnterAd("quiet");
    EXPECT_FALSE(stage.Backend<AdScreen>()->IsMusicPaused());
    EXPECT_EQ(SoundManager::Instance().GetSuspendCount(), 0);
    // Another suspension (a pause elsewhere) is not released by its end.
    SoundManager::Instance().SuspendMusic(true);
    provider.Fail(); // failure ends it as completion does
    EXPECT_EQ(SoundManager::Instance().GetSuspendCount(), 1);
    stage.Frame(0.01f);
    EXPECT_EQ(stage.Entry(), "Game");
}

TEST_F(AdTest, ProviderWithoutAdvertiserDismissesAtOnce)
{
    // Settings but no registered provider: the front fails at once.
    AdsManager::Instance().SetScreenProvider("loud", nullptr);
    const std::size_t atlases = Preloader::Get()->FrameCount();
    AdScreen::SetProvider("loud");
    stage.root->GetSwitcher().Exit("Ad");
    stage.Frame(0.01f);
    // The screen came and went within the frame.
    EXPECT_EQ(stage.Entry(), "Game");
    EXPECT_EQ(provider.shown, 0);
    EXPECT_EQ(Preloader::Get()->FrameCount(), atlases);
    EXPECT_EQ(SoundManager::Instance().GetSuspendCount(), 0);
}

TEST_F(AdTest, AnswerAfterTheScreenIsGoneDoesNothing)
{
    EnterAd("quiet");
    stage.root->GetSwitcher().Shutdown();
    provider.Finish(); // the game closed during the advertisement
    EXPECT_EQ(provider.shown, 1);
}

// The game screen's branch for a memory-intensive advertisement: the game
// screen hands the provider over and raises "Ad"; the advertisement screen
// runs it and "Dismiss" brings the same level back without a second one.
TEST_F(AdTest, GameScreenGoesThroughTheAdvertisementScreenAndBackToItsLevel)
{
    Profile::Instance().SetSaveOnDestroy(false);
    AppProfile::Instance().OnRemoteProfile(
        R"({"social": {"store_link": "https://example.org/"},
            "ads": {"big": {"consider_memory_intensive": true, "mutes_music": true}}})",
        AppProfile::GetRemoteProfileRequest());
    AdsManager::Instance().SetScreenProvider("big", &provider);
    GameScreen::ResetModuleState();
    // The profile's catalogue as a fresh start reads it from the game's
    // levels: an earlier test of the program may have given the process-wide
    // profile a catalogue of its own.
    Profile::Instance().levels = LevelManager();
    GameScreen::currentLevel = &LevelManager::Instance().GetLevelProfile(6);
    GameScreen::SetDueProviderQuery([] { return std::string("big"); });
    GameScreen::SetAdProviderSink(&AdScreen::SetProvider);
    stage.root->GetBackendFactory().RegisterBackend<GameScreen>("GameScreen");
    const std::size_t atlases = Preloader::Get()->FrameCount();

    stage.root->GetSwitcher().Exit("RealGame");
    stage.Frame(0.01f);
    ASSERT_TRUE(stage.WaitUntil([&] { return provider.shown == 1; }));
    EXPECT_EQ(stage.Entry(), "RealAd");
    EXPECT_EQ(AdScreen::GetProvider(), "big");
    EXPECT_EQ(provider.shown, 1);
    EXPECT_EQ(Preloader::Get()->FrameCount(), 0u);
    EXPECT_EQ(SoundManager::Instance().GetAudibleMusicVolume(), 0.0f);

    provider.Finish();
    EXPECT_EQ(Preloader::Get()->FrameCount(), atlases);
    ASSERT_TRUE(stage.WaitUntil([&] { return stage.Backend<GameScreen>() && stage.Backend<GameScreen>()->GetLevel(); }));
    EXPECT_EQ(stage.Entry(), "RealGame");
    auto* game = stage.Backend<GameScreen>();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetLevel(), nullptr);
    EXPECT_EQ(game->GetLevel()->GetNumber(), 6) << "the same level";
    EXPECT_EQ(provider.shown, 1) << "no second advertisement";
    EXPECT_FALSE(GameScreen::returningFromAd);
}

} // namespace
