// The shapes as scene nodes: their properties by name and from scene files,
// what they save, copies, bounds and the rectangle's node tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/scene_test_support.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/shape/ellipse.h"
#include "vexo/lib3d/node/shape/line.h"
#include "vexo/lib3d/node/shape/polyline.h"
#include "vexo/lib3d/node/shape/rectangle.h"
#include "vexo/lib3d/node/shape/spline.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::shape::Ellipse;
using vexo::lib3d::node::shape::Line;
using vexo::lib3d::node::shape::Polyline;
using vexo::lib3d::node::shape::Rectangle;
using vexo::lib3d::node::shape::Spline;
using Vec2 = vexo::math::Vector2<float>;
using Rect = vexo::math::Rect<float>;

// GoogleTest builds a new fixture object for each TEST_F, so no test depends on what another one
// loaded.
class ShapeNodes : public ::testing::Test {
protected:
    scenetest::SceneFiles files;

    template <class T>
    T& only(Node& scene)
    {
        EXPECT_EQ(scene.get_children().size(), 1u);
        auto* shape = dynamic_cast<T*>(scene.get_children().front());
        EXPECT_NE(shape, nullptr);
        return *shape;
    }
};

TEST_F(ShapeNodes, SceneFilesSetTheirProperties)
{
    auto scene = files.Load(R"(<Scene>
        <Rectangle Size="100 50" AnchorPoint="0 1" Thickness="2.5" Color="1 0 0"/>
        <Line StartPosition="1 2" FinishPosition="3 4" Thickness="0"/>
        <Ellipse Radius="10" SegmentsCount="7"/>
        <Spline SegmentsCount="12" UniformSegments="True" ThicknessAnchor="0.25"/>
      </Scene>)");
    // Children come in document order, which the fixed indices below rely on. The size is asserted
    // first, since reading past the end of the vector would be undefined.
    const std::vector<Node*>& nodes = scene->get_children();
    ASSERT_EQ(nodes.size(), 4u);
    // A cast to a reference throws std::bad_cast on the wrong type, which ends the test, where a
    // pointer cast would give a null to dereference.
    auto& rectangle = dynamic_cast<Rectangle&>(*nodes[0]);
    EXPECT_EQ(rectangle.get_type(), Atom("Rectangle"));
    EXPECT_EQ(rectangle.Size.Get(), Vec2(100, 50));
    EXPECT_EQ(rectangle.AnchorPoint.Get(), Vec2(0, 1));
    EXPECT_EQ(rectangle.Thickness.Get(), 2.5f);
    // The file gives three components; the missing alpha must come out as 1.
    EXPECT_EQ(rectangle.Color.Get(), vexo::Color(1, 0, 0, 1));
    auto& line = dynamic_cast<Line&>(*nodes[1]);
    EXPECT_EQ(line.get_type(), Atom("Line"));
    EXPECT_EQ(line.FinishPosition.Get(), Vec2(3, 4));
    auto& ellipse = dynamic_cast<Ellipse&>(*nodes[2]);
    // The file sets Radius alone. A radius of 10 means a diameter of 20 on both axes, so Size must
    // read 20 x 20.
    EXPECT_EQ(ellipse.Size.Get(), Vec2(20, 20));
    EXPECT_EQ(ellipse.SegmentsCount.Get(), 7u);
    auto& spline = dynamic_cast<Spline&>(*nodes[3]);
    EXPECT_EQ(spline.get_type(), Atom("Spline"));
    EXPECT_EQ(spline.SegmentsCount.Get(), 12);
    EXPECT_TRUE(spline.UniformSegments.Get());
    EXPECT_EQ(spline.ThicknessAnchor.Get(), 0.25f);
    // The spline's own settings are not reachable by name; the ellipse's are.
    EXPECT_EQ(spline.FindProperty(Atom("SegmentsCount")), nullptr);
    // Both were still set from attributes above, so a null here does not mean that a scene file
    // cannot give the setting.
    EXPECT_EQ(spline.FindProperty(Atom("UniformSegments")), nullptr);
    EXPECT_NE(ellipse.FindProperty(Atom("SegmentsCount")), nullptr);
    // A Polyline is not registered.
    EXPECT_EQ(vexo::lib3d::node::CreateByName(scene.get(), Atom("Polyline"), Atom()), nullptr);
}

TEST_F(ShapeNodes, AttributesThatDoNotConvertFailTheLoad)
{
    // Each element gets a scene of its own, so one failure cannot hide another. The cases cover
    // words for numbers, one component where two are needed, a negative count, a flag of 2 (1 and
    // True are accepted in other tests) and an empty number.
    for (const char* element :
         {R"(<Rectangle Thickness="thick"/>)", R"(<Rectangle Size="1"/>)", R"(<Line StartPosition="a b"/>)",
          R"(<Ellipse SegmentsCount="-3"/>)", R"(<Ellipse Radius="big"/>)", R"(<Spline SegmentsCount="many"/>)",
          R"(<Spline UniformSegments="2"/>)", R"(<Spline ThicknessAnchor=""/>)"}) {
        EXPECT_THROW(files.Load(std::string("<Scene>") + element + "</Scene>"), vexo::GluckBadResource) << element;
    }
}

TEST_F(ShapeNodes, SavingLeavesDefaultsOut)
{
    auto scene = files.Load(R"(<Scene><Rectangle/><Line FinishPosition="1 0"/><Ellipse Radius="3"/>
        <Spline SegmentsCount="5" UniformSegments="1" ThicknessAnchor="0"/></Scene>)");
    // FinishPosition 1 0 is left out as a default although the file spelled it out. Radius 3 comes
    // back as Size 6 6, since the size is what gets saved. None of the Spline's three settings is
    // written.
    EXPECT_EQ(scenetest::SaveScene(*scene), R"(<Scene><Rectangle/><Line/><Ellipse Size="6 6"/><Spline/></Scene>)");
    auto changed = files.Load(R"(<Scene><Rectangle AnchorPoint="0 0" Size="2 3" Thickness="0"/>
        <Line StartPosition="1 1" Thickness="0.5"/><Ellipse SegmentsCount="40" Opacity="0.5"/></Scene>)");
    // The text is compared exactly, so attribute order and number formatting count as well as the
    // values.
    EXPECT_EQ(scenetest::SaveScene(*changed),
              R"(<Scene><Rectangle AnchorPoint="0 0" Size="2 3" Thickness="0"/>)"
              R"(<Line StartPosition="1 1" Thickness="0.5"/><Ellipse SegmentsCount="40" Opacity="0.5"/></Scene>)");
}

TEST_F(ShapeNodes, CopiesKeepTheSettingsButNoPoints)
{
    Node root(Atom(), nullptr);
    auto* spline = new Spline(Atom(), &root);
    spline->Thickness.Set(3);
    spline->ThicknessAnchor.Set(0.2f);
    spline->SegmentsCount.Set(9);
    spline->UniformSegments.Set(true);
    spline->set_points({{0, 0}, {1, 1}, {2, 0}});
    // The caller owns the clone, hence the unique_ptr. The static_cast holds only while clone()
    // returns the same type as its source.
    std::unique_ptr<Spline> copy(static_cast<Spline*>(spline->clone()));
    EXPECT_EQ(copy->Thickness.Get(), 3.0f);
    EXPECT_EQ(copy->ThicknessAnchor.Get(), 0.2f);
    EXPECT_EQ(copy->SegmentsCount.Get(), 9);
    EXPECT_TRUE(copy->UniformSegments.Get());
    EXPECT_TRUE(copy->get_points().empty());
    // The copied segment count produces no curve by itself: without points there is nothing to
    // subdivide.
    EXPECT_EQ(copy->get_curve().size(), 0u);

    auto* ellipse = new Ellipse(Atom(), &root);
    ellipse->Size.Set(Vec2(30, 10));
    // The half sides are 15 and 5, yet Radius reads 10. Reading it is therefore no inverse of
    // setting it: writing 10 back gives 20 x 20, not 30 x 10.
    EXPECT_EQ(ellipse->Radius.Get(), 10.0f);
    ellipse->SegmentsCount.Set(6);
    std::unique_ptr<Ellipse> ellipseCopy(static_cast<Ellipse*>(ellipse->clone()));
    EXPECT_EQ(ellipseCopy->Size.Get(), Vec2(30, 10));
    EXPECT_EQ(ellipseCopy->SegmentsCount.Get(), 6u);
    ellipseCopy->Radius.Set(10); // through Size
    // If the copy's Radius still wrote to the original's Size, this would stay 30 x 10.
    EXPECT_EQ(ellipseCopy->Size.Get(), Vec2(20, 20));
    EXPECT_EQ(ellipseCopy->get_type(), Atom("Ellipse"));
    EXPECT_EQ(ellipseCopy->get_material()->get_shader_name(), Atom("col"));
}

TEST_F(ShapeNodes, EveryGeometryInputMarksTheGeometryDirty)
{
    Node root(Atom(), nullptr);
    auto* spline = new Spline(Atom(), &root);
    auto* rectangle = new Rectangle(Atom(), &root);
    auto* line = new Line(Atom(), &root);
    auto* ellipse = new Ellipse(Atom(), &root);
    // Pairs a change with the node whose flag it must set. std::function lets lambdas of different
    // types share one array.
    struct Change {
        vexo::lib3d::node::Renderable* node;
        std::function<void()> change;
    };
    // The entries run in order on the same four nodes, so their effects add up. The spline gets
    // one point, set_points({}) removes it, and clear_points() then has to set the flag on a list
    // that is already empty.
    const Change changes[] = {
        {rectangle, [&] { rectangle->Thickness.Set(2); }},
        {rectangle, [&] { rectangle->Size.Set(Vec2(1, 1)); }},
        {rectangle, [&] { rectangle->AnchorPoint.Set(Vec2(0, 0)); }},
        {line, [&] { line->StartPosition.Set(Vec2(1, 1)); }},
        {line, [&] { line->FinishPosition.Set(Vec2(1, 1)); }},
        {ellipse, [&] { ellipse->SegmentsCount.Set(3); }},
        {ellipse, [&] { ellipse->Radius.Set(4); }},
        {spline, [&] { spline->ThicknessAnchor.Set(1); }},
        {spline, [&] { spline->SegmentsCount.Set(3); }},
        {spline, [&] { spline->UniformSegments.Set(true); }},
        {spline, [&] { spline->add_point(Vec2(1, 1)); }},
        {spline, [&] { spline->set_points({}); }},
        {spline, [&] { spline->clear_points(); }},
    };
    for (const Change& c : changes) {
        vexo::lib3d::hard::RenderList list;
        c.node->render(nullptr, list); // rebuilds (no buffers: nothing written) and clears the flag
        // Without a flag known to be clear, the check after the change could pass on one left over
        // from construction or from an earlier entry.
        ASSERT_FALSE(c.node->is_geometry_dirty());
        c.change();
        EXPECT_TRUE(c.node->is_geometry_dirty());
    }
}

TEST_F(ShapeNodes, ThinShapesReachAsFarAsTheirBand)
{
    Line line(Atom(), nullptr);
    line.FinishPosition.Set(Vec2(10, 0));
    line.Thickness.Set(2);
    // Half the thickness is added on every side: x starts at 0 - 1, the width is 10 + 2 and the
    // height 0 + 2.
    EXPECT_EQ(line.GetBounds(), Rect(-1, -1, 12, 2));
    line.Thickness.Set(-4);
    // A negative thickness counts by its magnitude: 4 / 2 = 2 on every side, so the width is 10 +
    // 4.
    EXPECT_EQ(line.GetBounds(), Rect(-2, -2, 14, 4));

    Polyline polyline(Atom(), nullptr);
    polyline.set_points({{0, 0}, {10, 0}, {20, 0}});
    polyline.Thickness.Set(2);
    EXPECT_EQ(polyline.GetBounds(), Rect(-1, -1, 22, 2));
    polyline.ThicknessAnchor.Set(0); // the whole band on one side: it reaches 2
    // The larger reach pads all four sides, although the band lies on one side only: 20 + 2 x 2 =
    // 24 wide and 4 high.
    EXPECT_EQ(polyline.GetBounds(), Rect(-2, -2, 24, 4));
    polyline.ThicknessAnchor.Set(-1); // beyond the points: 2 x 2 on one side
    EXPECT_EQ(polyline.GetBounds(), Rect(-4, -4, 28, 8));

    Rectangle rectangle(Atom(), nullptr);
    rectangle.Size.Set(Vec2(4, 2));
    EXPECT_EQ(rectangle.GetBounds(), Rect(-2, -1, 4, 2)); // thickness stays inside
    Ellipse ellipse(Atom(), nullptr);
    ellipse.Size.Set(Vec2(4, 2));
    EXPECT_EQ(ellipse.GetBounds(), Rect(-2, -1, 4, 2));
    ellipse.SetBounds(Rect(10, 10, 8, 6));
    EXPECT_EQ(ellipse.GetBounds(), Rect(-4, -3, 8, 6)); // stays centred
    // Only the width and height of the given rectangle are used; its corner at 10, 10 moves
    // neither the bounds nor the node. A Rectangle differs, as the next test shows.
    EXPECT_EQ(ellipse.Position.Get(), Vec2(0, 0));
}

TEST_F(ShapeNodes, RectangleLaidOutCoversItsRectangle)
{
    Rectangle rectangle(Atom(), nullptr);
    rectangle.SetBounds(Rect(10, 20, 30, 40));
    EXPECT_EQ(rectangle.Size.Get(), Vec2(30, 40));
    // The offset goes into the anchor as minus corner over size: -10 / 30 and -20 / 40. GetBounds
    // turns it back, -(-1/3) x 30 = 10, with float rounding, hence the tolerant comparisons.
    EXPECT_FLOAT_EQ(rectangle.AnchorPoint.Get().x, -1.0f / 3);
    EXPECT_FLOAT_EQ(rectangle.AnchorPoint.Get().y, -0.5f);
    const Rect bounds = rectangle.GetBounds();
    EXPECT_FLOAT_EQ(bounds.x, 10);
    EXPECT_FLOAT_EQ(bounds.y, 20);
    EXPECT_EQ(rectangle.GetDesiredSize(), Vec2(30, 40));
    // A side of no length keeps its anchor component.
    rectangle.SetBounds(Rect(5, 6, 0, 10));
    // Dividing by the zero width is skipped, so x is still the value from the first call, while y
    // becomes -6 / 10.
    EXPECT_FLOAT_EQ(rectangle.AnchorPoint.Get().x, -1.0f / 3);
    EXPECT_FLOAT_EQ(rectangle.AnchorPoint.Get().y, -0.6f);
    rectangle.SetBounds(Rect(5, 6, 10, 0));
    // Now x is -5 / 10, and y keeps the -0.6 of the call before, so these SetBounds calls must
    // stay in this order.
    EXPECT_FLOAT_EQ(rectangle.AnchorPoint.Get().x, -0.5f);
    EXPECT_FLOAT_EQ(rectangle.AnchorPoint.Get().y, -0.6f);
}

TEST_F(ShapeNodes, RectangleOverlapsStrictlyAndContainsInclusively)
{
    Node root(Atom(), nullptr);
    root.set_visibility_root(true);
    auto* area = new Rectangle(Atom(), &root);
    area->Size.Set(Vec2(100, 100)); // (-50, -50) to (50, 50)
    area->Position.Set(Vec2(200, 0));
    auto* probe = new Rectangle(Atom(), &root);
    probe->Size.Set(Vec2(10, 10));
    // The area spans x 150 to 250 and the probe reaches 5 to each side of its position. At 245 its
    // right edge is exactly 250, which still counts as contained; at 255 its left edge is 250,
    // which does not count as overlapping.
    struct Case {
        Vec2 position;
        bool overlaps, contains;
    } const cases[] = {
        {{200, 0}, true, true},   // inside
        {{245, 45}, true, true},  // touching the corner from inside
        {{255, 0}, false, false}, // touching the right edge from outside
        {{252, 0}, true, false},  // across the right edge
        {{400, 0}, false, false}, // far away
    };
    for (const Case& c : cases) {
        probe->Position.Set(c.position);
        EXPECT_EQ(area->overlaps_node(*probe), c.overlaps) << c.position.x;
        EXPECT_EQ(area->contains_node(*probe), c.contains) << c.position.x;
    }
    // Through both world transforms: a probe covering the whole area overlaps
    // it only by its corners, which lie outside.
    probe->Position.Set(Vec2(200, 0));
    // The probe is now 200 x 200 about the area's centre, so its corners lie 100 away on each
    // axis, past the area's 50.
    probe->Scale.Set(Vec2(20, 20));
    EXPECT_FALSE(area->overlaps_node(*probe));
    probe->Rotation.Set(0.78539816f); // turned, its corners reach in
    // At 70 x 70 and turned by 45 degrees, the corners lie on the axes at 35 x 1.414 = 49.5, just
    // within 50. A slightly larger scale would put them outside and turn the answer to false.
    probe->Scale.Set(Vec2(7, 7));
    EXPECT_TRUE(area->overlaps_node(*probe));
    // A rectangle scaled to nothing has no inverse: it overlaps and contains nothing.
    probe->Rotation.Set(0);
    probe->Scale.Set(Vec2(1, 1));
    // The probe is back to 10 x 10 at the area's centre, where both answers would otherwise be
    // true, so the two false results come from this scale alone.
    area->Scale.Set(Vec2(0, 1));
    EXPECT_FALSE(area->overlaps_node(*probe));
    EXPECT_FALSE(area->contains_node(*probe));
    // The thin shapes answer fixed values.
    Line line(Atom(), nullptr);
    Ellipse ellipse(Atom(), nullptr);
    EXPECT_FALSE(line.overlaps_node(*probe));
    // A Line says it contains a node that it does not overlap, so neither answer can be inferred
    // from the other.
    EXPECT_TRUE(line.contains_node(*probe));
    EXPECT_FALSE(ellipse.overlaps_node(*probe));
    EXPECT_FALSE(ellipse.contains_node(*probe));
}

} // namespace
