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

namespace vfs = vexo::filesystem;

namespace {

// Sets a few macros of known values for the duration of a test and puts the
// machine's macros back afterwards.
class PathMacros : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& table = vfs::GetMacroTable();
        table.Clear();
        table.Set("%app_path%", "/opt/game/");
        table.Set("%temp_path%", "/tmp/");
        table.Set("%local_appdata%", "/home/u/.local/share");
    }
    void TearDown() override { vfs::Creator restore; }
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
        EXPECT_EQ(vfs::String(c.in).str(), c.out) << "input: " << c.in;
}

// A value is a path as it stands (a folder from the environment may hold a
// "%name%" of its own): the words are replaced in one pass over the text as
// given, and what a value puts in is never read as a word again: not by a
// later word, not by its own, and not when the path is joined, cut or its
// value taken into another word later.
TEST_F(PathMacros, ValuesGoInWholeAndAreNeverExpandedAgain)
{
    auto& table = vfs::GetMacroTable();
    table.Set("%a%", "%b%/x");
    table.Set("%b%", "/root");
    table.Set("%z%", "/z%a%z");
    table.Set("%local_appdata%", "/tmp/t/x%app_path%y/p%local_appdata%q");
    EXPECT_EQ(table.Get("%a%"), "%b%/x") << "a value is kept as it is";
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"x%app_path%y", "x/opt/game/y"},
        {"%a%/y", "%b%/x/y"},               // a later word does not read an earlier one's value
        {"%z%", "/z%a%z"},                  // nor an earlier word a later one's
        {"%b%%a%", "/root%b%/x"},           // each word once, wherever it stands
        {"%a%b%", "%b%/xb%"},               // overlapping words: the first in table order
        {"%local_appdata%/profile.dat", "/tmp/t/x%app_path%y/p%local_appdata%q/profile.dat"},
        {"%app_path%%local_appdata%", "/opt/game/tmp/t/x%app_path%y/p%local_appdata%q"},
        {"%local_appdata%%app_path%", "/tmp/t/x%app_path%y/p%local_appdata%q/opt/game/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vfs::String(c.in).str(), c.out) << "input: " << c.in;

    const std::string folder = "/tmp/t/x%app_path%y/p%local_appdata%q";
    const vfs::String profile("%local_appdata%/tibbolumo");
    EXPECT_EQ((profile / "/profile.dat").str(), folder + "/tibbolumo/profile.dat");
    EXPECT_EQ((profile / "/%temp_path%").str(), folder + "/tibbolumo/tmp/");
    EXPECT_EQ(vfs::String("%local_appdata%/p.dat").WithoutExtension().str(), folder + "/p");
    vfs::SetLocalAppData("TibboLumo");
    EXPECT_EQ(table.Get("%local_appdata%"), folder + "/TibboLumo");
    EXPECT_EQ(vfs::String("%local_appdata%/tibbolumo").str(), folder + "/TibboLumo/tibbolumo");
}

// The folders the environment names (XDG_DATA_HOME, HOME, TMPDIR) are put in
// whole, whatever "%" or "\" they hold (on Linux a backslash is a character
// of a folder's name: "x\y" is not "x/y"), and the application's folder in
// the data folder is one text, whether it is found through the macro or
// without it (the instance lock's place beside the profile's).
TEST_F(PathMacros, FoldersFromTheEnvironmentAreTakenAsTheyStand)
{
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_DATA_HOME", "HOME", "TMPDIR"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value != nullptr, value ? value : ""});
    }
    struct Case {
        const char* dataHome; // nullptr: unset
        const char* home;
        const char* tmp;
        const char* localAppData;
        const char* temp;
    } cases[] = {
        {"/tmp/t/x%app_path%y", "/h", "/tmp/", "/tmp/t/x%app_path%y/TibboLumo", "/tmp/"},
        {"/d/p%local_appdata%q%temp_path%", "/h", "/t%local_appdata%/", "/d/p%local_appdata%q%temp_path%/TibboLumo",
         "/t%local_appdata%/"},
        {nullptr, "/home/%app_name%", "/tmp/%temp_path%%temp_path%", "/home/%app_name%/.local/share/TibboLumo",
         "/tmp/%temp_path%%temp_path%/"},
        {"/tmp/t/x\\y", "/h", "/tmp/", "/tmp/t/x\\y/TibboLumo", "/tmp/"},
        {"/tmp/t/x\\y\\", "/h", "/tmp/a\\b\\", "/tmp/t/x\\y\\/TibboLumo", "/tmp/a\\b\\/"},
        {nullptr, "/home/u\\v", "/t\\mp", "/home/u\\v/.local/share/TibboLumo", "/t\\mp/"},
        {"/", "/h", "/tmp/", "/TibboLumo", "/tmp/"},
        {"//data//home//", "/h", "//tmp//", "/data/home/TibboLumo", "/tmp/"},
    };
    for (const Case& c : cases) {
        if (c.dataHome)
            ::setenv("XDG_DATA_HOME", c.dataHome, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        ::setenv("TMPDIR", c.tmp, 1);
        vfs::GetMacroTable().Clear();
        vfs::RegisterPathMacros();
        vfs::SetLocalAppData("TibboLumo");
        EXPECT_EQ(vfs::GetMacroTable().Get("%local_appdata%"), c.localAppData);
        EXPECT_EQ(vfs::ApplicationDataFolder("TibboLumo"), c.localAppData);
        EXPECT_EQ(vfs::GetMacroTable().Get("%temp_path%"), c.temp);
        EXPECT_EQ(vfs::String("%local_appdata%/tibbolumo/profile.dat").str(),
                  std::string(c.localAppData) + "/tibbolumo/profile.dat");
        EXPECT_EQ((vfs::String("%temp_path%") / "x.tmp").str(), std::string(c.temp) + "x.tmp");
    }
    for (const Saved& s : saved) {
        if (s.set)
            ::setenv(s.name, s.value.c_str(), 1);
        else
            ::unsetenv(s.name);
    }
}

TEST_F(PathMacros, SetLocalAppDataPointsAtTheApplicationFolder)
{
    vfs::SetLocalAppData("tibbolumo");
    EXPECT_EQ(vfs::String("%local_appdata%/profile.dat").str(), "/home/u/.local/share/tibbolumo/profile.dat");
    EXPECT_EQ(vfs::GetMacroTable().Get("%local_appdata%"), "/home/u/.local/share/tibbolumo");
}

TEST_F(PathMacros, SetLocalAppDataKeepsAnUnknownFolderUnknown)
{
    // The machine names no folder for the user's data: the application's
    // name alone would be a folder at the root (or below the working folder).
    vfs::GetMacroTable().Set("%local_appdata%", "");
    vfs::SetLocalAppData("tibbolumo");
    EXPECT_EQ(vfs::GetMacroTable().Get("%local_appdata%"), "");
}

// A user's data folder deeper than MAX_PATH (262 characters and more) is as
// good as any other folder: "%local_appdata%" names it, and does not come out
// empty as if the machine named no folder for the user's data.
TEST_F(PathMacros, ADataFolderDeeperThanMaxPathIsKept)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedValue = saved ? saved : "";
    for (const std::size_t length : {std::size_t(259), std::size_t(262), std::size_t(1000)}) {
        std::string deep = "/tmp/";
        while (deep.size() < length)
            deep += "deepfolder/";
        deep.resize(length);
        if (deep.back() == '/')
            deep.back() = 'x';
        ::setenv("XDG_DATA_HOME", deep.c_str(), 1);
        vfs::RegisterPathMacros();
        EXPECT_EQ(vfs::GetMacroTable().Get("%local_appdata%"), deep) << length;
        vfs::SetLocalAppData("TibboLumo");
        EXPECT_EQ(vfs::String("%local_appdata%/tibbolumo/profile.dat").str(), deep + "/TibboLumo/tibbolumo/profile.dat")
            << length;
    }
    if (saved)
        ::setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(PathMacros, RawTextIsNotNormalisedButExpandMacrosIs)
{
    vfs::String raw = vfs::String::FromRaw("%app_path%\\x");
    EXPECT_EQ(raw.str(), "%app_path%\\x");
    vfs::String assigned;
    assigned = std::string("a//b");
    EXPECT_EQ(assigned.str(), "a//b");
    raw.ExpandMacros();
    EXPECT_EQ(raw.str(), "/opt/game/x");
}

TEST(Path, EqualTextsShareOneEntryThatLeavesThePoolWithItsLastUser)
{
    const std::string text = "Data/pool_probe_4711.png";
    ASSERT_EQ(vfs::String::PoolUseCount(text), -1);
    {
        vfs::String a("Data/pool_probe_4711.png");
        vfs::String b("Data\\pool_probe_4711.png");
        EXPECT_EQ(a, b);
        EXPECT_EQ(&a.str(), &b.str());
        EXPECT_EQ(vfs::String::PoolUseCount(text), 2);
        vfs::String c = a;
        vfs::String d;
        d = c;
        EXPECT_EQ(vfs::String::PoolUseCount(text), 4);
    }
    EXPECT_EQ(vfs::String::PoolUseCount(text), -1);
}

TEST(Path, ConcurrentInternsAndReleasesNeverLoseOrLeakTheEntry)
{
    const std::string text = "shared/concurrent_probe.png";
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                vfs::String a(text);
                vfs::String b = a;
                if (&a.str() != &b.str() || a.str() != text)
                    std::abort();
            }
        });
    }
    vfs::String held(text);
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(vfs::String::PoolUseCount(text), 1);
}

TEST(Path, JoinAppendsTextWithoutSeparator)
{
    const vfs::String data("data");
    EXPECT_EQ((data / "/x").str(), "data/x");
    EXPECT_EQ((data / "x").str(), "datax");
    EXPECT_EQ((vfs::String("data/") / "/x").str(), "data/x");
    vfs::String p("a");
    p /= "\\b";
    EXPECT_EQ(p.str(), "a/b");
}

TEST(Path, WithoutExtensionAndTextHelpers)
{
    EXPECT_EQ(vfs::String("fx.ptc").WithoutExtension().str(), "fx");
    EXPECT_EQ(vfs::String("old.dir/fx").WithoutExtension().str(), "old");
    EXPECT_TRUE(vfs::String("fx").WithoutExtension().empty());

    EXPECT_EQ(vfs::GetFileName("a/b/c.png"), "c.png");
    EXPECT_EQ(vfs::GetFileName("c.png"), "c.png");
    EXPECT_EQ(vfs::GetFileName("a/b/"), "");
    EXPECT_EQ(vfs::GetDirectory("a/b/c.png"), "a/b/");
    EXPECT_EQ(vfs::GetDirectory("c.png"), "");
    EXPECT_EQ(vfs::StripExtension("a.b/c"), "a");
    EXPECT_EQ(vfs::StripExtension("abc"), "");
}

TEST(Path, OrderIsByteWise)
{
    EXPECT_TRUE(vfs::String("B") < vfs::String("a"));
    EXPECT_TRUE(vfs::String("a") < vfs::String("a/"));
    EXPECT_FALSE(vfs::String("a") < vfs::String("a"));
    EXPECT_TRUE(vfs::String("a") < vfs::String("\xC3\xA4")); // bytes above 0x7F sort last
}

std::vector<std::string> Segments(const std::string& text)
{
    std::vector<std::string> out;
    vfs::SegmentIterator it(text);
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
    vfs::String p("old");
    const std::string text = "a\\\\b";
    EXPECT_TRUE(vexo::converter::ParsePath(text.data(), text.data() + text.size(), p));
    EXPECT_EQ(p.str(), "a/b");
    EXPECT_TRUE(vexo::converter::ParsePathString("", p));
    EXPECT_TRUE(p.empty());
}

TEST(Path, MachineMacrosFollowTheLinuxFolders)
{
    vfs::Creator service;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string folder = exe.substr(0, exe.rfind('/') + 1);
    EXPECT_EQ(vfs::String("%app_path%/data.pak").str(), folder + "data.pak");
    EXPECT_EQ(vfs::GetMacroTable().Get("%app_name%"), exe.substr(exe.rfind('/') + 1));

    const char* tmp = std::getenv("TMPDIR");
    std::string temp = (tmp && *tmp) ? tmp : "/tmp/";
    if (temp.back() != '/')
        temp += '/';
    EXPECT_EQ(vfs::String("%temp_path%/x").str(), vfs::Normalize(temp + "x"));

    // The home: $HOME when absolute, else the password database's.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const passwd* user = getpwuid(getuid());
    const std::string homeFolder = (home && *home == '/') ? home : (user && user->pw_dir) ? user->pw_dir : "";
    std::string data = (xdg && *xdg == '/') ? xdg : homeFolder.empty() ? "" : homeFolder + "/.local/share";
    EXPECT_EQ(vfs::GetMacroTable().Get("%local_appdata%"), vfs::Normalize(data));
    EXPECT_TRUE(vfs::GetMacroTable().Has("%common_desktop_path%"));
    EXPECT_EQ(vfs::GetMacroTable().Get("%common_desktop_path%"), ""); // not reported on Linux
}

TEST(Path, BadResourceErrorCarriesTheInternedName)
{
    try {
        throw vexo::GluckBadResource("vexo::xml::Load", "error parsing resource", vfs::String("data\\a.xml"));
    } catch (const vexo::GluckBadResource& bad) {
        EXPECT_EQ(bad.resource, "data/a.xml");
        EXPECT_GE(vfs::String::PoolUseCount("data/a.xml"), 1);
    }
}

} // namespace
