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

// Builds the table from text in memory, with no resource provider involved. Refusals from such a
// table begin with "decorations:" and the line within the text, so the line breaks inside the
// tests' raw strings matter.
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
    // The root element's name plays no part: the tests use Any, Decorations and D alike.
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
    // ExpectColor allows a few units in the last place, while this comparison is exact.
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
    // The second <Background> of the same element does not replace the first.
    EXPECT_EQ(def.background, "bg/night");
    EXPECT_EQ(def.particles, "fx_night");
    // Three numbers were given, so alpha is filled in as 1.
    ExpectColor(def.ambientColor, 0.2f, 0.3f, 0.4f, 1.0f);
    // The element as a whole replaces the default pair: <LevelButton> names only a Frame, and the
    // default atlas does not survive beside it.
    EXPECT_EQ(def.levelButtonAtlas, ""); // an absent attribute gives the empty text
    EXPECT_EQ(def.levelButtonFrame, "night_button");
    EXPECT_EQ(def.disabledLevelButtonAtlas, "a.atlas");
    EXPECT_EQ(def.disabledLevelButtonFrame, "off");
    ExpectColor(def.levelButtonTextColor, 0.2f, 0.3f, 0.4f, 0.5f);
    // A colour that does not read whole is not taken in part: it keeps its
    // value, and the table names it with its line.
    ExpectColor(def.disabledLevelButtonTextColor, 0.85f, 0.85f, 0.85f, 1.0f);
    // Stops the test when the count is wrong, since the next check reads element 0.
    ASSERT_EQ(config.GetRefusals().size(), 1u);
    EXPECT_EQ(config.GetRefusals()[0],
              "decorations:9: <DisabledLevelButtonTextColor> in Decoration \"Night\": Value \"0.1 0.2 junk 0.7\" is "
              "no colour (allowed: three or four numbers from 0 to 1): it stays 0.85 0.85 0.85 1");
    EXPECT_EQ(config.GetDefinitions().size(), 1u); // nested and deeper elements ignored
}

TEST(DecorationConfig, ColoursAreReadWholeOrKeepTheirValue)
{
    // A colour is taken whole or not at all: a comma in a number, a letter
    // after one, a component out of 0..1 or an empty Value never give part
    // of it (another colour than the one written); an absent Value is no
    // fault.
    const DecorationConfig config = Parse(R"(<D><Decoration Name="Air"><AmbientColor/>
        <LevelButtonTextColor Value=""/><DisabledLevelButtonTextColor Value="0.1 0.2 0.3 0.4"/></Decoration>
        <Decoration Name="Air"><DisabledLevelButtonTextColor Value="0.9 x 0.5"/></Decoration>
        <Decoration Name="Night"><AmbientColor Value="0.55 0,6 0.85 1"/><LevelButtonTextColor Value="1 0.95 0.7x"/>
        <DisabledLevelButtonTextColor Value="255 255 255"/></Decoration>
        <Decoration Name="Day"><AmbientColor Value=" 0.5 0.25 1 "/><LevelButtonTextColor Value="0 0 0 0"/></Decoration></D>)");
    const DecorationDef& air = config.GetDecorationDef(vexo::Atom("Air"));
    ExpectColor(air.ambientColor, 1, 1, 1, 1);
    ExpectColor(air.levelButtonTextColor, 1, 1, 1, 1);
    // "Air" comes in two elements. The first sets this colour, and the refused value in the second
    // leaves that one standing; it does not go back to the default 0.85 grey.
    ExpectColor(air.disabledLevelButtonTextColor, 0.1f, 0.2f, 0.3f, 0.4f);
    const DecorationDef& night = config.GetDecorationDef(vexo::Atom("Night"));
    ExpectColor(night.ambientColor, 1, 1, 1, 1);
    ExpectColor(night.levelButtonTextColor, 1, 1, 1, 1);
    // Components are not scaled from a 0 to 255 range: 255 is out of bounds, and the colour is
    // refused.
    ExpectColor(night.disabledLevelButtonTextColor, 0.85f, 0.85f, 0.85f, 1);
    const DecorationDef& day = config.GetDecorationDef(vexo::Atom("Day"));
    // Spaces around the numbers are accepted, and both ends of the range are valid: 1 here, 0 in
    // the next check.
    ExpectColor(day.ambientColor, 0.5f, 0.25f, 1, 1);
    ExpectColor(day.levelButtonTextColor, 0, 0, 0, 0);
    const std::vector<std::string> expected = {
        "decorations:2: <LevelButtonTextColor> in Decoration \"Air\": Value \"\" is no colour (allowed: three or four "
        "numbers from 0 to 1): it stays 1 1 1 1",
        "decorations:3: <DisabledLevelButtonTextColor> in Decoration \"Air\": Value \"0.9 x 0.5\" is no colour "
        "(allowed: three or four numbers from 0 to 1): it stays 0.1 0.2 0.3 0.4",
        "decorations:4: <AmbientColor> in Decoration \"Night\": Value \"0.55 0,6 0.85 1\" is no colour (allowed: "
        "three or four numbers from 0 to 1): it stays 1 1 1 1",
        "decorations:4: <LevelButtonTextColor> in Decoration \"Night\": Value \"1 0.95 0.7x\" is no colour (allowed: "
        "three or four numbers from 0 to 1): it stays 1 1 1 1",
        "decorations:5: <DisabledLevelButtonTextColor> in Decoration \"Night\": Value \"255 255 255\" is no colour "
        "(allowed: three or four numbers from 0 to 1): it stays 0.85 0.85 0.85 1",
    };
    EXPECT_EQ(config.GetRefusals(), expected);
}

TEST(DecorationConfig, RepeatedNamesMerge)
{
    // The second "Day" gives only Particles, so it overwrites that field and must not reset the
    // Background read before it. The last element has no Name at all.
    const DecorationConfig config = Parse(R"(<D>
      <Decoration Name="Day"><Background Value="one"/><Particles Value="p1"/></Decoration>
      <Decoration Name="Day"><Particles Value="p2"/></Decoration>
      <Decoration><Background Value="unnamed"/></Decoration>
    </D>)");
    const DecorationDef& day = config.GetDecorationDef(vexo::Atom("Day"));
    EXPECT_EQ(day.background, "one"); // kept from the first element
    EXPECT_EQ(day.particles, "p2");
    // An element without a Name is kept under the empty atom and does not merge into "Day".
    EXPECT_EQ(config.GetDecorationDef(vexo::Atom()).background, "unnamed");
}

TEST(DecorationConfig, UnknownNamesThrow)
{
    const DecorationConfig config = Parse(R"(<D><Decoration Name="Night"/></D>)");
    // Names must match exactly: the three differ from "Night" by case, by the whole word and by a
    // trailing space.
    for (const char* name : {"night", "Day", "Night "}) {
        // A plain try block is used because the error's fields are checked too. ADD_FAILURE
        // reports a lookup that did not throw, and the loop still goes on to the next name.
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
    // Has to exist before the tables below are built from file names. It holds broken.xml, whose
    // elements are never closed, while missing.xml is never added.
    xmltest::MemoryResources resources;
    resources.Add("broken.xml", "<D><Decoration Name=\"Day\">");
    EXPECT_THROW(DecorationConfig(vexo::filesystem::String("broken.xml")), vexo::GluckBadResource);
    EXPECT_THROW(DecorationConfig(vexo::filesystem::String("missing.xml")), vexo::GluckBadResource);
    // Empty text in memory is refused as well, though the check asks only for the general error
    // type, not the one for bad resources.
    EXPECT_THROW(Parse(""), vexo::Gluck);

    // The process-wide table: not made while its file is missing, made once
    // it is there. It is made once for the whole process, so this runs in a
    // process of its own: the program started again for this test alone,
    // where no earlier test has made the table.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child process and reports through its exit code: 1 when the table was made
    // without its file, 2 when it could not be made or lacks "Underwater" once the file is there,
    // 0 when both steps went right. std::_Exit ends the child at once, without running destructors
    // or the rest of the test.
    const auto firstUse = [&resources] {
        try {
            // This failed first use must not be remembered: the same call has to succeed further
            // down, after the file has been added.
            DecorationConfig::Instance();
            std::fputs("the table was made without its file\n", stderr);
            std::_Exit(1);
        } catch (const vexo::GluckBadResource&) {
        }
        // Reads the game's own table from the content folder, by a path relative to the test data,
        // and adds it to the memory resources under the name that Instance() loads.
        std::ifstream game(std::string(test_support::TestDataFolder()) +
                           "/../../content/data/decorations/decorations.xml");
        resources.Add("data/decorations/decorations.xml",
                      std::string(std::istreambuf_iterator<char>(game), std::istreambuf_iterator<char>()));
        try {
            // Looking up a name goes further than making the table: it shows that the entries
            // really came from the added file.
            DecorationConfig::Instance().GetDecorationDef(vexo::Atom("Underwater"));
        } catch (const vexo::Gluck& error) {
            std::fprintf(stderr, "the table was not made from its file: %s\n", error.description.c_str());
            std::_Exit(2);
        }
        std::_Exit(0);
    };
    // The threadsafe style starts the test program again and runs this test from its top, so the
    // child builds its own resources before it reaches this line. The parent never calls firstUse
    // itself and judges by the exit code.
    EXPECT_EXIT(firstUse(), ::testing::ExitedWithCode(0), "");
}

TEST(DecorationConfig, TheGamesTableHasItsFourEnvironments)
{
    // Provides the packaged game data for as long as this object lives, so it has to be declared
    // before the table that reads from it.
    const vexo::resource::Manager::Creator package([] {
        return test_support::DataPackage();
    });
    const DecorationConfig config(vexo::filesystem::String("data/decorations/decorations.xml"));
    // The expectation does not stop the loop, so each missing environment is reported by its name.
    for (const char* name : {"Day", "Night", "Underwater", "Air"})
        EXPECT_NO_THROW(config.GetDecorationDef(vexo::Atom(name))) << name;
    // This differs from the default "data/decorations/main_bg", so it proves that values were read
    // from the file and not just names.
    EXPECT_EQ(config.GetDecorationDef(vexo::Atom("Night")).background, "data/decorations/night_bg");
}

} // namespace
