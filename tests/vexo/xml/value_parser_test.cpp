// Value elements: the one attribute "Value" in each value type's text form.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/xml_test_support.h"
#include "vexo/xml/stream.h"
#include "vexo/xml/value_parser.h"

namespace {

using vexo::xml::ValueParser;

// The parser under test is itself the handler object, so its answers decide the result; the
// element must be named V.
template <class T>
bool Parse(ValueParser<T>& parser, const std::string& text)
{
    vexo::xml::Root root(parser, std::string("V"));
    vexo::xml::StreamResource stream(xmltest::MemoryResource(text));
    return stream.Parse(root);
}

class ValueParserTest : public testing::Test {
protected:
    // Must exist before Parse is called, since no stream can be made without it.
    vexo::xml::Creator xml;
};

TEST_F(ValueParserTest, ConvertsTheValueAttribute)
{
    ValueParser<float> number;
    EXPECT_TRUE(Parse(number, "<V Value=\"2.5\"/>"));
    EXPECT_FLOAT_EQ(number.GetValue(), 2.5f);
    ValueParser<bool> flag;
    // The capitalised spelling is accepted as true.
    EXPECT_TRUE(Parse(flag, "<V Value=\"True\"/>"));
    EXPECT_TRUE(flag.GetValue());
    ValueParser<int> integer(7);
    EXPECT_TRUE(Parse(integer, "<V/>"));
    EXPECT_EQ(integer.GetValue(), 7); // without Value the initial value stays
    ValueParser<vexo::math::Vector2<float>> vector;
    EXPECT_TRUE(Parse(vector, "<V Value=\"3 4\"/>"));
    EXPECT_EQ(vector.GetValue(), vexo::math::Vector2<float>(3.0f, 4.0f));
    ValueParser<vexo::Atom> name;
    EXPECT_TRUE(Parse(name, "<V Value=\"Play\"/>"));
    EXPECT_EQ(name.GetValue(), vexo::Atom("Play"));
}

TEST_F(ValueParserTest, RefusesWhatDoesNotConvertAndEverythingButValue)
{
    ValueParser<bool> flag;
    EXPECT_FALSE(Parse(flag, "<V Value=\"yes\"/>"));
    ValueParser<vexo::math::Vector2<float>> vector(vexo::math::Vector2<float>(1.0f, 2.0f));
    // The 5 converts and the x does not. The vector keeps both old components, so a value is
    // stored only after the whole text has converted.
    EXPECT_FALSE(Parse(vector, "<V Value=\"5 x\"/>"));
    EXPECT_EQ(vector.GetValue(), vexo::math::Vector2<float>(1.0f, 2.0f)); // untouched
    ValueParser<int> integer;
    // Attribute names are case-sensitive: value is an unknown attribute, and that is refused,
    // whereas a missing Value is accepted.
    EXPECT_FALSE(Parse(integer, "<V value=\"1\"/>"));
    // Value converts here, but the child element C is refused, and that fails the parse.
    EXPECT_FALSE(Parse(integer, "<V Value=\"1\"><C/></V>"));
    ValueParser<vexo::filesystem::String> path;
    EXPECT_FALSE(Parse(path, "<V Value=\"\"/>"));
}

} // namespace
