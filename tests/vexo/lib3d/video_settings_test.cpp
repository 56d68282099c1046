// Start-up video settings: the video-settings file, the command line, the
// settings dialog worked through the scripted driver (with a golden picture
// of it), and the fallbacks down to no hardware at all. The hardwares are
// fakes with a Direct3D-like video-mode table, in place of the real ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/dialog_resources.h"
#include "platform/win32/dialog_test_hooks.h"
#include "tests/support/memory_hardware.h"
#include "tests/support/render_support.h"
#include "tests/support/scene_app.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tree_paths.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/video_settings.h"

namespace {

namespace hooks = platform::win32_test;
using scene_app::SceneApp;
using vexo::lib3d::hard::Hardware;
using VideoHardwares = vexo::HardwareManager<Hardware>;

const char* const kWindow = "No (Window mode)";

class FakeHardware : public memory_hardware::MemoryHardware {
public:
    // With windowOwnSize the window mode has one size, 0 x 0 (the window's
    // own), as the Direct3D hardware lists it; else three, as full screen.
    FakeHardware(std::string name, bool starts, bool windowOwnSize = false) : m_name(std::move(name)), m_starts(starts)
    {
        set_attribute_names({"Fullscreen", "ResolutionX", "ResolutionY", "Antialiasing"},
                            {"Yes", "800", "600", "None"});
        for (const char* fullscreen : {kWindow, "Yes"}) {
            std::vector<std::pair<const char*, const char*>> sizes{{"640", "480"}, {"800", "600"}, {"1024", "768"}};
            if (windowOwnSize && fullscreen == kWindow)
                sizes = {{"0", "0"}};
            for (const auto& size : sizes)
                for (const char* antialiasing : {"None", "2x"})
                    add_attribute_table_row({fullscreen, size.first, size.second, antialiasing});
        }
    }
    std::string get_name() override { return m_name; }
    bool initialize(HWND, const vexo::lib3d::hard::AttributeRow& row) override
    {
        started_with = row;
        ++starts;
        return m_starts;
    }
    std::vector<std::string> selected() const { return get_attribute_rows()[get_selected_row()]; }

    vexo::lib3d::hard::AttributeRow started_with;
    int starts = 0;

private:
    std::string m_name;
    bool m_starts;
};

class VideoSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("XDG_DATA_HOME", (data / "").c_str(), 1);
        platform::win32::SetDialogFontPath(std::string(test_support::FontsFolder()) + "/DejaVuSans.ttf");
        platform::win32::RegisterDialogResource(vexo::lib3d::kVideoSettingsDialogId,
                                                vexo::lib3d::VideoSettingsDialog());
        hooks::FlushMessages();
    }
    void TearDown() override
    {
        hooks::SetDialogScript(nullptr);
        ::unsetenv("XDG_DATA_HOME");
        hooks::FlushMessages();
    }

    // The user's video-settings file of the test application.
    void WriteSettings(const std::string& xml) { data.Write("tests/Scene Test/videosettings.ini", xml); }

    // The scene application, remembering the window mode that is given it.
    class RememberingApp : public SceneApp {
    public:
        // As the most derived class it gives the resource service its folder.
        RememberingApp(const std::string& folder, const std::string& commandLine)
            : vexo::resource::Manager::Creator([folder] { return scene_app::FolderThenFiles(folder); }),
              SceneApp(folder, commandLine)
        {}
        std::optional<bool> remembered;

    protected:
        std::optional<bool> remembered_fullscreen() const override { return remembered; }
    };

    // The application with the fakes as its only hardwares.
    struct Run {
        Run(VideoSettings& test, const std::string& commandLine, bool firstStarts = true, bool secondStarts = true,
            bool windowOwnSize = false)
            : first("1: DirectX8 on First", firstStarts, windowOwnSize),
              second("2: DirectX8 on Second", secondStarts),
              app(test.resources.path().string(), commandLine)
        {
            real = VideoHardwares::get_hardwares();
            for (Hardware* hardware : real)
                VideoHardwares::remove_hardware(hardware);
            VideoHardwares::add_hardware(&first);
            VideoHardwares::add_hardware(&second);
        }
        ~Run()
        {
            VideoHardwares::remove_hardware(&second);
            VideoHardwares::remove_hardware(&first);
            for (Hardware* hardware : real)
                VideoHardwares::add_hardware(hardware);
        }
        // The fakes outlive the application, which stops its hardware.
        FakeHardware first;
        FakeHardware second;
        RememberingApp app;
        std::vector<Hardware*> real;
    };

    vexo_test::TempFolder data;
    vexo_test::TempFolder resources;
};

TEST_F(VideoSettings, FileChoosesTheAdapterAndItsRow)
{
    WriteSettings(
        R"x(<VideoSettings Adapter="2: DirectX8 on Second" Fullscreen="No (Window mode)" ResolutionX="1024"/>)x");
    Run run(*this, "");
    run.app.Initialize();
    EXPECT_EQ(run.app.get_hardware(), &run.second);
    EXPECT_EQ(run.second.started_with, (std::vector<std::string>{kWindow, "1024", "768", "None"}));
    EXPECT_EQ(run.first.starts, 0);
}

TEST_F(VideoSettings, RejectedFilesFallBackToTheFirstHardwareThatStarts)
{
    struct Case {
        const char* name;
        std::string xml;
    };
    for (const Case& c :
         {Case{"fullscreen first", R"x(<VideoSettings Fullscreen="Yes" Adapter="2: DirectX8 on Second"/>)x"},
          Case{"unknown adapter", R"x(<VideoSettings Adapter="3: DirectX8 on Gone"/>)x"},
          Case{"wrong root", R"x(<Settings Adapter="2: DirectX8 on Second"/>)x"},
          Case{"child element", R"x(<VideoSettings Adapter="2: DirectX8 on Second"><X/></VideoSettings>)x"},
          Case{"no such value",
               R"x(<VideoSettings Adapter="2: DirectX8 on Second" ResolutionX="1024" Antialiasing="8x"/>)x"},
          Case{"not XML", std::string("\x00\xff<VideoSettings", 16)}, Case{"missing", ""}}) {
        if (*c.name == 'm')
            std::filesystem::remove(data / "tests/Scene Test/videosettings.ini");
        else
            WriteSettings(c.xml);
        Run run(*this, "", false, true);
        run.app.Initialize();
        EXPECT_EQ(run.app.get_hardware(), &run.second) << c.name;
        EXPECT_EQ(run.first.starts, 1) << c.name;
        if (std::string(c.name) == "no such value") { // what came before the rejection stays
            EXPECT_EQ(run.second.selected()[1], "1024");
        }
    }
}

// The file is the user's own, at its path: a file of the same name that the
// resources hold (the path taken as a resource name, inside the game's
// folders or package) is never read instead of it, nor one at the root or
// below the working folder when the machine names no folder for the user's
// data.
TEST_F(VideoSettings, OnlyTheUsersOwnFileIsRead)
{
    const char* const chooseFirst = R"x(<VideoSettings Adapter="1: DirectX8 on First"/>)x";
    const std::string userFile = data / "tests/Scene Test/videosettings.ini";
    resources.Write(userFile.substr(1), chooseFirst);
    resources.Write("Scene Test/videosettings.ini", chooseFirst);
    {
        WriteSettings(R"x(<VideoSettings Adapter="2: DirectX8 on Second"/>)x");
        Run run(*this, "");
        run.app.Initialize();
        EXPECT_EQ(run.app.get_hardware(), &run.second) << "the user's file";
    }
    {
        Run run(*this, "", false, true);
        vexo::filesystem::GetMacroTable().Set("%local_appdata%", "");
        run.app.Initialize();
        EXPECT_EQ(run.app.get_hardware(), &run.second) << "no user folder: the first hardware that starts";
        EXPECT_EQ(run.first.starts, 1);
    }
}

TEST_F(VideoSettings, NoFullscreenOnTheCommandLineYieldsToTheFile)
{
    WriteSettings(R"x(<VideoSettings Adapter="1: DirectX8 on First" Fullscreen="Yes"/>)x");
    Run run(*this, "-window -nofullscreen");
    run.app.Initialize();
    EXPECT_EQ(run.app.get_hardware(), &run.first);
    EXPECT_EQ(run.first.started_with[0], "Yes");
    EXPECT_EQ(run.second.selected()[0], kWindow);
}

TEST_F(VideoSettings, OnlyTheWholeCommandLineSettingsOpensTheDialog)
{
    bool opened = false;
    hooks::SetDialogScript([&opened](HWND dialog) {
        opened = true;
        EndDialog(dialog, IDCANCEL);
    });
    Run run(*this, "-nofullscreen settings");
    run.app.Initialize();
    EXPECT_FALSE(opened);
    EXPECT_EQ(run.app.get_hardware(), &run.first);
    EXPECT_EQ(run.first.started_with[0], kWindow);
}

TEST_F(VideoSettings, NoHardwareThatStartsIsAnError)
{
    Run run(*this, "", false, false);
    try {
        run.app.Initialize();
        FAIL() << "no error";
    } catch (const vexo::Gluck& gluck) {
        EXPECT_EQ(gluck.place, "vexo::lib3d::Application::select_video_settings");
        // Then the platform's reason, when it gave one (not for these stand-ins).
        EXPECT_EQ(gluck.description.rfind("No rendering hardware could be started", 0), 0u) << gluck.description;
    }
    EXPECT_EQ(run.app.get_hardware(), nullptr);
    EXPECT_EQ(run.first.starts, 1);
    EXPECT_EQ(run.second.starts, 1);
}

const char* const kStarter = R"x(<?xml version="1.0" encoding="utf-8"?>
<Starter>
  <dictionary DialogCaption="Réglages vidéo" btnOK="D'accord" btnCancel="Annuler" Adapter="Carte"/>
  <dictionary Fullscreen="Plein écran" ResolutionX="Largeur"/>
  <filter ResolutionX="800|1024" Fullscreen="No (Window mode)"/>
  <hide Antialiasing="None"/>
</Starter>)x";

std::vector<std::string> ColumnNames(const std::vector<vexo::lib3d::hard::AttributeRow>& rows, int column)
{
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row[static_cast<std::size_t>(column)]);
    return out;
}

TEST_F(VideoSettings, DialogShowsTheStarterTextsAndRowsAndCancelKeepsTheFile)
{
    resources.Write("starter.ini", kStarter);
    WriteSettings(R"x(<VideoSettings Adapter="2: DirectX8 on Second" ResolutionX="640"/>)x");
    bool ran = false;
    hooks::SetDialogScript([&](HWND dialog) {
        ran = true;
        char text[64];
        GetWindowTextA(dialog, text, sizeof text);
        EXPECT_STREQ(text, "R\xC3\xA9glages vid\xC3\xA9o");
        EXPECT_EQ(hooks::DescribeItem(dialog, IDOK).text, "D'accord");
        EXPECT_EQ(hooks::DescribeItem(dialog, IDCANCEL).text, "Annuler");
        EXPECT_EQ(hooks::DescribeItem(dialog, 1101).text, "Carte");
        const auto adapters = hooks::DescribeItem(dialog, 1001);
        EXPECT_EQ(adapters.entries, (std::vector<std::string>{"1: DirectX8 on First", "2: DirectX8 on Second"}));
        EXPECT_EQ(adapters.selection, 0);
        EXPECT_TRUE(adapters.enabled);
        // Three rows: the antialiasing row is hidden; an absent key shows the key.
        const char* labels[] = {"Plein \xC3\xA9"
                                "cran",
                                "Largeur", "ResolutionY"};
        for (int row = 0; row < 6; ++row) {
            const auto label = hooks::DescribeItem(dialog, 1102 + row);
            const auto list = hooks::DescribeItem(dialog, 1002 + row);
            EXPECT_EQ(label.visible, row < 3) << row;
            EXPECT_EQ(list.visible, row < 3) << row;
            if (row < 3) {
                EXPECT_EQ(label.text, labels[row]);
            }
        }
        // The first hardware's rows were filtered: one fullscreen choice
        // (a disabled list), two widths.
        const auto fullscreen = hooks::DescribeItem(dialog, 1002);
        EXPECT_EQ(fullscreen.entries, std::vector<std::string>{kWindow});
        EXPECT_FALSE(fullscreen.enabled);
        const auto width = hooks::DescribeItem(dialog, 1003);
        EXPECT_EQ(width.entries, (std::vector<std::string>{"800", "1024"}));
        EXPECT_TRUE(width.enabled);
        EXPECT_EQ(width.text, "800");
        EXPECT_EQ(hooks::DescribeItem(dialog, 1004).text, "600");
        hooks::PressKey(dialog, VK_ESCAPE);
    });
    Run run(*this, "settings");
    run.app.Initialize();
    EXPECT_TRUE(ran);
    // Only the first hardware was filtered.
    for (const std::string& value : ColumnNames(run.first.get_attribute_rows(), 0))
        EXPECT_EQ(value, kWindow);
    for (const std::string& value : ColumnNames(run.first.get_attribute_rows(), 3))
        EXPECT_EQ(value, "None");
    EXPECT_EQ(run.first.get_attribute_rows().size(), 2u);
    EXPECT_EQ(run.second.get_attribute_rows().size(), 12u);
    // Cancel: the file's choice.
    EXPECT_EQ(run.app.get_hardware(), &run.second);
    EXPECT_EQ(run.second.started_with[1], "640");
}

TEST_F(VideoSettings, ChoosingAnotherAdapterCascadesThroughTheRowsAndOkTakesTheChoice)
{
    resources.Write("starter.ini", kStarter);
    WriteSettings(R"x(<VideoSettings Adapter="1: DirectX8 on First"/>)x");
    hooks::SetDialogScript([&](HWND dialog) {
        // The second adapter: its own, unfiltered rows.
        SetFocus(GetDlgItem(dialog, 1001));
        hooks::PressKey(dialog, VK_DOWN);
        EXPECT_EQ(hooks::DescribeItem(dialog, 1002).entries, (std::vector<std::string>{kWindow, "Yes"}));
        EXPECT_EQ(hooks::DescribeItem(dialog, 1002).text, "Yes");
        EXPECT_TRUE(hooks::DescribeItem(dialog, 1002).enabled);
        EXPECT_EQ(hooks::DescribeItem(dialog, 1003).entries, (std::vector<std::string>{"640", "800", "1024"}));
        EXPECT_FALSE(hooks::DescribeItem(dialog, 1005).visible); // hidden for every adapter
        // Window mode, then 1024: the height follows.
        SetFocus(GetDlgItem(dialog, 1002));
        hooks::PressKey(dialog, VK_UP);
        EXPECT_EQ(hooks::DescribeItem(dialog, 1002).text, kWindow);
        SetFocus(GetDlgItem(dialog, 1003));
        hooks::PressKey(dialog, VK_DOWN);
        EXPECT_EQ(hooks::DescribeItem(dialog, 1003).text, "1024");
        EXPECT_EQ(hooks::DescribeItem(dialog, 1004).text, "768");
        EXPECT_EQ(hooks::DescribeItem(dialog, 1004).entries, std::vector<std::string>{"768"});
        EXPECT_FALSE(hooks::DescribeItem(dialog, 1004).enabled);

        const hooks::DialogPixels shown = hooks::ReadDialogPixels(dialog);
        render_support::Pixels pixels;
        pixels.width = shown.width;
        pixels.height = shown.height;
        pixels.values = shown.argb;
        EXPECT_EQ(render_support::CompareGolden(pixels, "video_settings_dialog"), "");
        hooks::PressKey(dialog, VK_RETURN);
    });
    Run run(*this, "settings");
    run.app.Initialize();
    EXPECT_EQ(run.app.get_hardware(), &run.second);
    EXPECT_EQ(run.second.started_with, (std::vector<std::string>{kWindow, "1024", "768", "None"}));
    EXPECT_EQ(run.first.starts, 0);
}

// The window mode the player chose for the start: "-nofullscreen", then the
// file's "Fullscreen" (a file that is read), the last counting; nothing that
// names it leaves the program's own choice.
TEST_F(VideoSettings, TheWindowModeChosenForTheStartIsTold)
{
    struct Case {
        const char* name;
        const char* commandLine;
        std::string file;
        std::optional<bool> chosen;
    };
    for (const Case& c :
         {Case{"nothing", "", "", std::nullopt},
          Case{"a file without the mode", "", R"x(<VideoSettings Adapter="1: DirectX8 on First"/>)x", std::nullopt},
          Case{"-nofullscreen", "-window -nofullscreen", "", false},
          Case{"the file's window", "", R"x(<VideoSettings Adapter="1: DirectX8 on First" Fullscreen="No (Window mode)"/>)x",
               false},
          Case{"the file over -nofullscreen", "-nofullscreen",
               R"x(<VideoSettings Adapter="1: DirectX8 on First" Fullscreen="Yes"/>)x", true},
          Case{"a rejected file", "-nofullscreen",
               R"x(<VideoSettings Adapter="1: DirectX8 on First" Fullscreen="Yes" ResolutionX="7"/>)x", false}}) {
        if (c.file.empty())
            std::filesystem::remove(data / "tests/Scene Test/videosettings.ini");
        else
            WriteSettings(c.file);
        Run run(*this, c.commandLine);
        run.app.Initialize();
        EXPECT_EQ(run.app.get_chosen_fullscreen(), c.chosen) << c.name;
    }
}

// The dialog, in the middle of the screen, opens on the mode the program
// remembers when nothing chose one for the start; in window mode its size
// rows show the window's client size, where the table holds 0 x 0 (the
// window's own size); "No (Window mode)" and OK choose the window, Cancel
// chooses nothing.
TEST_F(VideoSettings, TheDialogOpensCentredOnTheRememberedModeAndOkChoosesTheWindow)
{
    std::filesystem::remove(data / "tests/Scene Test/videosettings.ini");
    hooks::SetDesktopSize(1600, 900);
    struct Case {
        const char* name;
        std::optional<bool> remembered;
        int key; // pressed on the window-mode row before the answer
        int answer;
        const char* shownMode;
        std::optional<bool> chosen;
    };
    for (const Case& c : {Case{"remembered window, OK", false, 0, VK_RETURN, kWindow, false},
                          Case{"remembered fullscreen, window chosen", true, VK_UP, VK_RETURN, "Yes", false},
                          Case{"nothing remembered, fullscreen kept", std::nullopt, 0, VK_RETURN, "Yes", true},
                          Case{"window chosen, then Cancel", true, VK_UP, VK_ESCAPE, "Yes", std::nullopt}}) {
        bool ran = false;
        hooks::SetDialogScript([&](HWND dialog) {
            ran = true;
            RECT at{};
            GetWindowRect(dialog, &at);
            EXPECT_NEAR((at.left + at.right) / 2, 800, 1) << c.name;
            EXPECT_NEAR((at.top + at.bottom) / 2, 450, 1) << c.name;
            EXPECT_EQ(hooks::DescribeItem(dialog, 1002).text, c.shownMode) << c.name;
            SetFocus(GetDlgItem(dialog, 1002));
            if (c.key)
                hooks::PressKey(dialog, c.key);
            if (hooks::DescribeItem(dialog, 1002).text == kWindow) {
                // The window's size (the scene application's 800 x 600), never 0.
                EXPECT_EQ(hooks::DescribeItem(dialog, 1003).entries, std::vector<std::string>{"800"}) << c.name;
                EXPECT_EQ(hooks::DescribeItem(dialog, 1003).text, "800") << c.name;
                EXPECT_EQ(hooks::DescribeItem(dialog, 1004).text, "600") << c.name;
            } else {
                EXPECT_EQ(hooks::DescribeItem(dialog, 1003).text, "800") << c.name;
                EXPECT_EQ(hooks::DescribeItem(dialog, 1003).entries,
                          (std::vector<std::string>{"640", "800", "1024"}))
                    << c.name;
            }
            hooks::PressKey(dialog, c.answer);
        });
        Run run(*this, "settings", true, true, true);
        run.app.remembered = c.remembered;
        run.app.Initialize();
        EXPECT_TRUE(ran) << c.name;
        EXPECT_EQ(run.app.get_chosen_fullscreen(), c.chosen) << c.name;
        if (c.answer == VK_RETURN) {
            EXPECT_EQ(run.first.started_with[0], c.chosen && *c.chosen ? "Yes" : kWindow) << c.name;
        }
    }
    hooks::SetDesktopSize(0, 0);
}

TEST(VideoSettingsText, SplitTextKeepsEveryPiece)
{
    using vexo::lib3d::split_text;
    EXPECT_EQ(split_text("", '|'), std::vector<std::string>{""});
    EXPECT_EQ(split_text("a", '|'), std::vector<std::string>{"a"});
    EXPECT_EQ(split_text("a|b|", '|'), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(split_text("|b", '|'), (std::vector<std::string>{"", "b"}));
}

} // namespace
