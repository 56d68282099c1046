// Vertex and index dumps of the shapes on the memory test hardware: what
// each shape writes into its buffers and the draw range it hands to the
// render model.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/shape/ellipse.h"
#include "vexo/lib3d/node/shape/line.h"
#include "vexo/lib3d/node/shape/polyline.h"
#include "vexo/lib3d/node/shape/rectangle.h"
#include "vexo/lib3d/node/shape/spline.h"

namespace {

using memory_hardware::MemoryIndexBuffer;
using memory_hardware::MemoryVertexBuffer;
using vexo::Atom;
using vexo::lib3d::node::shape::Ellipse;
using vexo::lib3d::node::shape::Line;
using vexo::lib3d::node::shape::Polyline;
using vexo::lib3d::node::shape::Rectangle;
using vexo::lib3d::node::shape::Shape;
using vexo::lib3d::node::shape::Spline;
using Vec2 = vexo::math::Vector2<float>;
using Rect = vexo::math::Rect<float>;

// Tests set properties on a shape, let it rebuild on the memory hardware and read back what it
// wrote. The shapes are locals of the test bodies, so they are destroyed before the hardware in
// the fixture.
class ShapeGeometry : public ::testing::Test {
protected:
    memory_hardware::Setup setup;

    MemoryVertexBuffer& vertices(Shape& shape)
    {
        auto* buffer = dynamic_cast<MemoryVertexBuffer*>(shape.vertex_buffer(&setup.hardware));
        EXPECT_NE(buffer, nullptr);
        return *buffer;
    }
    // For shapes that have an index buffer. A Rectangle returns null here, because it writes its
    // triangles out as plain vertices.
    MemoryIndexBuffer& indices(Shape& shape)
    {
        auto* buffer = dynamic_cast<MemoryIndexBuffer*>(shape.index_buffer(&setup.hardware));
        EXPECT_NE(buffer, nullptr);
        return *buffer;
    }
    // The positions written, checking z = 0.
    std::vector<Vec2> dump(Shape& shape)
    {
        // The rebuild is explicit, so the dump shows the current properties. Everything read
        // afterwards, index_dump included, comes from this rebuild.
        shape.rebuild_geometry(&setup.hardware);
        MemoryVertexBuffer& buffer = vertices(shape);
        EXPECT_EQ(buffer.declaration, "PosDecl");
        std::vector<Vec2> points;
        // The loop goes by in_use, the part the shape declared valid, not by the size of the
        // buffer.
        for (int v = 0; v < buffer.in_use; ++v) {
            points.emplace_back(buffer.At(v, 0), buffer.At(v, 1));
            EXPECT_EQ(buffer.At(v, 2), 0.0f);
        }
        return points;
    }
    // Does not rebuild. Call dump first, or the indices are those of an earlier state of the
    // shape.
    std::vector<unsigned short> index_dump(Shape& shape)
    {
        MemoryIndexBuffer& buffer = indices(shape);
        return std::vector<unsigned short>(buffer.indices.begin(), buffer.indices.begin() + buffer.in_use);
    }
};

void ExpectPoints(const std::vector<Vec2>& got, const std::vector<Vec2>& want)
{
    // The sizes must agree before the loop, which indexes both vectors. The assertion leaves only
    // this helper, not the calling test.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << "vertex " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << "vertex " << i;
    }
}

// The box around vertices [first, first + count).
Rect Box(const std::vector<Vec2>& points, std::size_t first, std::size_t count)
{
    // Starts from the first vertex instead of zero, so a box that does not touch the origin comes
    // out right. The range must hold at least one vertex.
    float l = points[first].x, r = l, b = points[first].y, t = b;
    for (std::size_t i = first; i < first + count; ++i) {
        l = std::min(l, points[i].x);
        r = std::max(r, points[i].x);
        b = std::min(b, points[i].y);
        t = std::max(t, points[i].y);
    }
    return Rect(l, b, r - l, t - b);
}

TEST_F(ShapeGeometry, RectangleFilledIsTwoTrianglesOutlinedFourStripsInsideItsSize)
{
    Rectangle rectangle(Atom(), nullptr);
    rectangle.Size.Set(Vec2(100, 50));
    rectangle.Thickness.Set(0);
    EXPECT_EQ(rectangle.vertex_count(), 6);
    EXPECT_EQ(rectangle.primitive_count(), 2);
    EXPECT_EQ(rectangle.index_buffer(&setup.hardware), nullptr);
    // The default anchor is the centre: a size of 100 by 50 spans -50 to 50 and -25 to 25. The six
    // vertices are two separate triangles that share the diagonal.
    ExpectPoints(dump(rectangle), {{-50, 25}, {-50, -25}, {50, -25}, {50, -25}, {-50, 25}, {50, 25}});

    rectangle.Thickness.Set(5);
    EXPECT_EQ(rectangle.vertex_count(), 24);
    EXPECT_EQ(rectangle.primitive_count(), 8);
    const std::vector<Vec2> outline = dump(rectangle);
    ASSERT_EQ(outline.size(), 24u);
    // Each strip is two triangles, six vertices. The bottom and top strips take the full width,
    // and the side strips are 50 - 2 x 5 = 40 high, so the corners are not covered twice.
    const Rect strips[] = {{-50, -25, 100, 5}, {-50, 20, 100, 5}, {-50, -20, 5, 40}, {45, -20, 5, 40}};
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(Box(outline, 6 * q, 6), strips[q]) << "strip " << q;

    rectangle.AnchorPoint.Set(Vec2(0, 0));
    // A negative thickness fills the shape, as zero does. The first six vertices cover the whole
    // 100 by 50; an outline would give only the bottom strip there.
    rectangle.Thickness.Set(-1);
    EXPECT_EQ(rectangle.GetBounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(Box(dump(rectangle), 0, 6), Rect(0, 0, 100, 50));
}

TEST_F(ShapeGeometry, LineIsABandAcrossTheSegmentWithSquareEnds)
{
    Line line(Atom(), nullptr);
    // The defaults run from (0, 0) to (1, 0) with thickness 1, which puts the edges at 0.5 and
    // -0.5.
    ExpectPoints(dump(line), {{0, 0.5f}, {1, -0.5f}, {0, -0.5f}, {0, 0.5f}, {1, -0.5f}, {1, 0.5f}});
    // Normal (b h, a h): a vertical line of thickness 4 reaches 2 across.
    line.StartPosition.Set(Vec2(3, 0));
    line.FinishPosition.Set(Vec2(3, 10));
    line.Thickness.Set(4);
    // Half of the thickness 4 lies on each side of x = 3, so the band runs from 1 to 5. In y it
    // stays at 0 to 10: the ends are not extended.
    EXPECT_EQ(Box(dump(line), 0, 6), Rect(1, 0, 4, 10));
    // Start and finish coincide, so the segment has no direction. All six vertices must fall on
    // the point, without a NaN from dividing by the length.
    line.FinishPosition.Set(Vec2(3, 0));
    ExpectPoints(dump(line), std::vector<Vec2>(6, Vec2(3, 0)));
}

TEST_F(ShapeGeometry, EllipseFanAndRing)
{
    Ellipse ellipse(Atom(), nullptr);
    ellipse.Size.Set(Vec2(100, 100));
    ellipse.Thickness.Set(0);
    // The default of 25 segments needs 25 vertices on the rim and one in the centre.
    EXPECT_EQ(ellipse.vertex_count(), 26);
    EXPECT_EQ(ellipse.primitive_count(), 25);
    const std::vector<Vec2> fan = dump(ellipse);
    ASSERT_EQ(fan.size(), 26u);
    EXPECT_EQ(fan[0], Vec2(0, 0));
    EXPECT_EQ(fan[1], Vec2(50, 0));
    // Angle (j / N) x 3.1415927 x 2 in float, cos and sin in double.
    const float angle = 3.0f / 25.0f * 3.1415927f * 2;
    // The centre is vertex 0, so rim point j is vertex j + 1 and j = 3 is found at 4. The expected
    // value repeats the same steps and precisions because it is compared exactly.
    EXPECT_EQ(fan[4], Vec2(static_cast<float>(std::cos(static_cast<double>(angle))) * 50.0f,
                           static_cast<float>(std::sin(static_cast<double>(angle))) * 50.0f));
    const std::vector<unsigned short> fanIndices = index_dump(ellipse);
    ASSERT_EQ(fanIndices.size(), 75u);
    // Triangle j is (j, j + 1, centre). The last one wraps from rim vertex 25 back to 1, not to 0,
    // which is the centre.
    EXPECT_EQ(std::vector<unsigned short>(fanIndices.begin(), fanIndices.begin() + 6),
              (std::vector<unsigned short>{1, 2, 0, 2, 3, 0}));
    EXPECT_EQ(std::vector<unsigned short>(fanIndices.end() - 3, fanIndices.end()),
              (std::vector<unsigned short>{25, 1, 0}));

    ellipse.Thickness.Set(4);
    EXPECT_EQ(ellipse.vertex_count(), 50);
    EXPECT_EQ(ellipse.primitive_count(), 50);
    const std::vector<Vec2> ring = dump(ellipse);
    ASSERT_EQ(ring.size(), 50u);
    // Even vertices lie on the inner circle and odd ones on the outer. The thickness 4 is split
    // across the radius of 50, giving 48 and 52; a rectangle's outline stays inside its size
    // instead.
    for (std::size_t v = 0; v < ring.size(); ++v)
        EXPECT_NEAR(std::hypot(ring[v].x, ring[v].y), v % 2 ? 52.0 : 48.0, 1e-4) << v;
    const std::vector<unsigned short> ringIndices = index_dump(ellipse);
    ASSERT_EQ(ringIndices.size(), 150u);
    EXPECT_EQ(std::vector<unsigned short>(ringIndices.begin(), ringIndices.begin() + 6),
              (std::vector<unsigned short>{0, 1, 2, 2, 1, 3}));
    // The last quad joins the pair 48, 49 to the pair 0, 1 and so closes the ring without repeated
    // vertices.
    EXPECT_EQ(std::vector<unsigned short>(ringIndices.end() - 6, ringIndices.end()),
              (std::vector<unsigned short>{48, 49, 0, 0, 49, 1}));
}

TEST_F(ShapeGeometry, EllipseCountsAtTheEdgesOf16BitIndices)
{
    Ellipse ellipse(Atom(), nullptr);
    ellipse.Size.Set(Vec2(10, 10));
    ellipse.SegmentsCount.Set(0);
    EXPECT_EQ(ellipse.primitive_count(), 0);
    // The rebuild with no segments must still run through and leave no index in use.
    dump(ellipse);
    EXPECT_EQ(indices(ellipse).in_use, 0);

    ellipse.Thickness.Set(1);
    ellipse.SegmentsCount.Set(32768); // 65536 vertices: the last index is 65535
    EXPECT_EQ(ellipse.vertex_count(), 65536);
    dump(ellipse);
    EXPECT_EQ(index_dump(ellipse).back(), 1); // closes on vertex 1
    // 32768 segments make 65536 triangles. The final one is (0, 65535, 1), so the second index
    // from the end is the largest that 16 bits can hold.
    EXPECT_EQ(index_dump(ellipse)[3 * 65536 - 2], 65535);

    const int locks = vertices(ellipse).locks;
    // 32769 is the first count too large for a ring, with 65538 vertices. The other is the largest
    // 32-bit value, whose double does not fit in 32 bits, so the limit must hold without being
    // fooled by a wrapped product.
    for (unsigned n : {32769u, 4294967295u}) {
        ellipse.SegmentsCount.Set(n);
        EXPECT_EQ(ellipse.vertex_count(), 0) << n;
        EXPECT_EQ(ellipse.primitive_count(), 0) << n;
        ellipse.rebuild_geometry(&setup.hardware);
    }
    ellipse.Thickness.Set(0);
    // A filled ellipse needs one vertex per segment and the centre, so its limit differs from the
    // ring's: 65536 segments are one too many.
    ellipse.SegmentsCount.Set(65536); // 65537 vertices filled
    EXPECT_EQ(ellipse.vertex_count(), 0);
    ellipse.rebuild_geometry(&setup.hardware);
    EXPECT_EQ(vertices(ellipse).locks, locks); // nothing was locked
}

TEST_F(ShapeGeometry, PolylineStraightBandAndItsAnchor)
{
    Polyline polyline(Atom(), nullptr);
    polyline.set_points({{0, 0}, {10, 0}});
    polyline.Thickness.Set(2);
    EXPECT_EQ(polyline.vertex_count(), 4);
    EXPECT_EQ(polyline.primitive_count(), 2);
    // Each point gives a pair, first the vertex on the left of the direction of travel, then the
    // one on the right.
    ExpectPoints(dump(polyline), {{0, 1}, {0, -1}, {10, 1}, {10, -1}});
    EXPECT_EQ(index_dump(polyline), (std::vector<unsigned short>{0, 1, 2, 2, 1, 3}));
    // The anchor shifts the band across the path: 0 puts the whole thickness on the left, 1 on the
    // right, and the default keeps half on each side.
    polyline.ThicknessAnchor.Set(0);
    ExpectPoints(dump(polyline), {{0, 2}, {0, 0}, {10, 2}, {10, 0}});
    polyline.ThicknessAnchor.Set(1);
    ExpectPoints(dump(polyline), {{0, 0}, {0, -2}, {10, 0}, {10, -2}});
}

TEST_F(ShapeGeometry, PolylineJoints)
{
    Polyline polyline(Atom(), nullptr);
    polyline.Thickness.Set(2);
    polyline.set_points({{0, 0}, {10, 0}, {10, 10}});
    const std::vector<Vec2> corner = dump(polyline);
    // The joint is where the edges of both bands cross. The left edges are y = 1 and x = 9, the
    // right edges y = -1 and x = 11.
    ExpectPoints({corner[2], corner[3]}, {{9, 1}, {11, -1}});
    // Both segments use the pair 2, 3, so three points need 6 vertices for 4 triangles.
    EXPECT_EQ(index_dump(polyline), (std::vector<unsigned short>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}));
    // Straight on, reversing, or a segment without length: the incoming offsets.
    for (const std::vector<Vec2>& points :
         {std::vector<Vec2>{{0, 0}, {10, 0}, {20, 0}}, std::vector<Vec2>{{0, 0}, {10, 0}, {0, 0}},
          std::vector<Vec2>{{0, 0}, {10, 0}, {10, 0}}}) {
        // In these three cases the edges of the two segments are parallel or the second has no
        // direction, so there is no crossing to compute.
        polyline.set_points(points);
        const std::vector<Vec2> band = dump(polyline);
        ExpectPoints({band[2], band[3]}, {{10, 1}, {10, -1}});
        for (const Vec2& v : band)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
    // A sharp turn: no mitre limit, the joint moves far out.
    polyline.set_points({{0, 0}, {100, 0}, {0, 1}});
    const std::vector<Vec2> sharp = dump(polyline);
    // The segments enclose an angle of about 0.01, so with half a thickness of 1 the crossing lies
    // about 1 / sin(0.005) = 200 away; 50 is a loose lower bound.
    EXPECT_GT(std::hypot(sharp[2].x - 100, sharp[2].y), 50.0f);
}

TEST_F(ShapeGeometry, PolylineWithoutAPathOrBeyond16BitIndicesDrawsNothing)
{
    Polyline polyline(Atom(), nullptr);
    polyline.Position.Set(Vec2(7, 8));
    // Without points the bounds are an empty rectangle at the shape's position, not at the origin.
    EXPECT_EQ(polyline.GetBounds(), Rect(7, 8, 0, 0));
    EXPECT_EQ(polyline.primitive_count(), 0);
    // One point already counts as a pair of vertices, but there is no segment to draw, and the
    // rebuild must not lock the buffer.
    polyline.add_point(Vec2(1, 1));
    EXPECT_EQ(polyline.vertex_count(), 2);
    EXPECT_EQ(polyline.primitive_count(), 0);
    polyline.rebuild_geometry(&setup.hardware);
    EXPECT_EQ(vertices(polyline).locks, 0);

    // Two vertices per point make 65536, the most that 16-bit indices can address. One point more
    // switches the shape off entirely instead of cutting the path short.
    std::vector<Vec2> many(32768);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = Vec2(static_cast<float>(i), static_cast<float>(i % 2));
    polyline.set_points(many);
    EXPECT_EQ(polyline.vertex_count(), 65536);
    EXPECT_EQ(dump(polyline).size(), 65536u);
    EXPECT_EQ(index_dump(polyline).back(), 65535);
    many.emplace_back(0, 0);
    polyline.set_points(many);
    EXPECT_EQ(polyline.vertex_count(), 0);
    EXPECT_EQ(polyline.primitive_count(), 0);
    const int locks = vertices(polyline).locks;
    polyline.rebuild_geometry(&setup.hardware);
    EXPECT_EQ(vertices(polyline).locks, locks);
}

TEST_F(ShapeGeometry, SplineSamplesAndItsSurplusOfDegenerateTriangles)
{
    Spline spline(Atom(), nullptr);
    spline.set_points({{0, 0}, {10, 10}, {20, 0}});
    spline.SegmentsCount.Set(3);
    // SegmentsCount is the number of samples with both ends included. Three samples over three
    // points fall on the control points themselves, which the curve passes through.
    ExpectPoints(spline.sample(), {{0, 0}, {10, 10}, {20, 0}});

    spline.set_points({{0, 0}, {10, 10}, {20, 0}, {30, 10}});
    spline.SegmentsCount.Set(100);
    // The count is control points x samples x 2, here 4 x 100 x 2 = 800, although the band itself
    // needs only 200 vertices.
    EXPECT_EQ(spline.vertex_count(), 800);
    EXPECT_EQ(spline.primitive_count(), 798);
    const std::vector<Vec2> band = dump(spline);
    EXPECT_EQ(band.size(), 800u);
    const std::vector<unsigned short> list = index_dump(spline);
    ASSERT_EQ(list.size(), 3u * 798);
    // 198 triangles of band, then index 0 only.
    EXPECT_EQ(list[3 * 198 - 1], 199);
    for (std::size_t i = 3 * 198; i < list.size(); ++i)
        ASSERT_EQ(list[i], 0) << i;
    // The first pair lies across the start, half the default thickness each way.
    EXPECT_NEAR(band[0].x + band[1].x, 0.0f, 1e-5);
    EXPECT_NEAR(band[0].y + band[1].y, 0.0f, 1e-5);
    // The two vertices are mirrored about the start at (0, 0), and their distance is the default
    // thickness of 1.
    EXPECT_NEAR(std::hypot(band[0].x - band[1].x, band[0].y - band[1].y), 1.0f, 1e-5);
    EXPECT_LT(band[0].x, 0.0f); // on the left of travel up and to the right
    EXPECT_GT(band[0].y, 0.0f);

    // Two control points: a straight band.
    spline.set_points({{0, 0}, {10, 0}});
    for (const Vec2& p : spline.sample())
        EXPECT_EQ(p.y, 0.0f);
}

TEST_F(ShapeGeometry, SplineSegmentsOutsideTheirRangeAndRepeatedPoints)
{
    Spline spline(Atom(), nullptr);
    spline.set_points({{0, 0}, {5, 5}, {10, 0}});
    // Fewer than two samples make no segment, and 32769 samples would need 65538 vertices for the
    // band, beyond 16-bit indices.
    for (int n : {1, 0, -5, 32769}) {
        spline.SegmentsCount.Set(n);
        EXPECT_EQ(spline.vertex_count(), 0) << n;
        EXPECT_EQ(spline.primitive_count(), 0) << n;
        spline.rebuild_geometry(&setup.hardware);
    }
    EXPECT_EQ(vertices(spline).locks, 0);
    spline.SegmentsCount.Set(2);
    // The smallest usable count: 3 control points x 2 samples x 2 = 12.
    EXPECT_EQ(spline.vertex_count(), 12);

    for (bool uniform : {false, true}) {
        spline.UniformSegments.Set(uniform);
        spline.SegmentsCount.Set(50);
        // Repeated points at the start and in the middle give stretches without length, where a
        // direction cannot be derived from neighbouring points. The results must stay finite with
        // and without UniformSegments.
        spline.set_points({{1, 1}, {1, 1}, {4, 5}, {4, 5}, {4, 5}, {9, 1}});
        for (const Vec2& v : dump(spline))
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << uniform;
        // Here the whole path has no length, not just a part of it.
        spline.set_points({{2, 2}, {2, 2}});
        for (const Vec2& v : dump(spline))
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << uniform;
    }
}

TEST_F(ShapeGeometry, DrawRangeAndRebuildAfterADeviceReset)
{
    Ellipse ellipse(Atom(), nullptr);
    ellipse.Size.Set(Vec2(10, 10));
    ellipse.rebuild_geometry(&setup.hardware);
    // Held by pointer so that the list can be destroyed before the hardware is removed, while the
    // shapes live on.
    auto list = std::make_unique<vexo::lib3d::hard::RenderList>();
    ellipse.fill_render_model(&setup.hardware, *list);
    const vexo::lib3d::hard::RenderModel2D& model = *ellipse.get_render_model();
    EXPECT_EQ(model.vertex_buffer, ellipse.vertex_buffer(&setup.hardware));
    EXPECT_EQ(model.index_buffer, ellipse.index_buffer(&setup.hardware));
    // The ring of 25 segments gives 50 triangles and 50 vertices. The model carries the counts of
    // the shape, not the size of the buffers.
    EXPECT_EQ(model.primitive_count, 50);
    EXPECT_EQ(model.vertex_count, 50);
    EXPECT_EQ(model.first_primitive, 0);
    EXPECT_EQ(model.base_vertex, 0);
    EXPECT_TRUE(model.textures.empty());
    EXPECT_EQ(model.material->get_shader_name(), Atom("col"));

    Rectangle rectangle(Atom(), nullptr);
    rectangle.render(&setup.hardware, *list);
    ellipse.render(&setup.hardware, *list);
    // No rebuild was called for the rectangle, so render itself brought the geometry up to date.
    EXPECT_FALSE(rectangle.is_geometry_dirty());
    // The frame's list goes before the reset: what the reset makes then is
    // the shapes' alone (the renderers of a list may hold buffers too).
    list.reset();
    const std::size_t before = setup.hardware.buffers.size();
    // A reset removes and adds the hardware: new buffers, geometry dirty.
    vexo::lib3d::hard::Manager::remove_hardware(&setup.hardware);
    // Between removal and return of the hardware the shapes hold no buffers for it, so the lookup
    // gives null instead of an old pointer.
    EXPECT_EQ(rectangle.vertex_buffer(&setup.hardware), nullptr);
    EXPECT_EQ(ellipse.index_buffer(&setup.hardware), nullptr);
    vexo::lib3d::hard::Manager::add_hardware(&setup.hardware);
    EXPECT_EQ(setup.hardware.buffers.size(), before + 2);
    ASSERT_NE(ellipse.index_buffer(&setup.hardware), nullptr);
    EXPECT_TRUE(ellipse.is_geometry_dirty());
    EXPECT_TRUE(rectangle.is_geometry_dirty());
    list = std::make_unique<vexo::lib3d::hard::RenderList>();
    rectangle.render(&setup.hardware, *list);
    // The fresh buffer has been locked once: the one render after the reset wrote the geometry a
    // single time.
    EXPECT_EQ(vertices(rectangle).locks, 1);   // the new buffer holds the geometry again
    EXPECT_EQ(vertices(rectangle).in_use, 24); // outlined at the default thickness
}

} // namespace
