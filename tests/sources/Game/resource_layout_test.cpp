// The game's resource layout: the aspect and language folders, and the order
// in which a name is looked up in a package written by the test, then as a
// file of the program's folder; the working folder counts for nothing.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/user_test_hooks.h"
#include "sources/Game/ResourceLayout.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_builder.h"
#include "vexo/environment.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/provider_zip.h"

namespace {

TEST(ResourceLayout, AspectFolderOfDesktops)
{
    const struct {
        int width, height;
        const char* folder;
    } cases[] = {
        {1920, 1080, "16x9/"},
        {1280, 1024, "5x4/"},
        {1024, 768, "4x3/"},
        {1680, 1050, "16x10/"},
        {1366, 768, "16x9/"},
        {1280, 800, "16x10/"},
        {800, 600, "4x3/"},
        {2560, 1080, "16x9/"},
        {768, 1024, "5x4/"},
        // Exactly as near to 4:3 as to 16:10 in 32-bit floats: the earlier wins.
        {154, 105, "4x3/"},
        // No ratio at all.
        {0, 0, ""},
        {1024, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResourceLayout::AspectFolder(c.width, c.height), c.folder) << c.width << " x " << c.height;
}

TEST(ResourceLayout, AspectFolderFollowsTheDesktop)
{
    platform::win32_test::SetDesktopSize(1680, 1050);
    EXPECT_EQ(ResourceLayout::GetAspectFolder(), "16x10/");
    platform::win32_test::SetDesktopSize(1280, 1024);
    EXPECT_EQ(ResourceLayout::GetAspectFolder(), "5x4/");
    platform::win32_test::SetDesktopSize(0, 0);
}

TEST(ResourceLayout, LanguageFolderOfCodes)
{
    const struct {
        const char* code;
        const char* folder;
    } cases[] = {
        {"de", "de/"},      {"en", "en/"},    {"pt", "br/"},    {"br", "br/"}, {"zh-Hans", "cn/"},
        {"zh-Hant", "cn/"}, {"zh-HK", "zh/"}, {"pt-BR", "pt/"}, {"cn", "cn/"}, {"e", "e/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResourceLayout::LanguageFolder(c.code), c.folder) << c.code;
}

class Language : public EnvironmentImpl {
public:
    explicit Language(std::string code) : m_code(std::move(code)) {}
    std::string GetLanguage() override { return m_code; }

private:
    std::string m_code;
};

// A package and a program folder (app/) written by the test, on a 16:9
// desktop.
class Lookup : public testing::Test {
protected:
    void SetUp() override { platform::win32_test::SetDesktopSize(1920, 1080); }
    void TearDown() override
    {
        platform::win32_test::SetDesktopSize(0, 0);
        EnvironmentImpl::SetInstance(new EnvironmentImpl);
    }

    std::unique_ptr<vexo::resource::ResourceProvider> Layout(const std::string& language,
                                                             const vexo_test::ZipMembers& members)
    {
        EnvironmentImpl::SetInstance(new Language(language));
        const std::string package = folder / "data.pak";
        EXPECT_TRUE(vexo_test::WriteZip(package, members));
        return ResourceLayout::Build(vexo::resource::ProviderZip::Create(vexo::filesystem::String(package)),
                                     folder / "app/");
    }

    // The content of the name as the layout opens it, "(none)" when nothing does.
    static std::string Open(vexo::resource::ResourceProvider& layout, const std::string& name)
    {
        auto resource = layout.Open(vexo::filesystem::String(name));
        if (!resource)
            return "(none)";
        std::string bytes(static_cast<std::size_t>(resource->GetSize()), '\0');
        resource->Read(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        return bytes;
    }

    vexo_test::TempFolder folder;
};

TEST_F(Lookup, FirstFolderThatHasTheNameWins)
{
    // The seven package folders for 16:9 and "de", in lookup order.
    const std::string prefixes[] = {"win32/16x9/",   "win32/de/",  "win32/", "win32/common/de/",
                                    "win32/common/", "common/de/", "common/"};
    // data/fN.txt lies in folders N to 6: folder N must win.
    vexo_test::ZipMembers members;
    for (int n = 0; n < 7; ++n)
        for (int p = n; p < 7; ++p)
            members.push_back({prefixes[p] + "data/f" + std::to_string(n) + ".txt", prefixes[p]});
    members.push_back({"data/bare.txt", "bare name in the package"});
    members.push_back({"win32/4x3/data/other.txt", "other aspect"});
    members.push_back({"win32/fr/data/other.txt", "other language"});
    members.push_back({"common/fr/data/other.txt", "other language"});
    members.push_back({"common/data/old.txt.alias", "data/f3.txt"});
    auto layout = Layout("de", members);
    folder.Write("app/data/f0.txt", "plain f0");
    folder.Write("app/data/plain.txt", "plain");

    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(Open(*layout, "data/f" + std::to_string(n) + ".txt"), prefixes[n]) << n;
    // A file of the program's folder only when no package folder has it, by
    // its name, rooted name or absolute path; strict folders never open a
    // package member by its bare name.
    EXPECT_EQ(Open(*layout, "data/plain.txt"), "plain");
    EXPECT_EQ(Open(*layout, "/data/plain.txt"), "plain");
    EXPECT_EQ(Open(*layout, folder / "app/data/plain.txt"), "plain");
    EXPECT_EQ(Open(*layout, "data/bare.txt"), "(none)");
    EXPECT_EQ(Open(*layout, "data/other.txt"), "(none)");
    // An alias redirects through the same list.
    EXPECT_EQ(Open(*layout, "data/old.txt"), "win32/common/de/");
}

// Nothing in the working folder (a shared folder, /tmp, where anyone may
// leave files named like the game's) counts: neither files the package has
// in other forms (a sound's other format, a picture's alpha companion), nor
// names it lacks, nor alias files; the files of the program's folder do, and
// so do its aliases and the package's, their targets looked up as any name.
// No file outside the program's folder is ever opened.
TEST_F(Lookup, TheWorkingFolderCountsForNothing)
{
    auto layout = Layout("en", {{"common/data/levels/levels.list", "packaged levels"},
                                {"common/en/data/strings/en.strings", "packaged strings"},
                                {"common/data/splash/logo1.png", "packaged logo"},
                                {"common/data/music/main_theme.xm", "packaged theme"},
                                {"common/data/old.png.alias", "data/splash/logo1.png"},
                                {"common/data/installed.png.alias", "data/only_installed.png"}});
    folder.Write("app/data/only_installed.png", "installed");
    folder.Write("app/data/installed.txt.alias", "data/splash/logo1.png");
    const std::string planted[] = {
        "data/levels/levels.list.alias", "data/strings/en.strings.alias", "data/splash/logo1.png.alias",
        "data/old.png.alias",            "data/music/main_theme.wav",     "data/splash/logo1_a.bmp",
        "data/only_loose.png",           "data/planted/logo.png",         "samples/lead_a.wav",
        "data/installed.txt.alias",
    };
    vexo_test::TempFolder working;
    for (const std::string& name : planted)
        working.Write(name, "PLANTED " + name);
    working.Write("data/levels/levels.list.alias", "data/planted/logo.png");
    working.Write("data/splash/logo1.png.alias", "data/planted/logo.png");
    vexo_test::WorkingFolder inside(working.path());
    // Every file the working folder holds, watched for being opened.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(working.path()))
        if (entry.is_directory())
            inotify_add_watch(watch, entry.path().c_str(), IN_OPEN);

    EXPECT_EQ(Open(*layout, "data/levels/levels.list"), "packaged levels");
    EXPECT_EQ(Open(*layout, "data/strings/en.strings"), "packaged strings");
    EXPECT_EQ(Open(*layout, "data/splash/logo1.png"), "packaged logo");
    EXPECT_EQ(Open(*layout, "data/old.png"), "packaged logo");
    EXPECT_EQ(Open(*layout, "data/installed.png"), "installed");
    EXPECT_EQ(Open(*layout, "data/installed.txt"), "packaged logo");
    for (const std::string& name : planted) {
        SCOPED_TRACE(name);
        const std::string bare = name.size() > 6 && name.compare(name.size() - 6, 6, ".alias") == 0
                                     ? name.substr(0, name.size() - 6)
                                     : name;
        if (bare == "data/installed.txt" || bare == "data/old.png" || bare.rfind("data/levels/", 0) == 0 ||
            bare.rfind("data/strings/", 0) == 0 || bare == "data/splash/logo1.png")
            continue; // the package's or the program folder's own, above
        EXPECT_EQ(Open(*layout, bare), "(none)");
        EXPECT_TRUE(layout->Resolve(vexo::filesystem::String(bare)).empty());
        EXPECT_EQ(Open(*layout, "../" + working.path().filename().string() + "/" + bare), "(none)");
        EXPECT_EQ(Open(*layout, working / bare), "(none)");
    }
    EXPECT_TRUE(layout->Resolve(vexo::filesystem::String("data/splash/logo1.png")).empty());
    EXPECT_EQ(layout->Resolve(vexo::filesystem::String("data/only_installed.png")).str(),
              folder / "app/data/only_installed.png");

    std::vector<std::string> opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (!(event->mask & IN_ISDIR) && event->len > 0)
                opened.push_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    EXPECT_TRUE(opened.empty()) << "opened in the working folder: " << ::testing::PrintToString(opened);
}

TEST_F(Lookup, PortugueseUsesTheBrazilianFolder)
{
    auto layout = Layout("pt", {{"common/br/data/strings.txt", "br"},
                                {"common/pt/data/strings.txt", "pt"},
                                {"common/data/strings.txt", "common"}});
    EXPECT_EQ(Open(*layout, "data/strings.txt"), "br");
}

TEST_F(Lookup, WithoutPackageOnlyPlainFiles)
{
    EnvironmentImpl::SetInstance(new Language("de"));
    for (const bool noProvider : {false, true}) {
        SCOPED_TRACE(noProvider ? "no package provider" : "a package that does not open");
        auto layout = ResourceLayout::Build(
            noProvider ? nullptr : vexo::resource::ProviderZip::Create(vexo::filesystem::String(folder / "no_such.pak")),
            folder / "app/");
        folder.Write("app/data/plain.txt", "plain");
        folder.Write("app/data/old.txt.alias", "data/plain.txt");
        folder.Write("app/common/data/plain2.txt", "under common");
        folder.Write("data/loose.txt", "in the working folder");
        vexo_test::WorkingFolder inside(folder.path());
        EXPECT_EQ(Open(*layout, "data/plain.txt"), "plain");
        EXPECT_EQ(Open(*layout, "data/old.txt"), "plain");
        EXPECT_EQ(Open(*layout, "data/plain2.txt"), "(none)");
        EXPECT_EQ(Open(*layout, "data/loose.txt"), "(none)");
    }
}

} // namespace

namespace {

// A start that fails names the package first: missing (where it was looked
// for), not a ZIP, or empty; a package with members in it is no fault.
TEST_F(Lookup, ThePackagesFaultNamesItAndWhereItWasLookedFor)
{
    const std::string missing = folder / "data.pak";
    ResourceLayout::CreateRootProvider(vexo::filesystem::String(missing));
    std::string path, reason;
    ASSERT_TRUE(ResourceLayout::GetPackageFault(path, reason));
    EXPECT_EQ(path, missing);
    EXPECT_EQ(reason, "The game's data package is missing: no data.pak in the program's folder");

    Layout("en", {{"common/data/a.txt", "a"}});
    ResourceLayout::CreateRootProvider(vexo::filesystem::String(missing));
    EXPECT_FALSE(ResourceLayout::GetPackageFault(path, reason)) << reason;

    // A package there that does not read: named as such, with the remedy.
    const std::string whole = folder / "whole.pak";
    ASSERT_TRUE(vexo_test::WriteZip(whole, {{"common/data/a.txt", std::string(4000, 'a')}}));
    const auto size = std::filesystem::file_size(whole);
    const std::string ending = ": reinstall the game";
    const struct {
        const char* name;
        std::function<void()> make;
    } unreadable[] = {
        {"junk", [&] { std::ofstream(missing) << "not a zip"; }},
        {"empty", [&] { std::ofstream{missing}; }},
        {"cut in half",
         [&] {
             std::filesystem::copy_file(whole, missing);
             std::filesystem::resize_file(missing, size / 2);
         }},
        {"a folder", [&] { std::filesystem::create_directory(missing); }},
    };
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(missing);
        c.make();
        ResourceLayout::CreateRootProvider(vexo::filesystem::String(missing));
        ASSERT_TRUE(ResourceLayout::GetPackageFault(path, reason));
        EXPECT_EQ(path, missing);
        EXPECT_EQ(reason.rfind("Not a readable ZIP: ", 0), 0u) << reason;
        EXPECT_TRUE(reason.size() > ending.size() &&
                    reason.compare(reason.size() - ending.size(), ending.size(), ending) == 0)
            << reason;
    }
}

// A package that cannot be opened because the process may open no more
// files (ulimit -n) is no damaged package: the reason names the limit, and
// never tells the player to reinstall the game.
TEST_F(Lookup, APackageNotOpenedForTheLimitOfOpenFilesNamesTheLimit)
{
    const std::string whole = folder / "whole.pak";
    ASSERT_TRUE(vexo_test::WriteZip(whole, {{"common/data/a.txt", "a"}}));
    const std::string said = folder / "said.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The lowest free descriptor is the limit: the package's open fails.
        const int free = dup(0);
        if (free < 0)
            _exit(2);
        close(free);
        rlimit given{};
        if (getrlimit(RLIMIT_NOFILE, &given) != 0)
            _exit(2);
        const rlimit limit{static_cast<rlim_t>(free), given.rlim_max};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(2);
        ResourceLayout::CreateRootProvider(vexo::filesystem::String(whole));
        std::string path, reason;
        const bool fault = ResourceLayout::GetPackageFault(path, reason);
        setrlimit(RLIMIT_NOFILE, &given);
        std::ofstream(said) << (fault ? reason : "no fault");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream file(said);
    const std::string reason((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(reason.rfind("The game's data package could not be opened: ", 0), 0u) << reason;
    EXPECT_NE(reason.find("Too many open files: the process may open no more files: its limit of open files "
                          "(ulimit -n) is "),
              std::string::npos)
        << reason;
    EXPECT_EQ(reason.find("reinstall"), std::string::npos) << reason;
}

} // namespace

namespace {

// A member of the package whose bytes do not match its checksum is named as
// damage to the package, by the name the game reads it by, in one line on
// stderr, once: found by the check the layout starts, before any read, and
// not named again when the game reads it.
TEST_F(Lookup, ADamagedMemberIsNamedAsDamageToThePackageOnce)
{
    EnvironmentImpl::SetInstance(new Language("de"));
    const std::string package = folder / "data.pak";
    std::string font(20000, '\0');
    for (std::size_t i = 0; i < font.size(); ++i)
        font[i] = static_cast<char>("glyph outlines "[i % 15] + i / 997);
    ASSERT_TRUE(vexo_test::WriteZip(package, {{"common/data/fonts/face.ttf", font},
                                              {"common/de/data/strings.txt", "Worte"},
                                              {"common/data/levels/level1.xml", "<Level/>"}}));
    std::vector<char> bytes;
    {
        std::ifstream in(package, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string member = "common/data/fonts/face.ttf";
    auto at = std::search(bytes.begin(), bytes.end(), member.begin(), member.end());
    ASSERT_NE(at, bytes.end());
    at[static_cast<std::ptrdiff_t>(member.size()) + 200] ^= 0x20; // inside its stored bytes (no extra field)
    {
        std::ofstream out(package, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    testing::internal::CaptureStderr();
    auto layout = ResourceLayout::CreateRootProvider(vexo::filesystem::String(package));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ResourceLayout::GetDamagedFiles().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Open(*layout, "data/fonts/face.ttf"), "(none)");
    EXPECT_EQ(Open(*layout, "data/strings.txt"), "Worte");
    EXPECT_EQ(Open(*layout, "data/levels/level1.xml"), "<Level/>");
    layout.reset(); // the check has ended
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ResourceLayout::GetDamagedFiles(), std::vector<std::string>{"data/fonts/face.ttf"});
    EXPECT_EQ(errors, "data.pak is damaged (data/fonts/face.ttf): reinstall the game\n");
    std::string path, reason;
    EXPECT_FALSE(ResourceLayout::GetPackageFault(path, reason)) << reason;
}

} // namespace
