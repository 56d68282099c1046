// The text service: strings files, lookups by key through the engine, the
// key list and the game file's "Strings" element.
#include "game/src/text_service.h"

#include <gtest/gtest.h>

#include "game/src/private/xml_file.h"
#include "tests/support/scene_test_support.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/text/dictionary.h"

namespace {

using vexo::Atom;

// UTF-16LE with a byte-order mark.
std::string Utf16(const std::u16string& text)
{
    // The byte-order mark FF FE announces that the low byte comes first.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        // Low byte, then high byte: U+0418 becomes 18 04. The text is built unit by unit, so the
        // result does not depend on the byte order of the machine.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

class TextService : public ::testing::Test {
protected:
    // The "Strings" element naming the files; the error's "place: description (path)", or "".
    std::string ReadStrings(const std::string& resources)
    {
        // The definition is new for each call but the service is not, so phrases pile up over
        // several calls in one test. Tests use this to read a bad file on top of a good one.
        files.Add("strings.game", "<Strings>" + resources + "</Strings>");
        game::StringsDefinition definition(service.get());
        try {
            // There are two ways to fail. A false result means that the Strings element itself was
            // not accepted; an exception means that a strings file named in it could not be read.
            if (!game::detail::ParseFile(vexo::filesystem::String("strings.game"), definition, "Strings"))
                return "refused";
        } catch (const vexo::GluckBadResource& error) {
            return error.place + ": " + error.description + " (" + error.resource.str() + ")";
        }
        return "";
    }

    // Declared before the service, so it is constructed first and destroyed last.
    vexo::text::Creator holder;
    scenetest::SceneFiles files;
    // Held by pointer so that a test can destroy the service early and look at what the engine
    // answers afterwards.
    std::unique_ptr<game::TextServiceImpl> service = std::make_unique<game::TextServiceImpl>();
};

TEST_F(TextService, EngineKeysReadChapterSectionAndPhrase)
{
    files.Add("default.strings", R"(<Chapter Name="default">
  <Section Name="default"><Phrase Name="Title" Value="Tibbo"/><Phrase Name="Ok" Value="OK"/></Section>
  <Section Name="Menu"><Phrase Name="Title" Value="Menü"/><Phrase Name="Blank"/></Section>
</Chapter>)");
    files.Add("game.strings",
              R"(<Chapter Name="Game"><Section Name="Hud"><Phrase Name="Score" Value="Punkte"/></Section></Chapter>)");
    files.Add("deep.strings",
              R"(<Chapter Name="a/b"><Section Name="c"><Phrase Name="d" Value="deep"/></Section></Chapter>)");
    ASSERT_EQ(
        ReadStrings(
            R"(<Resource Path="default.strings"/><Resource Path="game.strings"/><Resource Path="deep.strings"/>)"),
        "");
    // Parts left out of a key stand for "default": one part is a phrase of the default chapter and
    // section, two parts are a section and phrase of the default chapter.
    EXPECT_EQ(vexo::text::GetText("Title"), L"Tibbo");
    EXPECT_EQ(vexo::text::GetText("Menu/Title"), L"Men\u00fc");
    EXPECT_EQ(vexo::text::GetText("Game/Hud/Score"), L"Punkte");
    // A key is split from its end: the last part is the phrase, the one before it the section, and
    // the rest the chapter. So "a/b/c/d" finds phrase d in section c of chapter "a/b".
    EXPECT_EQ(vexo::text::GetText("a/b/c/d"), L"deep");
    // A phrase without a Value exists with an empty text; it does not count as missing.
    EXPECT_EQ(vexo::text::GetText("Menu/Blank"), L"");
    // Missing: one shared "not found" text, or an empty one.
    const std::wstring& missing = service->Lookup(Atom("Game"), Atom("Hud"), Atom("Lives"));
    EXPECT_EQ(missing, L"--- Not Found ---");
    // Compares addresses, not texts: the engine's lookup and the service's own return the very
    // same string object for whatever is missing.
    EXPECT_EQ(&missing, &vexo::text::GetText("Nothing/At/All"));
    EXPECT_EQ(&missing, &service->Lookup(Atom("Other"), Atom("Hud"), Atom("Score")));
    EXPECT_EQ(service->LookupOrEmpty(Atom("Game"), Atom("Hud"), Atom("Lives")), L"");
    EXPECT_EQ(service->GetTextOrEmpty(Atom("Game"), Atom("Hud"), Atom("Score")), L"Punkte");

    // Gone with the service.
    service.reset();
    // The engine must not hold on to the destroyed service; it answers with the same words by
    // itself.
    EXPECT_EQ(vexo::text::GetText("Title"), L"--- Not Found ---");
}

TEST_F(TextService, KeysAreBuiltOnceInTableOrder)
{
    files.Add("one.strings",
              R"(<Chapter Name="default"><Section Name="default"><Phrase Name="Ok" Value="OK"/></Section></Chapter>)");
    // The table goes in the order names were first interned in the process:
    // the second chapter's name is one no other test uses, interned after
    // "default" whatever ran before.
    files.Add("two.strings",
              R"(<Chapter Name="KeysInTableOrder"><Section Name="Hud"><Phrase Name="Score" Value="S"/></Section></Chapter>)");
    files.Add("three.strings",
              R"(<Chapter Name="default"><Section Name="Menu"><Phrase Name="Play" Value="P"/></Section></Chapter>)");
    ASSERT_EQ(ReadStrings(R"(<Resource Path="one.strings"/><Resource Path="two.strings"/>)"), "");
    const std::vector<std::string> expected{"Ok", "KeysInTableOrder/Hud/Score"};
    // Keys are written the way lookups take them, so the default chapter and section are dropped
    // and "Ok" stands alone. This first call builds the list.
    EXPECT_EQ(service->Keys(), expected);
    ASSERT_EQ(ReadStrings(R"(<Resource Path="three.strings"/>)"), "");
    // A file read after the first Keys call does not show in the list, although its phrases can be
    // looked up, as the next line shows.
    EXPECT_EQ(service->Keys(), expected); // not rebuilt
    EXPECT_EQ(vexo::text::GetText("Menu/Play"), L"P");
}

// A refused strings file is named with its own line and what was refused,
// after the service's words.
TEST_F(TextService, ARefusalNamesTheStringsFileAndItsLine)
{
    const struct {
        const char* text;
        const char* said;
    } cases[] = {
        {"<Chapter Name=\"X\"><Section Name=\"Y\">\n<Phrase Name=\"p\" Vaule=\"v\"/></Section></Chapter>",
         "game::StringsDefinition::OnNode: Text service couldn't parse resource: bad.strings:2: <Phrase>: attribute "
         "Vaule=\"v\" is not taken (no such attribute, or a value of another kind) (bad.strings)"},
        {"<Chapter Name=\"X\"><Section Name=\"Z\"><Phrase Name=\"p\" Value=\"a\"/>\n\n<Phrase Name=\"p\" "
         "Value=\"b\"/></Section></Chapter>",
         "game::StringsDefinition::OnNode: Text service couldn't parse resource: bad.strings:3: <Phrase> \"p\" is "
         "named twice in its section (bad.strings)"},
    };
    for (const auto& c : cases) {
        files.Add("bad.strings", c.text);
        EXPECT_EQ(ReadStrings(R"(<Resource Path="bad.strings"/>)"), c.said);
    }
}

TEST_F(TextService, RefusedFilesFailAndKeepWhatWasReadBefore)
{
    files.Add("base.strings",
              R"(<Chapter Name="Game"><Section Name="Hud"><Phrase Name="Score" Value="S"/></Section></Chapter>)");
    ASSERT_EQ(ReadStrings(R"(<Resource Path="base.strings"/>)"), "");
    // Each text breaks one rule. In order: a phrase already read from base.strings, Value written
    // before Name, a section without a name, a chapter without a name, an unknown attribute on
    // Chapter, one on Phrase, character data inside a phrase, a phrase directly in a chapter, a
    // wrong root element, and an element left open. The first also shows that repeats are found
    // across files, not just within one.
    const char* const refused[] = {
        R"(<Chapter Name="Game"><Section Name="Hud"><Phrase Name="New" Value="n"/><Phrase Name="Score" Value="again"/></Section></Chapter>)",
        R"(<Chapter Name="X"><Section Name="Y"><Phrase Value="v" Name="p"/></Section></Chapter>)",
        R"(<Chapter Name="X"><Section><Phrase Name="p"/></Section></Chapter>)",
        R"(<Chapter><Section Name="Y"/></Chapter>)",
        R"(<Chapter Name="X" Language="de"/>)",
        R"(<Chapter Name="X"><Section Name="Y"><Phrase Name="p" Value="v" Note="n"/></Section></Chapter>)",
        R"(<Chapter Name="X"><Section Name="Y"><Phrase Name="p"><![CDATA[text]]></Phrase></Section></Chapter>)",
        R"(<Chapter Name="X"><Phrase Name="p"/></Chapter>)",
        R"(<Strings/>)",
        R"(<Chapter Name="X">)",
    };
    for (const char* text : refused) {
        files.Add("bad.strings", text);
        const std::string said = ReadStrings(R"(<Resource Path="bad.strings"/>)");
        // Only the start and the end are compared, since the line and the reason in between differ
        // from row to row. Finding the words at position 0 means that the message begins with
        // them.
        EXPECT_EQ(said.rfind("game::StringsDefinition::OnNode: Text service couldn't parse resource", 0), 0u) << text;
        EXPECT_TRUE(said.ends_with(" (bad.strings)")) << said;
    }
    // A file that does not exist has no line or element to name, so the path follows the service's
    // words directly.
    EXPECT_EQ(ReadStrings(R"(<Resource Path="missing.strings"/>)"),
              "game::StringsDefinition::OnNode: Text service couldn't parse resource (missing.strings)");
    // Reading base.strings again would repeat its phrase and throw. The plain refusal shows that
    // the extra attribute stops the element before its file is read.
    EXPECT_EQ(ReadStrings(R"(<Resource Path="base.strings" Extra="1"/>)"), "refused");
    EXPECT_EQ(ReadStrings(R"(<Other/>)"), "refused");
    // The phrase read before the repeated one stays.
    EXPECT_EQ(vexo::text::GetText("Game/Hud/New"), L"n");
    // The repeated phrase was refused, not taken over: the first value stays instead of "again".
    EXPECT_EQ(vexo::text::GetText("Game/Hud/Score"), L"S");
}

TEST_F(TextService, Utf16StringsFiles)
{
    // The byte-order mark and the encoding named in the declaration agree. The value is six
    // Cyrillic letters, which must come back unit for unit.
    files.Add("wide.strings",
              Utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Chapter Name=\"default\"><Section Name=\"Menu\">"
                    u"<Phrase Name=\"Play\" Value=\"\u0418\u0433\u0440\u0430\u0442\u044c\"/></Section></Chapter>"));
    ASSERT_EQ(ReadStrings(R"(<Resource Path="wide.strings"/>)"), "");
    EXPECT_EQ(vexo::text::GetText("Menu/Play"), L"\u0418\u0433\u0440\u0430\u0442\u044c");
}

} // namespace
