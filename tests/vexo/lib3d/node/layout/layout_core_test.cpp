// The layout core: the rectangle a layouter lays out in, its bounds, the
// layout pass and its order, child measurement, layout properties and the
// fill-mode helper.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "fit_box_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/layout/fill.h"
#include "vexo/lib3d/node/layout/grid.h"
#include "vexo/lib3d/node/layout/group_panel.h"
#include "vexo/lib3d/node/layout/margins.h"
#include "vexo/lib3d/node/layout/panel.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/shape/rectangle.h"
#include "vexo/lib3d/node/shape/spline.h"

namespace {

using layout_test::FitBox;
using vexo::Atom;
using vexo::lib3d::node::Bounds;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Root;
using vexo::lib3d::node::layout::ComputeFit;
using vexo::lib3d::node::layout::Fit;
using vexo::lib3d::node::layout::FitRatios;
using vexo::lib3d::node::layout::Grid;
using vexo::lib3d::node::layout::GridProperties;
using vexo::lib3d::node::layout::GroupPanel;
using vexo::lib3d::node::layout::Layouter;
using vexo::lib3d::node::layout::Margins;
using vexo::lib3d::node::layout::MeasureChild;
using vexo::lib3d::node::layout::Panel;
using vexo::lib3d::node::layout::PanelProperties;
using vexo::lib3d::node::layout::parse_definitions;
using vexo::lib3d::node::layout::parse_fill_mode;
using vexo::lib3d::node::layout::parse_margins;
using vexo::lib3d::node::layout::parse_relation;
using vexo::lib3d::node::layout::PlaceChild;
using vexo::lib3d::node::layout::Properties;
using vexo::lib3d::node::layout::RelationBoth;
using vexo::lib3d::node::layout::RelationHorizontal;
using vexo::lib3d::node::layout::RelationNone;
using vexo::lib3d::node::layout::RelationVertical;
using vexo::lib3d::node::layout::ScaleAspectFill;
using vexo::lib3d::node::layout::ScaleAspectFit;
using vexo::lib3d::node::layout::ScaleFixed;
using vexo::lib3d::node::layout::ScaleToFill;
using vexo::lib3d::node::layout::ShrinkAspectFit;
using vexo::lib3d::node::layout::SpriteShrinkScale;
using vexo::lib3d::node::layout::StackPanel;
using vexo::lib3d::node::layout::StackProperties;
using vexo::lib3d::node::layout::UpdateLayouts;
using vexo::lib3d::node::shape::Rectangle;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

// A layouter that notes its arrangements in a shared log, with the
// rectangle it had to lay out in.
class LogLayouter : public Layouter {
public:
    // The log is held by reference, so it must outlive the layouter. Clones write to the same log.
    LogLayouter(const char* name, Node* parent, std::vector<std::string>& log)
        : Layouter(Atom(name), parent), m_log(log)
    {}
    Node* clone() const override { return new LogLayouter(*this); }
    void Arrange() override
    {
        // Only the name and the rectangle are recorded; no child is moved. A test therefore sees
        // the order of the pass without effects from the arranging itself.
        m_log.push_back(Name.Get().GetName());
        avail = GetAvailableBounds();
    }
    std::unique_ptr<Properties> CreateChildProperties(Node&) override { return std::make_unique<Properties>(); }
    Vec2 GetDesiredSize() override { return Vec2(0, 0); }

    // Stays at -1 until the first arrangement, which tells "never arranged" apart from an empty
    // rectangle.
    Rect avail{-1, -1, -1, -1};

private:
    std::vector<std::string>& m_log;
};

void ExpectRect(const Rect& got, const Rect& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

TEST(LayoutCore, FillModeNamesAreExactAndCaseSensitive)
{
    const char* const names[] = {"ScaleFixed", "ScaleToFill", "ScaleAspectFit", "ScaleAspectFill", "ShrinkAspectFit"};
    // The names stand in the order of the mode values, so the loop index is also the expected
    // result, 0 to 4.
    for (int i = 0; i < 5; ++i) {
        int value = -7;
        EXPECT_TRUE(parse_fill_mode(names[i], value));
        EXPECT_EQ(value, i);
    }
    for (const char* text : {"scalefixed", "SCALETOFILL", " ScaleFixed", "ScaleFixed ", "", "Stretch", "0"}) {
        // The odd starting value shows that a refused name leaves the output untouched.
        int value = -7;
        EXPECT_FALSE(parse_fill_mode(text, value)) << text;
        EXPECT_EQ(value, -7);
    }
}

struct LayouterTest : ::testing::Test {
    // Declared before the root so that it is destroyed after it: the layouters in the tree keep a
    // reference to this log.
    std::vector<std::string> log;
    Root root{Atom("root")};
    LayouterTest() { root.set_size(Vec2(800, 600)); }
};

TEST_F(LayouterTest, LaysOutInTheParentsBoundsUntilASizeIsAssigned)
{
    auto* outer = new LogLayouter("outer", &root, log);
    ExpectRect(outer->GetAvailableBounds(), Rect(0, 0, 800, 600));
    ExpectRect(outer->GetBounds(), Rect(0, 0, 800, 600));
    // The rectangle is split up: its corner becomes the Position and its size the assigned size.
    // The available rectangle then starts at (0, 0), because it is measured from the layouter's
    // own origin.
    outer->SetBounds(Rect(10, 20, 100, 50));
    EXPECT_EQ(outer->Position.Get(), Vec2(10, 20));
    EXPECT_EQ(outer->get_assigned_size(), Vec2(100, 50));
    ExpectRect(outer->GetAvailableBounds(), Rect(0, 0, 100, 50));

    // Only the width is tested.
    outer->set_assigned_size(Vec2(0, -1));
    ExpectRect(outer->GetBounds(), Rect(0, 0, 0, -1));
    outer->set_assigned_size(Vec2(-1, 30));
    ExpectRect(outer->GetBounds(), Rect(0, 0, 800, 600));
}

TEST_F(LayouterTest, WithoutFixedBoundsReportsItsChildrenButArrangesInTheParents)
{
    auto* layouter = new LogLayouter("l", &root, log);
    // Now the bounds come from the visible children. The 20 x 10 rectangle is centred on (100, 0)
    // and so starts at (100 - 10, 0 - 5) = (90, -5); the hidden one would have enlarged the
    // result.
    layouter->FixedBounds = false;
    auto* child = new Rectangle(Atom(), layouter);
    child->Size.Set(Vec2(20, 10));
    child->Position.Set(Vec2(100, 0));
    auto* hidden = new Rectangle(Atom(), layouter);
    hidden->Size.Set(Vec2(500, 500));
    hidden->Visibility.Set(false);
    ExpectRect(layouter->GetBounds(), Rect(90, -5, 20, 10));
    // The rectangle to arrange in does not depend on FixedBounds. It remains the parent's 800 x
    // 600, so children are not laid out inside their own extent.
    ExpectRect(layouter->GetAvailableBounds(), Rect(0, 0, 800, 600));
    EXPECT_FALSE(layouter->FixedBounds); // restored

    // A Bounds node without children answers with an empty rectangle at its origin.
    Bounds bounds(Atom(), nullptr);
    ExpectRect(bounds.GetBounds(), Rect(0, 0, 0, 0));
}

TEST_F(LayouterTest, WithoutParentOrSizeFails)
{
    LogLayouter free("free", nullptr, log);
    try {
        free.GetBounds();
        FAIL() << "no error";
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.place, "vexo::lib3d::node::layout::Layouter::GetBounds");
        EXPECT_EQ(error.description, "Parent of layouter is null");
    }
    EXPECT_THROW(free.GetAvailableBounds(), vexo::Gluck);
    EXPECT_TRUE(free.FixedBounds); // restored after the exception
    // An assigned size removes the need for a parent, so the same call that failed above now
    // succeeds.
    free.set_assigned_size(Vec2(5, 6));
    ExpectRect(free.GetBounds(), Rect(0, 0, 5, 6));
}

TEST_F(LayouterTest, BoundsAskedAgainWhileBeingAnsweredAreEmpty)
{
    // A layouter under a Bounds node: the parent's bounds include the
    // layouter's, which are the parent's.
    auto* group = new Bounds(Atom(), &root);
    // The question goes from the layouter to the group and back to the layouter, which now answers
    // with an empty rectangle. What remains is the 10 x 10 rectangle centred on the origin.
    auto* layouter = new LogLayouter("l", group, log);
    auto* other = new Rectangle(Atom(), group);
    other->Size.Set(Vec2(10, 10));
    ExpectRect(layouter->GetBounds(), Rect(-5, -5, 10, 10));
    ExpectRect(group->GetBounds(), Rect(-5, -5, 10, 10));
    // A layouter reporting its children, with a child layouter reporting it.
    auto* outer = new LogLayouter("outer", &root, log);
    outer->FixedBounds = false;
    auto* inner = new LogLayouter("inner", outer, log);
    // The repeated question gives an empty rectangle, but the inner layouter's position is still
    // added, so both calls end at (3, 4) with no size.
    inner->Position.Set(Vec2(3, 4));
    ExpectRect(outer->GetBounds(), Rect(3, 4, 0, 0));
    ExpectRect(inner->GetBounds(), Rect(3, 4, 0, 0));
    root.layout(); // terminates
}

TEST_F(LayouterTest, ManyLayoutersUnderOnePlainParentAskItOnce)
{
    // Without the guard on the parent each layouter's question would fan out
    // through all its siblings again: 30 siblings, 30! questions.
    auto* group = new Bounds(Atom(), &root);
    std::vector<LogLayouter*> layouters;
    for (int i = 0; i < 30; ++i)
        layouters.push_back(new LogLayouter("l", group, log));
    auto* box = new Rectangle(Atom(), group);
    box->Size.Set(Vec2(4, 6));
    // The rectangle covers x 8 .. 12 and y 7 .. 13. United with the empty bounds at the origin
    // this gives (0, 0, 12, 13), which the check below expects.
    box->Position.Set(Vec2(10, 10));
    root.layout();
    // One log entry per layouter shows that the pass arranges each of them exactly once.
    EXPECT_EQ(log.size(), 30u);
    // Each lays out in the union of its siblings: the rectangle and the
    // empty bounds of the layouters at the origin.
    ExpectRect(layouters[7]->avail, Rect(0, 0, 12, 13));
}

TEST_F(LayouterTest, PassArrangesParentsBeforeNestedLayouters)
{
    auto* plain = new Node(Atom("plain"), &root);
    auto* a = new LogLayouter("a", plain, log);
    // The inner layouter sits below a plain node, so the pass has to look through nodes that are
    // not layouters to find it.
    auto* aInner = new LogLayouter("a.inner", new Node(Atom(), a), log);
    new LogLayouter("a.inner.deep", aInner, log);
    auto* b = new LogLayouter("b", &root, log);
    root.layout();
    // A parent is arranged first because its children lay out in the size it gives them. The whole
    // subtree of "a" comes before its sibling "b".
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a.inner", "a.inner.deep", "b"}));
    EXPECT_TRUE(root.is_layout_done());

    log.clear();
    // With false the layouter leaves itself out and only those below it are arranged.
    a->Update(false);
    EXPECT_EQ(log, (std::vector<std::string>{"a.inner", "a.inner.deep"}));
    log.clear();
    UpdateLayouts(root);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a.inner", "a.inner.deep", "b"}));
    // Under the root its rectangle is the root's; under a plain node it is empty.
    ExpectRect(b->avail, Rect(0, 0, 800, 600));
    ExpectRect(a->avail, Rect(0, 0, 0, 0));
}

TEST_F(LayouterTest, AttachedAttributesMakePropertiesOfTheLayoutersKindOnce)
{
    auto* stack = new StackPanel(Atom(), &root);
    auto* child = new Node(Atom(), stack);
    // The first attribute creates the properties, and later ones change the same object. AutoSize
    // is stored in Weight: "false" gives 1 and "true" gives -1.
    EXPECT_TRUE(stack->on_child_attribute(child, "AutoSize", "false"));
    auto* properties = dynamic_cast<StackProperties*>(child->get_layout_properties());
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->Weight, 1.0f);
    EXPECT_TRUE(stack->on_child_attribute(child, "AutoSize", "true"));
    EXPECT_EQ(properties->Weight, -1.0f);
    EXPECT_EQ(child->get_layout_properties(), properties); // kept
    EXPECT_FALSE(stack->on_child_attribute(child, "Weight", "x"));
    EXPECT_EQ(properties->Weight, -1.0f);
    // Properties of another kind stay and answer for themselves.
    auto* grid = new Grid(Atom(), &root);
    // The plain kind knows Alignment but not Cell. The grid does not swap it for its own kind, so
    // Cell is refused while Alignment still works.
    child->set_layout_properties(std::make_unique<Properties>());
    EXPECT_FALSE(grid->on_child_attribute(child, "Cell", "0 0"));
    EXPECT_TRUE(grid->on_child_attribute(child, "Alignment", "0 1"));
    EXPECT_EQ(child->get_layout_properties()->Alignment, Vec2(0, 1));
    // Alignment needs two numbers. The refused text leaves the earlier (0, 1) in place.
    EXPECT_FALSE(grid->on_child_attribute(child, "Alignment", "0"));
    EXPECT_EQ(child->get_layout_properties()->Alignment, Vec2(0, 1));
}

TEST(LayoutProperties, ClonesKeepTheSettingsOfTheirKindAndForgetTheInitialBounds)
{
    GridProperties grid;
    grid.Cell = {2, 3};
    grid.FillMode = ScaleToFill;
    grid.Alignment = {0, 1};
    // Initial bounds belong to the node they were captured from, so a clone starts with -1 in all
    // four numbers, meaning not captured yet.
    grid.set_initial_bounds(Rect(1, 2, 3, 4));
    const std::unique_ptr<Properties> copy = grid.Clone();
    // Checking the dynamic type first makes the static casts below valid; a clone cut down to the
    // base class would stop the test here.
    ASSERT_NE(dynamic_cast<GridProperties*>(copy.get()), nullptr);
    EXPECT_EQ(static_cast<GridProperties&>(*copy).Cell, (vexo::math::Vector2<int>(2, 3)));
    EXPECT_EQ(copy->FillMode, ScaleToFill);
    EXPECT_EQ(copy->Alignment, Vec2(0, 1));
    ExpectRect(copy->get_initial_bounds(), Rect(-1, -1, -1, -1));

    StackProperties stack(3.0f);
    stack.UseSize = true;
    const std::unique_ptr<Properties> stackCopy = stack.Clone();
    EXPECT_EQ(static_cast<StackProperties&>(*stackCopy).Weight, 3.0f);
    EXPECT_TRUE(static_cast<StackProperties&>(*stackCopy).UseSize);
    PanelProperties panel(Vec2(0.25f, 0.5f));
    EXPECT_EQ(static_cast<PanelProperties&>(*panel.Clone()).RelativePosition, Vec2(0.25f, 0.5f));
    // The exact type is compared, so cloning the base must not yield a derived kind.
    EXPECT_EQ(typeid(*Properties().Clone()), typeid(Properties));
}

TEST(LayoutProperties, InitialBoundsAreCapturedOnceWithTheScaleOfThatMoment)
{
    FitBox box(Atom(), nullptr);
    box.BoxSize.Set(Vec2(40, 20));
    box.Scale.Set(Vec2(2, 2));
    box.Position.Set(Vec2(100, 50));
    auto properties = std::make_unique<Properties>();
    properties->FillMode = ScaleToFill;
    Properties* p = properties.get();
    box.set_layout_properties(std::move(properties));
    // The scaled size is 80 x 40 and the anchor lies in its middle, so the corner is (100 - 40, 50
    // - 20) = (60, 30).
    ExpectRect(p->GetInitialBounds(box), Rect(60, 30, 80, 40));
    box.BoxSize.Set(Vec2(4, 2));
    ExpectRect(p->GetInitialBounds(box), Rect(60, 30, 80, 40)); // kept
    // Fitted into a rectangle of exactly the captured size: Scale (1, 1).
    box.BoxSize.Set(Vec2(40, 20));
    // The captured size already contains the old scale of 2. The new Scale is the ratio to that
    // captured size, 80 / 80 = 1, and is not multiplied onto the old one.
    box.SetBounds(Rect(60, 30, 80, 40));
    EXPECT_EQ(box.Scale.Get(), Vec2(1, 1));
    // A copy captures its own.
    std::unique_ptr<Node> copy(box.duplicate());
    ExpectRect(copy->get_layout_properties()->get_initial_bounds(), Rect(-1, -1, -1, -1));
    EXPECT_EQ(copy->get_layout_properties()->FillMode, ScaleToFill);
    // Captured as empty: captured again while the width is 0 or less.
    FitBox empty(Atom(), nullptr);
    // These properties are not attached to the node; the node is passed with each question. That
    // allows testing the capture by itself, first with an empty box and then with a 10 x 10 one.
    Properties q;
    ExpectRect(q.GetInitialBounds(empty), Rect(0, 0, 0, 0));
    empty.BoxSize.Set(Vec2(10, 10));
    ExpectRect(q.GetInitialBounds(empty), Rect(-5, -5, 10, 10));
}

TEST(FillHelper, ModesRatiosAndOffsets)
{
    // The ratios are 80 / 40 = 2 and 80 / 20 = 4. ScaleAspectFit takes the smaller, which makes 80
    // x 40 and leaves 40 rows, half of them below: offset 20. ScaleAspectFill takes the larger,
    // which makes 160 x 80 and overhangs by 80 columns: offset -40.
    const Rect initial(0, 0, 40, 20), rect(0, 0, 80, 80);
    const Vec2 centre(0.5f, 0.5f);
    // ScaleFixed keeps 40 x 20 and shares out the free 40 and 60 as (20, 30), and the unknown mode
    // 17 behaves the same way. ShrinkAspectFit uses the shrink scale passed as the last argument:
    // 0.5 makes 20 x 10, with half of the free 60 and 70 as the offset.
    struct Case {
        int mode;
        bool scales;
        Vec2 scale, offset;
    } const cases[] = {
        {ScaleFixed, false, {1, 1}, {20, 30}},           {ScaleToFill, true, {2, 4}, {0, 0}},
        {ScaleAspectFit, true, {2, 2}, {0, 20}},         {ScaleAspectFill, true, {4, 4}, {-40, 0}},
        {ShrinkAspectFit, true, {0.5f, 0.5f}, {30, 35}}, {17, false, {1, 1}, {20, 30}},
    };
    for (const Case& c : cases) {
        const Fit fit = ComputeFit(c.mode, rect, initial, centre, 0.5f);
        EXPECT_EQ(fit.scales, c.scales) << c.mode;
        // The scale is compared only for modes that set it; for the others the caller is told not
        // to apply one.
        if (c.scales) {
            EXPECT_EQ(fit.scale, c.scale) << c.mode;
        }
        EXPECT_EQ(fit.offset, c.offset) << c.mode;
    }
    // Ratios of 2 and 4 leave room to spare, so nothing shrinks and the result is 1. For 0.25 and
    // 0.5 the result is 0.5, the larger of the two.
    EXPECT_EQ(SpriteShrinkScale(FitRatios(rect, initial)), 1.0f);
    EXPECT_EQ(SpriteShrinkScale(Vec2(0.25f, 0.5f)), 0.5f);
    // A tie takes rx; no finite ratio fits as ScaleFixed.
    EXPECT_EQ(ComputeFit(ScaleAspectFit, Rect(0, 0, 20, 10), initial, centre, 1).scale, Vec2(0.5f, 0.5f));
    // An initial width of 0 gives no finite horizontal ratio, so no scale may be applied. The
    // offset must still be finite because it would go into the node's Position.
    const Fit none = ComputeFit(ScaleToFill, rect, Rect(0, 0, 0, 20), centre, 1);
    EXPECT_FALSE(none.scales);
    EXPECT_TRUE(std::isfinite(none.offset.x) && std::isfinite(none.offset.y));
}

TEST(FillHelper, ApplyWritesOnlyWhatChangesAndNothingNonFinite)
{
    FitBox box(Atom(), nullptr);
    box.BoxSize.Set(Vec2(40, 20));
    int writes = 0;
    struct Counter {
        int* n;
        void hit() { ++*n; }
    } counter{&writes};
    // Counting the change signals of both properties reveals a write even when the value would end
    // up the same.
    box.Position.ConnectPlain(&counter, &Counter::hit);
    box.Scale.ConnectPlain(&counter, &Counter::hit);
    Fit fit;
    fit.scales = true;
    fit.scale = Vec2(1, 1);
    // The anchor point falls on -20 + 0.5 * 40 = 0 and -10 + 0.5 * 20 = 0, which is where the box
    // already stands, so neither property is written.
    ApplyFit(box, Rect(-20, -10, 40, 20), fit, Vec2(0.5f, 0.5f)); // already there
    EXPECT_EQ(writes, 0);
    fit.scale = Vec2(std::numeric_limits<float>::infinity(), 1);
    // An infinite scale and a corner that is not a number are both dropped. Once in a node, such
    // values would spread through later bounds and layouts.
    ApplyFit(box, Rect(std::numeric_limits<float>::quiet_NaN(), 0, 40, 20), fit, Vec2(0.5f, 0.5f));
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(box.Scale.Get(), Vec2(1, 1));
    // Without layout properties a leaf ignores its rectangle.
    FitLeaf(box, Rect(100, 100, 1, 1), Vec2(0.5f, 0.5f));
    EXPECT_EQ(box.Position.Get(), Vec2(0, 0));
    // The box was declared first and so outlives the counter. Without disconnecting, it would keep
    // a pointer to a listener that is gone.
    box.Position.DisconnectObject(&counter);
    box.Scale.DisconnectObject(&counter);
}

TEST(LayoutMeasure, LayoutableAnswersItsDesiredSizeOthersTheirBoundsWithAllChildren)
{
    FitBox box(Atom(), nullptr);
    box.BoxSize.Set(Vec2(10, 4));
    box.Scale.Set(Vec2(2, 3));
    // The desired size includes the scale: 10 * 2 = 20 and 4 * 3 = 12.
    EXPECT_EQ(MeasureChild(box), Vec2(20, 12));
    Bounds group(Atom(), nullptr);
    auto* hidden = new Rectangle(Atom(), &group);
    hidden->Size.Set(Vec2(10, 10));
    // The hidden rectangle covers 15 .. 25 on both axes. United with the empty bounds at the
    // origin that gives 25 x 25, so measuring counts hidden children that GetBounds leaves out.
    hidden->Position.Set(Vec2(20, 20));
    hidden->Visibility.Set(false);
    // Own bounds (0, 0, 0, 0) (no visible child) united with the hidden child.
    EXPECT_EQ(MeasureChild(group), Vec2(25, 25));
}

TEST(LayoutPlace, NonFiniteRectanglesPlaceNothing)
{
    Node plain(Atom(), nullptr);
    PlaceChild(plain, Rect(std::numeric_limits<float>::infinity(), 0, 1, 1));
    EXPECT_EQ(plain.Position.Get(), Vec2(0, 0));
    // A plain node has no size to set, so only the corner of the rectangle is used.
    PlaceChild(plain, Rect(3, 4, 1, 1));
    EXPECT_EQ(plain.Position.Get(), Vec2(3, 4));
    Rectangle rectangle(Atom(), nullptr);
    PlaceChild(rectangle, Rect(0, 0, std::numeric_limits<float>::quiet_NaN(), 1));
    EXPECT_EQ(rectangle.Size.Get(), Vec2(0, 0));
}

TEST(Panels, DesiredSizes)
{
    Root root{Atom()};
    auto* stack = new StackPanel(Atom(), &root, StackPanel::Vertical);
    EXPECT_EQ(stack->GetDesiredSize(), Vec2(0, 0));
    // The heights add up to 150 and the expected 157.5 is 7.5 more, which equals a tenth of the
    // mean height 75 for the one gap. The width is that of the widest child, 50.
    stack->Spacing = 0.1f;
    auto* a = new Rectangle(Atom(), stack);
    a->Size.Set(Vec2(30, 100));
    auto* b = new Rectangle(Atom(), stack);
    b->Size.Set(Vec2(50, 50));
    EXPECT_EQ(stack->GetDesiredSize(), Vec2(50, 157.5f));
    EXPECT_NE(a->get_layout_properties(), nullptr); // made while measuring
    // The cast relies on the stack having created properties of its own kind during the
    // measurement above. UseSize raises the width from 50 to 100, the number that is this child's
    // height, and the total height stays the same.
    static_cast<StackProperties*>(a->get_layout_properties())->UseSize = true;
    EXPECT_EQ(stack->GetDesiredSize(), Vec2(100, 157.5f)); // weights and UseSize in the cross size only

    auto* group = new GroupPanel(Atom(), &root);
    // The plain node adds nothing. A group takes the largest width and the largest height on their
    // own, here 30 from one child and 40 from the other.
    new Node(Atom(), group);
    auto* g1 = new Rectangle(Atom(), group);
    g1->Size.Set(Vec2(5, 40));
    auto* g2 = new Rectangle(Atom(), group);
    g2->Size.Set(Vec2(30, 1));
    EXPECT_EQ(group->GetDesiredSize(), Vec2(30, 40));

    // The four numbers are left, bottom, right, top. Without a relation they are plain lengths, so
    // an empty Margins asks for 1 + 3 = 4 by 2 + 4 = 6, and a 10 x 20 child raises that to 14 x
    // 26.
    auto* none = new Margins(&root, 1, 2, 3, 4, RelationNone);
    EXPECT_EQ(none->Name.Get(), Atom());
    EXPECT_EQ(none->GetDesiredSize(), Vec2(4, 6));
    auto* child = new Rectangle(Atom(), none);
    child->Size.Set(Vec2(10, 20));
    EXPECT_EQ(none->GetDesiredSize(), Vec2(14, 26));
    // With a relation the margins become multiples of the child's size. Both gives 50 x 140,
    // Horizontal measures all four sides by the width 10 and gives 50 x 80, and Vertical measures
    // them by the height 20 and gives 90 x 140.
    none->Relation = RelationBoth; // d = dw, e = dh
    EXPECT_EQ(none->GetDesiredSize(), Vec2(1 * 10 + 10 + 3 * 10, 4 * 20 + 20 + 2 * 20));
    none->Relation = RelationHorizontal; // both of the width
    EXPECT_EQ(none->GetDesiredSize(), Vec2(1 * 10 + 10 + 3 * 10, 4 * 10 + 20 + 2 * 10));
    none->Relation = RelationVertical; // both of the height
    EXPECT_EQ(none->GetDesiredSize(), Vec2(1 * 20 + 10 + 3 * 20, 4 * 20 + 20 + 2 * 20));
    EXPECT_EQ((new Panel(Atom(), &root))->GetDesiredSize(), Vec2(0, 0));
    EXPECT_EQ((new Grid(Atom(), &root))->GetDesiredSize(), Vec2(0, 0));
}

TEST(Panels, CodeBuiltPanelsWithoutDesignSizeOrCellsPlaceNothing)
{
    Root root{Atom()};
    root.set_size(Vec2(100, 100));
    auto* panel = new Panel(Atom(), &root);
    auto* child = new Node(Atom(), panel);
    child->Position.Set(Vec2(7, 8));
    auto* grid = new Grid(Atom(), &root);
    // Columns without rows make no cells, so this grid has nowhere to put its child.
    grid->Columns = {1};
    auto* gridChild = new Node(Atom(), grid);
    gridChild->Position.Set(Vec2(9, 9));
    auto* margins = new Margins(Atom(), &root);
    auto* notLayoutable = new Node(Atom(), margins);
    notLayoutable->Position.Set(Vec2(1, 1));
    root.layout();
    EXPECT_EQ(child->Position.Get(), Vec2(7, 8));
    EXPECT_EQ(gridChild->Position.Get(), Vec2(9, 9));
    EXPECT_EQ(notLayoutable->Position.Get(), Vec2(1, 1));
    // The panel made no properties while it could not arrange.
    EXPECT_EQ(child->get_layout_properties(), nullptr);
    // With a design size its child keeps the fraction its position had.
    panel->DefaultSize = Vec2(50, 200);
    root.layout();
    EXPECT_EQ(child->Position.Get(), Vec2(14, 4));
}

TEST(Panels, HugeGridsCostTheirDefinitionsNotTheirCells)
{
    // 10^5 x 10^5 cells: a table of every cell would not fit in memory.
    Root root{Atom()};
    root.set_size(Vec2(100000, 100000));
    auto* grid = new Grid(Atom(), &root);
    // As many equal weights as the root has units make each cell 1 x 1, so a cell's number can be
    // read directly from the position.
    grid->Columns.assign(100000, 1.0f);
    grid->Rows.assign(100000, 1.0f);
    auto* first = new Rectangle(Atom(), grid);
    auto* explicitCell = new Rectangle(Atom(), grid);
    explicitCell->set_layout_properties(std::make_unique<GridProperties>());
    static_cast<GridProperties*>(explicitCell->get_layout_properties())->Cell = {99999, 99999};
    // Children without a cell are placed one after another. The child with an explicit cell does
    // not use up a turn, so this one follows the first directly, in column 1 of row 0.
    auto* second = new Rectangle(Atom(), grid);
    root.layout();
    // Rows count from the top while y grows upwards: row 0 lies at y = 99999 and the last row at y
    // = 0.
    ExpectRect(first->GetBounds(), Rect(0, 99999, 1, 1));
    ExpectRect(second->GetBounds(), Rect(1, 99999, 1, 1));
    ExpectRect(explicitCell->GetBounds(), Rect(99999, 0, 1, 1));
}

TEST(Panels, CopiesKeepTheirSettings)
{
    Root root{Atom()};
    auto* panel = new Panel(Atom(), &root);
    panel->DefaultSize = {10, 20};
    panel->Margins = {1, 2, 3, 4};
    panel->MarginRelation = RelationVertical;
    panel->FixedBounds = false;
    panel->set_assigned_size(Vec2(5, 6));
    // clone returns a base pointer that the caller owns. The copy carries the design size,
    // FixedBounds and the assigned size, but starts with zero margins and RelationBoth.
    std::unique_ptr<Panel> panelCopy(static_cast<Panel*>(panel->clone()));
    EXPECT_EQ(panelCopy->DefaultSize, Vec2(10, 20));
    EXPECT_EQ(panelCopy->Margins, Rect(0, 0, 0, 0));
    EXPECT_EQ(panelCopy->MarginRelation, RelationBoth);
    EXPECT_FALSE(panelCopy->FixedBounds);
    EXPECT_EQ(panelCopy->get_assigned_size(), Vec2(5, 6));
    EXPECT_EQ(panelCopy->get_type(), Atom("Panel"));

    auto* grid = new Grid(Atom(), &root);
    grid->Columns = {-1, 2};
    grid->Rows = {3};
    std::unique_ptr<Grid> gridCopy(static_cast<Grid*>(grid->clone()));
    EXPECT_EQ(gridCopy->Columns, (std::vector<float>{-1, 2}));
    EXPECT_EQ(gridCopy->Rows, (std::vector<float>{3}));
    auto* stack = new StackPanel(Atom(), &root, StackPanel::Vertical);
    stack->Spacing = 0.5f;
    std::unique_ptr<StackPanel> stackCopy(static_cast<StackPanel*>(stack->clone()));
    EXPECT_EQ(stackCopy->Direction, StackPanel::Vertical);
    EXPECT_EQ(stackCopy->Spacing, 0.5f);
    auto* margins = new Margins(&root, 1, 2, 3, 4, RelationHorizontal);
    std::unique_ptr<Margins> marginsCopy(static_cast<Margins*>(margins->clone()));
    EXPECT_EQ(marginsCopy->left, 1);
    EXPECT_EQ(marginsCopy->bottom, 2);
    EXPECT_EQ(marginsCopy->right, 3);
    EXPECT_EQ(marginsCopy->top, 4);
    EXPECT_EQ(marginsCopy->Relation, RelationHorizontal);
    std::unique_ptr<Node> groupCopy((new GroupPanel(Atom(), &root))->clone());
    EXPECT_NE(dynamic_cast<GroupPanel*>(groupCopy.get()), nullptr);
}

TEST(Panels, VisitorsReachTheClassOperationsWithFallbacks)
{
    // The using-declaration keeps the base overloads that are not overridden here visible;
    // declaring any visit in this struct would otherwise hide them.
    struct Visitor : vexo::lib3d::node::NodeVisitor {
        using NodeVisitor::visit;
        void visit(Layouter&) override { seen += "L"; }
        void visit(Grid&) override { seen += "G"; }
        void visit(vexo::lib3d::node::shape::Spline&) override { seen += "S"; }
        void visit(Node&) override { seen += "N"; }
        std::string seen;
    } visitor;
    Root root{Atom()};
    Panel(Atom(), &root).accept(visitor);
    Grid(Atom(), &root).accept(visitor);
    StackPanel(Atom(), &root).accept(visitor);
    GroupPanel(Atom(), &root).accept(visitor);
    Margins(Atom(), &root).accept(visitor);
    vexo::lib3d::node::shape::Spline(Atom(), &root).accept(visitor);
    Rectangle(Atom(), &root).accept(visitor);
    // Grid and Spline reach their own overloads. The other panels have none in this visitor and
    // fall back to Layouter, and the rectangle falls back to Node.
    EXPECT_EQ(visitor.seen, "LGLLLSN");
}

TEST(Panels, DefinitionListsAreCutAtSingleSpaces)
{
    // "Auto" becomes -1. One blank at the end is accepted, but a leading or doubled blank leaves
    // an empty piece, which is refused.
    std::vector<float> list{9};
    EXPECT_TRUE(parse_definitions("Auto 1 2.5 ", list));
    EXPECT_EQ(list, (std::vector<float>{-1, 1, 2.5f}));
    EXPECT_TRUE(parse_definitions("", list));
    EXPECT_TRUE(list.empty());
    list = {9};
    for (const char* bad : {" 1", "1  2", "1 auto", "x", " ", "1 Auto x"}) {
        // A failure must leave the list as it was, even for "1 Auto x", where two good pieces come
        // before the bad one.
        EXPECT_FALSE(parse_definitions(bad, list)) << bad;
        EXPECT_EQ(list, (std::vector<float>{9}));
    }
    Rect margins;
    EXPECT_TRUE(parse_margins("1 2 3 4", margins));
    EXPECT_EQ(margins, Rect(1, 2, 3, 4));
    EXPECT_TRUE(parse_margins("7", margins)); // one number for all
    EXPECT_EQ(margins, Rect(7, 7, 7, 7));
    EXPECT_FALSE(parse_margins("7 8", margins)); // neither four numbers nor one
    EXPECT_FALSE(parse_margins("x", margins));
    int relation = -1;
    EXPECT_TRUE(parse_relation("Vertical", relation));
    EXPECT_EQ(relation, RelationVertical);
    // Relation names are case-sensitive, like the names of the fill modes.
    EXPECT_FALSE(parse_relation("vertical", relation));
}

} // namespace
