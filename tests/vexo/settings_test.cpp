#include <gtest/gtest.h>

#include "vexo/gluck.h"
#include "vexo/settings.h"
#include "vexo/xml/stream.h"
#include "tests/support/xml_test_support.h"

using vexo::GluckBadResource;
using vexo::Settings;
namespace xml = vexo::xml;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    xmltest::MemoryResources resources;
    xml::Creator service;
};

} // namespace

TEST_F(SettingsTest, ForceFiltrationFromTheFile)
{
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
        resources.Add("data/settings.xml", std::string("<Settings>") + c.body + "</Settings>");
        Settings settings("data/settings.xml");
        EXPECT_EQ(settings.ForceFiltration, c.expected) << c.body;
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
        try {
            Settings settings("data/settings.xml");
            ADD_FAILURE() << "loaded: " << document;
        } catch (const GluckBadResource& e) {
            EXPECT_EQ(e.place, "vexo::Settings::Settings");
            EXPECT_EQ(e.description, "Failed to load Global Settings");
            EXPECT_EQ(e.resource, "data/settings.xml");
        }
    }
    EXPECT_THROW(Settings("data/missing.xml"), GluckBadResource);
}

TEST_F(SettingsTest, EncodingsAndHostileDocuments)
{
    resources.Add("utf16.xml", xmltest::ReadTestData("xml/utf16_bom.xml"));
    EXPECT_TRUE(Settings("utf16.xml").ForceFiltration);

    resources.Add("bad.xml", xmltest::ReadTestData("xml/malformed_utf8.xml"));
    EXPECT_THROW(Settings("bad.xml"), GluckBadResource);

    resources.Add("entity.xml", xmltest::ReadTestData("xml/external_entity.xml"));
    EXPECT_TRUE(Settings("entity.xml").ForceFiltration);
}

TEST(SettingsDefault, WithoutAFileFiltrationIsOff)
{
    Settings settings;
    EXPECT_FALSE(settings.ForceFiltration);
    EXPECT_EQ(Settings::GetCurrent(), &settings);
}
