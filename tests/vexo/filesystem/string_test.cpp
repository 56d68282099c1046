#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "vexo/filesystem/creator.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"

namespace fs = vexo::filesystem;

namespace {

// Sets a few macros of known values for the duration of a test and puts the
// machine's macros back afterwards.
class PathMacros : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& table = fs::GetMacroTable();
        table.Clear();
        table.Set("%app_path%", "/opt/game/");
        table.Set("%temp_path%", "/tmp/");
        table.Set("%local_appdata%", "/home/u/.local/share");
    }
    void TearDown() override { fs::Creator restore; }
};

TEST_F(PathMacros, NormalisationCases)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\b//c", "a/b/c"},
        {"a///b", "a/b"},
        {"///x", "//x"},
        {"\\\\server\\share\\f", "//server/share/f"},
        {"%app_path%/data.pak", "/opt/game/data.pak"},
        {"%app_path%%app_path%", "/opt/game/%app_path%"}, // only the first occurrence
        {"%temp_path%/x", "/tmp/x"},
        {"%unknown%/x", "%unknown%/x"},
        {"%local_appdata%/profile.dat", "/home/u/.local/share/profile.dat"},
        {"", ""},
        {"/", "/"},
        {"//", "//"},
        {"Data/A.png", "Data/A.png"}, // case is kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(fs::String(c.in).str(), c.out) << "input: " << c.in;
}

TEST_F(PathMacros, MacroValueIsSearchedByLaterMacrosInNameOrder)
{
    auto& table = fs::GetMacroTable();
    table.Set("%a%", "%b%/x");
    table.Set("%b%", "/root");
    // "%a%" sorts before "%b%", so the value it inserts is expanded by "%b%".
    EXPECT_EQ(fs::String("%a%/y").str(), "/root/x/y");
    // A macro that sorts earlier does not see what a later one inserts.
    table.Set("%z%", "%e%"); // stored before "%e%" exists, so it stays as written
    table.Set("%e%", "/e");
    EXPECT_EQ(fs::String("%z%").str(), "%e%");
}

TEST_F(PathMacros, SetLocalAppDataPointsAtTheApplicationFolder)
{
    fs::SetLocalAppData("tibbolumo");
    EXPECT_EQ(fs::String("%local_appdata%/profile.dat").str(), "/home/u/.local/share/tibbolumo/profile.dat");
    EXPECT_EQ(fs::GetMacroTable().Get("%local_appdata%"), "/home/u/.local/share/tibbolumo");
}

TEST_F(PathMacros, SetLocalAppDataKeepsAnUnknownFolderUnknown)
{
    // The machine names no folder for the user's data: the application's
    // name alone would be a folder at the root (or below the working folder).
    fs::GetMacroTable().Set("%local_appdata%", "");
    fs::SetLocalAppData("tibbolumo");
    EXPECT_EQ(fs::GetMacroTable().Get("%local_appdata%"), "");
}

TEST_F(PathMacros, RawTextIsNotNormalisedButExpandMacrosIs)
{
    fs::String raw = fs::String::FromRaw("%app_path%\\x");
    EXPECT_EQ(raw.str(), "%app_path%\\x");
    fs::String assigned;
    assigned = std::string("a//b");
    EXPECT_EQ(assigned.str(), "a//b");
    raw.ExpandMacros();
    EXPECT_EQ(raw.str(), "/opt/game/x");
}

TEST(Path, EqualTextsShareOneEntryThatLeavesThePoolWithItsLastUser)
{
    const std::string text = "Data/pool_probe_4711.png";
    ASSERT_EQ(fs::String::PoolUseCount(text), -1);
    {
        fs::String a("Data/pool_probe_4711.png");
        fs::String b("Data\\pool_probe_4711.png");
        EXPECT_EQ(a, b);
        EXPECT_EQ(&a.str(), &b.str());
        EXPECT_EQ(fs::String::PoolUseCount(text), 2);
        fs::String c = a;
        fs::String d;
        d = c;
        EXPECT_EQ(fs::String::PoolUseCount(text), 4);
    }
    EXPECT_EQ(fs::String::PoolUseCount(text), -1);
}

TEST(Path, ConcurrentInternsAndReleasesNeverLoseOrLeakTheEntry)
{
    const std::string text = "shared/concurrent_probe.png";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                fs::String a(text);
                fs::String b = a;
                if (&a.str() != &b.str() || a.str() != text)
                    std::abort();
            }
        });
    }
    fs::String held(text);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(fs::String::PoolUseCount(text), 1);
}

TEST(Path, JoinAppendsTextWithoutSeparator)
{
    const fs::String data("data");
    EXPECT_EQ((data / "/x").str(), "data/x");
    EXPECT_EQ((data / "x").str(), "datax");
    EXPECT_EQ((fs::String("data/") / "/x").str(), "data/x");
    fs::String p("a");
    p /= "\\b";
    EXPECT_EQ(p.str(), "a/b");
}

TEST(Path, WithoutExtensionAndTextHelpers)
{
    EXPECT_EQ(fs::String("fx.ptc").WithoutExtension().str(), "fx");
    EXPECT_EQ(fs::String("old.dir/fx").WithoutExtension().str(), "old");
    EXPECT_TRUE(fs::String("fx").WithoutExtension().empty());

    EXPECT_EQ(fs::GetFileName("a/b/c.png"), "c.png");
    EXPECT_EQ(fs::GetFileName("c.png"), "c.png");
    EXPECT_EQ(fs::GetFileName("a/b/"), "");
    EXPECT_EQ(fs::GetDirectory("a/b/c.png"), "a/b/");
    EXPECT_EQ(fs::GetDirectory("c.png"), "");
    EXPECT_EQ(fs::StripExtension("a.b/c"), "a");
    EXPECT_EQ(fs::StripExtension("abc"), "");
}

TEST(Path, OrderIsByteWise)
{
    EXPECT_TRUE(fs::String("B") < fs::String("a"));
    EXPECT_TRUE(fs::String("a") < fs::String("a/"));
    EXPECT_FALSE(fs::String("a") < fs::String("a"));
    EXPECT_TRUE(fs::String("a") < fs::String("\xC3\xA4")); // bytes above 0x7F sort last
}

std::vector<std::string> Segments(const std::string& text)
{
    std::vector<std::string> out;
    fs::SegmentIterator it(text);
    while (it.Next())
        out.push_back(it.Segment());
    return out;
}

TEST(Path, SegmentIteration)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Segments("/a/b/"), (V{"a", "b"}));
    EXPECT_EQ(Segments("c:/x"), (V{"c:", "x"}));
    EXPECT_EQ(Segments("x/y/z.dat"), (V{"x", "y", "z.dat"}));
    EXPECT_EQ(Segments("a"), (V{"a"}));
    EXPECT_EQ(Segments(""), V{});
    EXPECT_EQ(Segments("/"), V{});
}

TEST(Path, ConvertersAcceptEveryText)
{
    fs::String p("old");
    const std::string text = "a\\\\b";
    EXPECT_TRUE(vexo::converter::ParsePath(text.data(), text.data() + text.size(), p));
    EXPECT_EQ(p.str(), "a/b");
    EXPECT_TRUE(vexo::converter::ParsePathString("", p));
    EXPECT_TRUE(p.empty());
}

TEST(Path, MachineMacrosFollowTheLinuxFolders)
{
    fs::Creator service;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string folder = exe.substr(0, exe.rfind('/') + 1);
    EXPECT_EQ(fs::String("%app_path%/data.pak").str(), folder + "data.pak");
    EXPECT_EQ(fs::GetMacroTable().Get("%app_name%"), exe.substr(exe.rfind('/') + 1));

    const char* tmp = std::getenv("TMPDIR");
    std::string temp = (tmp && *tmp) ? tmp : "/tmp/";
    if (temp.back() != '/')
        temp += '/';
    EXPECT_EQ(fs::String("%temp_path%/x").str(), fs::Normalize(temp + "x"));

    // The home: $HOME when absolute, else the password database's.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const passwd* user = getpwuid(getuid());
    const std::string homeFolder = (home && *home == '/') ? home : (user && user->pw_dir) ? user->pw_dir : "";
    std::string data = (xdg && *xdg == '/') ? xdg : homeFolder.empty() ? "" : homeFolder + "/.local/share";
    EXPECT_EQ(fs::GetMacroTable().Get("%local_appdata%"), fs::Normalize(data));
    EXPECT_TRUE(fs::GetMacroTable().Has("%common_desktop_path%"));
    EXPECT_EQ(fs::GetMacroTable().Get("%common_desktop_path%"), ""); // not reported on Linux
}

TEST(Path, BadResourceErrorCarriesTheInternedName)
{
    try {
        throw vexo::GluckBadResource("vexo::xml::Load", "error parsing resource", fs::String("data\\a.xml"));
    } catch (const vexo::GluckBadResource& bad) {
        EXPECT_EQ(bad.resource, "data/a.xml");
        EXPECT_GE(fs::String::PoolUseCount("data/a.xml"), 1);
    }
}

} // namespace
