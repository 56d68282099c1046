// Font references: the shared registry, font files, inline descriptions,
// the size scale, colours, the failures with their places and texts, and
// the names of the text enumerations.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Quillet/src/Font.h"
#include "tests/support/text_test_support.h"
#include "vexo/font/generic_font.h"
#include "vexo/font/true_type.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/text/enums.h"
#include "vexo/lib3d/node/text/symbol_atlas.h"

namespace {

using vexo::filesystem::String;
using vexo::font::GenericFont;
using vexo::font::GenericFontName;
using vexo::font::TrueType;

// Finds out what a font is by double dispatch: accept() calls the overload for the concrete type,
// which notes a word for it. The truetype pointer stays null for a symbol atlas, so a test that
// reads through it must expect a TrueType font.
class FontKind : public vexo::font::FontVisitor {
public:
    void visit(vexo::lib3d::node::text::SymbolAtlas&) override { kind = "atlas"; }
    void visit(TrueType& font) override
    {
        kind = "truetype";
        truetype = &font;
    }
    std::string kind;
    TrueType* truetype = nullptr;
};

// The visitor is returned by value, but its truetype pointer still refers to the font behind the
// handle. It does not keep that font alive, so the handle must outlive each use of the pointer.
FontKind KindOf(GenericFont& font)
{
    FontKind visitor;
    font.getFont()->accept(visitor);
    return visitor;
}

class Fonts : public text_test::TextTest {};

// The nested scopes release the handles one at a time, to show that the first keeps the registry
// alive after the second is gone and that nothing stays cached once both are.
TEST_F(Fonts, OneReadForTwoHandlesAndTheRegistryGoesWithTheLast)
{
    files.Add("title.font", text_test::FontFile("Size=\"12\""));
    {
        GenericFont a(GenericFontName(String("title.font")));
        {
            GenericFont b(GenericFontName(String("title.font")));
            EXPECT_EQ(a.getFont(), b.getFont());
            EXPECT_EQ(GenericFont::UseCount(GenericFontName(String("title.font"))), 2);
        }
        // The inner handle has gone, but the outer one still holds its entry, so the registry must
        // exist here.
        ASSERT_NE(GenericFont::GetRegistry(), nullptr);
        EXPECT_EQ(KindOf(a).kind, "truetype");
    }
    // One open for both handles: the second found the first one's entry and did not go back to the
    // file.
    EXPECT_EQ(files.opened["title.font"], 1);
    EXPECT_EQ(GenericFont::GetRegistry(), nullptr);
    // Read again once everything let go.
    GenericFont again(GenericFontName(String("title.font")));
    EXPECT_EQ(files.opened["title.font"], 2);
}

// Fonts named by a path are shared, but fonts described inline are not: each parse makes a
// description of its own, and equal text does not merge them. Only copying a handle shares an
// inline font.
TEST_F(Fonts, EqualInlineTextsAreTwoFonts)
{
    const std::string text = "!fonts/DejaVuSans.ttf;Size=12";
    GenericFont a(vexo::font::parseInlineDescription(text));
    GenericFont b(vexo::font::parseInlineDescription(text));
    EXPECT_NE(a.getFont(), b.getFont());
    EXPECT_EQ(GenericFont::GetRegistry()->size(), 2u);
    // The copy refers to the entry its source already has, so the registry stays at two.
    GenericFont c(a);
    EXPECT_EQ(c.getFont(), a.getFont());
    EXPECT_EQ(GenericFont::GetRegistry()->size(), 2u);
}

TEST_F(Fonts, NamesOrderByPathBytesThenDescription)
{
    const GenericFontName plain(String("a.font"));
    const GenericFontName longer(String("a.fontx"));
    // The byte 0xC3 is 195 when compared unsigned and comes after 'a' (97). Compared as a signed
    // char it would be negative and come first.
    const GenericFontName high(String("\xC3\x84.font")); // a byte above 0x7F orders after ASCII
    EXPECT_TRUE(plain < longer);
    EXPECT_FALSE(longer < plain);
    EXPECT_TRUE(plain < high);
    // An inline name has an empty path, just as a default-made name does, so the paths tie here
    // and the description decides.
    const GenericFontName described = vexo::font::parseInlineDescription("!fonts/DejaVuSans.ttf;Size=10");
    const GenericFontName empty;
    EXPECT_TRUE(empty < described); // no description first
    // A name must not be less than itself; an ordered container needs this to recognise equal
    // keys.
    EXPECT_FALSE(described < described);
}

// Each row's items follow a fixed face, and the row lists the parameters expected after parsing. A
// size of 0 means that no item set one: a bad item is dropped without an error and leaves the
// default in place.
TEST_F(Fonts, InlineItems)
{
    struct Case {
        const char* items;
        float size;
        bool outline;
        float outline_width;
    };
    const Case cases[] = {
        {";Size=12", 12, false, 0},
        {";  Size \t=  20  ", 20, false, 0}, // key and value trimmed
        {";size=20", 0, false, 0},           // keys are exact
        {";Size=20=3", 0, false, 0},         // a second "=" drops the item
        {";;Size=14;", 14, false, 0},        // empty fields change nothing
        {";Size=ten", 0, false, 0},          // a failed conversion is not reported
        {";Outline=true;OutlineWidth=2", 0, true, 2},
        {";Shadow=true;Size=9", 9, false, 0}, // shadows are ignored
    };
    for (const Case& c : cases) {
        const GenericFontName name = vexo::font::parseInlineDescription(std::string("!fonts/DejaVuSans.ttf") + c.items);
        // Must stop the test on failure, since the description is dereferenced just below.
        ASSERT_TRUE(name.description) << c.items;
        EXPECT_TRUE(name.path.empty());
        const vexo::font::TrueTypeParams& p = name.description->getParams();
        EXPECT_EQ(p.face, "fonts/DejaVuSans.ttf") << c.items;
        EXPECT_EQ(p.size, c.size) << c.items;
        EXPECT_EQ(p.outline, c.outline) << c.items;
        EXPECT_EQ(p.outlineWidth, c.outline_width) << c.items;
        // Holds for the row with Shadow=true as well: the item is skipped and the Size after it is
        // still read.
        EXPECT_FALSE(p.shadow) << c.items;
    }
    // Only a "!" in first place marks an inline description. The empty text has no first character
    // and must give false too.
    EXPECT_TRUE(vexo::font::isInlineDescription("!x"));
    EXPECT_FALSE(vexo::font::isInlineDescription(""));
    EXPECT_FALSE(vexo::font::isInlineDescription("x!"));
}

// The scale is a static setting shared by all TrueType fonts, so it is set back to 1 straight
// after both fonts are made. The values checked afterwards therefore show that scaling happened at
// load time: size 12 * 1.5 = 18 and outline width 2 * 1.5 = 3, while the inline font keeps its 12.
TEST_F(Fonts, SizeScaleAppliesToFontFilesOnly)
{
    files.Add("scaled.font", text_test::FontFile("Size=\"12\" Outline=\"true\" OutlineWidth=\"2\""));
    TrueType::setSizeScale(1.5f);
    GenericFont file(GenericFontName(String("scaled.font")));
    GenericFont inline_font(vexo::font::parseInlineDescription("!fonts/DejaVuSans.ttf;Size=12"));
    TrueType::setSizeScale(1.0f);
    TrueType* font = KindOf(file).truetype;
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getParams().size, 18.0f);
    EXPECT_EQ(font->getParams().outlineWidth, 3.0f);
    ASSERT_NE(font->getFont(), nullptr);
    // The text library's font must be made from the scaled size, not from the size written in the
    // file.
    EXPECT_EQ(font->getFont()->size(), 18.0f);
    EXPECT_EQ(KindOf(inline_font).truetype->getParams().size, 12.0f);
}

TEST_F(Fonts, SizesAndOutlinesBeyondTheBoundsMakeNoTextLibraryFont)
{
    // Glyphs that no text texture could hold are refused before they are
    // rasterised: a font file fails its load, an inline description stays
    // without a text-library font. The bounds themselves are accepted.
    struct Case {
        // The two texts of a row give the same settings in the two notations, so one expected
        // result serves both.
        const char* attributes;
        const char* items;
        bool made;
    };
    const Case cases[] = {
        {"Size=\"1024\"", ";Size=1024", true},
        {"Size=\"1025\"", ";Size=1025", false},
        {"Size=\"20000\"", ";Size=20000", false},
        {"Size=\"12\" Outline=\"true\" OutlineWidth=\"64\"", ";Size=12;Outline=true;OutlineWidth=64", true},
        {"Size=\"12\" Outline=\"true\" OutlineWidth=\"500\"", ";Size=12;Outline=true;OutlineWidth=500", false},
        // A width without an outline draws nothing and is not refused.
        {"Size=\"12\" Outline=\"false\" OutlineWidth=\"500\"", ";Size=12;OutlineWidth=500", true},
    };
    for (const Case& c : cases) {
        // The name is used again with new content on each pass. This works because the handle dies
        // at the end of the try block and takes its registry entry along; a handle kept longer
        // would make the next pass share the old font.
        files.Add("bounded.font", text_test::FontFile(c.attributes));
        bool loaded = true;
        try {
            GenericFont font(GenericFontName(String("bounded.font")));
            EXPECT_NE(KindOf(font).truetype->getFont(), nullptr) << c.attributes;
        } catch (const vexo::GluckBadResource& error) {
            // Only a bad-resource error counts as a refusal. Searching backwards from position 0
            // can match only at the very start, so the check below is a test for a prefix.
            loaded = false;
            // The file and line, and the bound the value passed.
            EXPECT_EQ(error.description.rfind("bounded.font:1: ", 0), 0u) << error.description;
            EXPECT_NE(error.description.find("(allowed: "), std::string::npos) << error.description;
        }
        EXPECT_EQ(loaded, c.made) << c.attributes;

        // Stands outside the try block because an inline description beyond the bounds does not
        // throw: the handle is made, and the refusal shows only as a null text-library font.
        GenericFont inline_font(vexo::font::parseInlineDescription(std::string("!fonts/DejaVuSans.ttf") + c.items));
        EXPECT_EQ(KindOf(inline_font).truetype->getFont() != nullptr, c.made) << c.items;
    }
}

// The parameters keep the colours as written, alpha included, while the text library's font gets
// them opaque. Both sides are checked from one file.
TEST_F(Fonts, ColoursAndAttributes)
{
    files.Add("red.font", text_test::FontFile("Size=\"10\" Color=\"1 0 0\" Shadow=\"true\" ShadowOffset=\"2 -3\" "
                                              "ShadowColor=\"0 0 1 0.25\" OutlineColor=\"0 0.5 0 0.5\""));
    GenericFont font(GenericFontName(String("red.font")));
    TrueType* t = KindOf(font).truetype;
    const vexo::font::TrueTypeParams& p = t->getParams();
    // Three numbers are enough for a colour, and alpha is then 1. With four, the last is the
    // alpha, as in the shadow colour below.
    EXPECT_EQ(p.color, vexo::Color(1, 0, 0, 1));
    EXPECT_EQ(p.shadowColor, vexo::Color(0, 0, 1, 0.25f));
    EXPECT_EQ(p.outlineColor, vexo::Color(0, 0.5f, 0, 0.5f));
    EXPECT_EQ(p.shadowDx, 2);
    EXPECT_EQ(p.shadowDy, -3);
    // The text library always gets opaque colours.
    const Quillet::Color fill = t->getFont()->color();
    EXPECT_EQ(fill.alpha, 255);
    EXPECT_EQ(fill.red, 255);
    EXPECT_EQ(fill.green, 0);
    // The file gives the shadow an alpha of 0.25, which stays in the parameters but must not reach
    // the text library.
    EXPECT_EQ(t->getFont()->shadow().color().alpha, 255);
    EXPECT_EQ(t->getFont()->shadow().dx(), 2);
    EXPECT_TRUE(t->getFont()->shadow().enabled());
    // A clone has its own text-library font with the same settings.
    std::unique_ptr<TrueType> copy(t->clone());
    EXPECT_EQ(copy->getFont()->size(), 10.0f);
    // Different impl pointers show that the clone does not merely refer to the original's
    // text-library font.
    EXPECT_NE(copy->getFont()->impl(), t->getFont()->impl());
}

TEST_F(Fonts, ASymbolDictionaryIsASymbolAtlasFont)
{
    files.Add("plain.font", text_test::FontFile("Size=\"12\""));
    // The dictionary names plain.font as the font its symbols are drawn from, so loading the
    // dictionary loads that file as well.
    files.Add("digits.symdict", text_test::SymbolDictionary("plain.font", "0123"));
    GenericFont font(GenericFontName(String("digits.symdict")));
    EXPECT_EQ(KindOf(font).kind, "atlas");
}

// One failing load: what "bad" contains, how the font is referred to, and the error that must come
// out. Place and description are compared as whole texts, so a change of wording in the loader
// needs the same change here.
struct ErrorRow {
    const char* name;
    const char* file;      // content of "bad" (none: not added)
    const char* reference; // the font reference
    bool bad_resource;     // GluckBadResource (else plain Gluck)
    const char* place;
    const char* description;
    const char* resource = nullptr; // the resource named (none: the reference)
};

// Runs each row against the same set of helper files. The rows cover references that are not
// found, files that are rejected, faces that do not open, and symbol dictionaries built over
// unsuitable fonts.
TEST_F(Fonts, EveryErrorWithItsPlaceAndText)
{
    const char* rep = "vexo::font::GenericFontRep::GenericFontRep";
    const char* truetype = "vexo::font::TrueType::TrueType";
    const char* face = "vexo::font::`anonymous-namespace'::faceReader";
    const char* atlas = "vexo::lib3d::node::text::SymbolAtlasRep::loadFromFilename";
    const ErrorRow rows[] = {
        {"missing", nullptr, "none.font", true, rep, "Resource not found"},
        {"other root", "<Font Size=\"3\"/>", "bad", true, rep, "load() failed"},
        {"unknown attribute", "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" Size=\"12\" Bold=\"1\"/>", "bad", true,
         truetype, "bad:1: <TrueTypeFont>: attribute Bold=\"1\" is not taken (no such attribute, or a value of another kind)"},
        {"child element", "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" Size=\"12\"><X/></TrueTypeFont>", "bad", true,
         truetype, "bad:1: element <X> is not taken here"},
        {"two-number colour", "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" Size=\"12\" Color=\"1 0\"/>", "bad", true,
         truetype, "bad:1: <TrueTypeFont>: attribute Color=\"1 0\" is not taken (no such attribute, or a value of another kind)"},
        {"bad boolean", "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" Size=\"12\" Outline=\"yes\"/>", "bad", true,
         truetype, "bad:1: <TrueTypeFont>: attribute Outline=\"yes\" is not taken (no such attribute, or a value of another kind)"},
        {"one-number offset", "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" Size=\"12\" ShadowOffset=\"3\"/>", "bad",
         true, truetype, "bad:1: <TrueTypeFont>: attribute ShadowOffset=\"3\" is not taken (no such attribute, or a value of another kind)"},
        {"case of a name", "<TrueTypeFont Face=\"fonts/DejaVuSans.ttf\" size=\"12\"/>", "bad", true, truetype,
         "bad:1: <TrueTypeFont>: attribute size=\"12\" is not taken (no such attribute, or a value of another kind)"},
        // A face file that does not open is the resource at fault, named.
        {"missing face", "<TrueTypeFont Face=\"fonts/none.ttf\" Size=\"12\"/>", "bad", true, face,
         "Failed to load TrueType font face.", "fonts/none.ttf"},
        {"no face", "<TrueTypeFont Size=\"12\"/>", "bad", false, face, "Failed to load TrueType font face."},
        // A face file there that is no font face (the fonts' license): said
        // so, at the font file's line.
        {"face of text", "<TrueTypeFont Face=\"fonts/LICENSE\" Size=\"12\"/>", "bad", true, truetype,
         "bad:1: Face \"fonts/LICENSE\" is no font face the text library opens (FreeType error: 0x02 - unknown file "
         "format)"},
        {"inline missing face", nullptr, "!fonts/none.ttf;Size=12", true, face, "Failed to load TrueType font face.",
         "fonts/none.ttf"},
        // A font file the XML reader cannot read at all fails as a font file.
        {"empty file", "", "bad", true, rep, "load() failed"},
        {"not a document", "not what it should be", "bad", true, rep, "load() failed"},
        {"inline without a face", nullptr, "!", false, face, "Failed to load TrueType font face."},
        {"dictionary element", "<SymbolAtlas><Font Name=\"ok.font\"/><Letters Value=\"1\"/></SymbolAtlas>", "bad", true,
         atlas, "Failed to load symbol atlas definition resource"},
        {"dictionary root attribute", "<SymbolAtlas Size=\"2\"><Font Name=\"ok.font\"/></SymbolAtlas>", "bad", true,
         atlas, "Failed to load symbol atlas definition resource"},
        {"dictionary attribute", "<SymbolAtlas><Font Name=\"ok.font\" Size=\"1\"/></SymbolAtlas>", "bad", true, atlas,
         "Failed to load symbol atlas definition resource"},
        {"atlas over atlas", "<SymbolAtlas><Font Name=\"inner.symdict\"/><Dictionary Value=\"1\"/></SymbolAtlas>",
         "bad", false, "vexo::lib3d::node::text::SymbolAtlasRep::loadFromFilename::TrueTypeExtractorVisitor::Visit",
         "Symbol atlases cannot be generated over another symbol atlas"},
        {"dictionary naming itself", "<SymbolAtlas><Font Name=\"bad\"/><Dictionary Value=\"1\"/></SymbolAtlas>", "bad",
         false, "vexo::lib3d::node::text::SymbolAtlasRep::loadFromFilename::TrueTypeExtractorVisitor::Visit",
         "Symbol atlases cannot be generated over another symbol atlas"},
        {"dictionaries naming each other", "<SymbolAtlas><Font Name=\"loop.symdict\"/></SymbolAtlas>", "bad", false,
         "vexo::lib3d::node::text::SymbolAtlasRep::loadFromFilename::TrueTypeExtractorVisitor::Visit",
         "Symbol atlases cannot be generated over another symbol atlas"},
        {"atlas font missing", "<SymbolAtlas><Font Name=\"none.font\"/><Dictionary Value=\"1\"/></SymbolAtlas>", "bad",
         true, rep, "Resource not found"},
    };
    // The helper files must be in place before the loop, so that a row fails for the reason it
    // names and not because a font it refers to is missing.
    files.Add("ok.font", text_test::FontFile("Size=\"12\""));
    std::string license;
    for (int i = 0; i < 40; ++i)
        license += "Permission is hereby granted to use these fonts as they are.\n";
    // This file exists but holds plain text, so the load gets past opening it and fails in the
    // text library. A face that is not there fails earlier, with a different place and text.
    files.Add("fonts/LICENSE", license);
    files.Add("inner.symdict", text_test::SymbolDictionary("ok.font", "12"));
    // Closes a circle with the row whose "bad" names loop.symdict: bad, loop.symdict, bad again.
    // The load must end in an error and not recurse without end.
    files.Add("loop.symdict", "<SymbolAtlas><Font Name=\"bad\"/></SymbolAtlas>");
    for (const ErrorRow& row : rows) {
        // A null file leaves the previous row's "bad" where it is, which does no harm because
        // those rows refer to something else. An empty text is not null: it is added as a file
        // without content.
        if (row.file)
            files.Add("bad", row.file);
        std::string place, description, resource;
        bool bad_resource = false;
        try {
            // The reference may be a path or an inline description starting with "!"; makeFontName
            // accepts both, so all rows go through one call.
            GenericFont font(vexo::font::makeFontName(row.reference));
            ADD_FAILURE() << row.name << ": no error";
        } catch (const vexo::GluckBadResource& error) {
            // Set only in this handler, so the flag records which kind of error arrived. A plain
            // Gluck leaves it false and resource empty.
            bad_resource = true;
            place = error.place;
            description = error.description;
            resource = error.resource.str();
        } catch (const vexo::Gluck& error) {
            place = error.place;
            description = error.description;
        }
        EXPECT_EQ(bad_resource, row.bad_resource) << row.name;
        EXPECT_EQ(place, row.place) << row.name;
        EXPECT_EQ(description, row.description) << row.name;
        // A row without a resource of its own expects the reference: "missing" must name
        // none.font, whereas "missing face" must name fonts/none.ttf and not "bad". The excepted
        // row refers to "bad" while the font not found is none.font, so comparing with the
        // reference would not fit.
        if (row.bad_resource && std::string(row.name) != "atlas font missing") {
            EXPECT_EQ(resource, row.resource ? row.resource : row.reference) << row.name;
        }
        // The registry is null only when no entry is left, so this also covers the inner fonts a
        // dictionary loaded before it failed. It also lets the next row load "bad" afresh.
        EXPECT_EQ(GenericFont::GetRegistry(), nullptr) << row.name << ": a failed load leaves no entry";
    }
}

// Looks names up in both directions. Spelling must match exactly, and the vertical names do not
// share one prefix: VA_BOTTOM_BLOCK has it, MIDDLE and LINE_MIDDLE do not.
TEST(FontNames, EnumerationTables)
{
    using namespace vexo::lib3d::node::text;
    // Starts at a number none of the lookups expects, so the first check of the value cannot pass
    // unless the lookup wrote it.
    int value = -1;
    EXPECT_TRUE(FindNameValue(alignmentNames, "CENTER", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(FindNameValue(alignmentNames, "Center", value));
    EXPECT_TRUE(FindNameValue(vAlignmentNames, "VA_BOTTOM_BLOCK", value));
    EXPECT_EQ(value, 4);
    // Value 2 is in the table as LINE_MIDDLE, so the prefixed spelling must not be found.
    EXPECT_FALSE(FindNameValue(vAlignmentNames, "VA_LINE_MIDDLE", value));
    EXPECT_TRUE(FindNameValue(layoutRulesNames, "JAPANESE", value));
    EXPECT_EQ(value, 1);
    EXPECT_EQ(FindValueName(vAlignmentNames, 1), "MIDDLE");
    EXPECT_EQ(FindValueName(vAlignmentNames, 0), "TOP");
    EXPECT_EQ(FindValueName(vAlignmentNames, 2), "LINE_MIDDLE");
    // A value outside the table gives an empty name, not an error.
    EXPECT_EQ(FindValueName(alignmentNames, 7), "");
}

} // namespace
