/*
 * Feeds small XML documents through the properties loader and checks the user properties that end
 * up in a container. The element name picks the value type, Name gives the lookup key, and Value
 * goes through the text conversion of that type. Input that cannot be read makes the whole parse
 * return false. The last test passes loaded properties on to a second container.
 */
#include <gtest/gtest.h>

#include "vexo/properties/properties_loader.h"
#include "vexo/xml/stream.h"
#include "tests/support/xml_test_support.h"

using vexo::Atom;
using vexo::properties::AbstractDependencyProperty;
using vexo::properties::PropertiesLoader;
using vexo::properties::PropertyContainer;
namespace xml = vexo::xml;

namespace {

class PropertiesLoaderTest : public ::testing::Test {
protected:
    // Wraps the body in the root element that the loader is bound to and parses it into the
    // fixture's container. Properties add up if a test calls this more than once.
    bool Load(const std::string& body)
    {
        PropertiesLoader loader(container);
        xml::Root root(loader, "UserProperties");
        xml::StreamResource stream(xmltest::MemoryResource("<UserProperties>" + body + "</UserProperties>"));
        return stream.Parse(root);
    }

    xml::Creator service;
    PropertyContainer container;
};

} // namespace

TEST_F(PropertiesLoaderTest, EveryElementTypeBecomesAUserPropertyOfItsType)
{
    ASSERT_TRUE(Load(R"(
        <Int Name="Lives" Value="-3"/>
        <Float Name="Speed" Value="2.5"/>
        <Vector2 Name="Offset" Value="10,20"/>
        <Vector3 Name="Axis" Value="1 2 3"/>
        <String Name="Title" Value="Caf&#233; &amp; more"/>
        <Color Name="Tint" Value="1 0 0"/>
        <Rect Name="Area" Value="0 0 100"/>
        <Bool Name="Enabled" Value="TRUE"/>)"));

    // Rows stand in document order, because the loop also compares each one with the user property
    // at the same index. Texts are the written form, so 10,20 comes back as 10 20 and the
    // three-part colour gains a fourth component of 1.
    const struct {
        const char* name;
        int type;
        const char* text;
    } expected[] = {
        {"Lives", 0, "-3"},     {"Speed", 1, "2.5"},           {"Offset", 3, "10 20"},
        {"Axis", 4, "1 2 3"},   {"Title", 8, "Caf\xc3\xa9 & more"}, {"Tint", 5, "1 0 0 1"},
        {"Area", 6, "0 0 100 0"}, {"Enabled", 7, "true"},
    };
    // Has to stop the test on a mismatch, since the loop indexes the list by the table's size.
    ASSERT_EQ(container.GetUserProperties().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        AbstractDependencyProperty* property = container.FindProperty(Atom(expected[i].name));
        ASSERT_NE(property, nullptr);
        EXPECT_EQ(property, &container.GetUserProperties()[i]->GetProperty()); // creation order
        EXPECT_EQ(property->GetType(), expected[i].type);
        EXPECT_EQ(property->GetAsString(), expected[i].text);
    }
    EXPECT_EQ(container.FindPropertyAs<int>(Atom("Lives"))->Get(), -3);
    EXPECT_EQ(container.FindPropertyAs<bool>(Atom("Enabled"))->Get(), true);
}

TEST_F(PropertiesLoaderTest, AbsentNameAndValueGiveEmptyNameAndZeroValue)
{
    // Without Value each type keeps its default, which the checks below read in that type's
    // written form: 0, false, an empty text and 0 0.
    ASSERT_TRUE(Load(R"(<Float/><Bool Name="B"/><String Name="S"/><Vector2 Name="V"/>)"));
    EXPECT_EQ(container.FindProperty(Atom(""))->GetAsString(), "0");
    EXPECT_EQ(container.FindProperty(Atom("B"))->GetAsString(), "false");
    EXPECT_EQ(container.FindProperty(Atom("S"))->GetAsString(), "");
    EXPECT_EQ(container.FindProperty(Atom("V"))->GetAsString(), "0 0");
}

TEST_F(PropertiesLoaderTest, AnythingUnknownOrUnreadableFailsTheParse)
{
    for (const char* body : {
             R"(<Double Name="D" Value="1"/>)",          // unknown element
             R"(<float Name="F" Value="1"/>)",           // names are case-sensitive
             R"(<Float Name="F" Value="fast"/>)",        // value does not convert
             R"(<Bool Name="B" Value="yes"/>)",
             R"(<Vector3 Name="V" Value="1 2"/>)",
             R"(<Int Name="I" Value="1" Unit="m"/>)",    // unknown attribute
             R"(<Int Name="I"><Int/></Int>)",            // child element
             R"(<Int Name="I"><![CDATA[5]]></Int>)",     // text
         }) {
        // A new container for each body, so a property left by one case cannot show up in the
        // next.
        PropertyContainer fresh;
        PropertiesLoader loader(fresh);
        xml::Root root(loader, "UserProperties");
        xml::StreamResource stream(xmltest::MemoryResource(std::string("<UserProperties>") + body +
                                                           "</UserProperties>"));
        EXPECT_FALSE(stream.Parse(root)) << body;
        // A failing element leaves no property behind, even when the error comes after its
        // attributes, as with the nested Int. Each body has one element, so this does not cover
        // valid elements ahead of a bad one.
        EXPECT_TRUE(fresh.GetUserProperties().empty()) << body;
    }
}

TEST_F(PropertiesLoaderTest, LoadedPropertiesCopyToAnotherContainer)
{
    // The name A appears twice on purpose: both properties are created, but only the first can be
    // found by name.
    ASSERT_TRUE(Load(R"(<Float Name="A" Value="1"/><Float Name="A" Value="2"/><Color Name="C" Value="0 1 0 0.5"/>)"));
    PropertyContainer copy;
    copy.CopyUserProperties(container);
    ASSERT_EQ(copy.GetUserProperties().size(), 3u);
    EXPECT_EQ(copy.FindProperty(Atom("A"))->GetAsString(), "1"); // the first registration
    EXPECT_EQ(copy.FindProperty(Atom("C"))->GetAsString(), "0 1 0 0.5");
    // The second A is reachable only by index, and it keeps its place and value in the copy.
    EXPECT_EQ(copy.GetUserProperties()[1]->GetProperty().GetAsString(), "2");
}
