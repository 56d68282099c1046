// The render walk over scene trees on the memory hardware: which models
// reach the list and in which order, hidden and culled subtrees, clipping
// nodes with their copies and clip rectangles, and Node::clip_rect.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "tests/support/solid_quad.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"

namespace {

using node_test::SolidQuad;
using vexo::Atom;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::hard::RenderModel;
using vexo::lib3d::hard::RenderModel2D;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::render_subtree;
using vexo::lib3d::node::Root;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

// A quad whose model goes through the list's sprite-batch renderer instead
// of being appended (as sprites do; the batch keeps the sprite model's
// address until it is flushed).
class BatchedQuad : public SolidQuad {
public:
    using SolidQuad::SolidQuad;
    void fill_render_model(vexo::lib3d::hard::Hardware*, RenderList& list) override
    {
        sprite = vexo::lib3d::hard::SpriteModel();
        sprite.corners[0] = {0, 0};
        sprite.corners[1] = {0, 4};
        sprite.corners[2] = {4, 4};
        sprite.corners[3] = {4, 0};
        sprite.transform = get_world_transform();
        sprite.textures.push_back(vexo::lib3d::hard::TextureSlot{&texture, false, false});
        list.get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>()->add_sprite(sprite);
    }
    vexo::lib3d::hard::SpriteModel sprite;
    memory_hardware::MemoryTexture texture;
};

struct RenderWalkTest : ::testing::Test {
    memory_hardware::Setup setup;
    Root root{Atom("root")};
    RenderList list;

    // A 10 x 10 quad at (x, y) of its parent.
    SolidQuad* quad(const char* name, Node* parent, float x = 0, float y = 0)
    {
        auto* q = new SolidQuad(Atom(name), parent, Rect(0, 0, 10, 10));
        q->Position.Set(Vec2(x, y));
        return q;
    }
    void walk(Node& start)
    {
        list.clear();
        render_subtree(&setup.hardware, list, start);
    }
    // The vertex buffers of the entries, in order: one per quad drawn.
    std::vector<const void*> drawn() const
    {
        std::vector<const void*> buffers;
        for (const auto& e : list.entries)
            buffers.push_back(e->vertex_buffer);
        return buffers;
    }
};

TEST_F(RenderWalkTest, PreOrderSkippingHiddenAndCulledSubtreesButNeverTheStart)
{
    SolidQuad* a = quad("a", &root);
    SolidQuad* a1 = quad("a1", a);
    SolidQuad* hidden = quad("hidden", a);
    hidden->Visibility.Set(false);
    SolidQuad* underHidden = quad("under", hidden); // shown by its own flag
    auto* culled = new Node(Atom("culled"), &root);
    culled->set_culled(true);
    SolidQuad* underCulled = quad("b1", culled);
    SolidQuad* c = quad("c", &root);

    walk(root);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0], a->get_render_model());
    EXPECT_EQ(list.entries[1], a1->get_render_model());
    EXPECT_EQ(list.entries[2], c->get_render_model());
    EXPECT_EQ(underHidden->rebuilds, 0);

    // A culled start node is still walked; a hidden one is not.
    walk(*culled);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0], underCulled->get_render_model());
    walk(*hidden);
    EXPECT_TRUE(list.entries.empty());

    // The same model every frame, refilled: no new model per draw.
    a->Z.Set(3);
    a->Position.Set(Vec2(7, 8));
    walk(root);
    EXPECT_EQ(list.entries[0], a->get_render_model());
    EXPECT_FLOAT_EQ(a->get_render_model()->depth, 3);
    EXPECT_FLOAT_EQ(a->get_render_model()->transform.m[2], 7);
    EXPECT_FLOAT_EQ(a1->get_render_model()->transform.m[5], 8);
    EXPECT_FLOAT_EQ(a1->get_render_model()->depth, 3);
    EXPECT_EQ(a->rebuilds, 1);
}

TEST_F(RenderWalkTest, AClippingNodeDrawsItselfThenCopiesOfItsChildrenWithItsRectangle)
{
    SolidQuad* clip = quad("clip", &root, 5, 0);
    SolidQuad* c1 = quad("c1", clip, 2, 2);
    SolidQuad* c2 = quad("c2", clip, 4, 4);
    SolidQuad* c3 = quad("c3", clip);
    c3->Visibility.Set(false);
    SolidQuad* after = quad("after", &root);
    clip->ClipChildren.Set(true);
    ASSERT_NE(clip->get_clip_list(), nullptr);
    EXPECT_EQ(clip->get_clip_rect(), Rect(5, 0, 10, 10));

    walk(root);
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0], clip->get_render_model());
    EXPECT_EQ(list.entries[0]->clip_rect, nullptr);
    for (std::size_t i : {1u, 2u}) {
        const SolidQuad* child = i == 1 ? c1 : c2;
        EXPECT_NE(list.entries[i], child->get_render_model());          // a copy ...
        EXPECT_EQ(list.entries[i]->vertex_buffer, child->get_buffer()); // ... of the child's model
        EXPECT_EQ(list.entries[i]->clip_rect, &clip->get_clip_rect());
        EXPECT_FLOAT_EQ(static_cast<RenderModel2D&>(*list.entries[i]).transform.m[2],
                        child->get_render_model()->transform.m[2]);
    }
    EXPECT_EQ(list.entries[3], after->get_render_model());
    // The clip list keeps the originals, without a rectangle, until the next render.
    ASSERT_EQ(clip->get_clip_list()->entries.size(), 2u);
    EXPECT_EQ(clip->get_clip_list()->entries[0], c1->get_render_model());
    EXPECT_EQ(c1->get_render_model()->clip_rect, nullptr);
}

TEST_F(RenderWalkTest, NestedClippingNodesGiveTheOutermostRectangle)
{
    SolidQuad* outer = quad("outer", &root);
    SolidQuad* inner = quad("inner", outer, 5, 5);
    SolidQuad* leaf = quad("leaf", inner, 1, 1);
    inner->ClipChildren.Set(true);
    outer->ClipChildren.Set(true);

    walk(root);
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0], outer->get_render_model());
    EXPECT_EQ(list.entries[1]->vertex_buffer, inner->get_buffer());
    EXPECT_EQ(list.entries[2]->vertex_buffer, leaf->get_buffer());
    EXPECT_EQ(list.entries[1]->clip_rect, &outer->get_clip_rect());
    EXPECT_EQ(list.entries[2]->clip_rect, &outer->get_clip_rect());
    // Inside the outer clip list the leaf still carried the inner rectangle.
    EXPECT_EQ(outer->get_clip_list()->entries[1]->clip_rect, &inner->get_clip_rect());
}

TEST_F(RenderWalkTest, BatchedModelsOfTheClipListArriveReadyAndClipped)
{
    SolidQuad* clip = quad("clip", &root);
    auto* sprite = new BatchedQuad(Atom("sprite"), clip, Rect(0, 0, 4, 4));
    clip->ClipChildren.Set(true);
    walk(root);
    // The clip node's own model, then the batch its list's renderer emitted.
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0], clip->get_render_model());
    EXPECT_EQ(list.entries[1]->clip_rect, &clip->get_clip_rect());
    EXPECT_EQ(list.entries[1]->primitive_count, 2);
    EXPECT_EQ(list.entries[1]->textures.at(0).texture, &sprite->texture);
    // Nothing is left for the outer list's renderer to emit.
    list.flush_renderers(&setup.hardware);
    EXPECT_EQ(list.entries.size(), 2u);
}

TEST_F(RenderWalkTest, TheClipRectangleFollowsTheTransformAndTheSwitch)
{
    auto* group = new Node(Atom("group"), &root);
    SolidQuad* clip = quad("clip", group);
    clip->ClipChildren.Set(true);
    EXPECT_EQ(clip->get_clip_rect(), Rect(0, 0, 10, 10));

    clip->set_rect(Rect(0, 0, 20, 20)); // bounds alone: not followed
    EXPECT_EQ(clip->get_clip_rect(), Rect(0, 0, 10, 10));
    clip->Position.Set(Vec2(1, 2));
    EXPECT_EQ(clip->get_clip_rect(), Rect(1, 2, 20, 20));
    group->Scale.Set(Vec2(2, 2)); // an ancestor's transform too
    EXPECT_EQ(clip->get_clip_rect(), Rect(2, 4, 40, 40));

    const RenderList* first = clip->get_clip_list();
    clip->ClipChildren.Set(true); // set again: nothing changes
    EXPECT_EQ(clip->get_clip_list(), first);
    clip->ClipChildren.Set(false);
    EXPECT_EQ(clip->get_clip_list(), nullptr);
    group->Position.Set(Vec2(100, 100)); // no longer followed
    EXPECT_EQ(clip->get_clip_rect(), Rect(2, 4, 40, 40));
    clip->ClipChildren.Set(true); // a fresh list, the rectangle measured again
    ASSERT_NE(clip->get_clip_list(), nullptr);
    EXPECT_TRUE(clip->get_clip_list()->entries.empty());
    EXPECT_EQ(clip->get_clip_rect(), Rect(102, 104, 40, 40));

    // A copy clips as well, with a list of its own; it keeps the source's
    // rectangle until it is placed.
    std::unique_ptr<Node> copy(clip->clone());
    EXPECT_TRUE(copy->ClipChildren.Get());
    ASSERT_NE(copy->get_clip_list(), nullptr);
    EXPECT_NE(copy->get_clip_list(), clip->get_clip_list());
    EXPECT_EQ(copy->get_clip_rect(), Rect(102, 104, 40, 40));
    Node* placed = copy.release();
    root.add_child(placed, true);
    EXPECT_EQ(placed->get_clip_rect(), Rect(1, 2, 20, 20));
}

TEST_F(RenderWalkTest, ClipRectIntersectsWithTheGlobalBoundsOnlyWhenClipping)
{
    SolidQuad* node = quad("node", &root, 10, 10); // bounds (10, 10, 10, 10)
    EXPECT_EQ(node->clip_rect(Rect(0, 0, 5, 5)), Rect(0, 0, 5, 5));
    node->ClipChildren.Set(true);
    struct Case {
        Rect in, out;
    };
    const Case cases[] = {
        {Rect(12, 12, 2, 3), Rect(12, 12, 2, 3)},  // inside: unchanged
        {Rect(0, 0, 15, 30), Rect(10, 10, 5, 10)}, // overlapping
        {Rect(0, 0, 5, 5), Rect(0, 0, 0, 0)},      // disjoint: empty, smaller starts
        {Rect(15, 0, 2, 5), Rect(15, 0, 2, 0)},    // disjoint on y only
        {Rect(20, 10, 5, 5), Rect(10, 10, 0, 5)},  // touching on x
    };
    for (const Case& c : cases)
        EXPECT_EQ(node->clip_rect(c.in), c.out) << c.in.x << " " << c.in.y << " " << c.in.width << " " << c.in.height;
}

} // namespace
