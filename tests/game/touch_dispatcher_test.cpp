// Touch dispatch: mapping through the layer's camera, the choice of controls
// for a new touch, moves, ends and every abort answer.
#include "game/src/input/touch_dispatcher.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/src/controls/control_collection.h"
#include "game/src/layer.h"
#include "screen_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/root.h"

namespace {

using game::input::ABORT_EXCLUSIVE;
using game::input::ABORT_UNDER;
using screen_test::Log;
using screen_test::RecordingControl;
using screen_test::Take;
using screen_test::Vec2;
using vexo::input::TouchEvent;

// A screen of two layers and an optional window layer, all seen by one
// 200 x 200 camera at the origin: a touch at (x, y) in -1..1 (y down) lands
// on the world point (100 x, -100 y).
class TouchScene {
public:
    TouchScene()
    {
        camera.Width.Set(200.0f);
        camera.Height.Set(200.0f);
        screen.AddLayer("Bottom", MakeRoot("Bottom"), &camera);
        screen.AddLayer("Top", MakeRoot("Top"), &camera);
        window.AddLayer("Default", MakeRoot("Window"), &camera);
        dispatcher.SetControls(&controls);
        // The window set is left out at first. Tests that need it hand over both sets, and one
        // relies on its absence.
        dispatcher.SetLayerSets({&screen});
        dispatcher.Enable();
    }

    static std::unique_ptr<vexo::lib3d::node::Root> MakeRoot(const std::string& name)
    {
        return std::make_unique<vexo::lib3d::node::Root>(vexo::Atom(name));
    }

    // A 20 x 20 control centred at the world point, in the layer's root.
    std::shared_ptr<RecordingControl> Add(const std::string& name, vexo::lib3d::node::Node* root, Vec2 at = {0, 0},
                                          float z = 0.0f)
    {
        // The bounds are centred on the node's own origin, so its Position is the centre of the
        // control: at (50, 0) it covers x from 40 to 60.
        auto* node = new screen_test::BoxNode(name, root, vexo::math::Rect<float>(-10, -10, 20, 20));
        node->Position.Set(at);
        node->Z.Set(z);
        auto control = std::make_shared<RecordingControl>(vexo::Atom(name), node);
        // Keeps the touch area down to the node's box; a larger minimum size could turn the misses
        // that tests expect into hits.
        control->SetMinSize(Vec2(0, 0));
        control->log = &log;
        controls.AddControl(control);
        return control;
    }
    vexo::lib3d::node::Node* Bottom() { return screen.FindRoot("Bottom"); }
    vexo::lib3d::node::Node* Top() { return screen.FindRoot("Top"); }
    vexo::lib3d::node::Node* Window() { return window.FindRoot("Default"); }

    // Goes straight to the dispatcher, past the bus, so whatever the controls log is there when
    // the call returns.
    void Touch(int phase, float x = 0.0f, float y = 0.0f, int id = 0)
    {
        TouchEvent event;
        event.x = x;
        event.y = y;
        event.phase = phase;
        event.id = id;
        dispatcher.OnTouchEvent(event);
    }
    void Tap(float x = 0.0f, float y = 0.0f)
    {
        Touch(TouchEvent::Began, x, y);
        Touch(TouchEvent::Ended, x, y);
    }

    // Declared first, so the scene service exists before the camera and nodes are made and
    // outlasts them.
    scenetest::SceneFiles service;
    vexo::lib3d::node::CameraParallel camera{vexo::Atom("Camera"), nullptr};
    game::LayerSet screen{true};
    game::LayerSet window{false};
    game::controls::DefaultControlCollection controls;
    // Declared after the controls and layer sets it points to, so it is destroyed before them.
    game::input::TouchDispatcher dispatcher;
    Log log;
};

TEST(TouchDispatch, TouchPointsAreUnprojectedThroughTheMovedZoomedCamera)
{
    TouchScene scene;
    scene.camera.Position.Set(Vec2(50.0f, 20.0f));
    scene.camera.Width.Set(400.0f); // zoomed out: twice the world per pixel
    auto a = scene.Add("A", scene.Bottom(), Vec2(150.0f, 20.0f));
    // Half the camera's width is 200, so x = 0.5 lies 100 to the right of the camera's centre at
    // 50: world x is 150, the centre of A.
    scene.Touch(TouchEvent::Began, 0.5f, 0.0f);
    EXPECT_EQ(Take(scene.log), "A:Begin");
    EXPECT_NEAR(a->last.position.x, 150.0f, 1e-3);
    EXPECT_NEAR(a->last.position.y, 20.0f, 1e-3);
    EXPECT_NEAR(a->last.localPosition.x, 0.0f, 1e-3);
    // y grows downwards on the screen and upwards in the scene.
    scene.Touch(TouchEvent::Moved, 0.5f, -0.05f);
    EXPECT_EQ(Take(scene.log), "A:Move");
    // Half the height is 100, so y = -0.05 is 5 upwards from the camera's 20, which makes 25. The
    // control sits at y = 20, which leaves a local y of 5.
    EXPECT_NEAR(a->last.position.y, 25.0f, 1e-3);
    EXPECT_NEAR(a->last.localPosition.y, 5.0f, 1e-3);
    // The camera moving later is taken into account at once.
    scene.camera.Position.Set(Vec2(60.0f, 20.0f));
    scene.Touch(TouchEvent::Ended, 0.5f, -0.05f);
    // The finger has not moved since the last event, but the camera went from 50 to 60, so the
    // point goes from 150 to 160.
    EXPECT_NEAR(a->last.position.x, 160.0f, 1e-3);
}

// Which controls receive a new touch at the origin, in which order.
TEST(TouchDispatch, SelectionFollowsModalLevelDrawingOrderAndSharing)
{
    struct Case {
        const char* what;
        std::function<void(TouchScene&)> build;
        const char* expected;
    };
    const Case cases[] = {
        {"smaller global Z first",
         [](TouchScene& s) {
             // A is added first but has the larger Z, so collection order alone would give the
             // opposite result.
             s.Add("A", s.Bottom(), {0, 0}, 1.0f);
             s.Add("B", s.Bottom(), {0, 0}, 0.0f);
         },
         "B:Begin A:Begin"},
        {"equal keys keep collection order",
         [](TouchScene& s) {
             s.Add("A", s.Bottom());
             s.Add("B", s.Bottom());
         },
         "A:Begin B:Begin"},
        {"STOP_DIGGING ends the selection",
         [](TouchScene& s) {
             // B is asked first because of its smaller Z, and A below it is then no longer
             // reached.
             s.Add("A", s.Bottom(), {0, 0}, 1.0f);
             s.Add("B", s.Bottom(), {0, 0}, 0.0f)->Set("InputSharing", "STOP_DIGGING");
         },
         "B:Begin"},
        {"EXCLUSIVE third alone",
         [](TouchScene& s) {
             // C is last in drawing order. An exclusive control does not have to come first: it
             // drops the two already chosen ahead of it.
             s.Add("A", s.Bottom(), {0, 0}, 0.0f);
             s.Add("B", s.Bottom(), {0, 0}, 1.0f);
             s.Add("C", s.Bottom(), {0, 0}, 2.0f)->Set("InputSharing", "EXCLUSIVE");
         },
         "C:Begin"},
        {"upper layer first whatever Z",
         [](TouchScene& s) {
             // Z is compared only within a layer; A's much smaller Z does not lift it over a
             // control in a higher layer.
             s.Add("A", s.Bottom(), {0, 0}, -5.0f);
             s.Add("B", s.Top(), {0, 0}, 5.0f);
         },
         "B:Begin A:Begin"},
        {"window over screen",
         [](TouchScene& s) {
             s.Add("A", s.Top(), {0, 0}, -5.0f);
             s.Add("W", s.Window(), {0, 0}, 5.0f);
             // Later sets lie above earlier ones, so the window set goes last in the list.
             s.dispatcher.SetLayerSets({&s.screen, &s.window});
         },
         "W:Begin A:Begin"},
        {"ModalLevel 1 elsewhere silences level 0",
         [](TouchScene& s) {
             s.Add("A", s.Bottom());
             // M covers 70 to 90 on both axes and is not hit itself. Its mere presence raises the
             // level a control needs, which leaves A without the touch.
             s.Add("M", s.Bottom(), {80, 80})->Set("ModalLevel", "1");
         },
         ""},
        {"a disabled modal control counts for nothing",
         [](TouchScene& s) {
             s.Add("A", s.Bottom());
             s.Add("M", s.Bottom(), {0, 0})->Set("ModalLevel", "1");
             // M lies right under the touch, but once disabled it neither receives it nor raises
             // the modal level.
             s.controls.FindControl(vexo::Atom("M"))->SetEnabled(false);
         },
         "A:Begin"},
        {"a hit outside every layer set comes last",
         [](TouchScene& s) {
             // F would win by its Z, but its layer has no rank among the sets handed over, so it
             // sorts behind the ranked hit.
             s.Add("F", s.Window(), {0, 0}, -9.0f); // window set not handed over
             s.Add("A", s.Bottom(), {0, 0}, 9.0f);
         },
         "A:Begin F:Begin"},
        {"a miss gets nothing",
         [](TouchScene& s) {
             s.Add("A", s.Bottom(), {50, 0});
         },
         ""},
    };
    for (const Case& c : cases) {
        // A new scene for each row, so neither controls nor trackers carry over to the next.
        TouchScene scene;
        c.build(scene);
        scene.Touch(TouchEvent::Began);
        EXPECT_EQ(Take(scene.log), c.expected) << c.what;
    }
}

// Each row of who receives TouchCancel, and what the holders get afterwards.
TEST(TouchDispatch, AbortAnswersCancelTheRightHolders)
{
    struct Case {
        const char* what;
        std::function<void(RecordingControl& a, RecordingControl& b)> answer;
        const char* expected;
    };
    // A has the smaller Z and is always asked before B. UNDER drops the holders after the one that
    // answers; EXCLUSIVE drops all others, including those that have already handled the same
    // event. A control dropped before it got TouchBegin, like B in the third row, gets no
    // TouchCancel either, and a cancelled control hears nothing more of the touch.
    const Case cases[] = {
        {"UNDER to TouchMove", [](auto& a, auto&) { a.moveAnswer = ABORT_UNDER; },
         "A:Begin B:Begin | A:Move B:Cancel | A:End"},
        {"EXCLUSIVE to TouchMove", [](auto&, auto& b) { b.moveAnswer = ABORT_EXCLUSIVE; },
         "A:Begin B:Begin | A:Move B:Move A:Cancel | B:End"},
        {"UNDER to TouchBegin", [](auto& a, auto&) { a.beginAnswer = ABORT_UNDER; }, "A:Begin | A:Move | A:End"},
        {"EXCLUSIVE to TouchBegin", [](auto&, auto& b) { b.beginAnswer = ABORT_EXCLUSIVE; },
         "A:Begin B:Begin A:Cancel | B:Move | B:End"},
        {"UNDER to TouchEnd", [](auto& a, auto&) { a.endAnswer = ABORT_UNDER; },
         "A:Begin B:Begin | A:Move B:Move | A:End B:Cancel"},
        {"EXCLUSIVE to TouchEnd", [](auto&, auto& b) { b.endAnswer = ABORT_EXCLUSIVE; },
         "A:Begin B:Begin | A:Move B:Move | A:End B:End A:Cancel"},
    };
    for (const Case& c : cases) {
        TouchScene scene;
        auto a = scene.Add("A", scene.Bottom(), {0, 0}, 0.0f);
        auto b = scene.Add("B", scene.Bottom(), {0, 0}, 1.0f);
        c.answer(*a, *b);
        // The log of each of the three phases is joined with a bar, so a row also fixes the event
        // during which a cancel arrives.
        std::string seen;
        scene.Touch(TouchEvent::Began);
        seen += Take(scene.log);
        // One world unit to the side: far enough to count as a move, and still well inside both
        // boxes.
        scene.Touch(TouchEvent::Moved, 0.01f, 0.0f);
        seen += " | " + Take(scene.log);
        scene.Touch(TouchEvent::Ended, 0.01f, 0.0f);
        seen += " | " + Take(scene.log);
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST(TouchDispatch, MovesBelowTheThresholdAreDroppedAndMovingContentMakesMoves)
{
    TouchScene scene;
    // Half of 2 is 1, so touch and world lengths are equal and the small distances below can be
    // read directly.
    scene.camera.Width.Set(2.0f);
    scene.camera.Height.Set(2.0f); // world = touch point
    // Built by hand because the 20 x 20 box of Add would not suit a camera only 2 units wide.
    auto* node = new screen_test::BoxNode("A", scene.Bottom(), vexo::math::Rect<float>(-0.5f, -0.5f, 1.0f, 1.0f));
    auto a = std::make_shared<RecordingControl>(vexo::Atom("A"), node);
    a->SetMinSize(Vec2(0, 0));
    a->log = &scene.log;
    scene.controls.AddControl(a);
    scene.Touch(TouchEvent::Began, 0.1f, 0.1f);
    EXPECT_EQ(Take(scene.log), "A:Begin");
    // Only 0.00004 away on each axis, which is dropped. The next event is 0.0002 from the starting
    // point on y alone and gets through, so the threshold lies between the two.
    scene.Touch(TouchEvent::Moved, 0.10004f, 0.10004f);
    EXPECT_EQ(Take(scene.log), "");
    scene.Touch(TouchEvent::Moved, 0.1f, 0.1002f);
    EXPECT_EQ(Take(scene.log), "A:Move");
    // A finger standing still on content that moves.
    node->Position.Set(Vec2(0.05f, 0.0f));
    EXPECT_EQ(Take(scene.log), "A:Move");
    // The touch stays at x = 0.1 while the node goes to 0.05, so the local point is the
    // difference.
    EXPECT_NEAR(a->last.localPosition.x, 0.05f, 1e-5);
    // So does a move of an ancestor.
    scene.Bottom()->Position.Set(Vec2(0.0f, 0.02f));
    EXPECT_EQ(Take(scene.log), "A:Move");
    scene.Touch(TouchEvent::Ended, 0.1f, 0.1002f);
    EXPECT_EQ(Take(scene.log), "A:End");
    // Not held any more: moving content says nothing.
    node->Position.Set(Vec2(0.0f, 0.0f));
    EXPECT_EQ(Take(scene.log), "");
}

TEST(TouchDispatch, TrackersEndsAndTheDispatcherSwitches)
{
    TouchScene scene;
    auto a = scene.Add("A", scene.Bottom());

    // A begin for a touch that never ended ends the holders first.
    scene.Touch(TouchEvent::Began);
    scene.Touch(TouchEvent::Began);
    // The same touch id is still tracked, so its old holder gets a TouchEnd before the new choice
    // is made. Without it, A would see two begins in a row.
    EXPECT_EQ(Take(scene.log), "A:Begin A:End A:Begin");
    scene.Touch(TouchEvent::Ended);
    EXPECT_EQ(scene.dispatcher.FindTracker(0), nullptr);
    Take(scene.log);

    // A move before any begin makes a tracker too.
    scene.Touch(TouchEvent::Moved, 0.0f, 0.0f, 3);
    // The tracker has no holders: A lies under the point but gets nothing, which the empty log
    // checked further down confirms.
    EXPECT_NE(scene.dispatcher.FindTracker(3), nullptr);
    scene.Touch(TouchEvent::Ended, 0.0f, 0.0f, 3);

    // Disabled: nothing is handled or kept for later.
    scene.dispatcher.Disable();
    scene.Tap();
    scene.dispatcher.Enable();
    EXPECT_EQ(Take(scene.log), "");
    EXPECT_EQ(scene.dispatcher.FindTracker(0), nullptr);

    // A touch that ends while disabled keeps its holders until the next begin.
    scene.Touch(TouchEvent::Began);
    scene.dispatcher.Disable();
    // The dispatcher does not see this end, so the tracker and its holder stay as they are.
    scene.Touch(TouchEvent::Ended);
    scene.dispatcher.Enable();
    EXPECT_EQ(Take(scene.log), "A:Begin");
    scene.Touch(TouchEvent::Began);
    // The late TouchEnd comes with the next begin of the same id, not when the dispatcher is
    // enabled again.
    EXPECT_EQ(Take(scene.log), "A:End A:Begin");
    scene.Touch(TouchEvent::Ended);
    Take(scene.log);

    // Multitouch off: another touch is ignored while one is tracked.
    scene.dispatcher.SetMultitouch(false);
    scene.Touch(TouchEvent::Began, 0, 0, 0);
    // Both the begin and the end of touch 1 are ignored, and neither disturbs touch 0, which still
    // gets its own end.
    scene.Touch(TouchEvent::Began, 0, 0, 1);
    scene.Touch(TouchEvent::Ended, 0, 0, 1);
    scene.Touch(TouchEvent::Ended, 0, 0, 0);
    EXPECT_EQ(Take(scene.log), "A:Begin A:End");
    scene.dispatcher.SetMultitouch(true);
    scene.Touch(TouchEvent::Began, 0, 0, 0);
    scene.Touch(TouchEvent::Began, 0, 0, 1);
    scene.Touch(TouchEvent::Ended, 0, 0, 1);
    scene.Touch(TouchEvent::Ended, 0, 0, 0);
    // One control can hold several touches at once and hears the begin and end of each.
    EXPECT_EQ(Take(scene.log), "A:Begin A:Begin A:End A:End");
}

TEST(TouchDispatch, HoldersKeepTheirTouchAcrossCollectionChangesAndDestroyedNodesGetNoEnd)
{
    TouchScene scene;
    auto a = scene.Add("A", scene.Bottom(), {0, 0}, 0.0f);
    auto b = scene.Add("B", scene.Bottom(), {0, 0}, 1.0f);
    scene.Touch(TouchEvent::Began);
    EXPECT_EQ(Take(scene.log), "A:Begin B:Begin");

    // A window's collection and sets replace the screen's meanwhile.
    game::controls::DefaultControlCollection other;
    // The new collection is empty. The touch under way must go on with the holders chosen at its
    // begin and not be looked up again.
    scene.dispatcher.SetControls(&other);
    scene.dispatcher.SetLayerSets({&scene.screen, &scene.window});
    // Only the node dies; the test's own pointer keeps the control alive. With its node gone, A
    // drops out of the holders without an end or a cancel, and B carries on.
    delete a->GetNode();
    scene.Touch(TouchEvent::Moved, 0.02f, 0.0f);
    scene.Touch(TouchEvent::Ended, 0.02f, 0.0f);
    EXPECT_EQ(Take(scene.log), "B:Move B:End");
    // x = 0.02 times half the camera's width of 100.
    EXPECT_NEAR(b->last.position.x, 2.0f, 1e-3);
    // New touches use the new collection.
    scene.Tap();
    // B still lies under the point, but only in the old collection, which new touches no longer
    // consult.
    EXPECT_EQ(Take(scene.log), "");
}

TEST(TouchDispatch, EventsComeThroughTheTouchBusOnDelivery)
{
    TouchScene scene;
    scene.Add("A", scene.Bottom());
    auto& bus = vexo::input::EventBus<TouchEvent>::Instance();
    // The bus is shared with other tests, whose leftovers would reach this dispatcher on delivery.
    bus.Clear();
    TouchEvent begin;
    begin.phase = TouchEvent::Began;
    bus.Push(begin);
    TouchEvent second = begin;
    second.id = 7; // a second finger
    bus.Push(second);
    // Pushing only queues; no control is called before Deliver.
    EXPECT_EQ(Take(scene.log), "");
    bus.Deliver();
    // One delivery hands over both queued events. The two fingers have different ids, so each gets
    // its own tracker, and A is begun once for each.
    EXPECT_EQ(Take(scene.log), "A:Begin A:Begin");
    EXPECT_NE(scene.dispatcher.FindTracker(7), nullptr);
    // Leaves nothing queued for tests that run later in the process.
    bus.Clear();
}

} // namespace
