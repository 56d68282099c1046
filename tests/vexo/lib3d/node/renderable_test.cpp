// Drawing nodes on the memory hardware: the material and its "Color", the
// drawing step (rebuild, retry after std::overflow_error, view test,
// opacity, the model), the view rectangle's edges and saving "Color".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "tests/support/memory_hardware.h"
#include "tests/support/scene_test_support.h"
#include "tests/support/solid_quad.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/xml/element_writer.h"

namespace {

using node_test::SolidQuad;
using vexo::Atom;
using vexo::Color;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::material::DiffuseMaterial;
using vexo::lib3d::material::Material;
using vexo::lib3d::material::SolidMaterial;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::render_subtree;
using vexo::lib3d::node::Renderable;
using vexo::lib3d::node::Root;
using vexo::math::Frustum;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

void ExpectColor(const Color& got, const Color& want)
{
    EXPECT_FLOAT_EQ(got.r, want.r);
    EXPECT_FLOAT_EQ(got.g, want.g);
    EXPECT_FLOAT_EQ(got.b, want.b);
    EXPECT_FLOAT_EQ(got.a, want.a);
}

// A drawing node with nothing to draw.
struct Plain : Renderable {
    using Renderable::Renderable;
    void rebuild_geometry(vexo::lib3d::hard::Hardware*) override {}
    bool has_content() override { return false; }
};

struct RenderableTest : ::testing::Test {
    memory_hardware::Setup setup;
    Root root{Atom("root")};
    RenderList list;

    SolidQuad* quad(const char* name, Node* parent, Rect rect = Rect(0, 0, 10, 10))
    {
        return new SolidQuad(Atom(name), parent, rect);
    }
    void walk()
    {
        list.clear();
        render_subtree(&setup.hardware, list, root);
    }
    bool drew(const Renderable* node) const
    {
        for (const auto& e : list.entries)
            if (e == node->get_render_model())
                return true;
        return false;
    }
};

TEST_F(RenderableTest, ColorIsTheMaterialsColourAndACloneHasItsOwnMaterial)
{
    SolidQuad* node = quad("node", &root);
    vexo::properties::AbstractDependencyProperty* colour = node->FindProperty(Atom("Color"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetType(), 5);
    ASSERT_TRUE(colour->SetFromString("1 0.5 0"));
    ExpectColor(node->get_material()->get_color(), Color(1, 0.5f, 0, 1));
    EXPECT_EQ(colour->GetAsString(), "1 0.5 0 1");
    node->get_material()->set_color(Color(0, 0, 1, 0.5f));
    ExpectColor(node->Color.Get(), Color(0, 0, 1, 0.5f));
    EXPECT_EQ(node->get_render_model()->material, node->get_material());
    EXPECT_TRUE(node->is_geometry_dirty());

    std::unique_ptr<Node> copy(node->clone());
    auto& clone = static_cast<SolidQuad&>(*copy);
    EXPECT_NE(clone.get_material(), node->get_material());
    EXPECT_EQ(clone.get_material()->get_shader_name(), Atom("col"));
    EXPECT_EQ(clone.get_render_model()->material, clone.get_material());
    ExpectColor(clone.Color.Get(), Color(0, 0, 1, 0.5f));
    clone.set_material_color(Color(1, 0, 0, 1));
    ExpectColor(node->Color.Get(), Color(0, 0, 1, 0.5f));
    EXPECT_TRUE(clone.is_geometry_dirty());

    // A drawing node made without a material has a white "texcol" one of its own.
    Plain plain(Atom("plain"), nullptr);
    EXPECT_EQ(plain.get_material()->get_shader_name(), Atom("texcol"));
    ExpectColor(plain.Color.Get(), Color(1, 1, 1, 1));
    EXPECT_EQ(plain.get_render_model()->material, plain.get_material());
}

TEST_F(RenderableTest, TheMaterialTakesTheEffectiveOpacityOfTheNodeDrawnLast)
{
    auto shared = std::make_shared<SolidMaterial>();
    auto* parent = new Node(Atom("parent"), &root);
    parent->Opacity.Set(0.5f);
    auto* first = new SolidQuad(Atom("first"), parent, Rect(0, 0, 10, 10));
    first->set_material(shared);
    first->Opacity.Set(0.5f);
    walk();
    EXPECT_FLOAT_EQ(shared->get_opacity(), 0.25f);
    EXPECT_FLOAT_EQ(shared->get_shader_vectors()[0][3], 0.25f);

    auto* second = new SolidQuad(Atom("second"), &root, Rect(0, 0, 10, 10));
    second->set_material(shared);
    second->Opacity.Set(0.75f);
    walk();
    EXPECT_FLOAT_EQ(shared->get_opacity(), 0.75f);
    // A material set since the last frame is the one the model draws with.
    EXPECT_EQ(first->get_render_model()->material, shared);
    auto replacement = std::make_shared<SolidMaterial>();
    second->set_material(replacement);
    EXPECT_EQ(second->get_render_model()->material, shared);
    walk();
    EXPECT_EQ(second->get_render_model()->material, replacement);
    EXPECT_FLOAT_EQ(replacement->get_opacity(), 0.75f);
    // Opacity written into the material by hand is replaced at the next
    // frame, although the node's own opacity did not change.
    replacement->set_opacity(0.1f);
    walk();
    EXPECT_FLOAT_EQ(replacement->get_opacity(), 0.75f);
    EXPECT_FLOAT_EQ(replacement->get_shader_vectors()[0][3], 0.75f);
}

TEST_F(RenderableTest, AnOverflowingRebuildSkipsTheNodeAndIsRetriedNextFrame)
{
    SolidQuad* node = quad("node", &root);
    SolidQuad* child = quad("child", node);
    node->overflows_left = 2;
    walk();
    EXPECT_FALSE(drew(node));
    EXPECT_TRUE(drew(child)); // not clipping: the walk goes on to the children
    EXPECT_TRUE(node->is_geometry_dirty());
    walk();
    EXPECT_FALSE(drew(node));
    walk();
    EXPECT_TRUE(drew(node));
    EXPECT_FALSE(node->is_geometry_dirty());
    EXPECT_EQ(node->rebuilds, 3);
    walk();
    EXPECT_EQ(node->rebuilds, 3); // rebuilt only when marked
    node->set_rect(Rect(0, 0, 5, 5));
    walk();
    EXPECT_EQ(node->rebuilds, 4);

    // A clipping node that overflows draws neither itself nor its children.
    SolidQuad* clip = quad("clip", &root);
    SolidQuad* clipped = quad("clipped", clip);
    clip->ClipChildren.Set(true);
    clip->overflows_left = 1;
    walk();
    EXPECT_EQ(list.entries.size(), 2u); // node and child only
    walk();
    EXPECT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[3]->vertex_buffer, clipped->get_buffer());

    // Without content: no rebuild, no model, the clipped children still come.
    clip->content = false;
    clip->invalidate_geometry();
    walk();
    EXPECT_FALSE(drew(clip));
    EXPECT_EQ(clip->rebuilds, 2);
    EXPECT_EQ(list.entries.back()->vertex_buffer, clipped->get_buffer());
}

// The view rectangle of a list made by hand: an orthographic frustum of
// width x height around the camera matrix's translation, scaled by its diagonal.
void SetView(RenderList& list, float width, float height, float cx, float cy, float sx = 1, float sy = 1)
{
    list.frustum = Frustum::Orthographic(0, 1, -width / 2, width / 2, -height / 2, height / 2);
    list.camera.Identity();
    list.camera(0, 0) = sx;
    list.camera(1, 1) = sy;
    list.camera(0, 3) = cx;
    list.camera(1, 3) = cy;
}

TEST_F(RenderableTest, TheViewTestNeedsAPositiveOverlapOnBothAxes)
{
    SetView(list, 100, 80, 100, 200); // x 50..150, y 160..240
    struct Case {
        Rect bounds;
        bool in_view;
    };
    const Case cases[] = {
        {Rect(90, 190, 10, 10), true},        // inside
        {Rect(0, 0, 1000, 1000), true},       // covering
        {Rect(150, 190, 10, 10), false},      // touching the right edge
        {Rect(40, 190, 10, 10), false},       // touching the left edge
        {Rect(90, 240, 10, 10), false},       // touching the top edge
        {Rect(90, 150, 10, 10), false},       // touching the bottom edge
        {Rect(149.5f, 239.5f, 10, 10), true}, // half a unit over a corner
        {Rect(90, 190, 0, 10), false},        // no width, although inside
        {Rect(90, 190, 10, 0), false},        // no height
        {Rect(300, 190, 10, 10), false},      // beside the view
    };
    SolidQuad node(Atom("node"), nullptr, Rect(0, 0, 0, 0));
    for (const Case& c : cases) {
        node.set_rect(c.bounds);
        EXPECT_EQ(node.is_in_view(list), c.in_view) << c.bounds.x << " " << c.bounds.y << " " << c.bounds.width;
    }

    // The camera's scale widens the rectangle; a mirrored camera sees the same.
    node.set_rect(Rect(180, 190, 10, 10));
    EXPECT_FALSE(node.is_in_view(list));
    SetView(list, 100, 80, 100, 200, 2, 1);
    EXPECT_TRUE(node.is_in_view(list));
    SetView(list, 100, 80, 100, 200, -2, -1);
    EXPECT_TRUE(node.is_in_view(list));

    // A perspective frustum's side planes meet at the camera: its rectangle
    // has no area, and every node with area passes (the list culls later).
    list.frustum = Frustum::Perspective(1, 100, 1, 1);
    node.set_rect(Rect(5000, -5000, 1, 1));
    EXPECT_TRUE(node.is_in_view(list));
    node.set_rect(Rect(0, 0, 0, 1));
    EXPECT_FALSE(node.is_in_view(list));
}

TEST_F(RenderableTest, TheViewTestFollowsMovesOfTheNodeItsAncestorsAndItsBounds)
{
    SetView(list, 100, 100, 50, 50); // x 0..100, y 0..100
    auto* group = new Node(Atom("group"), &root);
    SolidQuad* node = quad("node", group, Rect(10, 10, 10, 10));
    ASSERT_TRUE(node->is_in_view(list));
    group->Position.Set(Vec2(200, 0)); // an ancestor moves it out
    EXPECT_FALSE(node->is_in_view(list));
    node->Position.Set(Vec2(-200, 0)); // and the node itself back
    EXPECT_TRUE(node->is_in_view(list));
    group->Scale.Set(Vec2(0, 1));
    EXPECT_FALSE(node->is_in_view(list));
    group->Scale.Set(Vec2(1, 1));
    EXPECT_TRUE(node->is_in_view(list));
    node->set_rect(Rect(150, 10, 10, 10)); // new local bounds, same transform
    EXPECT_FALSE(node->is_in_view(list));
    node->set_rect(Rect(10, 10, 10, 10));
    EXPECT_TRUE(node->is_in_view(list));

    // A new parent keeping the local placement moves it with the parent.
    auto* far = new Node(Atom("far"), &root);
    far->Position.Set(Vec2(1000, 1000));
    far->add_child(node, true);
    EXPECT_FALSE(node->is_in_view(list));
    const auto draw = [&] {
        list.entries.clear();
        render_subtree(&setup.hardware, list, root);
    };
    draw();
    EXPECT_FALSE(drew(node));
    far->Position.Set(Vec2(200, 0)); // cancels the node's own -200
    draw();
    EXPECT_TRUE(drew(node));
}

TEST_F(RenderableTest, ANodeOutsideTheViewOrWithoutBoundsStillHasItsChildrenDrawn)
{
    SetView(list, 100, 100, 50, 50);
    SolidQuad* empty = quad("empty", &root, Rect(0, 0, 0, 0));
    SolidQuad* outside = quad("outside", &root, Rect(500, 500, 10, 10));
    SolidQuad* a = quad("a", empty);
    SolidQuad* b = quad("b", outside);
    render_subtree(&setup.hardware, list, root);
    EXPECT_FALSE(drew(empty));
    EXPECT_FALSE(drew(outside));
    EXPECT_TRUE(drew(a));
    EXPECT_TRUE(drew(b));
    EXPECT_EQ(empty->rebuilds, 1); // geometry is still made
}

// Saving "Color" and reading it from a scene file.
struct RenderableSaveTest : ::testing::Test {
    scenetest::SceneFiles files;
};

TEST_F(RenderableSaveTest, ColorIsLeftOutOnlyWithinFloatEpsilonOfOpaqueWhite)
{
    const float below = 1.0f - 5.9604645e-8f;   // 1 - 2^-24: counts as 1
    const float further = 1.0f - 1.1920929e-7f; // 1 - 2^-23: does not
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Color colour;
        const char* saved; // null: removed
    };
    const Case cases[] = {
        {Color(1, 1, 1, 1), nullptr},
        {Color(1, 1, 1, 0.5f), "1 1 1 0.5"},
        {Color(below, 1, below, below), nullptr},
        {Color(1, further, 1, 1), "1 1 1 1"},
        {Color(1, 1, 1, 1.0000001f), "1 1 1 1"}, // 1 + 2^-23: not strictly within
        {Color(1, 1, nan, 1), "1 1 nan 1"},
        {Color(1, 0.5f, 0, 1), "1 0.5 0 1"},
    };
    SolidQuad node(Atom("n"), nullptr, Rect(0, 0, 1, 1));
    for (const Case& c : cases) {
        node.set_material_color(c.colour);
        vexo::xml::ElementWriter writer("SolidQuad");
        writer.SetAttribute("Color", "stale"); // removal must be asked for
        node.save_attributes(writer);
        const std::string* saved = writer.FindAttribute("Color");
        if (!c.saved) {
            EXPECT_EQ(saved, nullptr) << c.colour.r << " " << c.colour.g << " " << c.colour.b << " " << c.colour.a;
        } else {
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(*saved, c.saved);
            EXPECT_EQ(writer.GetAttributes().front().first, "Color"); // before the node's own
        }
    }
}

TEST_F(RenderableSaveTest, ColorFromASceneFileTakesThreeOrFourNumbers)
{
    // The node type joins the registry as the game's own types do.
    const vexo::lib3d::node::Creator<SolidQuad> type;
    std::unique_ptr<Node> scene = files.Load("<Scene><SolidQuad Name=\"a\" Color=\"1 0 0\"/>"
                                             "<SolidQuad Name=\"b\" Color=\"0 0.25 1 0.5\" Opacity=\"0.5\"/></Scene>");
    ASSERT_EQ(scene->get_children().size(), 2u);
    ExpectColor(static_cast<SolidQuad*>(scene->get_children()[0])->Color.Get(), Color(1, 0, 0, 1));
    EXPECT_EQ(scenetest::SaveScene(*scene), "<Scene><SolidQuad Color=\"1 0 0 1\" Name=\"a\"/>"
                                            "<SolidQuad Color=\"0 0.25 1 0.5\" Opacity=\"0.5\" Name=\"b\"/></Scene>");
}

} // namespace
