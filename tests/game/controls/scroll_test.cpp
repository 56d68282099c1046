// Scrolls and page scrolls: limits, late limits, culling, page arithmetic,
// snapping at release, SetPage, cancel, and exclusive touches while a page
// animation runs, on a virtual frame clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../screen_support.h"
#include "controls_support.h"
#include "game/src/controls/button.h"
#include "game/src/controls/scroll.h"
#include "gestures/dispatch_support.h"
#include "gestures/gestures_support.h"
#include "vexo/input/event_bus.h"
#include "vexo/xml/stream.h"

namespace {

using controls_test::BoxNode;
using controls_test::ControlsFixture;
using controls_test::MakeRoot;
using controls_test::Vec2;
using game::controls::PageScroll;
using game::controls::Scroll;
using gestures_test::At;
using vexo::Atom;
using vexo::math::Rect;

class Scrolls : public testing::Test, public ControlsFixture {
protected:
    void SetUp() override
    {
        roots.push_back(MakeRoot("Layer"));
        view = new BoxNode("View", roots[0].get(), Rect<float>(0.0f, 0.0f, 300.0f, 100.0f));
        strip = new BoxNode("Strip", roots[0].get(), Rect<float>(0.0f, 0.0f, 1000.0f, 100.0f));
        narrow = new BoxNode("Narrow", roots[0].get(), Rect<float>(0.0f, 0.0f, 100.0f, 100.0f));
    }

    template <class T>
    std::shared_ptr<T> LoadOne(const std::string& element)
    {
        collection = Load("<Controls>" + element + "</Controls>");
        EXPECT_NE(collection, nullptr) << element;
        auto control = collection ? std::dynamic_pointer_cast<T>(collection->GetControls().at(0)) : nullptr;
        EXPECT_NE(control, nullptr) << element;
        return control;
    }

    // A drag of touch 0 from the point through the moves (world = local:
    // the view sits at the origin).
    static void Drag(Scroll& s, Vec2 from, const std::vector<Vec2>& moves)
    {
        auto e = At(from.x, from.y);
        s.TouchBegin(e);
        for (Vec2 m : moves) {
            e = At(m.x, m.y);
            s.TouchMove(e);
        }
    }
    static void Release(Scroll& s, Vec2 at)
    {
        auto e = At(at.x, at.y);
        s.TouchEnd(e);
    }

    gestures_test::VirtualFrames frames;
    BoxNode* view = nullptr;
    BoxNode* strip = nullptr;
    BoxNode* narrow = nullptr;
    std::unique_ptr<game::controls::DefaultControlCollection> collection;
};

// A node to move that no scene has (a misspelt "Target", a zoom's limit): the
// controls are refused at the element's line, naming the control and the
// name; the scroll would drag its own area and the zoom its own node, or pan
// without end. An empty name names none: the control's node stays the
// target.
TEST_F(Scrolls, ANodeToMoveThatTheScenesLackIsRefusedAtItsLine)
{
    const struct {
        const char* element;
        const char* refusal;
    } cases[] = {
        {R"(<Scroll Name="S" Node="View"><LimitPan/><Target Value="Strp"/></Scroll>)",
         R"(<Target> of the control "S": "Strp" is no node of the scenes the controls are over)"},
        {R"(<PageScroll Name="P" Node="View"><Target Value="strip"/></PageScroll>)",
         R"(<Target> of the control "P": "strip" is no node of the scenes the controls are over)"},
        {R"(<Zoom Name="Z" Node="View"><Target Value="Stripe"/></Zoom>)",
         R"(<Target> of the control "Z": "Stripe" is no node of the scenes the controls are over)"},
        {R"(<Zoom Name="Z" Node="View"><LimitPanFromNode Value="Frame"/></Zoom>)",
         R"(<LimitPanFromNode> of the control "Z": "Frame" is no node of the scenes the controls are over)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Load(std::string("<Controls>\n") + c.element + "\n</Controls>"), nullptr) << c.element;
        const vexo::xml::Refusal& refusal = vexo::xml::LastRefusal();
        EXPECT_EQ(refusal.file, "test.controls") << c.element;
        EXPECT_EQ(refusal.line, 2) << c.element;
        EXPECT_EQ(refusal.what, c.refusal) << c.element;
    }
    auto own = LoadOne<Scroll>(R"(<Scroll Node="View"><Target Value=""/></Scroll>)");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetTarget(), view);
}

TEST_F(Scrolls, LimitsStopTheContentHardAtTheEdges)
{
    auto scroll = LoadOne<Scroll>(R"(<Scroll Node="View"><Target Value="Strip"/><LimitPan/></Scroll>)");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->GetTarget(), strip);
    Drag(*scroll, Vec2(150.0f, 50.0f), {Vec2(140.0f, 50.0f), Vec2(-900.0f, 80.0f)});
    EXPECT_EQ(strip->Position.Get(), Vec2(-700.0f, 0.0f)); // right edges meet; y stays
    Drag(*scroll, Vec2(150.0f, 50.0f), {Vec2(160.0f, 50.0f), Vec2(900.0f, 50.0f)});
    EXPECT_EQ(strip->Position.Get(), Vec2(0.0f, 0.0f)); // left edges meet
    // Content narrower than the view goes to the far edge.
    scroll->SetTarget(narrow);
    scroll->MoveBy(10.0f, 0.0f);
    EXPECT_EQ(narrow->Position.Get(), Vec2(200.0f, 0.0f));
}

TEST_F(Scrolls, ALimitGivenBeforeTheNodeHasASizeIsTakenLater)
{
    view->Scale.Set(Vec2(0.0f, 0.0f));
    auto scroll = LoadOne<Scroll>(R"(<Scroll Node="View"><LimitPan/><Target Value="Strip"/></Scroll>)");
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->IsLimitPending());
    scroll->MoveBy(-2000.0f, 0.0f); // no size yet: free
    EXPECT_EQ(strip->Position.Get(), Vec2(-2000.0f, 0.0f));
    view->Scale.Set(Vec2(1.0f, 1.0f));
    scroll->MoveBy(-10.0f, 0.0f); // takes the limit, corrects nothing yet
    EXPECT_FALSE(scroll->IsLimitPending());
    EXPECT_EQ(strip->Position.Get(), Vec2(-2010.0f, 0.0f));
    scroll->MoveBy(0.0f, 0.0f);
    EXPECT_EQ(strip->Position.Get(), Vec2(-700.0f, 0.0f));
}

TEST_F(Scrolls, CropCullsNodesOutsideTheViewWithoutVisitingTheirChildren)
{
    auto* left = new BoxNode("Left", strip, Rect<float>(0.0f, 0.0f, 100.0f, 100.0f));
    auto* inner = new BoxNode("Inner", left, Rect<float>(0.0f, 0.0f, 10.0f, 10.0f));
    inner->set_culled(true);
    auto* shown = new BoxNode("Shown", strip, Rect<float>(0.0f, 0.0f, 100.0f, 100.0f));
    shown->Position.Set(Vec2(500.0f, 0.0f));
    shown->set_culled(true);
    auto scroll = LoadOne<Scroll>(R"(<Scroll Node="View"><Target Value="Strip"/><LimitPan/><NodeCrop/></Scroll>)");
    ASSERT_NE(scroll, nullptr);
    Drag(*scroll, Vec2(150.0f, 50.0f), {Vec2(140.0f, 50.0f), Vec2(-160.0f, 50.0f)});
    EXPECT_TRUE(left->is_culled());   // now at -300..-200
    EXPECT_TRUE(inner->is_culled());  // not visited: kept
    EXPECT_FALSE(shown->is_culled()); // now at 200..300
    EXPECT_FALSE(strip->is_culled());
    inner->set_culled(false);
    Release(*scroll, Vec2(-160.0f, 50.0f));
    EXPECT_FALSE(inner->is_culled());
}

TEST_F(Scrolls, MassGlidesAfterReleaseAndCancelRestoresTheDragStart)
{
    auto scroll = LoadOne<Scroll>(R"(<Scroll Node="View"><Target Value="Strip"/><Mass Value="0.4"/></Scroll>)");
    ASSERT_NE(scroll, nullptr);
    Drag(*scroll, Vec2(150.0f, 50.0f), {Vec2(140.0f, 50.0f)});
    for (float x : {130.0f, 120.0f, 110.0f}) {
        auto e = At(x, 50.0f);
        scroll->TouchMove(e);
        frames.Frame();
    }
    Release(*scroll, Vec2(110.0f, 50.0f));
    const float released = strip->Position.Get().x;
    frames.Frames(30); // 0.5 s
    EXPECT_LT(strip->Position.Get().x, released - 50.0f);
    EXPECT_FALSE(scroll->GetInertia().IsRegistered());

    const Vec2 before = strip->Position.Get();
    Drag(*scroll, Vec2(150.0f, 50.0f), {Vec2(140.0f, 50.0f), Vec2(40.0f, 50.0f)});
    EXPECT_NE(strip->Position.Get(), before);
    scroll->TouchCancel(0);
    EXPECT_EQ(strip->Position.Get(), before);
}

class Pages : public Scrolls {
protected:
    void SetUp() override
    {
        Scrolls::SetUp();
        pages = LoadOne<PageScroll>(
            R"(<PageScroll Node="View"><Target Value="Strip"/><PageSize Value="300"/><Mass Value="0.25"/></PageScroll>)");
        ASSERT_NE(pages, nullptr);
        pages->GetPageChangedSignal().Connect([this](int page) { reported.push_back(page); });
    }
    void At(float offset) { strip->Position.Set(Vec2(-offset, 0.0f)); }

    std::shared_ptr<PageScroll> pages;
    std::vector<int> reported;
};

TEST_F(Pages, PageArithmetic)
{
    EXPECT_EQ(pages->GetPageCount(), 4); // ceil(1000 / 300)
    struct Case {
        float offset;
        int page;
    } cases[] = {{0.0f, 0}, {420.0f, 1}, {449.0f, 1}, {450.0f, 2}, {-100.0f, 0}, {-200.0f, -1}};
    for (const Case& c : cases) {
        At(c.offset);
        EXPECT_EQ(pages->GetCurrentPage(), c.page) << c.offset;
    }
    pages->SetPageSize(-1.0f); // the view's width over direction.x
    EXPECT_EQ(pages->GetEffectivePageSize(), 300.0f);
    pages->SetDirection(Vec2(0.0f, 1.0f)); // 300 / 0: one page
    EXPECT_EQ(pages->GetCurrentPage(), 0);
}

TEST_F(Pages, AReleaseSnapsAtMostOnePageTowardThePrediction)
{
    struct Case {
        float displacement;
        int page;
    } cases[] = {{-880.0f, 2}, {0.0f, 1}, {500.0f, 0}};
    for (const Case& c : cases) {
        At(420.0f);
        reported.clear();
        EXPECT_FALSE(pages->PrepareInertia(Vec2(0.0f, 0.0f), Vec2(c.displacement, 0.0f)));
        frames.Frames(20);
        EXPECT_FLOAT_EQ(strip->Position.Get().x, -300.0f * c.page) << c.displacement;
        EXPECT_EQ(pages->GetCurrentPage(), c.page);
        EXPECT_FALSE(pages->IsAnimating());
    }
    // On a boundary: a free glide, the page reported.
    At(600.0f);
    pages->SetPage(0, false);
    At(600.0f);
    reported.clear();
    EXPECT_TRUE(pages->PrepareInertia(Vec2(0.0f, 0.0f), Vec2(-500.0f, 0.0f)));
    EXPECT_EQ(reported, std::vector<int>{2});
}

TEST_F(Pages, ADragReleaseWithoutMassSnapsToTheNearestPage)
{
    pages->SetMass(0.0f);
    Drag(*pages, Vec2(150.0f, 50.0f), {Vec2(140.0f, 50.0f), Vec2(-80.0f, 90.0f)});
    EXPECT_EQ(strip->Position.Get(), Vec2(-220.0f, 0.0f)); // along x only
    Release(*pages, Vec2(-80.0f, 90.0f));
    frames.Frame();
    EXPECT_EQ(strip->Position.Get(), Vec2(-300.0f, 0.0f));
    EXPECT_EQ(reported, std::vector<int>{1});
}

TEST_F(Pages, SetPageAlwaysSignals)
{
    pages->SetPage(2, false);
    pages->SetPage(2, false);
    EXPECT_EQ(strip->Position.Get(), Vec2(-600.0f, 0.0f));
    EXPECT_EQ(reported, (std::vector<int>{2, 2}));
    pages->SetPage(1, true);
    EXPECT_TRUE(pages->IsAnimating());
    frames.Frames(16); // 0.27 s > Mass
    EXPECT_EQ(strip->Position.Get(), Vec2(-300.0f, 0.0f));
    EXPECT_FALSE(pages->IsAnimating());
}

// A scroll without a Target moves its own node, through the real dispatcher:
// the node follows the finger, each move once, and stays where it is let go
// (its own moves, each a move of the finger over it, once answered each
// other without end, until the stack ran out).
TEST(ScrollDispatch, AScrollOfItsOwnNodeFollowsTheFinger)
{
    gestures_test::DispatchScene scene;
    gestures_test::VirtualFrames frames(false);
    auto* view = new BoxNode("View", scene.Root(), Rect<float>(-40.0f, -40.0f, 80.0f, 80.0f));
    auto scroll = std::make_shared<Scroll>(Atom("Own"), view);
    ASSERT_EQ(scroll->GetTarget(), view);
    scene.controls.AddControl(scroll);
    using vexo::input::TouchEvent;

    scene.Touch(TouchEvent::Began, 0.0f, 0.0f);
    scene.Touch(TouchEvent::Moved, 10.0f, 0.0f); // past the threshold: the drag starts here
    for (int x = 20; x <= 50; x += 10) {
        scene.Touch(TouchEvent::Moved, static_cast<float>(x), 0.0f);
        EXPECT_NEAR(view->Position.Get().x, static_cast<float>(x - 10), 0.01f) << x;
        EXPECT_EQ(view->Position.Get().y, 0.0f);
    }
    scene.Touch(TouchEvent::Ended, 50.0f, 0.0f);
    frames.Frames(10);
    EXPECT_NEAR(view->Position.Get().x, 40.0f, 0.01f);
}

// A page scroll over a level button: while the page animation runs, a new
// touch is taken from the button through the real dispatcher.
TEST(PageScrollDispatch, ExclusiveWhileMovingCancelsTheButtonsUnderIt)
{
    gestures_test::DispatchScene scene;
    gestures_test::VirtualFrames frames(false);
    auto* view = new BoxNode("View", scene.Root(), Rect<float>(-100.0f, -100.0f, 200.0f, 200.0f));
    auto* strip = new BoxNode("Strip", view, Rect<float>(-100.0f, -100.0f, 600.0f, 200.0f));
    auto* level = new BoxNode("Level", strip, Rect<float>(-10.0f, -10.0f, 20.0f, 20.0f));
    auto pages = std::make_shared<PageScroll>(Atom("Pages"), view);
    pages->SetTarget(strip);
    pages->SetPageSize(200.0f);
    pages->SetMass(1.0f);
    pages->SetExclusiveWhileMoving(1);
    auto button = std::make_shared<game::controls::Button>(Atom("Level"), level);
    button->SetMinSize(Vec2(0.0f, 0.0f));
    int clicks = 0;
    button->clickSignal.Connect([&] { ++clicks; });
    scene.controls.AddControl(button);
    scene.controls.AddControl(pages);
    using vexo::input::TouchEvent;

    // At rest the button is pressed and clicked.
    scene.Touch(TouchEvent::Began, 0.0f, 0.0f);
    EXPECT_TRUE(button->IsPressed());
    scene.Touch(TouchEvent::Ended, 0.0f, 0.0f);
    EXPECT_EQ(clicks, 1);

    pages->SetPage(1, true);
    frames.Frame(0.01f);
    pages->SetPage(0, true);
    frames.Frame(0.01f);
    ASSERT_TRUE(pages->IsAnimating());
    scene.Touch(TouchEvent::Began, 0.0f, 0.0f);
    EXPECT_FALSE(button->IsPressed());
    scene.Touch(TouchEvent::Ended, 0.0f, 0.0f);
    EXPECT_EQ(clicks, 1);
}

} // namespace
