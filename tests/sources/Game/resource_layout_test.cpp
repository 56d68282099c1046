// The game's resource layout: the aspect and language folders, and the order
// in which a name is looked up in a package written by the test, then on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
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

// A package and a working folder written by the test, on a 16:9 desktop.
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
        return ResourceLayout::Build(vexo::resource::ProviderZip::Create(vexo::filesystem::String(package)));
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
    folder.Write("data/f0.txt", "plain f0");
    folder.Write("data/plain.txt", "plain");
    vexo_test::WorkingFolder inside(folder.path());

    for (int n = 0; n < 7; ++n)
        EXPECT_EQ(Open(*layout, "data/f" + std::to_string(n) + ".txt"), prefixes[n]) << n;
    // A file on disk only when no package folder has it; strict folders never
    // open a package member by its bare name.
    EXPECT_EQ(Open(*layout, "data/plain.txt"), "plain");
    EXPECT_EQ(Open(*layout, "data/bare.txt"), "(none)");
    EXPECT_EQ(Open(*layout, "data/other.txt"), "(none)");
    // An alias redirects through the same list.
    EXPECT_EQ(Open(*layout, "data/old.txt"), "win32/common/de/");
}

// Alias files in the working folder (anyone who can write where the game is
// started could leave them) never redirect a name, neither one the package
// has nor one only the working folder has; the package's own aliases still
// do, and their targets are looked up as any name.
TEST_F(Lookup, OnlyThePackagesAliasesRedirect)
{
    auto layout = Layout("en", {{"common/data/levels/levels.list", "packaged levels"},
                                {"common/en/data/strings/en.strings", "packaged strings"},
                                {"common/data/splash/logo1.png", "packaged logo"},
                                {"common/data/old.png.alias", "data/splash/logo1.png"},
                                {"common/data/loose.png.alias", "data/only_loose.png"}});
    folder.Write("data/levels/levels.list.alias", "data/planted/levels.list");
    folder.Write("data/strings/en.strings.alias", "data/planted/en.strings");
    folder.Write("data/splash/logo1.png.alias", "data/planted/logo.png");
    folder.Write("data/plain.txt.alias", "data/planted/plain.txt");
    folder.Write("data/old.png.alias", "data/planted/logo.png");
    folder.Write("data/planted/levels.list", "PLANTED");
    folder.Write("data/planted/en.strings", "PLANTED");
    folder.Write("data/planted/logo.png", "PLANTED");
    folder.Write("data/planted/plain.txt", "PLANTED");
    folder.Write("data/plain.txt", "plain");
    folder.Write("data/only_loose.png", "loose");
    vexo_test::WorkingFolder inside(folder.path());

    EXPECT_EQ(Open(*layout, "data/levels/levels.list"), "packaged levels");
    EXPECT_EQ(Open(*layout, "data/strings/en.strings"), "packaged strings");
    EXPECT_EQ(Open(*layout, "data/splash/logo1.png"), "packaged logo");
    EXPECT_EQ(Open(*layout, "data/plain.txt"), "plain");
    EXPECT_EQ(Open(*layout, "data/old.png"), "packaged logo");
    EXPECT_EQ(Open(*layout, "data/loose.png"), "loose");
    EXPECT_TRUE(layout->Resolve(vexo::filesystem::String("data/splash/logo1.png")).empty());
    EXPECT_EQ(layout->Resolve(vexo::filesystem::String("data/plain.txt")).str(), "data/plain.txt");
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
    auto layout =
        ResourceLayout::Build(vexo::resource::ProviderZip::Create(vexo::filesystem::String(folder / "no_such.pak")));
    folder.Write("data/plain.txt", "plain");
    folder.Write("common/data/plain2.txt", "under common");
    vexo_test::WorkingFolder inside(folder.path());
    EXPECT_EQ(Open(*layout, "data/plain.txt"), "plain");
    EXPECT_EQ(Open(*layout, "data/plain2.txt"), "(none)");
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

    {
        std::FILE* junk = std::fopen(missing.c_str(), "wb");
        ASSERT_NE(junk, nullptr);
        std::fputs("not a zip", junk);
        std::fclose(junk);
    }
    ResourceLayout::CreateRootProvider(vexo::filesystem::String(missing));
    ASSERT_TRUE(ResourceLayout::GetPackageFault(path, reason));
    EXPECT_EQ(reason.rfind("Not a readable ZIP: ", 0), 0u) << reason;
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
