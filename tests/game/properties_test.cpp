// Property tables and "Resource" elements read from XML, and the typed reads.
#include <gtest/gtest.h>

#include <string>

#include "game/src/properties.h"
#include "game/src/resource_reference.h"
#include "tests/support/xml_test_support.h"
#include "vexo/xml/stream.h"

namespace {

using game::Properties;
using vexo::Atom;

// The XML text parsed into the object under the root element name.
bool Parse(vexo::xml::Object& target, const std::string& root, const std::string& text)
{
    // The root element must carry the name in root. The object that receives the content is the
    // caller's and outlives this call, so a test can inspect it after a refused parse too.
    vexo::xml::Root document(target, root);
    vexo::xml::StreamResource stream(xmltest::MemoryResource(text));
    return stream.Parse(document);
}

class PropertiesTest : public testing::Test {
protected:
    // A member, so that it exists before the first Parse of a test body and until the body has
    // ended.
    vexo::xml::Creator xml;
};

TEST_F(PropertiesTest, ReadsPropertyElementsInEitherAttributeOrderAndKeepsTheLastOfAName)
{
    Properties table;
    ASSERT_TRUE(Parse(table, "Properties",
                      "<Properties><Property Name=\"a\" Value=\"1\"/><Property Value=\"h\xC3\xA9\" Name=\"b\"/>"
                      "<Property Name=\"a\" Value=\"second\"/></Properties>"));
    // Three elements leave two entries: the second "a" overwrites the text "1" and adds nothing.
    EXPECT_EQ(table.GetValue(Atom("a")), L"second");
    // The two bytes C3 A9 in the XML are the UTF-8 form of U+00E9, so the stored wide text holds
    // one character for them.
    EXPECT_EQ(table.GetValue(Atom("b")), L"h\u00e9");
    EXPECT_EQ(table.GetValues().size(), 2u);
}

TEST_F(PropertiesTest, RefusesOtherElementsAndAttributes)
{
    // One wrong thing per text: another element name, an extra attribute beside a complete pair,
    // and "value" in lower case, which shows that attribute names are case-sensitive.
    for (const char* text : {"<Properties><Value Name=\"a\" Value=\"1\"/></Properties>",
                             "<Properties><Property Name=\"a\" Value=\"1\" Kind=\"x\"/></Properties>",
                             "<Properties><Property Name=\"a\" value=\"1\"/></Properties>"}) {
        Properties table;
        EXPECT_FALSE(Parse(table, "Properties", text)) << text;
    }
}

TEST_F(PropertiesTest, Reads)
{
    Properties table;
    ASSERT_TRUE(Parse(table, "Properties",
                      "<Properties><Property Name=\"up\" Value=\"2.9\"/><Property Name=\"down\" Value=\"-2.9\"/>"
                      "<Property Name=\"word\" Value=\"abc\"/><Property Name=\"huge\" Value=\"1e300\"/>"
                      "<Property Name=\"t\" Value=\"True\"/><Property Name=\"f\" Value=\"0.0\"/>"
                      "<Property Name=\"yes\" Value=\"yes\"/><Property Name=\"blank\" Value=\" true\"/>"
                      "<Property Name=\"mixed\" Value=\"tRUE\"/><Property Name=\"empty\" Value=\"\"/>"
                      "<Property Name=\"typo\" Value=\"72O\"/></Properties>"));
    // Expected answers of the three typed reads for one name. A default in a column means that the
    // text was not taken as that type.
    struct Case {
        const char* name;
        double number; // GetDouble with the default 7.5
        int integer;   // GetInt with the default -4
        bool truth;    // GetBool with the default true
    };
    // GetInt cuts towards zero (2.9 gives 2, -2.9 gives -2) and stops at the largest int for
    // 1e300. A number must fill the whole text: "72O" ends in a letter, so it yields the defaults
    // and not 72. With true as the default of GetBool, only "f" gives an answer that differs from
    // it.
    const Case cases[] = {
        {"up", 2.9, 2, true},      {"down", -2.9, -2, true},
        {"word", 7.5, -4, true},   {"huge", 1e300, 2147483647, true},
        {"t", 7.5, -4, true},      {"f", 0.0, 0, false},
        {"yes", 7.5, -4, true},    {"blank", 7.5, -4, true},
        {"mixed", 7.5, -4, true},  {"empty", 7.5, -4, true},
        {"absent", 7.5, -4, true}, {"typo", 7.5, -4, true},
    };
    for (const Case& c : cases) {
        Properties copy = table;
        EXPECT_EQ(copy.GetBool(Atom(c.name), true), c.truth) << c.name;
        EXPECT_DOUBLE_EQ(copy.GetDouble(Atom(c.name), 7.5), c.number) << c.name;
        // GetDouble has cached its number in the first copy, so GetInt needs a copy without a
        // cache to be tested on the text itself.
        Properties fresh = table;
        EXPECT_EQ(fresh.GetInt(Atom(c.name), -4), c.integer) << c.name;
    }
    EXPECT_FALSE(table.GetBool(Atom("f"), true));
    EXPECT_FALSE(table.GetBool(Atom("nothing"), false));
    EXPECT_FALSE(table.Has(Atom("nothing"))); // GetBool inserts nothing
}

TEST_F(PropertiesTest, GetValueInsertsAnAbsentNameWithEmptyText)
{
    Properties table;
    EXPECT_FALSE(table.Has(Atom("new")));
    // The read itself creates the entry, which is why Has changes its answer between the lines
    // around it. Use Has or a typed read to ask without leaving an entry in GetValues.
    EXPECT_EQ(table.GetValue(Atom("new")), L"");
    EXPECT_TRUE(table.Has(Atom("new")));
    // GetValue returns a reference into the table. No number was read under this name yet, so
    // GetInt parses the new text "12".
    table.GetValue(Atom("new")) = L"12";
    EXPECT_EQ(table.GetInt(Atom("new"), 0), 12);
}

TEST_F(PropertiesTest, CachedNumbersStayUntilTheNextElementWritesThemBackAsText)
{
    Properties table;
    ASSERT_TRUE(Parse(table, "Properties", "<Properties><Property Name=\"speed\" Value=\"0.125000\"/></Properties>"));
    // The first numeric read parses "0.125000" and caches 0.125 beside the text.
    EXPECT_DOUBLE_EQ(table.GetDouble(Atom("speed"), 0.0), 0.125);
    table.GetValue(Atom("speed")) = L"9"; // the cache answers, not the text
    EXPECT_DOUBLE_EQ(table.GetDouble(Atom("speed"), 0.0), 0.125);
    EXPECT_FALSE(table.GetBool(Atom("speed"), false)); // the cache is not read
    EXPECT_EQ(table.GetValue(Atom("speed")), L"9");
    // Here the default is what gets cached, so the name turns up as an entry with the text "3.5"
    // after the next parse.
    EXPECT_DOUBLE_EQ(table.GetDouble(Atom("missing"), 3.5), 3.5); // cached as well

    // The next element read puts the cached numbers back as "%g" text.
    ASSERT_TRUE(Parse(table, "Properties", "<Properties><Property Name=\"other\" Value=\"x\"/></Properties>"));
    // The write-back replaces the "9" assigned above, and "%g" drops trailing zeros, so the
    // original "0.125000" does not return either.
    EXPECT_EQ(table.GetValue(Atom("speed")), L"0.125");
    EXPECT_EQ(table.GetValue(Atom("missing")), L"3.5");
    EXPECT_EQ(table.GetValue(Atom("other")), L"x");
}

TEST_F(PropertiesTest, ResourceReferences)
{
    // Path and name are compared for accepted texts alone; in the refused rows they are
    // placeholders.
    struct Case {
        const char* text;
        bool accepted;
        const char* path;
        const char* name;
    };
    // A name alone is enough and leaves the path empty, while an empty path alone is refused. An
    // unknown attribute, a child element or character data also refuses the element, even when its
    // path is good.
    const Case cases[] = {
        {"<Resource Path=\"screens/menu.controls\" Name=\"menu\"/>", true, "screens/menu.controls", "menu"},
        {"<Resource Name=\"only a name\"/>", true, "", "only a name"},
        {"<Resource Path=\"\"/>", false, "", ""},
        {"<Resource Path=\"a\" Kind=\"b\"/>", false, "", ""},
        {"<Resource Path=\"a\"><Child/></Resource>", false, "", ""},
        {"<Resource Path=\"a\"><![CDATA[text]]></Resource>", false, "", ""},
    };
    for (const Case& c : cases) {
        game::ResourceReferenceDefinition reference;
        EXPECT_EQ(Parse(reference, "Resource", c.text), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(reference.path.str(), c.path) << c.text;
            EXPECT_EQ(reference.name, c.name) << c.text;
        }
    }
}

} // namespace
