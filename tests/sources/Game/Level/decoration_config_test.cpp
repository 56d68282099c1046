// The decoration table: defaults, every child element, colours with three
// or four numbers and malformed ones, merging, ignored elements, lookups,
// and files that do not load.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <memory>
#include <string>

#include "sources/Game/Level/DecorationConfig.h"
#include "tests/support/data_package.h"
#include "tests/support/tree_paths.h"
#include "tests/support/xml_test_support.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

DecorationConfig Parse(const std::string& text)
{
    return DecorationConfig(text.data(), static_cast<int>(text.size()));
}

void ExpectColor(const vexo::Color& c, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

TEST(DecorationConfig, NameOnlyGivesTheDefaults)
{
    const DecorationConfig config = Parse(R"(<Any><Decoration Name="Day"/></Any>)");
    const DecorationDef& def = config.GetDecorationDef(vexo::Atom("Day"));
    EXPECT_EQ(def.background, "data/decorations/main_bg");
    EXPECT_EQ(def.particles, "fx_main_bg");
    ExpectColor(def.ambientColor, 1, 1, 1, 1);
    EXPECT_EQ(def.levelButtonAtlas, "data/levelselect/buttons.atlas");
    EXPECT_EQ(def.levelButtonFrame, "day_button");
    EXPECT_EQ(def.disabledLevelButtonAtlas, "data/levelselect/buttons.atlas");
    EXPECT_EQ(def.disabledLevelButtonFrame, "day_button_disabled");
    ExpectColor(def.levelButtonTextColor, 1, 1, 1, 1);
    ExpectColor(def.disabledLevelButtonTextColor, 0.85f, 0.85f, 0.85f, 1);
    EXPECT_EQ(def.disabledLevelButtonTextColor.g, 0.85000002f); // the 32-bit 0.85
}

TEST(DecorationConfig, ReadsEveryChildElement)
{
    const DecorationConfig config = Parse(R"(<Decorations>
      <Decoration Name="Night">
        <Background Value="bg/night"/>
        <Particles Value="fx_night"/>
        <AmbientColor Value="0.2 0.3 0.4"/>
        <LevelButton Frame="night_button"/>
        <DisabledLevelButton Atlas="a.atlas" Frame="off"/>
        <LevelButtonTextColor Value="0.2 0.3 0.4 0.5"/>
        <DisabledLevelButtonTextColor Value="0.1 0.2 junk 0.7"/>
        <Background Value="ignored: only the first counts"/>
        <Decoration Name="Nested"/>
      </Decoration>
      <Other><Decoration Name="Deep"/></Other>
    </Decorations>)");
    const DecorationDef& def = config.GetDecorationDef(vexo::Atom("Night"));
    EXPECT_EQ(def.background, "bg/night");
    EXPECT_EQ(def.particles, "fx_night");
    ExpectColor(def.ambientColor, 0.2f, 0.3f, 0.4f, 1.0f);
    EXPECT_EQ(def.levelButtonAtlas, ""); // an absent attribute gives the empty text
    EXPECT_EQ(def.levelButtonFrame, "night_button");
    EXPECT_EQ(def.disabledLevelButtonAtlas, "a.atlas");
    EXPECT_EQ(def.disabledLevelButtonFrame, "off");
    ExpectColor(def.levelButtonTextColor, 0.2f, 0.3f, 0.4f, 0.5f);
    // Read up to the first component without a number; the rest keep theirs.
    ExpectColor(def.disabledLevelButtonTextColor, 0.1f, 0.2f, 0.85f, 1.0f);
    EXPECT_EQ(config.GetDefinitions().size(), 1u); // nested and deeper elements ignored
}

TEST(DecorationConfig, MalformedColoursKeepWhatTheyDoNotSay)
{
    const DecorationConfig config = Parse(R"(<D><Decoration Name="Air"><AmbientColor/>
        <LevelButtonTextColor Value=""/><DisabledLevelButtonTextColor Value="0.1 0.2 0.3 0.4"/></Decoration>
        <Decoration Name="Air"><DisabledLevelButtonTextColor Value="0.9 x 0.5"/></Decoration></D>)");
    const DecorationDef& def = config.GetDecorationDef(vexo::Atom("Air"));
    ExpectColor(def.ambientColor, 1, 1, 1, 1);
    ExpectColor(def.levelButtonTextColor, 1, 1, 1, 1);
    ExpectColor(def.disabledLevelButtonTextColor, 0.9f, 0.2f, 0.3f, 0.4f);
}

TEST(DecorationConfig, RepeatedNamesMerge)
{
    const DecorationConfig config = Parse(R"(<D>
      <Decoration Name="Day"><Background Value="one"/><Particles Value="p1"/></Decoration>
      <Decoration Name="Day"><Particles Value="p2"/></Decoration>
      <Decoration><Background Value="unnamed"/></Decoration>
    </D>)");
    const DecorationDef& day = config.GetDecorationDef(vexo::Atom("Day"));
    EXPECT_EQ(day.background, "one"); // kept from the first element
    EXPECT_EQ(day.particles, "p2");
    EXPECT_EQ(config.GetDecorationDef(vexo::Atom()).background, "unnamed");
}

TEST(DecorationConfig, UnknownNamesThrow)
{
    const DecorationConfig config = Parse(R"(<D><Decoration Name="Night"/></D>)");
    for (const char* name : {"night", "Day", "Night "}) {
        try {
            config.GetDecorationDef(vexo::Atom(name));
            ADD_FAILURE() << name;
        } catch (const vexo::Gluck& e) {
            EXPECT_EQ(e.place, "DecorationConfig::GetDecorationDef");
            EXPECT_EQ(e.description, std::string("Decoration with name \"") + name + "\" not found");
        }
    }
}

TEST(DecorationConfig, FilesThatDoNotLoadThrowAndLeaveNothing)
{
    xmltest::MemoryResources resources;
    resources.Add("broken.xml", "<D><Decoration Name=\"Day\">");
    EXPECT_THROW(DecorationConfig(vexo::filesystem::String("broken.xml")), vexo::GluckBadResource);
    EXPECT_THROW(DecorationConfig(vexo::filesystem::String("missing.xml")), vexo::GluckBadResource);
    EXPECT_THROW(Parse(""), vexo::Gluck);

    // The process-wide table: not made while its file is missing, made once
    // it is there. It is made once for the whole process, so this runs in a
    // process of its own: the program started again for this test alone,
    // where no earlier test has made the table.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto firstUse = [&resources] {
        try {
            DecorationConfig::Instance();
            std::fputs("the table was made without its file\n", stderr);
            std::_Exit(1);
        } catch (const vexo::GluckBadResource&) {
        }
        std::ifstream game(std::string(test_support::TestDataFolder()) +
                           "/../../content/data/decorations/decorations.xml");
        resources.Add("data/decorations/decorations.xml",
                      std::string(std::istreambuf_iterator<char>(game), std::istreambuf_iterator<char>()));
        try {
            DecorationConfig::Instance().GetDecorationDef(vexo::Atom("Underwater"));
        } catch (const vexo::Gluck& error) {
            std::fprintf(stderr, "the table was not made from its file: %s\n", error.description.c_str());
            std::_Exit(2);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(firstUse(), ::testing::ExitedWithCode(0), "");
}

TEST(DecorationConfig, TheGamesTableHasItsFourEnvironments)
{
    const vexo::resource::Manager::Creator package([] {
        return test_support::DataPackage();
    });
    const DecorationConfig config(vexo::filesystem::String("data/decorations/decorations.xml"));
    for (const char* name : {"Day", "Night", "Underwater", "Air"})
        EXPECT_NO_THROW(config.GetDecorationDef(vexo::Atom(name))) << name;
    EXPECT_EQ(config.GetDecorationDef(vexo::Atom("Night")).background, "data/decorations/night_bg");
}

} // namespace
