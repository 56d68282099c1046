// Animations in scene files: the "Animations" attribute before and after
// "Children", inline "XmlAnimation" elements, when start-on-load animations
// start, and the errors of both forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/animation_test_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/animate/soul.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/scene_file.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Node;
using Names = std::vector<Atom>;

// Tests put animation and scene files into one in-memory set, load a scene from it and move the
// animation clock by hand with Frame. Loading and the clock are separate steps, so a property
// still has its loaded value until a test calls Frame.
class SceneAnimations : public ::testing::Test {
protected:
    std::string AddAnimations(const std::string& bytes)
    {
        // The name is made per call and handed back, because the scene text has to quote it in its
        // "Animations" attribute.
        const std::string name = animationtest::FreshName("scene");
        files.Add(name, bytes);
        return name;
    }
    static void Frame(float dt = 0.5f) { vexo::animate::Soul::Creator::Update(dt); }

    scenetest::SceneFiles files;
};

TEST_F(SceneAnimations, TheAnimationsFileStartsOnceTheWholeSubtreeExistsWhereverItStands)
{
    // The target lies two levels below the node that owns the animation. An animation started as
    // soon as its attribute is read would find neither Kid nor Grandkid when "Animations" stands
    // before "Children".
    const std::string anim = AddAnimations(R"(<Animations>
  <XmlAnimation Name="Rise" StartOnLoad="true"><LerpValue Child="Kid|Grandkid" Property="Z" From="0" To="1"/></XmlAnimation>
</Animations>)");
    files.Add("kids.scene", R"(<Scene><Node Name="Kid"><Node Name="Grandkid"/></Node></Scene>)");
    for (const std::string& attributes : {"Animations=\"" + anim + "\" Children=\"kids.scene\"",
                                          "Children=\"kids.scene\" Animations=\"" + anim + "\""}) {
        SCOPED_TRACE(attributes);
        auto top = files.Load("<Scene " + attributes + "/>");
        Node* grandkid = top->find_child(Atom("Grandkid"), true);
        ASSERT_NE(grandkid, nullptr);
        ASSERT_NE(top->get_animations().find(Atom("Rise")), nullptr);
        Frame();
        // One step of 0.5 takes the value half way from 0 to 1, so the animation without a stated
        // length lasts 1.
        EXPECT_EQ(grandkid->Z.Get(), 0.5f);
    }

    // Elements after the attribute count too: the children are read before
    // the end of the element.
    auto top =
        files.Load(R"(<Scene Animations=")" + anim + R"("><Node Name="Kid"><Node Name="Grandkid"/></Node></Scene>)");
    EXPECT_NE(top->get_animations().find(Atom("Rise")), nullptr);
    EXPECT_TRUE(top->find_child(Atom("Kid"), false)->has_animations()); // every node read has a set
}

TEST_F(SceneAnimations, InlineDefinitionsComeFirstAndTheirTriggersAreAttachedAtOnce)
{
    const std::string anim = AddAnimations(R"(<Animations>
  <XmlAnimation Name="Move" StartOnLoad="true"><LerpValue Property="Z" From="9" To="9"/></XmlAnimation>
  <XmlAnimation Name="Spin" Group="s"><LerpValue Property="Rotation" From="2" To="2"/></XmlAnimation>
</Animations>)");
    // "Move" is defined twice with different end values, 9 in the file and 5 inline, so the value
    // of Z tells which definition won.
    auto top = files.Load(R"(<Scene>
  <Node Name="Box" Animations=")" +
                          anim + R"(">
    <XmlAnimation Name="Move" StartOnLoad="1"><LerpValue Property="Z" From="5" To="5"/></XmlAnimation>
    <XmlAnimation Name="Pop" Broadcast="Tap" Group="p"><LerpValue Property="Scale" From="3 3" To="3 3"/></XmlAnimation>
  </Node>
</Scene>)");
    Node* box = top->find_child(Atom("Box"), false);
    ASSERT_NE(box, nullptr);
    // The test relies on no order of get_names, so it sorts by the text of the names before
    // comparing.
    Names names = box->get_animations().get_names();
    std::sort(names.begin(), names.end(), [](const Atom& x, const Atom& y) { return x.GetName() < y.GetName(); });
    // Four definitions leave three names: the second "Move" neither replaces the first nor is
    // added beside it.
    EXPECT_EQ(names, (Names{Atom("Move"), Atom("Pop"), Atom("Spin")}));
    // The message goes out before any frame has run. "Pop" can answer it only if its trigger was
    // attached during the load.
    box->get_broadcast().broadcast(Atom("Tap"), false);
    Frame();
    EXPECT_EQ(box->Z.Get(), 5.0f); // the inline "Move"
    EXPECT_EQ(box->Scale.Get(), vexo::math::Vector2<float>(3, 3));
    // "Spin" has neither StartOnLoad nor a Broadcast, so it is known by name but never runs; had
    // it started, Rotation would be 2.
    EXPECT_EQ(box->Rotation.Get(), 0.0f);
}

TEST_F(SceneAnimations, ErrorsOfInlineAnimationsAndOfAnimationFiles)
{
    // Inline: a refusal is a refusal of the scene file.
    for (const char* bytes : {R"(<Scene><XmlAnimation Active="no"><Pause/></XmlAnimation></Scene>)",
                              R"(<Scene><Node><XmlAnimation><Pause Length="1"/></XmlAnimation></Node></Scene>)"}) {
        SCOPED_TRACE(bytes);
        try {
            files.Load(bytes);
            // Reaching this line means the load did not throw. A try block is used instead of
            // EXPECT_THROW because the error's text is compared too.
            ADD_FAILURE() << "accepted";
        } catch (const vexo::GluckBadResource& error) {
            EXPECT_EQ(error.description, "error parsing resource");
        }
    }

    // A file named by "Animations": its own error passes out of the scene.
    Node parent(Atom(), nullptr);
    files.Add("broken.anim", xmltest::ReadTestData("animation/broken.anim"));
    files.Add("broken.scene", R"(<Scene><Node Animations="broken.anim"/></Scene>)");
    try {
        vexo::lib3d::node::CreateFromResource(Atom(), &parent, vexo::filesystem::String("broken.scene"));
        ADD_FAILURE() << "accepted";
    } catch (const vexo::GluckBadResource&) {
        // This handler stands before the one for Gluck so that a bad-resource error is told apart
        // even if Gluck could catch it as well.
        ADD_FAILURE() << "the scene's error instead of the file's";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "vexo\\animation\\CachedAnimations");
        // The animation file's own refusal, with its line.
        EXPECT_EQ(error.description, "broken.anim:2: <XmlAnimation>: attribute StartOnLoad=\"perhaps\" is not taken "
                                     "(no such attribute, or a value of another kind)");
    }
    // The node that named the broken file was already being read under this parent, and the
    // failure has to take it away again.
    EXPECT_TRUE(parent.get_children().empty());
}

} // namespace
