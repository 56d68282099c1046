/*
 * Checks the base class of XML loaders and the round trip of an object through its document.
 * Parsing passes each attribute to the loader's handler, and saving lets the loader write its
 * attributes to an element. Root ties a target to the element name expected at the top, in both
 * directions. The small loader here keeps a single attribute, enough to show whether events reach
 * the right object.
 */
#include <gtest/gtest.h>

#include <string>

#include "vexo/xml/element_writer.h"
#include "vexo/xml/stream.h"
#include "tests/support/xml_test_support.h"

namespace xml = vexo::xml;

namespace {

// A loader that remembers one attribute and saves it back.
class Named : public xml::ObjectANSI {
public:
    // Returning false tells the caller that the attribute was not taken. The parameter hides the
    // member of the same name, hence this-> below.
    bool OnAttribute(xml::Provider&, const std::string& name, const std::string& value) override
    {
        if (name != "Name")
            return false;
        this->name = value;
        return true;
    }
    void save_attributes(xml::Writer& writer) override
    {
        // Removes the attribute instead of only skipping it, since the element may already carry
        // an old value.
        if (name.empty())
            writer.RemoveAttribute("Name");
        else
            writer.SetAttribute("Name", name);
    }
    std::string name;
};

// The handlers tested with it ignore their provider, so one that parses nothing is enough.
struct NoProvider : xml::Provider {
    bool ParseObject(xml::Object&) override { return false; }
};

} // namespace

TEST(XmlObject, ACopiedLoaderHandlesItsOwnEvents)
{
    Named original;
    Named copy(original);
    NoProvider provider;
    ASSERT_TRUE(copy.DispatchAttribute(provider, "Name", "copy"));
    EXPECT_EQ(copy.name, "copy");
    EXPECT_EQ(original.name, "");
    // A loader refers to itself as the handler of its events. Copying that pointer as it stands
    // would send the copy's attributes to the original.
    EXPECT_EQ(copy.GetNarrowHandler(), &copy);
    EXPECT_EQ(copy.GetWideHandler(), nullptr);

    Named assigned;
    assigned = original;
    ASSERT_TRUE(assigned.DispatchAttribute(provider, "Name", "assigned"));
    EXPECT_EQ(assigned.name, "assigned");
    EXPECT_EQ(original.name, "");
}

TEST(XmlObject, AnObjectWithoutHandlersRefusesAllButItsEnd)
{
    xml::Object bare;
    NoProvider provider;
    EXPECT_FALSE(bare.DispatchNode(provider, "A"));
    EXPECT_FALSE(bare.DispatchText(provider, "t"));
    EXPECT_FALSE(bare.DispatchAttribute(provider, "a", "1"));
    // The end of a node is accepted by default, so a loader need not handle it.
    EXPECT_TRUE(bare.OnEndNode(provider));
    EXPECT_FALSE(bare.OnNamedNode(provider, "A", L"A"));
}

TEST(XmlObject, SavingThroughTheRootWritesTheTargetUnderTheExpectedName)
{
    xml::Creator service;
    Named target;
    xml::Root root(target, "Hero");
    xml::StreamResource stream(xmltest::MemoryResource("<Hero Name=\"A &amp; B\"/>"));
    ASSERT_TRUE(stream.Parse(root));
    EXPECT_EQ(target.name, "A & B");

    xml::ElementWriter document;
    // The writer has no name of its own; Root adds the target to it as a child called "Hero". The
    // ampersand, decoded on reading, is escaped again on output.
    root.Save(document);
    ASSERT_EQ(document.GetChildren().size(), 1u);
    EXPECT_EQ(document.GetChildren()[0]->ToXml(), "<Hero Name=\"A &amp; B\"/>");

    // A written document reads back into an equal object.
    Named again;
    xml::Root rootAgain(again, "Hero");
    xml::StreamResource reread(xmltest::MemoryResource(document.GetChildren()[0]->ToXml()));
    ASSERT_TRUE(reread.Parse(rootAgain));
    EXPECT_EQ(again.name, "A & B");

    // With the name empty, saving must drop the old "Name" value and leave "Other", which this
    // loader does not own.
    target.name.clear();
    xml::ElementWriter element("Hero");
    element.SetAttribute("Name", "old");
    element.SetAttribute("Other", "x");
    target.save_attributes(element);
    EXPECT_EQ(element.FindAttribute("Name"), nullptr);
    EXPECT_EQ(element.ToXml(), "<Hero Other=\"x\"/>");
}
