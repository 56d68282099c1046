// Animation files: the "Animations" and "XmlAnimation" elements, the cache
// that parses each file name once, automatic names, and every refusal's
// error.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/cached_animations.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"

namespace {

using animationtest::FreshName;
using vexo::Atom;
using vexo::animation::CachedAnimations;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;
using Names = std::vector<Atom>;

// Puts small animation documents under fresh names and reads them either straight from the cache
// with Get or through a node's load, which goes through the same cache. The cache is one instance
// that keeps its sets from test to test, so a reused name could bring back a set parsed earlier. A
// cached set has no node and plays nothing; loading gives its definitions to the node's own set,
// where those marked to start on load begin to play. The refusal tests check the error text and
// that a failed file leaves neither the cache nor the node changed.
class AnimationFile : public ::testing::Test {
protected:
    // The bytes under a fresh name; answers the name.
    std::string Add(const std::string& bytes, const std::string& stem = "test")
    {
        const std::string name = FreshName(stem);
        files.Add(name, bytes);
        return name;
    }
    NodeAnimations& Get(const std::string& name) { return CachedAnimations::Instance().Get(name); }

    scenetest::SceneFiles files;
    Node node{Atom("node"), nullptr};
};

TEST_F(AnimationFile, UnnamedDefinitionsTakeTheCachedSetsAutomaticNamesIntoEveryNode)
{
    const std::string name = Add(xmltest::ReadTestData("animation/two_unnamed.anim"));
    NodeAnimations& cached = Get(name);
    EXPECT_EQ(cached.get_node(), nullptr);
    const Names names = cached.get_names();
    ASSERT_EQ(names.size(), 2u);
    std::smatch m;
    // Kept in a named string because the matches in m are iterators into it and m[1] is read
    // afterwards.
    const std::string first = names[0].GetName();
    ASSERT_TRUE(std::regex_match(first, m, std::regex("aUtO-gEnEraTeD_0_([0-9]+)")));
    // The first number is the definition's place in the file, 0 and then 1. The second is common
    // to the whole set, so the one captured from the first name must turn up again in the second.
    EXPECT_EQ(names[1].GetName(), "aUtO-gEnEraTeD_1_" + m[1].str());
    EXPECT_TRUE(cached.get_playing().empty()); // a set without a node starts nothing
    EXPECT_EQ(cached.get_definition(names[1])->group, "fade");

    node.get_animations().load(name);
    // The node takes over the names made when the file was parsed. Were they made anew for each
    // node, the same file would give different names in different nodes.
    EXPECT_EQ(node.get_animations().get_names(), names);
    EXPECT_EQ(node.get_animations().get_playing(), (Names{names[1]}));
    EXPECT_NE(node.get_animations().find(names[1]), nullptr);
}

TEST_F(AnimationFile, EachNameTextIsParsedOnceAndAnotherSpellingAgain)
{
    const std::string name = FreshName("dir/cache");
    files.Add(name, R"(<Animations><XmlAnimation Name="one"><Pause/></XmlAnimation></Animations>)");
    NodeAnimations& set = Get(name);
    // Replaces the bytes after they were parsed. The next Get must still answer the very same set,
    // which shows that the file is not read again.
    files.Add(name, R"(<Animations><XmlAnimation Name="two"><Pause/></XmlAnimation></Animations>)");
    EXPECT_EQ(&Get(name), &set);
    EXPECT_EQ(set.get_names(), (Names{Atom("one")}));

    // Backslashes open the same resource but are another key: read again.
    std::string other = name;
    // Index 3 is the slash after "dir", which the stem was chosen for. With it turned round, the
    // text is a new key, so the file is parsed now and gives the replaced content "two".
    other[3] = '\\';
    EXPECT_FALSE(CachedAnimations::Instance().Contains(other));
    EXPECT_EQ(Get(other).get_names(), (Names{Atom("two")}));
    EXPECT_NE(&Get(other), &set);
}

TEST_F(AnimationFile, XmlAnimationAttributes)
{
    const std::string name = Add(R"(<Animations>
  <XmlAnimation Name="a" Active="true" StartOnLoad="false"><Pause/></XmlAnimation>
  <XmlAnimation Name="b" StartOnLoad="0" Active="1" Group="g" DeleteOnFinish="True"><Pause/></XmlAnimation>
  <XmlAnimation Name="a" Broadcast="Again" StartOnLoad="1"><Pause Duration="5"/></XmlAnimation>
  <XmlAnimation Name="empty" Broadcast="Never"/>
  <XmlAnimation Name="ghost"><LerpValue Child="Nobody" Property="Nothing"/></XmlAnimation>
</Animations>)");
    NodeAnimations& cached = Get(name);
    // "empty" is missing because it holds no animation. "ghost" is kept although its child and
    // property do not exist: parsing does not look them up. The list is not in file order, where
    // "b" comes before "ghost".
    EXPECT_EQ(cached.get_names(), (Names{Atom("a"), Atom("ghost"), Atom("b")}));
    const auto* a = cached.get_definition(Atom("a"));
    const auto* b = cached.get_definition(Atom("b"));
    EXPECT_FALSE(a->start_on_load); // the later of Active and StartOnLoad wins
    EXPECT_FALSE(a->delete_on_finish);
    EXPECT_TRUE(b->start_on_load);
    // "True" and "1" are read as true here, and "0" and "false" as false. The refusals below show
    // that "yes" and an empty value are errors, not false.
    EXPECT_TRUE(b->delete_on_finish);
    EXPECT_EQ(b->group, "g");
    // The second "a" was dropped, its trigger kept for the first; an element
    // without animation adds nothing, not even its trigger.
    EXPECT_EQ(cached.get_triggers(), (std::multimap<Atom, Atom>{{Atom("Again"), Atom("a")}}));

    node.get_animations().load(name);
    NodeAnimations& set = node.get_animations();
    EXPECT_EQ(set.get_playing(), (Names{Atom("b")}));
    // "a" did not start on load; the trigger "Again" starts it, although that attribute stood on
    // the second "a", whose animation was dropped.
    node.get_broadcast().broadcast(Atom("Again"), false);
    EXPECT_TRUE(set.is_playing(Atom("a"))); // the first "a": a zero pause
    EXPECT_EQ(set.get_playing(), (Names{Atom("b"), Atom("a")}));
    // One step of 0.1 ends both zero pauses. Had the second "a" with its Duration of 5 been kept,
    // it would still be playing, so the empty list also proves which definition won.
    vexo::animate::Soul::Creator::Update(0.1f);
    EXPECT_TRUE(set.get_playing().empty());
    // "b" has DeleteOnFinish, so its definition leaves the node's set when it ends, not just the
    // list of playing ones.
    EXPECT_EQ(set.get_definition(Atom("b")), nullptr); // deleted on finish
}

// A duration below 0 or no number at all is refused with the file, the
// line and what is allowed, whichever animation has it.
TEST_F(AnimationFile, ADurationIsSecondsFromZero)
{
    // "inf" and "nan" are here because common number parsers accept them as floats; a check for
    // numbers below 0 would let both through.
    const struct {
        const char* element;
        const char* duration;
    } cases[] = {{"LerpValue", "-0.5"}, {"Pause", "-1"}, {"FadeIn", "abc"}, {"Shake", "inf"}, {"Pause", "nan"}};
    for (const auto& c : cases) {
        const std::string bytes = std::string("<Animations>\n<XmlAnimation Name=\"a\">\n<") + c.element +
                                  " Duration=\"" + c.duration + "\"/></XmlAnimation></Animations>";
        const std::string name = Add(bytes, "data/shapes/bomb");
        try {
            node.get_animations().load(name);
            ADD_FAILURE() << "accepted " << bytes;
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.description, name + ":3: Duration \"" + c.duration +
                                             "\" is no duration (allowed: a number of seconds from 0)");
        }
    }
    // Zero is the lowest duration allowed, so this document must pass where "-0.5" and "-1" did
    // not.
    const std::string zero =
        Add(R"(<Animations><XmlAnimation Name="z"><Pause Duration="0"/></XmlAnimation></Animations>)", "data/shapes/bomb");
    EXPECT_EQ(Get(zero).get_names(), (Names{Atom("z")}));
}

TEST_F(AnimationFile, EveryRefusalFailsTheFileAndCachesNothing)
{
    // Names of elements and attributes must match exactly, case included: "name" and "target"
    // fail, and so does the curve "linear". The later entries put the same kinds of mistake inside
    // Loop, Sequence, Combine and Pause, so an error deep in the tree must fail the whole file
    // too.
    const char* refused[] = {
        R"(<Animations><XmlAnimation StartOnLoad="yes"><Pause/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation DeleteOnFinish=""><Pause/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation name="a"><Pause/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation Speed="1"><Pause/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Wiggle/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Pause/><Pause/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><![CDATA[text]]></XmlAnimation></Animations>)",
        R"(<Animations Version="1"/>)",
        R"(<Animations><Pause/></Animations>)",
        R"(<Animations><![CDATA[text]]></Animations>)",
        R"(<Animation/>)",
        R"(<Animations><XmlAnimation><LerpValue Duration="abc"/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><LerpValue Curve="Bouncy"/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><LerpValue Curve="linear"/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><LerpValue Update="maybe"/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><LerpValue target="x"/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><FadeIn Colour="1 1 1"/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><LerpValue><Pause/></LerpValue></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Loop Repeats="abc"><Pause/></Loop></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Loop><Wiggle/></Loop></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Sequence Speed="fast"/></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Sequence><Pause/><Wiggle/></Sequence></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Combine><Pause Duration="x"/></Combine></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Pause><Pause/></Pause></XmlAnimation></Animations>)",
        R"(<Animations><XmlAnimation><Pause><![CDATA[1]]></Pause></XmlAnimation></Animations>)",
    };
    for (const char* bytes : refused) {
        SCOPED_TRACE(bytes);
        const std::string name = Add(bytes, "data/shapes/bomb");
        try {
            // Loading through the node, not through Get, lets one failure be checked in both
            // places: the cache must not contain the name and the node's set must stay empty.
            node.get_animations().load(name);
            ADD_FAILURE() << "accepted";
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, "vexo\\animation\\CachedAnimations");
            // What the reader refused, at its line in the file as the caller
            // spelt its name; a document it cannot read at all is named whole.
            EXPECT_TRUE(error.description.starts_with(name + ":1: ") ||
                        error.description == "Cannot parse \"" + name + "\" animation")
                << error.description;
        }
        EXPECT_FALSE(CachedAnimations::Instance().Contains(name));
        EXPECT_TRUE(node.get_animations().get_names().empty());
        // Mended, the same name is read again.
        files.Add(name, R"(<Animations><XmlAnimation Name="fixed"><Pause/></XmlAnimation></Animations>)");
        // Reads through the cache and not into the node, so the node's set is still empty for the
        // same check in the next round.
        EXPECT_EQ(Get(name).get_names(), (Names{Atom("fixed")}));
    }

    // No bytes are added under this name, so the file does not exist. The error has the same text
    // as the one for a document that cannot be read.
    const std::string missing = FreshName("missing");
    try {
        Get(missing);
        ADD_FAILURE() << "accepted";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description, "Cannot parse \"" + missing + "\" animation");
    }
}

TEST_F(AnimationFile, ErrorsOfTheXmlReaderPassUnchanged)
{
    // The inner element is not closed, so this is not well-formed XML and fails before any
    // animation element is looked at.
    const std::string name = Add("<Animations><XmlAnimation></Animations>");
    try {
        Get(name);
        ADD_FAILURE() << "accepted";
    } catch (const vexo::Gluck& error) {
        // The place is still that of the XML reader; the cache does not put its own name on the
        // error, as it does for the refusals above.
        EXPECT_EQ(error.place, "vexo::xml::StreamXmlReader::ParseObject");
        // Finding the text at position 0 makes this a test of the beginning only, since what
        // follows is the library's own wording.
        EXPECT_EQ(error.description.rfind("Libxml2 refused to parse document: ", 0), 0u);
    }
    EXPECT_FALSE(CachedAnimations::Instance().Contains(name));
}

} // namespace
