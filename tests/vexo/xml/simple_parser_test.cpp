/*
 * Tests an XML parser that builds a document tree from text in memory, named resources and plain
 * files. The tests construct a SimpleParser, take its root node and walk it through child and
 * attribute lookups. Finding a document and parsing it are judged apart: IsOk is false here just
 * for a name that leads to nothing, while a malformed or oversized document keeps IsOk true and
 * yields a root that tests false. A child lookup that finds nothing gives a false node, but
 * GetValue on a childless element throws Gluck.
 */
#include "tests/support/temp_folder.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/xml/entity_guard.h"
#include "vexo/xml/parser/simple_parser.h"
#include "tests/support/xml_test_support.h"

using vexo::Gluck;
namespace filesystem = vexo::filesystem;
namespace xml = vexo::xml;
using xml::parser::SimpleParser;

namespace {

// A string made from a literal argument dies at the end of the calling statement, yet the tests
// ask for the root later, so the parser must not depend on these bytes once it is constructed.
SimpleParser FromText(const std::string& text)
{
    return SimpleParser(text.data(), static_cast<int>(text.size()));
}

} // namespace

TEST(SimpleParser, ChildrenAttributesAndLookups)
{
    const std::string text = "<Level>\n  <Row a='1'/>\n  <Row a='2'/>\n  <Col/>\n</Level>";
    SimpleParser parser(text.data(), static_cast<int>(text.size()));
    EXPECT_TRUE(parser.IsOk());
    xml::parser::Node root = parser.GetRoot();
    ASSERT_TRUE(root);
    EXPECT_EQ(root.GetName(), "Level");

    auto rows = root.GetChildren("Row");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].GetAttribute("a"), "1");
    EXPECT_EQ(rows[1].GetAttribute("a"), "2");
    EXPECT_EQ(rows[0].GetAttribute("b"), "");
    EXPECT_EQ(root.GetChildren().size(), 3u); // blank text between elements is not kept
    EXPECT_EQ(root.GetChildren("").size(), 3u);
    EXPECT_EQ(root.FindChild("Col").GetName(), "Col");
    EXPECT_TRUE(root.HasChild("Col"));
    EXPECT_FALSE(root.HasChild("Cell"));
    EXPECT_FALSE(root.FindChild("Cell"));
}

TEST(SimpleParser, DocumentsBeyondTheGuardsBoundsParseToNoRoot)
{
    std::string many = "<Level><Row";
    // The names run from a0 to a99999, about 1.09 MB in total, so the number of attributes and not
    // the 8 MiB size limit gets this document refused.
    for (int i = 0; i < 100000; ++i)
        many += " a" + std::to_string(i) + "='1'";
    many += "/></Level>";
    auto parser = FromText(many);
    EXPECT_TRUE(parser.IsOk());
    EXPECT_FALSE(parser.GetRoot());
    EXPECT_TRUE(FromText("<Level><Row a='1'/></Level>").GetRoot());
}

TEST(SimpleParser, ValuesAndTheNoDataError)
{
    auto parser = FromText("<Shape><Name>Candy</Name><Empty/><Mixed><Inner/>tail</Mixed><T> </T></Shape>");
    xml::parser::Node root = parser.GetRoot();
    EXPECT_EQ(root.FindChild("Name").GetValue(), "Candy");
    EXPECT_EQ(root.FindChild("Mixed").GetValue(), ""); // the first child is an element
    // A lone space counts as data here, unlike the blank text between elements in the first test.
    EXPECT_EQ(root.FindChild("T").GetValue(), " ");
    // Children of every kind take part in FindChild: "text" finds a text node.
    EXPECT_TRUE(root.FindChild("Name").HasChild("text"));
    try {
        root.FindChild("Empty").GetValue();
        FAIL() << "no error";
    } catch (const Gluck& e) {
        EXPECT_EQ(e.place, "vexo::xml::parser::Node::GetValue");
        EXPECT_EQ(e.description, "No data in Empty");
    }
}

TEST(SimpleParser, WideAttributesAndEncodings)
{
    const std::string utf16 = xmltest::ReadTestData("xml/utf16_bom.xml");
    SimpleParser parser(utf16.data(), static_cast<int>(utf16.size()));
    xml::parser::Node greeting = parser.GetRoot().FindChild("String");
    EXPECT_EQ(greeting.GetAttributeW("Value"), L"Gr\u00fc\u00dfe \u2013 \u65e5\u672c");
    // The literal is split before the e because a hex escape takes in all the hex digits that
    // follow: \x9fe would be read as one escape.
    EXPECT_EQ(greeting.GetAttribute("Value"), "Gr\xc3\xbc\xc3\x9f" "e \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac");

    // Malformed UTF-8 is a document that does not parse: no root.
    const std::string bad = xmltest::ReadTestData("xml/malformed_utf8.xml");
    SimpleParser broken(bad.data(), static_cast<int>(bad.size()));
    EXPECT_TRUE(broken.IsOk());
    EXPECT_FALSE(broken.GetRoot());
    EXPECT_EQ(broken.GetDocument(), nullptr);
}

TEST(SimpleParser, ExternalEntitiesAreNeitherExpandedNorFetched)
{
    // Kept for comparison instead of expecting 0 at the end, so refusals counted before this test
    // do not matter.
    const int refusedBefore = xml::GetRefusedExternalLoads();
    const std::string text = xmltest::ReadTestData("xml/external_entity.xml");
    SimpleParser parser(text.data(), static_cast<int>(text.size()));
    xml::parser::Node root = parser.GetRoot();
    ASSERT_TRUE(root);
    xml::parser::Node leak = root.FindChild("String");
    // GetValue throws on an element without children, so this line also needs the parser to leave
    // a child node under String.
    EXPECT_EQ(leak.GetValue().find("SECRET"), std::string::npos);
    EXPECT_EQ(leak.GetAttribute("Value"), ""); // no default attribute from the external DTD
    EXPECT_EQ(xml::GetRefusedExternalLoads(), refusedBefore);
}

TEST(SimpleParser, ResourcesPlainFilesAndMissingDocuments)
{
    xmltest::MemoryResources resources;
    resources.Add("data/sizes.xml", "<Sizes Field='320 480'/>");

    SimpleParser fromResource(filesystem::String("data/sizes.xml"));
    EXPECT_EQ(fromResource.GetRoot().GetAttribute("Field"), "320 480");

    // A name that no provider opens but that exists as a plain file.
    const std::filesystem::path file = vexo_test::UniqueTempPath("vexo_simple_parser_test").replace_extension(".xml");
    {
        // The enclosing block closes the stream, and so flushes the file, before the parser opens
        // it.
        std::ofstream out(file);
        out << "<Plain ok='yes'/>";
    }
    SimpleParser fromFile(filesystem::String(file.string()));
    EXPECT_EQ(fromFile.GetRoot().GetAttribute("ok"), "yes");
    EXPECT_EQ(SimpleParser::Create(file.string()), nullptr); // no plain-file fallback
    std::filesystem::remove(file);

    SimpleParser missing(filesystem::String("nowhere/none.xml"));
    EXPECT_FALSE(missing.IsOk());
    EXPECT_FALSE(missing.GetRoot());

    // With true as second argument, a name that is not found gives an empty document: GetDocument
    // is not null, but there is no root element.
    SimpleParser created(filesystem::String("nowhere/none.xml"), true);
    EXPECT_TRUE(created.IsOk());
    EXPECT_NE(created.GetDocument(), nullptr);
    EXPECT_FALSE(created.GetRoot());

    auto made = SimpleParser::Create("data/sizes.xml");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRoot().GetName(), "Sizes");

    resources.Add("broken.xml", "<Sizes>");
    SimpleParser broken(filesystem::String("broken.xml"));
    EXPECT_TRUE(broken.IsOk());
    EXPECT_FALSE(broken.GetRoot());
}
