// The node culler: which nodes of its roots it culls against its rectangle,
// that it does not descend into culled nodes, and that the render walk then
// leaves them out.
#include "vexo/lib3d/node/node_crop.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/memory_hardware.h"
#include "tests/support/solid_quad.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"

namespace {

using node_test::SolidQuad;
using vexo::Atom;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeCrop;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

struct NodeCropTest : ::testing::Test {
    memory_hardware::Setup setup;
    vexo::lib3d::node::Root root{Atom("root")};
    vexo::lib3d::hard::RenderList list;

    // A 100 x 100 quad at (x, 0) of its parent.
    SolidQuad* quad(const char* name, Node* parent, float x)
    {
        auto* q = new SolidQuad(Atom(name), parent, Rect(0, 0, 100, 100));
        q->Position.Set(Vec2(x, 0.0f));
        return q;
    }
};

TEST_F(NodeCropTest, CullsNodesOutsideTheRectangleAndSkipsTheirChildren)
{
    SolidQuad* content = quad("content", &root, 0.0f);
    content->set_rect(Rect(-1000, 0, 3000, 100));
    SolidQuad* inside = quad("inside", content, 50.0f);
    SolidQuad* left = quad("left", content, -100.0f); // touches the edge only: outside
    SolidQuad* leftChild = quad("leftChild", left, 150.0f);
    SolidQuad* right = quad("right", content, 250.0f);
    right->set_culled(true);

    NodeCrop crop;
    crop.set_rect(Rect(0, 0, 300, 100));
    crop.set_root(content);
    crop.update();
    EXPECT_FALSE(content->is_culled());
    EXPECT_FALSE(inside->is_culled());
    EXPECT_TRUE(left->is_culled());
    EXPECT_FALSE(leftChild->is_culled()); // not visited, though it lies inside
    EXPECT_FALSE(right->is_culled());     // overlaps: cleared

    list.clear();
    vexo::lib3d::node::render_subtree(&setup.hardware, list, root);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0], content->get_render_model());
    EXPECT_EQ(list.entries[1], inside->get_render_model());
    EXPECT_EQ(list.entries[2], right->get_render_model());

    // A destroyed root is skipped; clear empties the queue.
    delete content;
    crop.update();
    crop.clear();
    crop.update();
}

} // namespace
