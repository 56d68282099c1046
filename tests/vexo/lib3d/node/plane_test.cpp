// Plane on the memory hardware: its properties, bounds and quad, its
// placement by layouters, its material, copies, device resets and saving.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "tests/support/scene_test_support.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/node/layout/layouter.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"

namespace {

using memory_hardware::MemoryVertexBuffer;
using vexo::Atom;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Plane;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

// EXPECT_FLOAT_EQ allows a few units of rounding and does not stop the test, so one call can
// report several wrong fields.
void ExpectPlaneRect(const Rect& got, const Rect& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

// Members are destroyed in reverse order, so root goes before the hardware it was drawn on.
struct PlaneTest : ::testing::Test {
    scenetest::SceneFiles files;
    memory_hardware::MemoryHardware hardware;
    vexo::lib3d::node::Root root{Atom("root")};
    vexo::lib3d::hard::RenderList list;

    void SetUp() override { vexo::lib3d::hard::Manager::add_hardware(&hardware); }
    void TearDown() override
    {
        // The planes are dropped while their hardware is still registered; keep this before
        // remove_hardware.
        root.clear_children();
        vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    }
    // Clears the list first, so a test that walks twice can count the entries of the latest walk
    // alone.
    void walk()
    {
        list.clear();
        vexo::lib3d::node::render_subtree(&hardware, list, root);
    }
    // The positions in the plane's buffer, checking z = 0.
    std::vector<Vec2> quad(Plane& plane)
    {
        // A null buffer also casts to null, so a plane without a buffer gives an empty list of
        // points and not a crash.
        auto* buffer = dynamic_cast<MemoryVertexBuffer*>(plane.vertex_buffer(&hardware));
        std::vector<Vec2> points;
        if (!buffer)
            return points;
        EXPECT_EQ(buffer->declaration, "PosDecl");
        for (int v = 0; v < buffer->in_use; ++v) {
            points.emplace_back(buffer->At(v, 0), buffer->At(v, 1));
            EXPECT_EQ(buffer->At(v, 2), 0.0f);
        }
        return points;
    }
};

TEST_F(PlaneTest, SizeAndAnchorGiveBoundsAndASolidQuadOfTwoTriangles)
{
    auto* plane = new Plane(Atom("p"), &root);
    EXPECT_EQ(plane->get_type(), Atom("Plane"));
    ExpectPlaneRect(plane->GetBounds(), Rect(0, 0, 1, 1));
    ASSERT_TRUE(plane->FindProperty(Atom("Size"))->SetFromString("200 100"));
    ASSERT_TRUE(plane->FindProperty(Atom("Anchor"))->SetFromString("0.5 1"));
    // The bounds start at minus anchor times size: -0.5 * 200 = -100 and -1 * 100 = -100. The size
    // itself is unchanged.
    ExpectPlaneRect(plane->GetBounds(), Rect(-100, -100, 200, 100));
    // The position must not show up in the vertices below: the quad is written in the plane's own
    // coordinates.
    plane->Position.Set(Vec2(400, 300));
    root.set_visibility_root(true);
    walk();
    ASSERT_EQ(list.entries.size(), 1u);
    // Top-left, bottom-left, bottom-right, bottom-right, top-left, top-right.
    const std::vector<Vec2> want = {{-100, 0}, {-100, -100}, {100, -100}, {100, -100}, {-100, 0}, {100, 0}};
    // x runs from -100 to 100 and y from -100 up to 0, so the top edge lies on y = 0. The
    // comparison is exact and includes the vertex order.
    EXPECT_EQ(quad(*plane), want);
    const auto& model = *list.entries.front();
    EXPECT_EQ(model.vertex_buffer, plane->vertex_buffer(&hardware));
    // Without indices the two triangles are read straight from the buffer, three vertices each,
    // hence six for two primitives.
    EXPECT_EQ(model.index_buffer, nullptr);
    EXPECT_EQ(model.primitive_count, 2);
    EXPECT_EQ(model.vertex_count, 6);
    EXPECT_EQ(model.base_vertex, 0);
    EXPECT_TRUE(model.textures.empty());
    // Its own solid material, coloured by "Color".
    auto* solid = dynamic_cast<vexo::lib3d::material::SolidMaterial*>(plane->get_material().get());
    ASSERT_NE(solid, nullptr);
    EXPECT_STREQ(solid->get_vertex_declaration_name(), "PosDecl");
    // A change of Size rewrites the quad at the next draw.
    plane->Size.Set(Vec2(10, 10));
    // Setting the property only marks the geometry; the buffer keeps the old quad until the walk
    // below.
    EXPECT_TRUE(plane->is_geometry_dirty());
    walk();
    // Top-left for size 10 and anchor (0.5, 1): x = -0.5 * 10 = -5, y = -10 + 10 = 0.
    EXPECT_EQ(quad(*plane).front(), Vec2(-5, 0));
}

TEST_F(PlaneTest, ALayouterPutsItsCornerAtTheRectangleWhateverTheAnchor)
{
    for (Vec2 anchor : {Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(1, 1)}) {
        // A new plane for each anchor, so no size or position carries over from the pass before.
        Plane plane(Atom("p"), nullptr);
        plane.Anchor.Set(anchor);
        vexo::lib3d::node::layout::PlaceChild(plane, Rect(10, 20, 100, 50));
        // No anchor offset is added: with anchor (0.5, 0.5) the position is still (10, 20), not
        // (60, 45).
        EXPECT_EQ(plane.Position.Get(), Vec2(10, 20));
        EXPECT_EQ(plane.Size.Get(), Vec2(100, 50));
        EXPECT_EQ(plane.GetDesiredSize(), Vec2(100, 50));
    }
}

TEST_F(PlaneTest, ACopyDrawsWithItsOwnSolidMaterialAndBuffersAndAResetRewritesTheQuad)
{
    auto scene = files.Load(R"(<Scene><Plane Name="p" Size="4 2" Anchor="0.5 0.5" Color="1 0 0"/></Scene>)");
    auto* plane = dynamic_cast<Plane*>(scene->find_child(Atom("p"), false));
    ASSERT_NE(plane, nullptr);
    std::unique_ptr<Node> copy_node(plane->clone());
    auto* copy = dynamic_cast<Plane*>(copy_node.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Size.Get(), Vec2(4, 2));
    EXPECT_EQ(copy->Anchor.Get(), Vec2(0.5f, 0.5f));
    // With a shared material, recolouring one plane would recolour the other too.
    EXPECT_NE(copy->get_material(), plane->get_material());
    EXPECT_NE(dynamic_cast<vexo::lib3d::material::SolidMaterial*>(copy->get_material().get()), nullptr);
    // Three numbers in the file are enough for a colour; alpha then is 1.
    EXPECT_EQ(copy->Color.Get(), vexo::Color(1, 0, 0, 1));
    ASSERT_NE(copy->vertex_buffer(&hardware), nullptr);
    EXPECT_NE(copy->vertex_buffer(&hardware), plane->vertex_buffer(&hardware));

    // Ownership passes to root here. The raw pointer copy stays usable until the children are
    // cleared in TearDown.
    root.add_child(copy_node.release(), true);
    root.set_visibility_root(true);
    walk();
    EXPECT_FALSE(copy->is_geometry_dirty());
    // Removing and adding the hardware again plays a device reset. The copy stays in the tree
    // throughout: it loses its buffer on removal and is marked dirty once the hardware is back, so
    // the next walk fills a new buffer.
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    EXPECT_EQ(copy->vertex_buffer(&hardware), nullptr);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    EXPECT_TRUE(copy->is_geometry_dirty());
    walk();
    EXPECT_EQ(quad(*copy).size(), 6u);
}

TEST_F(PlaneTest, SavingWritesOnlyTheColour)
{
    auto scene = files.Load(R"(<Scene><Plane Size="4 2" Anchor="0.5 0.5" Color="1 0 0"/><Plane/></Scene>)");
    // Size and Anchor are read from the file but not written back. Color comes out with its alpha
    // added, and a plane that sets no colour gets no attribute.
    EXPECT_EQ(scenetest::SaveScene(*scene), R"(<Scene><Plane Color="1 0 0 1"/><Plane/></Scene>)");
    // Size needs two numbers; a single one makes the whole load throw.
    EXPECT_THROW(files.Load(R"(<Scene><Plane Size="4"/></Scene>)"), vexo::GluckBadResource);
}

} // namespace
