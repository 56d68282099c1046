// The main menu over the game's own screen data: the intro once, the volume
// sliders and what they store, the check buttons, the fullscreen look, the
// share texts, the web-site link through the desktop's opener, the logo's
// hover edges and the back key.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/src/controls/check_button.h"
#include "game/src/controls/slider.h"
#include "menu_stage.h"
#include "platform/win32/shell_test_hooks.h"
#include "sources/Game/Services/AppProfile.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Services/PlatformSpecific.h"
#include "sources/Game/Screens/MainMenuIntro.h"
#include "sources/Game/Screens/MainMenuScreen.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SocialApi.h"
#include "sources/Game/Services/SocialManager.h"
#include "sources/Game/Services/SoundManager.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"
#include "vexo/animate/scheduler.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/input/events.h"
#include "vexo/lib3d/node/node_broadcast.h"

namespace {

using vexo::lib3d::node::Node;

class MainMenu : public testing::Test {
protected:
    void SetUp() override
    {
        // The build's platform settings (the store link the share buttons
        // send), as the game's first use reads them from its package: an
        // earlier test in the process may have left others.
        PlatformSpecific::Instance().Load(vexo::filesystem::String("data/platform_specific.xml"));
        Profile& profile = Profile::Instance();
        profile.SetSaveOnDestroy(false);
        m_saved[0] = profile.musicVolume;
        m_saved[1] = profile.soundVolume;
    }
    void TearDown() override
    {
        Profile::Instance().musicVolume = m_saved[0];
        Profile::Instance().soundVolume = m_saved[1];
    }

    // Starts the menu and records the show event its first update sends.
    MainMenuScreen& Open()
    {
        stage.Start(menutest::FlowStartingAt("data/screens/mainmenu.screen"));
        auto& events = stage.Screen().FindNode("Default")->get_broadcast();
        events.subscribe(vexo::Atom("Show"), [this] { shows.push_back("Show"); });
        events.subscribe(vexo::Atom("ShowFromLogo"), [this] { shows.push_back("ShowFromLogo"); });
        // The first update waits while the screen's pictures are precached.
        EXPECT_TRUE(vexo_test::WaitFor("the menu's first update (its show)", [this] { return !shows.empty(); },
                                       [this] { stage.Frame(); }));
        return stage.Backend<MainMenuScreen>();
    }
    game::controls::Slider& Slider(const char* name)
    {
        return *stage.Screen().GetControls()->FindSlider(vexo::Atom(name));
    }
    game::controls::CheckButton& Check(const char* name)
    {
        return *stage.Screen().GetControls()->FindCheckButton(vexo::Atom(name));
    }
    float KnobShare(const char* slider, const char* head)
    {
        return stage.Get(head).Position.Get().x / stage.Get(slider).GetBounds().width;
    }

    menutest::MenuStage stage;
    std::vector<std::string> shows;
    std::uint8_t m_saved[2] = {};
};

TEST_F(MainMenu, TheIntroPlaysOnceAfterStartUp)
{
    SetMainMenuIntroPending();
    Open();
    EXPECT_EQ(shows, std::vector<std::string>{"ShowFromLogo"});
    EXPECT_FALSE(IsMainMenuIntroPending());
    stage.root.reset();
    shows.clear();
    Open();
    EXPECT_EQ(shows, std::vector<std::string>{"Show"});
}

TEST_F(MainMenu, ShowAndIntroBringEveryElementToItsPlace)
{
    for (bool intro : {true, false}) {
        if (intro)
            SetMainMenuIntroPending();
        stage.root.reset();
        Open();
        stage.Run(3.0f);
        EXPECT_FLOAT_EQ(stage.Get("PlayButton").Scale.Get().x, 1.0f) << intro;
        for (const char* name : {"InfoButton", "TibboTitle", "SoundButton", "MailButton"}) {
            Node& node = stage.Get(name);
            const auto* place = node.FindPropertyAs<vexo::math::Vector2<float>>(vexo::Atom("LayoutedPos"));
            ASSERT_NE(place, nullptr) << name;
            EXPECT_FLOAT_EQ(node.Position.Get().y, place->Get().y) << name << " " << intro;
        }
    }
}

TEST_F(MainMenu, OpeningShowsTheStoredVolumeWithoutStoringIt)
{
    Profile::Instance().musicVolume = 7; // about 0.027: below the snap
    Profile::Instance().soundVolume = 128;
    Open();
    EXPECT_EQ(Profile::Instance().musicVolume, 7);
    EXPECT_EQ(Profile::Instance().soundVolume, 128);
    EXPECT_FLOAT_EQ(KnobShare("MusicSlider", "MusicSliderHead"), 0.0f);
    EXPECT_FLOAT_EQ(SoundManager::Instance().GetMusicVolume(), 0.0f);
    EXPECT_NEAR(KnobShare("SoundSlider", "SoundSliderHead"), 128.0f / 255.0f, 1e-5);
    // The knob sits half way up the slider.
    EXPECT_FLOAT_EQ(stage.Get("MusicSliderHead").Position.Get().y, stage.Get("MusicSlider").GetBounds().height * 0.5f);
}

// A volume of 0 crosses its button out: from the stored volume when the
// menu opens, and after each move of the slider; the mark goes once it plays.
TEST_F(MainMenu, AMutedChannelsButtonIsCrossedOut)
{
    Profile::Instance().musicVolume = 7; // plays silent
    Profile::Instance().soundVolume = 128;
    Open();
    EXPECT_TRUE(stage.Get("MusicMuted").Visibility.Get());
    EXPECT_FALSE(stage.Get("SoundMuted").Visibility.Get());
    for (const float value : {0.0f, 0.5f, 0.049f, 1.0f}) {
        auto& sound = Slider("SoundSlider");
        sound.valueSignal(&sound, value);
        EXPECT_EQ(stage.Get("SoundMuted").Visibility.Get(), value < 0.05f) << value;
        auto& music = Slider("MusicSlider");
        music.valueSignal(&music, value);
        EXPECT_EQ(stage.Get("MusicMuted").Visibility.Get(), value < 0.05f) << value;
    }
    // The mark lies over its button, in the button's own frame.
    EXPECT_EQ(stage.Get("SoundMuted").get_parent(), &stage.Get("SoundButton"));
}

TEST_F(MainMenu, MovedSlidersSnapAtTheEndsAndStoreWhatPlays)
{
    Open();
    // The ends snap as far as half the knob reaches along the slider (18 of
    // its 256 pixels), which is further than the 0.05 the snap never goes
    // below.
    const float edge = stage.Get("MusicSliderHead").get_global_bounds().width * 0.5f /
                       stage.Get("MusicSlider").get_global_bounds().width;
    ASSERT_GT(edge, VolumeSlider::kSnap);
    const auto stored = [](float v) { return static_cast<std::uint8_t>(v * 255.0f); };
    struct Case {
        float value;
        float plays;
        std::uint8_t stored;
    } cases[] = {{0.97f, 1.0f, 255},
                 {1.0f - edge + 0.005f, 1.0f, 255},
                 {1.0f - edge - 0.01f, 1.0f - edge - 0.01f, stored(1.0f - edge - 0.01f)},
                 {0.5f, 0.5f, 127},
                 {edge - 0.005f, 0.0f, 0},
                 {edge + 0.01f, edge + 0.01f, stored(edge + 0.01f)}};
    for (const Case& c : cases) {
        auto& music = Slider("MusicSlider");
        music.valueSignal(&music, c.value);
        EXPECT_FLOAT_EQ(SoundManager::Instance().GetMusicVolume(), c.plays) << c.value;
        EXPECT_FLOAT_EQ(KnobShare("MusicSlider", "MusicSliderHead"), c.plays) << c.value;
        EXPECT_EQ(Profile::Instance().musicVolume, c.stored) << c.value;

        auto& sound = Slider("SoundSlider");
        sound.valueSignal(&sound, c.value);
        EXPECT_FLOAT_EQ(SoundManager::Instance().GetSoundVolume(), c.plays) << c.value;
        EXPECT_EQ(Profile::Instance().soundVolume, c.stored) << c.value;
    }
}

TEST_F(MainMenu, CheckButtonsUncheckEachOtherWithoutPingPong)
{
    Open();
    auto& sound = Check("SoundButton");
    auto& music = Check("MusicButton");
    EXPECT_FALSE(sound.IsChecked());
    EXPECT_FALSE(music.IsChecked());
    stage.Click("MusicButton");
    EXPECT_TRUE(music.IsChecked());
    stage.Click("SoundButton");
    EXPECT_TRUE(sound.IsChecked());
    EXPECT_FALSE(music.IsChecked());
    stage.Click("SoundButton");
    EXPECT_FALSE(sound.IsChecked());
    EXPECT_FALSE(music.IsChecked());
    // The panels follow (their scene animations answer "Check"/"Uncheck").
    stage.Click("MusicButton");
    stage.Run(0.5f);
    EXPECT_TRUE(stage.Get("MusicVolume").Visibility.Get());
    EXPECT_FALSE(stage.Get("SoundVolume").Visibility.Get());
}

TEST_F(MainMenu, TheFullscreenButtonShowsTheWindowMode)
{
    MainMenuScreen& menu = Open();
    stage.Run(0.2f);
    EXPECT_EQ(stage.Get("FullscreenOn").Visibility.Get(), Profile::Instance().fullscreen != 0);
    menu.ShowFullscreenState(true);
    stage.Run(0.2f);
    EXPECT_TRUE(stage.Get("FullscreenOn").Visibility.Get());
    menu.ShowFullscreenState(false);
    stage.Run(0.2f);
    EXPECT_FALSE(stage.Get("FullscreenOn").Visibility.Get());
}

class RecordingSocial : public SocialApi {
public:
    void DoShareEmail(const std::string& subject, const std::string& text) override
    {
        calls.push_back("mail|" + subject + "|" + text);
    }
    void DoShareTwitter(const std::string& text, const std::string& link) override
    {
        calls.push_back("twitter|" + text + "|" + link);
    }
    void DoShareFacebook(const std::string& text, const std::string& link) override
    {
        calls.push_back("facebook|" + text + "|" + link);
    }
    std::vector<std::string> calls;
};

TEST_F(MainMenu, ShareButtonsSendThePhrasesWithTheStoreLink)
{
    Open();
    auto* recorder = new RecordingSocial;
    std::unique_ptr<SocialApi> previous = SocialManager::Instance().ReplaceApi(std::unique_ptr<SocialApi>(recorder));
    stage.Click("MailButton");
    stage.Click("TwitterButton");
    stage.Click("FacebookButton");
    const std::string link = AppProfile::Instance().GetStoreLink();
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(
        recorder->calls,
        (std::vector<std::string>{
            "mail|Have a look at TibboLumo|I link candies and pop whole groups of them in TibboLumo. Try it:\n" + link,
            "twitter|Linking candies and popping groups in #TibboLumo!|" + link,
            "facebook|I am playing TibboLumo: link the candies, pop the groups. Join me!|" + link}));
    SocialManager::Instance().ReplaceApi(std::move(previous));
    EXPECT_EQ(GetPhraseUtf8("store_email_title"), "Have a look at TibboLumo");
}

// The menu's notice to the player: its text, while it is shown ("" once it
// has faded away, or before it ever showed).
std::string Notice(menutest::MenuStage& stage)
{
    auto& notice = static_cast<vexo::lib3d::node::Text&>(stage.Get("LinkNotice"));
    if (!notice.Visibility.Get())
        return "";
    std::string text;
    for (wchar_t c : notice.get_text())
        text += static_cast<char>(c); // the English phrases are ASCII
    return text;
}

// A share button pressed where shares reach no one (the base back end, the
// game's own): the player reads so over the menu, until it fades away.
TEST_F(MainMenu, ASharePressedWhereSharesGoNowhereSaysSoOnTheMenu)
{
    Open();
    EXPECT_EQ(Notice(stage), "");
    for (const char* button : {"MailButton", "TwitterButton", "FacebookButton"}) {
        stage.Click(button);
        stage.Run(0.5f);
        EXPECT_EQ(Notice(stage), "Sharing is not available in this version of the game") << button;
        stage.Run(4.0f);
        EXPECT_EQ(Notice(stage), "") << button << ": the notice fades away by itself";
    }
}

// The web-site link: a recording xdg-open first on the PATH, the program
// folder a temporary one.
class WebsiteLink : public MainMenu {
protected:
    void SetUp() override
    {
        MainMenu::SetUp();
        folder.Write("bin/xdg-open",
                     "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" +
                         (folder / "record") + "'\n");
        chmod((folder / "bin/xdg-open").c_str(), 0755);
        const char* path = std::getenv("PATH");
        m_oldPath = path ? path : "";
        setenv("PATH", ((folder / "bin") + ":" + m_oldPath).c_str(), 1);
        auto& table = vexo::filesystem::GetMacroTable();
        m_oldAppPath = vexo::filesystem::String("%app_path%").str();
        table.Set("%app_path%", folder / "app/");
    }
    void TearDown() override
    {
        setenv("PATH", m_oldPath.c_str(), 1);
        vexo::filesystem::GetMacroTable().Set("%app_path%", m_oldAppPath);
        MainMenu::TearDown();
    }
    std::string Opened(MainMenuScreen& menu)
    {
        menu.OnZephButton();
        EXPECT_TRUE(platform::shell_test::WaitForLaunches(10000));
        std::ifstream file(folder / "record");
        std::stringstream text;
        text << file.rdbuf();
        std::remove((folder / "record").c_str());
        return text.str();
    }

    vexo_test::TempFolder folder;
    std::string m_oldPath;
    std::string m_oldAppPath;
};

// Where the link cannot be opened the player is told: no opener at all (no
// xdg-open on the PATH), an opener that finds no browser (xdg-open's status
// 3, known only once it has ended), an address refused.
TEST_F(WebsiteLink, ALinkThatDoesNotOpenIsToldOnTheMenu)
{
    MainMenuScreen& menu = Open();
    folder.Write("app/website.url", "[InternetShortcut]\nURL=https://example.org/\n");
    const std::string told = "The link could not be opened in a web browser";
    auto pressed = [&](const std::string& opener) {
        if (opener.empty())
            std::remove((folder / "bin/xdg-open").c_str());
        else
            folder.Write("bin/xdg-open", opener);
        chmod((folder / "bin/xdg-open").c_str(), 0755);
        stage.Run(5.0f); // any earlier notice has gone
        EXPECT_EQ(Notice(stage), "");
        menu.OnZephButton();
        EXPECT_TRUE(platform::shell_test::WaitForLaunches(10000));
        // The opener's end is told on the main thread.
        vexo::animate::Scheduler::Instance().Run(0.0f);
        stage.Run(0.5f);
        return Notice(stage);
    };
    EXPECT_EQ(pressed("#!/bin/sh\nexit 0\n"), "") << "a browser opened it";
    EXPECT_EQ(pressed("#!/bin/sh\nexit 3\n"), told) << "no browser";
    EXPECT_EQ(pressed("#!/bin/sh\nexit 4\n"), told) << "the browser failed";
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "";
    setenv("PATH", (folder / "bin").c_str(), 1);
    EXPECT_EQ(pressed(""), told) << "no xdg-open";
    setenv("PATH", oldPath.c_str(), 1);
    folder.Write("app/website.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
    EXPECT_EQ(pressed("#!/bin/sh\nexit 0\n"), told) << "an address refused";
}

TEST_F(WebsiteLink, OnlyAWebAddressIsOpenedAsOneArgument)
{
    MainMenuScreen& menu = Open();
    EXPECT_EQ(Opened(menu), ""); // no file
    folder.Write("app/website.url", "[InternetShortcut]\r\nURL=https://example.org/a b;$(reboot)\r\n");
    EXPECT_EQ(Opened(menu), "1\nhttps://example.org/a b;$(reboot)\n");
    folder.Write("app/website.url", "[InternetShortcut]\nURL=file:///etc/passwd\n");
    EXPECT_EQ(Opened(menu), "");
    folder.Write("app/website.url", "[InternetShortcut]\nURL=--help\n");
    EXPECT_EQ(Opened(menu), "");
}

TEST_F(MainMenu, TheLogoHoverHasStrictEdges)
{
    MainMenuScreen& menu = Open();
    Node& button = stage.Get("ZephButton");
    Node& active = stage.Get("ZephButtonA");
    Node& normal = stage.Get("ZephButtonNA");
    const auto g = button.get_global_bounds();
    const auto root = stage.Screen().FindNode("Default")->GetBounds();
    const float centreY = g.y + g.height * 0.5f;
    const auto move = [&](float px, int phase = vexo::input::TouchEvent::Moved) {
        vexo::input::TouchEvent event;
        event.x = (px / root.width - 0.5f) * 2.0f;
        event.y = (0.5f - centreY / root.height) * 2.0f;
        event.phase = phase;
        menu.OnTouch(event);
        return active.Visibility.Get() && !normal.Visibility.Get();
    };
    EXPECT_FALSE(move(g.x)); // the left edge is outside
    EXPECT_TRUE(move(g.x + 1.0f));
    EXPECT_TRUE(move(g.x + g.width - 1.0f));
    EXPECT_FALSE(move(g.x + g.width)); // the right edge too
    EXPECT_TRUE(move(g.x + g.width * 0.5f));
    EXPECT_TRUE(move(g.x - 50.0f, vexo::input::TouchEvent::Began)); // only moves count
}

TEST_F(MainMenu, TheBackKeyIsLeftToOthers)
{
    MainMenuScreen& menu = Open();
    HotkeyEvent event;
    menu.OnBackKey(&event);
    EXPECT_FALSE(event.handled);
    EXPECT_EQ(stage.Entry(), "Here");
}

TEST_F(MainMenu, PlayLeavesThroughGameAfterTheHide)
{
    Open();
    stage.Run(1.0f);
    stage.Click("PlayButton");
    EXPECT_EQ(stage.Entry(), "Here");
    stage.Run(2.0f, 1.0f / 60.0f, true);
    EXPECT_EQ(stage.Entry(), "Exit:Game");
}

} // namespace
