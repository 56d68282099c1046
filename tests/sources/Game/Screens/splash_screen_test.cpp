// The splash screen: which pictures it shows for the files beside the
// program, how long it lasts, the early exit and the one-time preloading.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "menu_stage.h"
#include "sources/Game/Screens/MainMenuIntro.h"
#include "sources/Game/Screens/SplashScreen.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Services/Preloader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tree_paths.h"
#include "vexo/filesystem/string.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using Pictures = std::vector<SplashScreen::Picture>;

// %app_path% points at a temporary program folder for the test.
class SplashFiles : public testing::Test {
protected:
    void SetUp() override
    {
        auto& table = vexo::filesystem::GetMacroTable();
        m_oldAppPath = vexo::filesystem::String("%app_path%").str();
        table.Set("%app_path%", folder / "");
    }
    void TearDown() override { vexo::filesystem::GetMacroTable().Set("%app_path%", m_oldAppPath); }

    std::string App(const std::string& name) { return folder / name; }
    // A real picture under the name (the screen loads what it lists).
    void Picture(const std::string& name)
    {
        std::ifstream in(std::string(test_support::TestDataFolder()) + "/pictures/jpeg_grey.jpg", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        folder.Write(name, bytes.str());
    }

    vexo_test::TempFolder folder;
    std::string m_oldAppPath;
};

const std::pair<std::string, int> kLogo1{"data/splash/logo1", 3};
const std::pair<std::string, int> kLogo2{"data/splash/logo2", 3};

TEST_F(SplashFiles, PicturesFollowTheFilesBesideTheProgram)
{
    EXPECT_EQ(SplashScreen::ListPictures(), (Pictures{kLogo1, kLogo2}));

    folder.Write("fsdata/splash1.jpg", "jpeg");
    EXPECT_EQ(SplashScreen::ListPictures(), (Pictures{{"%app_path%/fsdata/splash1", 1}, kLogo1, kLogo2}));

    // Every optional picture, in showing order.
    for (const char* name : {"logo/1.jpg", "logo/2.jpg", "logo/3.jpg", "fsdata/splash2.jpg"})
        folder.Write(name, "jpeg");
    const Pictures all = SplashScreen::ListPictures();
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0], (std::pair<std::string, int>{"%app_path%/logo/1", 1}));
    EXPECT_EQ(all[3], (std::pair<std::string, int>{"%app_path%/fsdata/splash2", 1}));
    EXPECT_EQ(all[4], (std::pair<std::string, int>{"%app_path%/fsdata/splash1", 1}));
}

TEST_F(SplashFiles, AFileThatCannotBeOpenedCountsAsAbsent)
{
    // A name that exists but leads nowhere: opening it for reading fails.
    folder.Write("fsdata/keep", "");
    ASSERT_EQ(symlink(App("fsdata/missing.jpg").c_str(), App("fsdata/splash1.jpg").c_str()), 0);
    EXPECT_EQ(SplashScreen::ListPictures(), (Pictures{kLogo1, kLogo2}));
}

// The real splash screen over the data package.
class SplashRun : public SplashFiles {
protected:
    void SetUp() override
    {
        SplashFiles::SetUp();
        ClearMainMenuIntroPending();
    }
    // Seconds from activation until the flow left the splash screen.
    float TimeToExit(float dt)
    {
        stage.Start(menutest::FlowStartingAt("data/screens/splash.screen"));
        const float time = stage.Run(30.0f, dt, true);
        EXPECT_EQ(stage.Entry(), "Exit:Next");
        return time;
    }

    menutest::MenuStage stage;
};

TEST_F(SplashRun, TwoLogosLastTenSecondsThenTheIntroIsPending)
{
    const float dt = 0.05f;
    const float time = TimeToExit(dt);
    // The exit is raised at 10.0 s and performed at the next frame.
    EXPECT_GE(time, 10.0f);
    EXPECT_LE(time, 10.0f + 2 * dt + 1e-3f);
    EXPECT_TRUE(IsMainMenuIntroPending());
}

TEST_F(SplashRun, OneOptionalPictureMakesItFifteenSeconds)
{
    Picture("fsdata/splash1.jpg");
    const float dt = 0.05f;
    const float time = TimeToExit(dt);
    EXPECT_GE(time, 15.0f);
    EXPECT_LE(time, 15.0f + 2 * dt + 1e-3f);
}

TEST_F(SplashRun, PicturesStackUnderTheLayouterOneBehindTheOther)
{
    Picture("fsdata/splash1.jpg");
    stage.Start(menutest::FlowStartingAt("data/screens/splash.screen"));
    stage.Frame();
    auto& layouter = stage.Get("RootLayouter");
    std::vector<vexo::lib3d::node::Node*> sprites;
    for (auto* child : layouter.get_children())
        if (child->Name.Get() == vexo::Atom("splash"))
            sprites.push_back(child);
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_FLOAT_EQ(sprites[0]->Z.Get(), 20.0f);
    EXPECT_FLOAT_EQ(sprites[2]->Z.Get(), 22.0f);
    EXPECT_TRUE(sprites[0]->Visibility.Get());
    EXPECT_FALSE(sprites[1]->Visibility.Get());
    // After the fade-in and the first picture's four seconds, the second
    // shows while the first fades.
    stage.Run(5.2f, 0.05f);
    EXPECT_TRUE(sprites[1]->Visibility.Get());
    EXPECT_LT(sprites[0]->Opacity.Get(), 1.0f);
}

TEST_F(SplashRun, NextScreenDuringTheFadeInLeavesAtTheNextFrame)
{
    stage.Start(menutest::FlowStartingAt("data/screens/splash.screen"));
    stage.Run(0.3f, 0.05f);
    ASSERT_EQ(stage.Entry(), "Here");
    ASSERT_LT(stage.Get("RootLayouter").get_top()->Opacity.Get(), 1.0f); // still fading in
    stage.Screen().FindNode("Default")->get_broadcast().broadcast(vexo::Atom("NextScreen"), false);
    EXPECT_TRUE(IsMainMenuIntroPending());
    // The switch itself waits for the next frame.
    EXPECT_NE(dynamic_cast<SplashScreen*>(stage.Screen().GetBackend()), nullptr);
    stage.Frame();
    EXPECT_EQ(stage.Entry(), "Exit:Next");
    EXPECT_EQ(stage.Screen().GetBackend(), nullptr);
}

TEST_F(SplashRun, TheSequenceWaitsWhileTheScreenWaitsForPictures)
{
    // The pictures load late: the game holds the screen back (neither
    // updated nor drawn) while they do, and the window shows nothing.
    bool loading = true;
    game::SetPendingPrecacheSource([&loading] { return loading ? 1 : 0; });
    stage.Start(menutest::FlowStartingAt("data/screens/splash.screen"));
    vexo::lib3d::node::Node& scene = *stage.Get("RootLayouter").get_top();
    const float dt = 0.05f;
    stage.Run(5.0f, dt);
    EXPECT_EQ(stage.Entry(), "Here");
    EXPECT_FLOAT_EQ(scene.Opacity.Get(), 0.0f); // the fade-in has not begun
    EXPECT_EQ(Preloader::Get(), nullptr);       // nor the half second before "LoadResources"

    // Once they are there, the whole fade-in plays.
    loading = false;
    stage.Run(0.4f, dt);
    EXPECT_NEAR(scene.Opacity.Get(), 0.4f, 1e-3f);
    // Pictures loading again (the display was reset) hold it where it is.
    loading = true;
    stage.Run(3.0f, dt);
    EXPECT_NEAR(scene.Opacity.Get(), 0.4f, 1e-3f);
    EXPECT_EQ(Preloader::Get(), nullptr);

    // The rest of the ten seconds plays in the frames the screen is shown.
    loading = false;
    const float time = stage.Run(30.0f, dt, true);
    game::SetPendingPrecacheSource([] { return 0; });
    EXPECT_EQ(stage.Entry(), "Exit:Next");
    EXPECT_NE(Preloader::Get(), nullptr);
    EXPECT_GE(time, 9.6f);
    EXPECT_LE(time, 9.6f + 2 * dt + 1e-3f);
}

TEST_F(SplashRun, LoadResourcesCreatesThePreloaderOnce)
{
    stage.Start(menutest::FlowStartingAt("data/screens/splash.screen"));
    // The scene asks for it half a second after "Start".
    stage.Run(1.0f, 0.05f);
    Preloader* made = Preloader::Get();
    ASSERT_NE(made, nullptr);
    stage.Screen().FindNode("Default")->get_broadcast().broadcast(vexo::Atom("LoadResources"), false);
    EXPECT_EQ(Preloader::Get(), made);
}

// The player skips the splash with the back key (Escape) or a click, at any
// moment: it leaves at the next frame as the scene's "NextScreen" would,
// with the preloaded resources made and the intro pending; the second of two
// skips in one frame changes nothing.
class SplashSkip : public SplashRun {
protected:
    void ExpectSkippedBy(const std::function<void()>& skip)
    {
        Preloader::Destroy();
        stage.Start(menutest::FlowStartingAt("data/screens/splash.screen"));
        stage.Frame(0.05f);
        ASSERT_EQ(stage.Entry(), "Here");
        ASSERT_EQ(Preloader::Get(), nullptr) << "the scene has not asked for it yet";
        skip();
        skip();
        EXPECT_TRUE(IsMainMenuIntroPending());
        EXPECT_NE(Preloader::Get(), nullptr);
        stage.Frame(0.05f);
        EXPECT_EQ(stage.Entry(), "Exit:Next");
    }
};

TEST_F(SplashSkip, EscapeSkipsIt)
{
    ExpectSkippedBy([] { EXPECT_TRUE(HotkeyManager::Instance().EmitBack()); });
}

TEST_F(SplashSkip, AClickSkipsIt)
{
    ExpectSkippedBy([] {
        auto& touches = vexo::input::EventBus<vexo::input::TouchEvent>::Instance();
        vexo::input::TouchEvent press;
        press.phase = vexo::input::TouchEvent::Began;
        touches.Push(press);
        touches.Deliver();
    });
}

} // namespace
