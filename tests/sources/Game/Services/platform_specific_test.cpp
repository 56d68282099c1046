// The platform settings file: any root, each element optional and counted at
// its first occurrence, "ZephBuild" by presence; a missing or broken file
// gives the defaults; the demo package's own file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sources/Game/Services/PlatformSpecific.h"
#include "tests/support/data_package.h"
#include "tests/support/temp_folder.h"
#include "vexo/filesystem/string.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

struct Settings {
    std::string storeLink;
    std::string webConf;
    bool zephBuild = false;
    std::wstring copyright;
};

// Copies the settings into strings of its own, so the result stays as it was even if another
// document is loaded afterwards.
Settings Current()
{
    const PlatformSpecific& platform = PlatformSpecific::Instance();
    return {platform.GetStoreLinkUrl(), platform.GetWebConfUrl(), platform.IsZephBuild(),
            platform.GetCopyrightNotice()};
}

// Checks all four fields even when one differs, and adds the case name to each message.
void ExpectSettings(const Settings& expected, const std::string& name)
{
    const Settings got = Current();
    EXPECT_EQ(got.storeLink, expected.storeLink) << name;
    EXPECT_EQ(got.webConf, expected.webConf) << name;
    EXPECT_EQ(got.zephBuild, expected.zephBuild) << name;
    EXPECT_EQ(got.copyright, expected.copyright) << name;
}

// The process-wide settings are shared with the other tests: each test
// leaves the defaults behind.
class PlatformSpecificTest : public testing::Test {
protected:
    // An empty text is no document and so puts every setting back to its default. Doing this
    // before the test as well covers settings left by tests that do not use this fixture.
    void SetUp() override { PlatformSpecific::Instance().LoadText(""); }
    void TearDown() override { PlatformSpecific::Instance().LoadText(""); }
};

TEST_F(PlatformSpecificTest, DocumentsGiveTheirSettings)
{
    struct Case {
        const char* name;
        const char* document;
        Settings expected;
    };
    const std::vector<Case> cases = {
        {"all four",
         "<Platform><StoreLink Url='https://example.org/s'/><ZephBuild/>"
         "<CopyrightNotice String='\xC2\xA9 2026 \xC3\x9C'/><WebConf Url='https://example.org/c.json'/></Platform>",
         {"https://example.org/s", "https://example.org/c.json", true, L"\u00A9 2026 \u00DC"}},
        {"any root name", "<whatever><WebConf Url='u'/></whatever>", {"", "u", false, L""}},
        {"first occurrence counts",
         "<P><WebConf Url='first'/><WebConf Url='second'/><StoreLink Url='a'/><StoreLink Url='b'/>"
         "<CopyrightNotice String='one'/><CopyrightNotice String='two'/></P>",
         {"a", "first", false, L"one"}},
        {"a first element without the attribute still counts",
         "<P><StoreLink/><StoreLink Url='b'/></P>", {"", "", false, L""}},
        {"ZephBuild with content", "<P><ZephBuild>no</ZephBuild></P>", {"", "", true, L""}},
        {"only direct children", "<P><Group><StoreLink Url='x'/><ZephBuild/></Group></P>", {"", "", false, L""}},
        {"a processing instruction of the name is no element", "<P><?ZephBuild?><!-- StoreLink --></P>",
         {"", "", false, L""}},
        {"other elements ignored", "<P><Other Url='x'/><StoreLink Url='s'/></P>", {"s", "", false, L""}},
        {"empty root", "<P/>", {"", "", false, L""}},
        {"malformed", "<P><StoreLink Url='s'/>", {"", "", false, L""}},
        {"not XML", "{\"StoreLink\": 1}", {"", "", false, L""}},
        {"empty", "", {"", "", false, L""}},
    };
    for (const Case& c : cases) {
        // A full document first: each reading replaces every setting.
        PlatformSpecific::Instance().LoadText(
            "<P><StoreLink Url='old'/><WebConf Url='old'/><ZephBuild/><CopyrightNotice String='old'/></P>");
        PlatformSpecific::Instance().LoadText(c.document);
        ExpectSettings(c.expected, c.name);
    }
}

TEST_F(PlatformSpecificTest, FilesAreReadAndAMissingOneGivesTheDefaults)
{
    vexo_test::TempFolder folder;
    folder.Write("platform.xml", "<?xml version='1.0'?>\n<Root>\n  <StoreLink Url='https://example.org/x'/>\n"
                                 "  <ZephBuild/>\n</Root>\n");
    // Holds a complete StoreLink start tag before it breaks off, so a reader that kept partial
    // results would show the link.
    folder.Write("broken.xml", "<Root><StoreLink Url='https://example.org/x'>");

    PlatformSpecific::Instance().Load(vexo::filesystem::String(folder / "platform.xml"));
    ExpectSettings({"https://example.org/x", "", true, L""}, "file");

    // Follows a successful load on purpose: the link and the flag from that file have to be
    // cleared, not merely left unset.
    PlatformSpecific::Instance().Load(vexo::filesystem::String(folder / "missing.xml"));
    ExpectSettings({}, "missing file");

    // Loaded again because the missing file has just reset everything; otherwise the broken file
    // would be read over defaults and the check could not tell whether it clears anything.
    PlatformSpecific::Instance().Load(vexo::filesystem::String(folder / "platform.xml"));
    PlatformSpecific::Instance().Load(vexo::filesystem::String(folder / "broken.xml"));
    ExpectSettings({}, "broken file");
}

// The demo's own settings in the data package the build made: a store link,
// our copyright, and no remote settings address (the demo asks no server).
TEST_F(PlatformSpecificTest, TheDataPackageHoldsTheDemoSettings)
{
    // The package is opened directly and its bytes go to LoadText, so this test sets up no
    // resource manager.
    auto package = test_support::DataPackage();
    const auto resource = package->Open(vexo::filesystem::String("data/platform_specific.xml"));
    // Has to end the test on failure, because the resource is dereferenced just below.
    ASSERT_TRUE(resource);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(vexo::resource::ReadAll(*resource, bytes));

    PlatformSpecific::Instance().LoadText(std::string(bytes.begin(), bytes.end()));
    const Settings got = Current();
    // A starts-with test: rfind with position 0 can match only at the very beginning, and returns
    // 0 there or npos otherwise. The rest of the link may change without breaking this.
    EXPECT_EQ(got.storeLink.rfind("https://example.org/", 0), 0u) << got.storeLink;
    EXPECT_EQ(got.webConf, "");
    EXPECT_FALSE(got.zephBuild);
    EXPECT_NE(got.copyright.find(L"TibboLumo"), std::wstring::npos);
}

} // namespace
