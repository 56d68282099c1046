// The element loaders of animation files, played through node sets on
// code-built trees: "LerpValue" with its value forms and types, "FadeIn" and
// "FadeOut", the common "Child", "Target" and "TargetNode", the structure
// elements, and animations whose nodes are destroyed while they run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/converter.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/composite.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;
using Vec2 = vexo::math::Vector2<float>;

class ElementLoaders : public ::testing::Test {
protected:
    // The element as animation "a" of a fresh file, loaded into the node's
    // set; with start, marked to start on load.
    NodeAnimations& Play(Node& node, const std::string& element, bool start = true)
    {
        file = animationtest::FreshName("element");
        files.Add(file, std::string("<Animations><XmlAnimation Name=\"a\" StartOnLoad=\"") + (start ? "1" : "0") +
                            "\">" + element + "</XmlAnimation></Animations>");
        node.get_animations().load(file);
        return node.get_animations();
    }
    static void Frames(int count, float dt = 0.25f)
    {
        for (int i = 0; i < count; ++i)
            vexo::animate::Soul::Creator::Update(dt);
    }
    static std::string Text(Node& node, const char* property)
    {
        return node.FindProperty(Atom(property))->GetAsString();
    }

    scenetest::SceneFiles files;
    std::string file;
    Node root{Atom("root"), nullptr};
    Node* a = new Node(Atom("A"), &root);
    Node* b = new Node(Atom("B"), &root);
};

TEST_F(ElementLoaders, LerpValueInterpolatesEveryValueTypeAlongItsCurve)
{
    struct Case {
        const char* property;
        const char* attributes;
        const char* halfway; // after 0.5 s
        const char* end;
    };
    const Case cases[] = {
        {"Z", R"(From="0" To="10")", "5", "10"},
        {"Z", R"(From="0" To="10" Duration="0")", "5", "10"}, // 0 means 1 s
        {"Z", R"(From="0" To="10" Duration="2")", "2.5", "10"},
        {"Z", R"(From="0" To="10" Curve="SquareInEase")", "2.5", "10"},
        {"Double", R"(From="0" To="4")", "2", "4"},
        {"Position", R"(From="0 0" To="10 20")", "5 10", "10 20"},
        {"Position3D", R"(From="0 0 0" To="2 4 6")", "1 2 3", "2 4 6"},
        {"Tint", R"(From="1 0 0 0.5" To="0 0 1 1")", "0.5 0 0.5 0.5", "0 0 1 1"}, // alpha arrives last
        {"Box", R"(From="0 0 0 0" To="2 4 6 8")", "1 2 3 4", "2 4 6 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " " + c.attributes);
        Node node(Atom("n"), nullptr);
        node.AddUserProperty(Atom("Double"), 0.0);
        node.AddUserProperty(Atom("Tint"), vexo::Color(1, 1, 1, 1));
        node.AddUserProperty(Atom("Box"), vexo::math::Rect<float>(0, 0, 0, 0));
        NodeAnimations& set =
            Play(node, std::string("<LerpValue Property=\"") + c.property + "\" " + c.attributes + "/>");
        Frames(2);
        EXPECT_EQ(Text(node, c.property), c.halfway);
        Frames(8);
        EXPECT_EQ(Text(node, c.property), c.end);
        EXPECT_FALSE(set.is_playing(Atom("a")));
    }
}

TEST_F(ElementLoaders, PropertiesOfOtherTypesOrMissingOnesGiveNoAnimation)
{
    for (const char* property : {"Visibility", "Name", "Count", "Nope"}) {
        SCOPED_TRACE(property);
        Node node(Atom("n"), nullptr);
        node.AddUserProperty(Atom("Count"), 3);
        NodeAnimations& set = Play(node, std::string("<LerpValue Property=\"") + property + "\" To=\"1\"/>");
        EXPECT_TRUE(set.is_playing(Atom("a")));
        EXPECT_EQ(set.find(Atom("a")), nullptr);
    }
}

TEST_F(ElementLoaders, FromAndToForms)
{
    struct Case {
        const char* attributes;
        const char* halfway; // root's Z after 0.5 s; root.Z is 4 at the first update, B.Z is 10
    };
    const Case cases[] = {
        {R"(To="8")", "6"},                          // no From: the value at the first update
        {R"(From="2" To="8")", "5"},                 // constants
        {R"(From="B.Z" To="8")", "9"},               // a path
        {R"(From="#nothing#" To="8")", "6"},         // neither: the property's own value
        {R"(From="B.Visibility" To="8")", "6"},      // a path to another type: the same
        {R"(From="0" To="B.Z")", "5"},               // a path
        {R"(From="0" To="$current+4")", "4"},        // an expression over the value at the first update
        {R"(From="0" To="$root.B.Z*2")", "10"},      // an expression with paths
        {R"(From="0" To="B.Z" Update="1")", "7"},    // B.Z moves to 14 after the first frame
        {R"(From="0" To="B.Z" Update="false")", "5"} // read once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        Node top(Atom("top"), nullptr);
        Node* other = new Node(Atom("B"), &top);
        other->Z.Set(10);
        Play(top, std::string("<LerpValue Property=\"Z\" ") + c.attributes + "/>");
        top.Z.Set(4);
        Frames(1);
        other->Z.Set(14);
        Frames(1);
        EXPECT_EQ(Text(top, "Z"), c.halfway);
    }
}

TEST_F(ElementLoaders, AnEndValueThatIsNoValueFailsWhenTheAnimationFirstRuns)
{
    Play(root, R"(<LerpValue Property="Z" To="Missing.Z+1"/>)");
    try {
        Frames(1);
        ADD_FAILURE() << "no error";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "vexo::animation::xml::ValueExpressions::GetExpressionResult");
        // Named with the file and line of its element.
        const std::string said =
            ".anim:1: <LerpValue> Property \"Z\": To \"Missing.Z+1\": Unknown parameter \"Missing.Z\"";
        EXPECT_NE(error.description.find(said), std::string::npos) << error.description;
    }
    EXPECT_EQ(root.Z.Get(), 0.0f);
}

// An action's value that the game cannot take names the action's file and
// line: a switch set to a word that is none is refused when the animation is
// made for its node; a number's expression that fails when it runs is said
// with the element's place.
TEST_F(ElementLoaders, AnActionsValueItCannotTakeNamesItsFileAndLine)
{
    Node bad(Atom("bad"), nullptr);
    try {
        Play(bad, R"(<Action Type="SetValue" Property="Visibility" Value="ture"/>)");
        Frames(1);
        ADD_FAILURE() << "no error for a switch word that is none";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description, file + ":1: <Action> SetValue: Property \"Visibility\": Value \"ture\" is not "
                                            "taken (allowed: one of " + vexo::converter::BoolWordsText() +
                                            ", or a path to such a property)");
    }
    EXPECT_TRUE(bad.Visibility.Get());

    Node other(Atom("other"), nullptr);
    Play(other, R"(<Action Type="SetValue" Property="Z" Value="Missing.Z+1"/>)");
    try {
        Frames(1);
        ADD_FAILURE() << "no error for an expression that fails";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description, file + ":1: <Action> SetValue: Unknown parameter \"Missing.Z\"");
    }
}

TEST_F(ElementLoaders, FadesMoveOpacityAndLeaveVisibilityAlone)
{
    root.Opacity.Set(0.8f);
    NodeAnimations& set = Play(root, "<FadeOut/>");
    Frames(2);
    EXPECT_FLOAT_EQ(root.Opacity.Get(), 0.4f);
    Frames(3);
    EXPECT_EQ(root.Opacity.Get(), 0.0f);
    EXPECT_TRUE(root.Visibility.Get());
    EXPECT_FALSE(set.is_playing(Atom("a")));

    Node in(Atom("in"), nullptr);
    in.Opacity.Set(0.0f);
    in.Visibility.Set(false);
    Play(in, R"(<FadeIn Duration="2"/>)");
    Frames(4);
    EXPECT_EQ(in.Opacity.Get(), 0.5f);
    EXPECT_FALSE(in.Visibility.Get());

    Node half(Atom("half"), nullptr);
    Play(half, R"(<FadeOut To="0.5" Property="Z" From="1"/>)"); // every attribute may override
    Frames(5);
    EXPECT_EQ(half.Z.Get(), 0.5f);
    EXPECT_EQ(half.Opacity.Get(), 1.0f);
}

TEST_F(ElementLoaders, ChildAndTargetAreResolvedAtEveryStart)
{
    // Of Target and TargetNode the later wins (each set plays one file: a
    // name already held keeps its first definition).
    Play(root, R"(<LerpValue Target="A" TargetNode="B" Property="Z" From="1" To="1"/>)");
    Frames(1);
    EXPECT_EQ(b->Z.Get(), 1.0f);
    EXPECT_EQ(a->Z.Get(), 0.0f);
    Play(*a, R"(<LerpValue TargetNode="B" Target="A" Property="Rotation" From="1" To="1"/>)");
    Frames(1);
    EXPECT_EQ(a->Rotation.Get(), 1.0f);
    EXPECT_EQ(b->Rotation.Get(), 0.0f);

    // A node added after the file was read is found; once renamed it is not.
    NodeAnimations& set = Play(*b, R"(<LerpValue Child="Late" Property="Z" From="2" To="2"/>)", false);
    Node* late = new Node(Atom("Late"), b);
    set.start(Atom("a"));
    Frames(1);
    EXPECT_EQ(late->Z.Get(), 2.0f);
    late->Name.Set(Atom("Renamed"));
    set.start(Atom("a"));
    EXPECT_TRUE(set.is_playing(Atom("a")));
    EXPECT_EQ(set.find(Atom("a")), nullptr); // the Child path leads nowhere
    // A Target that matches nothing falls back to the node reached.
    Play(*late, R"(<LerpValue Target="Nobody" Property="Z" From="3" To="3"/>)");
    Frames(1);
    EXPECT_EQ(late->Z.Get(), 3.0f);
}

TEST_F(ElementLoaders, AnimationsNeverTouchADestroyedNode)
{
    // The target goes while the animation runs.
    NodeAnimations& set = Play(root, R"(<LerpValue Child="A" Property="Z" From="0" To="1" Duration="10"/>)");
    Frames(1);
    delete a;
    Frames(1);
    EXPECT_FALSE(set.is_playing(Atom("a"))); // ended with all of its step

    // The node a From path reads goes before the first update.
    Node reader(Atom("reader"), nullptr);
    Node* source = new Node(Atom("Source"), &reader);
    reader.Z.Set(7);
    NodeAnimations& readerSet = Play(reader, R"(<LerpValue Property="Z" From="Source.Z" To="1" Duration="10"/>)");
    delete source;
    Frames(1);
    EXPECT_EQ(reader.Z.Get(), 7.0f);
    EXPECT_FALSE(readerSet.is_playing(Atom("a")));

    // The node a To path reads goes in the middle.
    Node follower(Atom("follower"), nullptr);
    Node* leader = new Node(Atom("Leader"), &follower);
    NodeAnimations& followerSet =
        Play(follower, R"(<LerpValue Property="Rotation" From="0" To="Leader.Z" Update="1" Duration="10"/>)");
    leader->Z.Set(10);
    Frames(1);
    const float before = follower.Rotation.Get();
    EXPECT_GT(before, 0.0f);
    delete leader;
    Frames(1);
    EXPECT_EQ(follower.Rotation.Get(), before);
    EXPECT_FALSE(followerSet.is_playing(Atom("a")));
}

TEST_F(ElementLoaders, LoopsRepeatTheirLastChild)
{
    const char* lerp = R"(<LerpValue Property="Z" From="0" To="1"/>)";
    NodeAnimations& counted = Play(*a, std::string("<Loop Repeats=\"3\">") + lerp + "</Loop>");
    Frames(6, 0.5f);
    EXPECT_TRUE(counted.is_playing(Atom("a")));
    Frames(1, 0.5f);
    EXPECT_FALSE(counted.is_playing(Atom("a")));
    EXPECT_EQ(a->Z.Get(), 1.0f);

    for (const char* repeats : {"", R"(Repeats="0")", R"(Repeats="-2")"}) {
        SCOPED_TRACE(repeats);
        Node node(Atom("n"), nullptr);
        NodeAnimations& set = Play(node, std::string("<Loop ") + repeats + ">" + lerp + "</Loop>");
        Frames(40, 0.3f);
        EXPECT_TRUE(set.is_playing(Atom("a")));
        const float z = node.Z.Get();
        Frames(1, 0.3f);
        EXPECT_NE(node.Z.Get(), z); // still moving
    }

    Node two(Atom("two"), nullptr);
    Play(two,
         std::string("<Loop Repeats=\"1\">") + lerp + R"(<LerpValue Property="Rotation" From="0" To="1"/></Loop>)");
    Frames(1, 0.5f);
    EXPECT_EQ(two.Z.Get(), 0.0f);
    EXPECT_EQ(two.Rotation.Get(), 0.5f);

    // Without a child, or when the child's target is missing: ends at once.
    for (const char* loop : {"<Loop/>", R"(<Loop><LerpValue Child="Nobody" Property="Z"/></Loop>)"}) {
        SCOPED_TRACE(loop);
        Node node(Atom("n"), nullptr);
        NodeAnimations& set = Play(node, loop);
        ASSERT_NE(set.find(Atom("a")), nullptr);
        Frames(1);
        EXPECT_FALSE(set.is_playing(Atom("a")));
    }
}

TEST_F(ElementLoaders, SequencesCombinesAndPauses)
{
    struct Case {
        const char* element;
        int frames; // of 0.25 s
        const char* z;
        const char* rotation;
        bool playing;
    };
    const char* z = R"(<LerpValue Property="Z" From="0" To="1"/>)";
    const char* rotation = R"(<LerpValue Property="Rotation" From="0" To="1"/>)";
    const char* missing = R"(<LerpValue Child="Nobody" Property="Scale" To="9 9"/>)";
    const std::string sequence = std::string("<Sequence>") + z + missing + rotation + "</Sequence>";
    const std::string fast = std::string("<Sequence Speed=\"2\">") + z + rotation + "</Sequence>";
    const std::string combine = std::string("<Combine>") + z + rotation + "</Combine>";
    const std::string paused = std::string("<Sequence><Pause/>") + z + "</Sequence>";
    const std::string waiting = std::string("<Sequence><Pause Duration=\"1\"/>") + z + "</Sequence>";
    const Case cases[] = {
        {sequence.c_str(), 6, "1", "0.5", true}, // the child without target is left out
        {sequence.c_str(), 9, "1", "1", false},
        {fast.c_str(), 3, "1", "0.5", true},
        {combine.c_str(), 2, "0.5", "0.5", true},
        {"<Sequence/>", 1, "0", "0", false},
        {"<Combine/>", 1, "0", "0", false},
        {paused.c_str(), 2, "0.5", "0", true}, // a pause without Duration takes no time
        {waiting.c_str(), 6, "0.5", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Node node(Atom("n"), nullptr);
        NodeAnimations& set = Play(node, c.element);
        Frames(c.frames);
        EXPECT_EQ(Text(node, "Z"), c.z);
        EXPECT_EQ(Text(node, "Rotation"), c.rotation);
        EXPECT_EQ(set.is_playing(Atom("a")), c.playing);
        EXPECT_EQ(Text(node, "Scale"), "1 1");
    }
}

TEST_F(ElementLoaders, ChildrenResolveFromTheirParentsTargetAndEveryStartBuildsANewTree)
{
    // root { A, B, M, N { M } }: the inner Target finds the M below N, where
    // a search from root would find the outer one first.
    Node* outerM = new Node(Atom("M"), &root);
    Node* n = new Node(Atom("N"), &root);
    Node* innerM = new Node(Atom("M"), n);
    Play(root, R"(<Sequence Target="N"><LerpValue Target="M" Property="Z" From="5" To="5"/></Sequence>)");
    Frames(1);
    EXPECT_EQ(innerM->Z.Get(), 5.0f);
    EXPECT_EQ(outerM->Z.Get(), 0.0f);

    // One file entry in two nodes: two independent animation trees.
    NodeAnimations& first = Play(*a, R"(<Sequence><LerpValue Property="Z" From="0" To="1"/></Sequence>)");
    b->get_animations().load(file);
    NodeAnimations& second = b->get_animations();
    ASSERT_NE(first.find(Atom("a")), second.find(Atom("a")));
    Frames(1);
    first.stop(Atom("a"));
    Frames(1);
    EXPECT_EQ(a->Z.Get(), 0.25f);
    EXPECT_EQ(b->Z.Get(), 0.5f);
    EXPECT_TRUE(second.is_playing(Atom("a")));
}

} // namespace
