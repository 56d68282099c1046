// The names the game's code looks up: each one that lacks named at the file
// (and line) that lacks it, Required ones refused, Expected ones said once,
// Optional ones passed over; nodes of another kind, nodes below a node, and
// controls.
#include "sources/Game/Services/SceneNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/src/controls/area.h"
#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "tests/support/scene_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/void.h"

namespace scene_names_test {

using scene_names::Expected;
using scene_names::Is;
using scene_names::Kind;
using scene_names::Missing;
using scene_names::Optional;
using scene_names::Required;
using vexo::lib3d::node::Node;

// What the observer heard, in order.
std::vector<std::string> g_heard;

// The observer writes to the global g_heard, so a test can compare the whole sequence of reports
// afterwards, order included.
void Hear(const Missing& missing)
{
    // The suffix shows the otherKind flag. The expected lines below bear it for the control
    // "Touch", an Area where a Button is wanted, but not for the node "Panel", a Node where a Void
    // is wanted.
    g_heard.push_back(missing.text + (missing.otherKind ? " [another kind]" : ""));
}

// The observer for one test's life.
struct Heard {
    // g_heard outlives a test, so it is emptied here; otherwise the reports of an earlier test
    // would stand before this one's.
    Heard() : previous(scene_names::SetObserver(&Hear)) { g_heard.clear(); }
    // Runs also when an assertion or an exception leaves the test early, so the next test does not
    // inherit Hear. The test that reads the error stream has no Heard of its own and counts on
    // that.
    ~Heard() { scene_names::SetObserver(previous); }
    scene_names::Observer previous;
};

const char kScene[] = R"(<Scene>
  <Void Name="Area"/>
  <Node Name="Panel">
    <Node Name="Inner"/>
  </Node>
</Scene>)";

constexpr Required kArea{"Owner", Kind::Node, "Area", Is::Void, "nothing to stand on"};
// The last field names the node to search below. Inner lies inside Panel, so this name is found
// and reports nothing.
constexpr Expected kInner{"Owner", Kind::Node, "Inner", Is::Any, "the panel is empty", "", "Panel"};
// A wanted kind other than Any is told in the message, here as "(a Text)"; kMissing, with Is::Any,
// gets no such words.
constexpr Expected kGone{"Owner", Kind::Node, "Gone", Is::Text, "no words"};
constexpr Optional kAbsent{"Owner", Kind::Node, "Absent", Is::Any, "no decoration"};
// Panel is there but holds no Deep, so the report names Panel and its line instead of the scene
// alone.
constexpr Expected kDeep{"Owner", Kind::Node, "Deep", Is::Any, "no depth", "", "Panel"};
// Its parent Gone lacks too. Only Gone is reported, and Deeper adds no line.
constexpr Expected kBelowGone{"Owner", Kind::Node, "Deeper", Is::Any, "nothing", "", "Gone"};
// The name exists but as a plain Node. It is the first Required name in the list to fail, so its
// text is the one the exception carries.
constexpr Required kPanelAsVoid{"Owner", Kind::Node, "Panel", Is::Void, "no area of the panel"};
constexpr Required kMissing{"Owner", Kind::Node, "Missing", Is::Any, "the screen shows nothing"};
// With kMissing it stands after the first refused name, which proves that Verify goes through the
// whole list before it throws.
constexpr Required kAlsoMissing{"Owner", Kind::Node, "AlsoMissing", Is::Any, "nothing either"};

TEST(SceneNames, EachNameThatLacksIsNamedAtItsFileAndTheFirstRequiredOneRefused)
{
    scenetest::SceneFiles files;
    std::unique_ptr<Node> scene = files.Load(kScene, "data/screens/test.scene");
    const scene_names::Scope scope(*scene);
    Heard heard;
    // Nine names give five reports: Area and Inner are found, Absent is Optional, and Deeper hangs
    // below the missing Gone.
    const scene_names::Name* const all[] = {&kArea,      &kInner,       &kGone,    &kAbsent,     &kDeep,
                                            &kBelowGone, &kPanelAsVoid, &kMissing, &kAlsoMissing};
    try {
        scene_names::Verify(scope, {all});
        // FAIL returns from the test at once, so the checks after the try block run only when
        // Verify threw.
        FAIL() << "nothing refused";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.place, "scene_names::Verify");
        // The resource is the bare path; the line number appears in the description alone.
        EXPECT_EQ(error.resource.str(), "data/screens/test.scene");
        EXPECT_EQ(error.description, "data/screens/test.scene:3: Node \"Panel\" is no Void, which Owner needs: "
                                     "without it no area of the panel");
    }
    // In order; nothing for the Optional name, nor below a node that lacks
    // (that node is the fault).
    EXPECT_EQ(g_heard, (std::vector<std::string>{
                           "data/screens/test.scene: no node \"Gone\" (a Text), which Owner looks for: without it "
                           "no words",
                           "data/screens/test.scene:3: Node \"Panel\" has no node \"Deep\" below it, which Owner "
                           "looks for: without it no depth",
                           "data/screens/test.scene:3: Node \"Panel\" is no Void, which Owner needs: without it no "
                           "area of the panel",
                           "data/screens/test.scene: no node \"Missing\", which Owner needs: without it the screen "
                           "shows nothing",
                           "data/screens/test.scene: no node \"AlsoMissing\", which Owner needs: without it nothing "
                           "either",
                       }));

    // What is there is taken as its kind.
    EXPECT_EQ(&scene_names::Require<vexo::lib3d::node::Void>(scope, kArea),
              scene->find_child(vexo::Atom("Area"), true));
    // Find answers with a pointer, null when the name lacks, while Require gives a reference and
    // so has to throw.
    EXPECT_NE(scene_names::Find(scope, kInner), nullptr);
    EXPECT_EQ(scene_names::Find(scope, kGone), nullptr);
    EXPECT_THROW(scene_names::Require(scope, kMissing), vexo::GluckBadResource);
}

TEST(SceneNames, AnExpectedNameThatLacksIsSaidOnceOnTheErrorStream)
{
    scenetest::SceneFiles files;
    std::unique_ptr<Node> scene = files.Load(kScene, "data/screens/said.scene");
    const scene_names::Name* const names[] = {&kGone, &kAbsent};
    testing::internal::CaptureStderr();
    // Each round makes a new Scope, yet one line is expected in all: what has been said is
    // remembered beyond the life of a Scope.
    for (int k = 0; k < 3; ++k)
        scene_names::Verify(scene_names::Scope(*scene), {names});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "data/screens/said.scene: no node \"Gone\" (a Text), which Owner looks for: without it no words\n");
}

TEST(SceneNames, ControlsAreNamedAtTheirFileAndOneOfAnotherKindIsTold)
{
    scenetest::SceneFiles files;
    std::unique_ptr<Node> scene = files.Load(kScene, "data/screens/controls.scene");
    game::controls::DefaultControlCollection controls;
    // Reports on controls begin with this path, not with the scene's, and carry no line number.
    controls.SetDefinedAt("data/screens/test.controls");
    Node* area = scene->find_child(vexo::Atom("Area"), true);
    controls.AddControl(std::make_shared<game::controls::Button>(vexo::Atom("Play"), area));
    controls.AddControl(std::make_shared<game::controls::Area>(vexo::Atom("Touch"), area));
    constexpr Required kPlay{"Owner", Kind::Control, "Play", Is::Button, "no play"};
    constexpr Expected kTouch{"Owner", Kind::Control, "Touch", Is::Button, "no touch"};
    constexpr Expected kNone{"Owner", Kind::Control, "None", Is::Area, "no area"};
    const scene_names::Name* const names[] = {&kPlay, &kTouch, &kNone};
    const scene_names::Scope scope(*scene, &controls);
    Heard heard;
    // No try is needed: the one Required name, Play, is there, and the two that fail are only
    // Expected.
    scene_names::Verify(scope, {names});
    EXPECT_EQ(g_heard, (std::vector<std::string>{
                           "data/screens/test.controls: the control \"Touch\" is of another kind than Button, which "
                           "Owner looks for: without it no touch [another kind]",
                           "data/screens/test.controls: no control \"None\" (an Area), which Owner looks for: without "
                           "it no area",
                       }));
    // A control named Touch exists, but as an Area; Find gives null rather than a pointer of the
    // wrong type.
    EXPECT_EQ(scene_names::Find<game::controls::Button>(scope, kTouch), nullptr);
    // The addresses are compared to show that Require hands out the collection's own button.
    EXPECT_EQ(&scene_names::Require<game::controls::Button>(scope, kPlay),
              controls.FindButton(vexo::Atom("Play")).get());
}

} // namespace scene_names_test
