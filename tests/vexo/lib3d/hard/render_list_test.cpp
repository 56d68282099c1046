/*
 * Checks how a render list decides what is drawn and in which order, without any device. Tests add
 * models to the list, call sort(), and read the sort records, which point back into the entries by
 * index; the entries themselves keep the order in which they were added. Sorting culls by bounds,
 * puts the farthest depth first and groups equal depths by vertex buffer. Further tests cover what
 * clear() and copy_settings() carry over, how a bounding sphere is transformed, and how renderer
 * types get their ids.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "vexo/lib3d/hard/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"

namespace {

using vexo::lib3d::hard::Hardware;
using vexo::lib3d::hard::Renderer;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::hard::RenderModel2D;
using vexo::lib3d::hard::SpriteBatchRenderer;
using vexo::lib3d::hard::TransformSphere;
using vexo::lib3d::hard::VertexBuffer;
using vexo::math::Frustum;
using vexo::math::Matrix;
using vexo::math::Sphere;

// Distinct buffer identities; sorting never touches the buffers.
VertexBuffer* Buffer(int n)
{
    // Static, so the same n gives the same pointer on each call, as the grouping test needs. n
    // must stay within 0 to 7, and the result must never be dereferenced.
    static char storage[8];
    return reinterpret_cast<VertexBuffer*>(&storage[n]);
}

// The bounds keep a radius of 0, which sort() treats as unbounded, so these models are not culled
// unless a test sets bounds.
std::shared_ptr<RenderModel2D> Model(float depth, VertexBuffer* buffer = nullptr)
{
    auto m = std::make_shared<RenderModel2D>();
    m->depth = depth;
    m->vertex_buffer = buffer;
    return m;
}

// The entry indices in drawing order.
std::vector<int> Order(const RenderList& list)
{
    std::vector<int> order;
    for (const RenderList::SortRecord& r : list.get_sort_records())
        order.push_back(r.index);
    return order;
}

TEST(RenderListSort, FarthestFromTheCameraDepthFirst)
{
    RenderList list;
    for (float depth : {2.0f, 10.0f, -5.0f, 5.0f, 0.0f, 10.0f})
        list.add(Model(depth));
    list.sort();
    // Depth 10 (twice, in entry order), then -5 and 5 tie, then 2, then 0.
    EXPECT_EQ(Order(list), (std::vector<int>{1, 5, 2, 3, 0, 4}));
    // The values fit 1 / (1 + distance): depth 2 gives 1/3, depth 0 gives 1, depth 10 gives 1/11.
    // Records run from the smallest weight up, so the nearest entry is drawn last.
    EXPECT_DOUBLE_EQ(list.entries[0]->sort_weight, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(list.entries[4]->sort_weight, 1.0);
    EXPECT_FLOAT_EQ(list.get_sort_records().back().weight, 1.0f);
}

TEST(RenderListSort, CameraDepthIsTheReference)
{
    RenderList list;
    // Translation sits in the fourth column, so this moves the camera to depth 3.
    list.camera(2, 3) = 3.0f;
    for (float depth : {3.0f, 0.0f, 6.0f, 4.0f})
        list.add(Model(depth));
    list.sort();
    // 0 and 6 are 3 away (a tie), 4 is 1 away, 3 sits at the camera depth.
    EXPECT_EQ(Order(list), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_DOUBLE_EQ(list.entries[0]->sort_weight, 1.0);
}

TEST(RenderListSort, EqualDepthGroupsByBufferInFirstAppearanceOrder)
{
    RenderList list;
    list.add(Model(1, Buffer(1)));  // 0
    list.add(Model(1, Buffer(2)));  // 1
    list.add(Model(1, Buffer(1)));  // 2
    list.add(Model(1, nullptr));    // 3
    list.add(Model(1, Buffer(2)));  // 4
    list.add(Model(7, Buffer(2)));  // 5: farther, first whatever its buffer
    list.add(Model(1, Buffer(3)));  // 6
    list.add(Model(1, Buffer(1)));  // 7
    list.sort();
    // At depth 1 the buffers first appear in the order 1, 2, null, 3, which gives the groups 0 2
    // 7, then 1 4, then 3, then 6. Null counts as a buffer of its own.
    EXPECT_EQ(Order(list), (std::vector<int>{5, 0, 2, 7, 1, 4, 3, 6}));

    // The same scene sorts the same way every time.
    list.sort();
    EXPECT_EQ(Order(list), (std::vector<int>{5, 0, 2, 7, 1, 4, 3, 6}));
}

TEST(RenderListSort, CullsBoundsOutsideTheViewVolume)
{
    RenderList list;
    list.frustum = Frustum::Orthographic(-1, 1, -10, 10, -10, 10);
    auto outside = Model(0);
    outside->bounds = Sphere{100, 0, 0, 1};
    auto crossing = Model(0);
    // Spans x 8.5 to 10.5 across the edge at 10; only a sphere wholly outside is dropped.
    crossing->bounds = Sphere{9.5f, 0, 0, 1};
    auto unbounded = Model(0);
    unbounded->transform = vexo::math::Affine2D(1, 0, 500, 0, 1, 500); // far away, but radius 0
    auto moved = Model(0);
    moved->bounds = Sphere{100, 0, 0, 1};
    moved->transform = vexo::math::Affine2D(1, 0, -95, 0, 1, 0); // its world puts it at x 5
    for (auto& m : {outside, crossing, unbounded, moved})
        list.add(m);

    list.sort();
    EXPECT_EQ(Order(list), (std::vector<int>{1, 2, 3}));

    // The camera moves the view: x 100 is in view from a camera at x 95.
    list.camera(0, 3) = 95.0f;
    list.sort();
    // The view now covers x 85 to 105, so the sphere at 100 comes in while those at 9.5 and 5 drop
    // out. The unbounded model stays.
    EXPECT_EQ(Order(list), (std::vector<int>{0, 2}));
    EXPECT_FLOAT_EQ(list.view(0, 3), -95.0f);

    list.culling = false;
    list.sort();
    EXPECT_EQ(Order(list), (std::vector<int>{0, 1, 2, 3}));
}

TEST(RenderListSort, EmptyListHasNoRecords)
{
    RenderList list;
    list.sort();
    EXPECT_TRUE(list.get_sort_records().empty());
}

TEST(RenderList, ClearResetsTheFrameButKeepsTheColour)
{
    RenderList list;
    list.clear_color = vexo::Color(0, 0, 0, 0);
    list.clear_flag = false;
    list.culling = false;
    list.viewport_left = -1;
    list.viewport_right = 1;
    list.viewport_top = 1;
    list.viewport_bottom = -1;
    list.projection(0, 0) = 2;
    list.camera(0, 3) = 4;
    list.add(Model(0));
    // Needed before copy_settings(), because sort() is what derives the view from the camera: 4
    // becomes -4.
    list.sort();

    RenderList child;
    child.copy_settings(list);
    EXPECT_EQ(child.viewport_right, 1);
    EXPECT_FALSE(child.clear_flag);
    EXPECT_FALSE(child.culling);
    EXPECT_EQ(child.projection(0, 0), 2);
    EXPECT_EQ(child.view(0, 3), -4);
    EXPECT_TRUE(child.entries.empty());

    list.clear();
    EXPECT_TRUE(list.entries.empty());
    EXPECT_TRUE(list.get_sort_records().empty());
    EXPECT_TRUE(list.clear_flag);
    EXPECT_TRUE(list.culling);
    EXPECT_EQ(list.viewport_left, -1);
    EXPECT_EQ(list.viewport_right, -1);
    EXPECT_EQ(list.viewport_top, -1);
    EXPECT_EQ(list.viewport_bottom, -1);
    EXPECT_EQ(list.projection, Matrix());
    EXPECT_EQ(list.camera, Matrix());
    EXPECT_EQ(list.clear_color, vexo::Color(0, 0, 0, 0));
    // Only the next sort() brings the view back in line with the reset camera.
    EXPECT_EQ(list.view(0, 3), -4); // left as it was
}

TEST(SphereTransform, ScalesTheRadiusAndMovesTheCentre)
{
    Matrix m;
    m(0, 0) = 2;
    m(1, 1) = 3;
    m(0, 3) = 10;
    // The centre goes to 2 * 1 + 10 = 12 and 3 * 1 = 3. The radius takes the largest scale, 2 * 3
    // = 6, because a smaller factor could leave part of the stretched shape outside its sphere and
    // get it culled while visible.
    const Sphere s = TransformSphere(Sphere{1, 1, 0, 2}, m);
    EXPECT_FLOAT_EQ(s.x, 12);
    EXPECT_FLOAT_EQ(s.y, 3);
    EXPECT_FLOAT_EQ(s.radius, 6); // the longest axis
}

TEST(Renderers, KindsKeepTheirIdsAndListsHoldOneOfEach)
{
    struct A : Renderer<A> {
        void clear() override {}
        void flush(Hardware*, RenderList&) override {}
    };
    struct B : Renderer<B> {
        void clear() override {}
        void flush(Hardware*, RenderList&) override {}
    };
    const int a = A::kind_id();
    const int b = B::kind_id();
    EXPECT_NE(a, b);
    EXPECT_EQ(A().id(), a);
    EXPECT_EQ(A::kind_id(), a);

    // Has to come before the list, which gets its renderers when it is made. A was never
    // registered, so looking it up gives null.
    vexo::lib3d::hard::Creator renderers; // registers the sprite-batch renderer
    RenderList list;
    EXPECT_NE(list.get_renderer<SpriteBatchRenderer>(), nullptr);
    EXPECT_EQ(list.get_renderer<A>(), nullptr);
}

} // namespace
