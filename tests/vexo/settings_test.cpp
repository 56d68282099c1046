/*
 * Checks how vexo::Settings takes its values from an XML resource and how it reports a file it
 * cannot use. Most tests register a document under a name in the fixture's in-memory resources,
 * build a Settings from that name, and look at the resulting flag or the exception. A live
 * Settings is also reachable through GetCurrent, which goes back to null once the object is
 * destroyed. The last test does without the fixture, because default settings read no file.
 */
#include <gtest/gtest.h>

#include "vexo/gluck.h"
#include "vexo/settings.h"
#include "vexo/xml/stream.h"
#include "tests/support/xml_test_support.h"

using vexo::GluckBadResource;
using vexo::Settings;
namespace xml = vexo::xml;

namespace {

// Members are destroyed in reverse order, so the XML service goes down while the in-memory
// resources still exist.
class SettingsTest : public ::testing::Test {
protected:
    xmltest::MemoryResources resources;
    xml::Creator service;
};

} // namespace

TEST_F(SettingsTest, ForceFiltrationFromTheFile)
{
    // Each body is wrapped in a Settings root. A value counts only when both name and element type
    // match: an Int called ForceFiltration leaves the flag false, and an unrelated Float ahead of
    // the Bool does no harm.
    const struct {
        const char* body;
        bool expected;
    } cases[] = {
        {R"(<Bool Name="ForceFiltration" Value="true"/>)", true},
        {R"(<Bool Name="ForceFiltration" Value="1"/>)", true},
        {R"(<Bool Name="ForceFiltration" Value="false"/>)", false},
        {"", false},                                                          // not declared
        {R"(<Int Name="ForceFiltration" Value="1"/>)", false},                // another type
        {R"(<Float Name="Other" Value="2"/><Bool Name="ForceFiltration" Value="TRUE"/>)", true},
    };
    for (const auto& c : cases) {
        // Adding under the same name replaces the earlier document; otherwise the cases after the
        // first would read its value again.
        resources.Add("data/settings.xml", std::string("<Settings>") + c.body + "</Settings>");
        Settings settings("data/settings.xml");
        EXPECT_EQ(settings.ForceFiltration, c.expected) << c.body;
        // The object registers itself as current and is destroyed at the end of each round, so the
        // next round starts with none.
        EXPECT_EQ(Settings::GetCurrent(), &settings);
    }
    EXPECT_EQ(Settings::GetCurrent(), nullptr);
}

TEST_F(SettingsTest, AFileThatDoesNotLoadFailsWithTheSettingsMessage)
{
    const char* documents[] = {
        R"(<Config><Bool Name="ForceFiltration" Value="true"/></Config>)", // wrong root
        R"(<Settings><Bool Name="ForceFiltration" Value="maybe"/></Settings>)",
        R"(<Settings><Setting Name="X" Value="1"/></Settings>)",
        R"(<Settings><Bool Name="ForceFiltration" Value="true">)",         // malformed
        "",
    };
    for (const char* document : documents) {
        resources.Add("data/settings.xml", document);
        // The constructor does the loading, so a refused document leaves no Settings object behind
        // and the checks sit in the handler.
        try {
            Settings settings("data/settings.xml");
            ADD_FAILURE() << "loaded: " << document;
        } catch (const GluckBadResource& e) {
            EXPECT_EQ(e.place, "vexo::Settings::Settings");
            // rfind with position 0 can match only at the start, so this is a prefix test; the
            // rest of the text depends on the document.
            EXPECT_EQ(e.description.rfind("Failed to load Global Settings", 0), 0u) << e.description;
            EXPECT_EQ(e.resource, "data/settings.xml");
        }
    }
    // A name that was never added fails with the same exception type as a document that cannot be
    // read.
    EXPECT_THROW(Settings("data/missing.xml"), GluckBadResource);
}

// A value the reader does not take is named with the file, its line and
// what the element takes, after the settings' own words.
TEST_F(SettingsTest, ARefusedValueIsNamedWithItsLineAndWhatIsAllowed)
{
    // The expected line is that of the element, counted from 1: one newline before the Bool gives
    // 2, two before the Float give 3. The whole text is compared here, so a change to the wording
    // or to the list of allowed values breaks this test.
    const struct {
        const char* document;
        const char* description;
    } cases[] = {
        {"<Settings>\n  <Bool Name=\"ForceFiltration\" Value=\"nope\"/>\n</Settings>",
         "Failed to load Global Settings: data/settings.xml:2: <Bool>: Value \"nope\" is not taken (allowed: one of "
         "false, true, 0.0, 1.0, 0, 1, False, True, FALSE, TRUE)"},
        {"<Settings>\n\n  <Float Name=\"Gamma\" Value=\"2.2x\"/>\n</Settings>",
         "Failed to load Global Settings: data/settings.xml:3: <Float>: Value \"2.2x\" is not taken (allowed: a "
         "number)"},
        {"<Settings>\n  <Setting Name=\"X\" Value=\"1\"/>\n</Settings>",
         "Failed to load Global Settings: data/settings.xml:2: element <Setting> is not taken here"},
    };
    for (const auto& c : cases) {
        resources.Add("data/settings.xml", c.document);
        try {
            Settings settings("data/settings.xml");
            ADD_FAILURE() << "loaded: " << c.document;
        } catch (const GluckBadResource& e) {
            EXPECT_EQ(e.description, c.description);
        }
    }
}

TEST_F(SettingsTest, EncodingsAndHostileDocuments)
{
    resources.Add("utf16.xml", xmltest::ReadTestData("xml/utf16_bom.xml"));
    // The temporary lives until the end of the full expression, long enough for its flag to be
    // read.
    EXPECT_TRUE(Settings("utf16.xml").ForceFiltration);

    resources.Add("bad.xml", xmltest::ReadTestData("xml/malformed_utf8.xml"));
    EXPECT_THROW(Settings("bad.xml"), GluckBadResource);

    resources.Add("entity.xml", xmltest::ReadTestData("xml/external_entity.xml"));
    EXPECT_TRUE(Settings("entity.xml").ForceFiltration);
}

TEST(SettingsDefault, WithoutAFileFiltrationIsOff)
{
    // Becomes current even though no file was loaded.
    Settings settings;
    EXPECT_FALSE(settings.ForceFiltration);
    EXPECT_EQ(Settings::GetCurrent(), &settings);
}
