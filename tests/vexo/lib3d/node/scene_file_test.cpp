// Scene files: what the reader builds, the attribute and element steps,
// includes, attached attributes, every failure's error, and saving.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vexo/animation/loader.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/scene_file.h"
#include "tests/support/scene_test_support.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Bounds;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeAnimations;
using Vec2 = vexo::math::Vector2<float>;

// A layouter stand-in: reports its own type and takes the attached
// attribute "Cell" of its children.
class TestLayouter : public Bounds {
public:
    // Bounds reports the type "Node", so the name is overwritten here. Attached attributes are
    // matched against this type name, and saving uses it as the element name.
    TestLayouter(const Atom& name, Node* parent) : Bounds(name, parent) { m_type_name = class_type_name(); }
    static const Atom& class_type_name()
    {
        static const Atom name("TestLayouter");
        return name;
    }
    Node* clone() const override { return new TestLayouter(*this); }
    // The call is noted before the name is judged, so a refused attribute leaves an entry too.
    // Returning false makes the reader refuse the scene, as the "TestLayouter.Row" case shows.
    bool on_child_attribute(Node* child, const std::string& name, const std::string& value) override
    {
        cells.push_back(child->Name.Get().GetName() + ":" + name + "=" + value);
        return name == "Cell";
    }
    std::vector<std::string> cells;
};

// Reads any element whole.
class AcceptAll : public vexo::xml::ObjectANSI {
public:
    // Each nested element gets its own AcceptAll, so the recursion goes as deep as the elements
    // are nested and ends at those without children.
    bool OnNode(vexo::xml::Provider& provider, const std::string&) override
    {
        AcceptAll inner;
        return provider.ParseObject(inner);
    }
    bool OnAttribute(vexo::xml::Provider&, const std::string&, const std::string&) override { return true; }
};

// An animation loader that takes attributes named "Anim.*" and elements
// "TestAnimation", and notes what it took.
class RecordingLoader : public vexo::animation::AnimationLoader {
public:
    bool LoadAttribute(NodeAnimations& target, const std::string& name, const std::string& value) override
    {
        // rfind with position 0 can match only at the start, so this is a test for the prefix:
        // "Anim.Speed" passes, "Cell" does not.
        if (name.rfind("Anim.", 0) != 0)
            return false;
        taken.push_back(Who(target) + " " + name + "=" + value);
        return true;
    }
    bool LoadElement(NodeAnimations& target, vexo::xml::Provider& provider, const std::string& name) override
    {
        // A foreign element is declined before the provider is touched, so its content is still
        // unread when false is returned.
        if (name != "TestAnimation")
            return false;
        taken.push_back(Who(target) + " <" + name + ">");
        // Taking an element includes reading it to its end. Its attributes and children, such as
        // Speed and Step in the loader test, are consumed here without being noted.
        AcceptAll element;
        return provider.ParseObject(element);
    }
    static std::string Who(NodeAnimations& target)
    {
        // A set may have no node; the dash keeps the note readable instead of following a null
        // pointer.
        return target.get_node() ? target.get_node()->Name.Get().GetName() : "-";
    }
    std::vector<std::string> taken;
};

class SceneFile : public ::testing::Test {
protected:
    // The registration holds the address of a member. The constructor body runs when the member
    // already exists, and the destructor body runs before it is destroyed, so the address is
    // registered only while the loader is alive.
    SceneFile() { vexo::animation::RegisterLoader(&loader); }
    ~SceneFile() override { vexo::animation::UnregisterLoader(&loader); }

    std::unique_ptr<Node> Load(const std::string& bytes) { return files.Load(bytes); }

    // Loads the bytes expecting the bad-resource error for the resource name.
    void ExpectRefused(const std::string& bytes, const std::string& name = "test.scene")
    {
        SCOPED_TRACE(bytes);
        files.Add(name, bytes);
        // The parent is a local without children, so anything found under it after the failure was
        // left behind by the read.
        Node parent(Atom(), nullptr);
        try {
            vexo::lib3d::node::CreateFromResource(Atom("piece"), &parent, vexo::filesystem::String(name));
            ADD_FAILURE() << "accepted";
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.place, "vexo::lib3d::node::CreateFromResource");
            EXPECT_EQ(error.description, "error parsing resource");
            EXPECT_EQ(error.resource.str(), name);
        }
        EXPECT_TRUE(parent.get_children().empty()); // the node went with the failure
        // The same file is read again without a parent. That is a different path for attributes
        // nothing else takes, since a parentless node offers them to the animation loaders.
        EXPECT_THROW(vexo::lib3d::node::CreateFromResource(Atom(), nullptr, vexo::filesystem::String(name)),
                     vexo::GluckBadResource);
    }

    scenetest::SceneFiles files;
    // Makes the element "TestLayouter" known to the reader in these tests; otherwise it would be
    // refused like "Sprites", as an element nothing takes.
    vexo::lib3d::node::Creator<TestLayouter> layouter;
    RecordingLoader loader;
};

TEST_F(SceneFile, BuildsTheTreeInDocumentOrder)
{
    auto root = Load(R"(<?xml version="1.0"?>
<Scene Name="root" Position="1 2 3" Opacity="0.5">
  text between elements is ignored <!-- and so are comments -->
  <Node Name="a" Rotation="0 0 1.25"><Bounds Name="b" Visibility="false"/></Node>
  <Node Name="c" IgnoresParentOpacity="1" Scale="2 3 4"/>
</Scene>)");
    ASSERT_NE(root, nullptr);
    EXPECT_NE(dynamic_cast<Bounds*>(root.get()), nullptr);
    EXPECT_EQ(root->Name.Get(), Atom("root"));
    // A third number in Position goes to Z: "1 2 3" gives Position (1, 2) and Z 3.
    EXPECT_EQ(root->Position.Get(), Vec2(1, 2));
    EXPECT_EQ(root->Z.Get(), 3.0f);
    EXPECT_EQ(root->Opacity.Get(), 0.5f);
    // Two children only: the text and the comment between the elements make no nodes.
    ASSERT_EQ(root->get_children().size(), 2u);
    Node* a = root->get_children()[0];
    Node* c = root->get_children()[1];
    EXPECT_EQ(a->Name.Get(), Atom("a"));
    EXPECT_EQ(a->Rotation.Get(), 1.25f);
    EXPECT_NE(dynamic_cast<Bounds*>(a), nullptr); // "Node" makes a Bounds
    ASSERT_EQ(a->get_children().size(), 1u);
    EXPECT_FALSE(a->get_children()[0]->Visibility.Get());
    EXPECT_TRUE(c->get_ignores_parent_opacity());
    // The root's opacity is 0.5, so a child that did not ignore it would show 0.5 here instead of
    // its own 1.
    EXPECT_EQ(c->get_global_opacity(), 1.0f);
    // The third number of Scale is accepted and has no effect on the two-component value.
    EXPECT_EQ(c->Scale.Get(), Vec2(2, 3));
    // Every node read from a file has an animation set; a node made in code has none.
    for (Node* node : {root.get(), a, a->get_children()[0], c})
        EXPECT_TRUE(node->has_animations());
    EXPECT_EQ(root->get_animations().get_node(), root.get());
    EXPECT_FALSE(Node(Atom(), nullptr).has_animations());
}

TEST_F(SceneFile, CreateFromResourceAppendsUnderTheParent)
{
    files.Add("piece.scene", R"(<Scene Position="5 6"><Node Name="inner"/></Scene>)");
    Node parent(Atom(), nullptr);
    // A child that is there first makes the next check meaningful: the piece has to be appended
    // after it, not put in front.
    new Node(Atom("before"), &parent);
    Node* piece = vexo::lib3d::node::CreateFromResource(Atom("piece"), &parent, vexo::filesystem::String("piece.scene"));
    EXPECT_EQ(parent.get_children().back(), piece);
    EXPECT_EQ(piece->get_parent(), &parent);
    // The file's "Scene" element has no Name, so the name passed by the caller stands.
    EXPECT_EQ(piece->Name.Get(), Atom("piece"));
    EXPECT_EQ(piece->Position.Get(), Vec2(5, 6));
    EXPECT_NE(piece->find_child(Atom("inner"), false), nullptr);
}

TEST_F(SceneFile, ChildrenReadsAnotherFileIntoTheSameNode)
{
    files.Add("part.scene", R"(<Scene Scale="2 2"><Node Name="fromPart" Children="leaf.scene"/></Scene>)");
    files.Add("leaf.scene", R"(<Scene Name="leafHolder"><Node Name="leaf"/></Scene>)");
    // Two includes are nested here. part.scene fills "holder" and makes "fromPart", and leaf.scene
    // then fills "fromPart". The holder keeps its name because the "Scene" of part.scene carries
    // none.
    auto root = Load(R"(<Scene><Node Name="holder" Children="part.scene"><Node Name="own"/></Node></Scene>)");
    Node* holder = root->find_child(Atom("holder"), true);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Scale.Get(), Vec2(2, 2)); // the other file's "Scene" attributes apply here
    ASSERT_EQ(holder->get_children().size(), 2u);
    // The node was made as "fromPart", but the "Scene" of leaf.scene is applied to it afterwards
    // and its Name wins. It precedes "own" because the attribute's file is read before the child
    // elements.
    EXPECT_EQ(holder->get_children()[0]->Name.Get(), Atom("leafHolder"));
    EXPECT_EQ(holder->get_children()[1]->Name.Get(), Atom("own"));
    EXPECT_NE(root->find_child(Atom("leaf"), true), nullptr);

    // The same file may be included twice side by side: only a file inside
    // itself is refused.
    auto twice = Load(R"(<Scene><Node Children="leaf.scene"/><Node Children="leaf.scene"/></Scene>)");
    EXPECT_EQ(twice->get_children().size(), 2u);
}

TEST_F(SceneFile, AttachedAttributesGoToTheParentOfThatType)
{
    auto root = Load(R"(<Scene><TestLayouter Name="grid"><Node Name="cell" TestLayouter.Cell="1 2"/></TestLayouter></Scene>)");
    auto* grid = dynamic_cast<TestLayouter*>(root->get_children().at(0));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->get_type(), Atom("TestLayouter"));
    // The part before the dot only selects the parent's type. The parent receives the bare name
    // "Cell" with the value unchanged.
    EXPECT_EQ(grid->cells, (std::vector<std::string>{"cell:Cell=1 2"}));

    // Saved and read back, the type name leads to the same class.
    EXPECT_EQ(scenetest::SaveScene(*root), "<Scene><TestLayouter Name=\"grid\"><Node Name=\"cell\"/></TestLayouter></Scene>");

    const char* refused[] = {
        R"(<Scene><TestLayouter><Node TestLayouter.Row="1"/></TestLayouter></Scene>)", // the parent refuses the name
        R"(<Scene><Node><Node TestLayouter.Cell="1"/></Node></Scene>)",              // the parent is not of that type
        R"(<Scene><Bounds><Node Bounds.Cell="1"/></Bounds></Scene>)",                 // a Bounds reports "Node"
        R"(<Scene><Bounds><Node Node.Cell="1"/></Bounds></Scene>)",                   // a plain node takes none
        R"(<Scene><Node><Node Cell="1"/></Node></Scene>)",                            // no dot
        R"(<Scene><Node Anim.Speed="1"/></Scene>)",                                   // only parentless nodes ask loaders
        R"(<Scene TestLayouter.Cell="1"/>)",                                          // parentless: loaders refuse it
    };
    for (const char* bytes : refused)
        ExpectRefused(bytes);
}

TEST_F(SceneFile, AnimationLoadersGetParentlessAttributesAndUnknownElements)
{
    files.Add("later.anim", "<Animations/>");
    // An empty "Animations" is accepted, unlike an empty "Children", which is refused. The
    // "Animations" attribute itself is not offered to the loader, as it is missing from the notes
    // below.
    auto root = Load(R"(<Scene Name="top" Anim.Speed="2" Animations="later.anim">
  <TestAnimation Speed="3"><Step At="1"/></TestAnimation>
  <Node Name="child" Animations=""><TestAnimation/></Node>
</Scene>)");
    // The notes show the order of the calls: the attribute of the root first, then the elements as
    // they stand in the document.
    EXPECT_EQ(loader.taken, (std::vector<std::string>{"top Anim.Speed=2", "top <TestAnimation>", "child <TestAnimation>"}));
}

TEST_F(SceneFile, UserPropertiesAreReadIntoTheNode)
{
    auto root = Load(R"(<Scene><UserProperties><Int Name="Score" Value="7"/><String Name="Tag" Value="gold"/></UserProperties></Scene>)");
    ASSERT_NE(root->FindProperty(Atom("Score")), nullptr);
    EXPECT_EQ(root->FindProperty(Atom("Score"))->GetAsString(), "7");
    EXPECT_EQ(root->FindProperty(Atom("Tag"))->GetAsString(), "gold");
    // One unknown kind of property inside the block is enough to refuse the whole scene.
    ExpectRefused(R"(<Scene><UserProperties><Long Name="x" Value="1"/></UserProperties></Scene>)");
}

TEST_F(SceneFile, EmitterElementsAreSkippedWholeWhileNoEmitterTypeExists)
{
    // The second emitter holds what would betray a partial skip: a "Node" that must not be built,
    // an element of another name, and CDATA, which a node refuses.
    auto root = Load(R"(<Scene><Node Name="holder">
  <MPEmitter/>
  <MPEmitter Rate="5"><Node Name="inside"/><Emitter Shape="x">text<![CDATA[raw]]></Emitter></MPEmitter>
  <Node Name="after"/>
</Node><Node Name="sibling"/></Scene>)");
    Node* holder = root->find_child(Atom("holder"), false);
    ASSERT_NE(holder, nullptr);
    // Only "after" counts, so reading resumed right behind the end of each emitter, for the empty
    // element as well as for the filled one.
    ASSERT_EQ(holder->get_children().size(), 1u);
    EXPECT_EQ(holder->get_children()[0]->Name.Get(), Atom("after"));
    EXPECT_EQ(root->find_child(Atom("inside"), true), nullptr);
    // "sibling" is still a child of the root, so the skip did not run past the end of "holder"
    // either.
    EXPECT_EQ(root->get_children().size(), 2u);

    // A registered emitter type reads the element instead.
    vexo::lib3d::node::RegisterCreator(Atom("MPEmitter"),
                                       [](const Atom& name, Node* parent) { return new Node(name, parent); });
    auto withType = Load(R"(<Scene><MPEmitter Name="emitter"/></Scene>)");
    // The type is taken out of the registry before the check, so that a failed check cannot leave
    // it there for other tests. The tree already built stays usable.
    vexo::lib3d::node::UnregisterCreator(Atom("MPEmitter"));
    EXPECT_NE(withType->find_child(Atom("emitter"), false), nullptr);
}

TEST_F(SceneFile, EveryRefusalFailsTheWholeFileWithTheBadResourceError)
{
    files.Add("other.xml", "<Other/>");
    // The loop closes through a second file: loop_a includes loop_b, which includes loop_a while
    // that one is still being read.
    files.Add("loop_a.scene", R"(<Scene><Node Children="loop_b.scene"/></Scene>)");
    files.Add("loop_b.scene", R"(<Scene Children="loop_a.scene"/>)");
    const char* refused[] = {
        "<Scenery/>",                                             // another root element
        R"(<Scene><Node Colour="1 1 1"/></Scene>)",               // an attribute nothing takes
        R"(<Scene Colour="1 1 1"/>)",                             // ... on the parentless node too
        R"(<Scene><Sprites/></Scene>)",                           // an element nothing takes
        R"(<Scene><Node><![CDATA[text]]></Node></Scene>)",        // CDATA in a node
        R"(<Scene IgnoresParentScale="yes"/>)",                   // not a boolean word
        R"(<Scene Position="5"/>)",                               // one number
        R"(<Scene Scale="2"/>)",                                  // a uniform scale is not a form
        R"(<Scene Visibility="maybe"/>)",                         // a property that does not convert
        R"(<Scene><Node Children="missing.scene"/></Scene>)",     // an include that does not open
        R"(<Scene Children=""/>)",                                // an empty include name
        R"(<Scene Children="other.xml"/>)",                       // an include of another kind
        R"(<Scene><Node Children="test.scene"/></Scene>)",        // a file inside itself
        R"(<Scene Children="loop_a.scene"/>)",                    // a loop through other files
    };
    // ExpectRefused stores the bytes as "test.scene" by default. The case of a file inside itself
    // depends on that name.
    for (const char* bytes : refused)
        ExpectRefused(bytes);
    // A name that no provider has, and the empty name.
    Node parent(Atom(), nullptr);
    for (const char* name : {"nowhere.scene", ""}) {
        try {
            vexo::lib3d::node::CreateFromResource(Atom(), &parent, vexo::filesystem::String(name));
            ADD_FAILURE() << "accepted " << name;
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.description, "error parsing resource");
            // The error carries the name as it was asked for, even when it is empty.
            EXPECT_EQ(error.resource.str(), name);
        }
    }
    EXPECT_TRUE(parent.get_children().empty());
}

TEST_F(SceneFile, IncludeChainsHaveALimit)
{
    const std::size_t limit = vexo::lib3d::node::kMaxSceneIncludeDepth;
    // f0 includes f1 ... includes f{n}; f{n} is plain.
    const auto chain = [&](std::size_t files_in_chain) {
        // Writes the files that include the next one. For a chain of 3, f0 includes f1 and f1
        // includes f2, and the loop stops there; the line after the loop makes f2 the plain end.
        for (std::size_t i = 0; i + 1 < files_in_chain; ++i)
            files.Add("f" + std::to_string(i), "<Scene Children=\"f" + std::to_string(i + 1) + "\"/>");
        files.Add("f" + std::to_string(files_in_chain - 1), R"(<Scene Name="end"/>)");
    };
    chain(limit);
    // The first file counts towards the limit, so a chain of exactly that many files still loads.
    // Without a parent the caller owns the node, hence the unique_ptr.
    std::unique_ptr<Node> ok(vexo::lib3d::node::CreateFromResource(Atom(), nullptr, vexo::filesystem::String("f0")));
    // Each included "Scene" is applied to the same node, so the name given by the last file
    // arrives at the top.
    EXPECT_EQ(ok->Name.Get(), Atom("end"));
    ExpectRefused(R"(<Scene Children="f0"/>)", "top"); // one file more
}

TEST_F(SceneFile, AReadMakesAtMostTwentyThousandNodes)
{
    // The root is not part of the count: nodes(20000) builds the root and 20,000 children and is
    // accepted below, while nodes(20001) is refused.
    const auto nodes = [](int count) {
        std::string xml = "<Scene>";
        for (int i = 0; i < count; ++i)
            xml += "<Node/>";
        return xml + "</Scene>";
    };
    // Counted over the files a scene includes: two holders and 19,998
    // children make the bound, one child more is refused.
    files.Add("half.scene", nodes(10000));
    files.Add("rest.scene", nodes(9998));
    // Two holders, 10,000 and 9,998 children make exactly 20,000. The "Scene" elements of the
    // included files add nothing, as they fill the holders instead of making nodes.
    std::unique_ptr<Node> whole = Load(R"(<Scene><Node Children="half.scene"/><Node Children="rest.scene"/></Scene>)");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->get_children()[0]->get_children().size() + whole->get_children()[1]->get_children().size(),
              19998u);
    files.Add("more.scene", nodes(9999));
    // One child more gives 2 + 10,000 + 9,999 = 20,001, although neither included file is near the
    // bound by itself.
    ExpectRefused(R"(<Scene><Node Children="half.scene"/><Node Children="more.scene"/></Scene>)", "both.scene");
    ExpectRefused(nodes(20001), "flat.scene");
    // Each read counts afresh.
    EXPECT_NE(Load(nodes(20000)), nullptr);
}

TEST_F(SceneFile, ErrorsOfTheReaderPassOnAfterTheNodeIsDestroyed)
{
    Node parent(Atom(), nullptr);
    // Three documents that are not well formed: an element left open, no content at all, and an
    // attribute given twice.
    for (const char* bytes : {"<Scene><Node></Scene>", "", "<Scene><Node Name=\"a\" Name=\"b\"/></Scene>"}) {
        SCOPED_TRACE(bytes);
        files.Add("broken.scene", bytes);
        try {
            vexo::lib3d::node::CreateFromResource(Atom(), &parent, vexo::filesystem::String("broken.scene"));
            ADD_FAILURE() << "accepted";
        } catch (const vexo::GluckBadResource&) {
            ADD_FAILURE() << "a document error is not a refusal";
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, "vexo::xml::StreamXmlReader::ParseObject");
            // Only the fixed beginning is compared. What follows is the parser library's own
            // wording, which may differ between its releases.
            EXPECT_EQ(error.description.rfind("Libxml2 refused to parse document: ", 0), 0u) << error.description;
        }
    }
    EXPECT_TRUE(parent.get_children().empty());

    // An exception of a node constructor too.
    vexo::lib3d::node::RegisterCreator(Atom("Exploding"), [](const Atom&, Node*) -> Node* {
        // The lambda never returns, so its return type has to be spelled out to match a creator.
        throw std::runtime_error("exploded");
    });
    // The plain "Node" comes first so that a partly built tree exists when the constructor throws
    // and there is something to clean up.
    files.Add("exploding.scene", "<Scene><Node/><Exploding/></Scene>");
    EXPECT_THROW(
        vexo::lib3d::node::CreateFromResource(Atom(), &parent, vexo::filesystem::String("exploding.scene")),
        std::runtime_error);
    vexo::lib3d::node::UnregisterCreator(Atom("Exploding"));
    EXPECT_TRUE(parent.get_children().empty());
}

TEST_F(SceneFile, SavingWritesDefaultsAwayAndReadsBackToTheSameTree)
{
    auto plain = Load(R"(<Scene><Node/></Scene>)");
    EXPECT_EQ(scenetest::SaveScene(*plain), "<Scene><Node/></Scene>");

    // Transparency is the complement of Opacity and sets the same value, so on the root the later
    // attribute wins: 1 - 0.5 = 0.5 replaces 0.25. On "c", 0.75 becomes an Opacity of 0.25.
    auto root = Load(R"(<Scene Name="root" Opacity="0.25" Transparency="0.5">
  <Node Name="a" Position="1.5 -2 4" Rotation="0.5" Scale="2 3" Visibility="false" IgnoresParentScale="true">
    <Bounds Name="b" IgnoresParentOpacity="TRUE" X="3"/>
  </Node>
  <TestLayouter Name="grid"><Node Name="c" Transparency="0.75"/></TestLayouter>
</Scene>)");
    const std::string saved = scenetest::SaveScene(*root);
    // The saved form is a normal form, not the input text. The third number of Position becomes
    // Z="4", X="3" becomes Position="3 0", "TRUE" becomes "true", a Bounds is written as "Node",
    // and the attributes follow the saver's order with Name last.
    EXPECT_EQ(saved,
              "<Scene Opacity=\"0.5\" Name=\"root\">"
              "<Node Visibility=\"false\" IgnoresParentScale=\"true\" Position=\"1.5 -2\" Z=\"4\" Scale=\"2 3\" "
              "Rotation=\"0.5\" Name=\"a\">"
              "<Node IgnoresParentOpacity=\"true\" Position=\"3 0\" Name=\"b\"/></Node>"
              "<TestLayouter Name=\"grid\"><Node Opacity=\"0.25\" Name=\"c\"/></TestLayouter></Scene>");
    auto again = files.Load(saved, "saved.scene");
    // Saving the tree read back must give the identical text, so one pass through the saver
    // already reaches a stable form.
    EXPECT_EQ(scenetest::SaveScene(*again), saved);
}

} // namespace
