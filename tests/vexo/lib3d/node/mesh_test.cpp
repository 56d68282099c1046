// Mesh on the memory hardware: its picture, the geometry setter and its
// refusals, the buffers written and the bounds that follow, the draw call,
// copies and device resets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/particle_support.h"
#include "tests/support/scene_test_support.h"
#include "tests/support/wait.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/mesh.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/time.h"

namespace {

using memory_hardware::MemoryVertexBuffer;
using vexo::Atom;
using vexo::lib3d::node::Mesh;
using vexo::lib3d::node::Node;
using Rect = vexo::math::Rect<float>;

// The four checks are non-fatal, so one failing call still reports every field that differs.
// EXPECT_FLOAT_EQ allows for rounding of a few float steps.
void ExpectMeshRect(const Rect& got, const Rect& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

// A quad from (-10, 5) to (30, 25) as four vertices and two triangles.
const std::vector<float> kQuad = {-10, 5, 0, 0, 0, -10, 25, 0, 0, 1, 30, 25, 0, 1, 1, 30, 5, 0, 1, 0};
// The triangles share the edge from vertex 0 to vertex 2, so six indices cover four vertices. This
// is why the tests pass the counts 4 and 2 with these lists.
const std::vector<std::uint16_t> kTriangles = {0, 1, 2, 0, 2, 3};

struct TransformCounter {
    int count = 0;
    void hit() { ++count; }
};

// Members are destroyed in reverse order, so the list goes before the root and the root before the
// hardware. Keep the hardware declared above both, since the list and the nodes refer to its
// buffers.
struct MeshTest : ::testing::Test {
    scenetest::SceneFiles files;
    particle_support::ParticleHardware hardware;
    vexo::lib3d::node::Root root{Atom("root")};
    vexo::lib3d::hard::RenderList list;

    void SetUp() override
    {
        vexo::lib3d::hard::Manager::add_hardware(&hardware);
        const auto png = particle_support::SolidPng(4, 4, 0xFF00FF00u);
        files.Add("pic.png", std::string(png.begin(), png.end()));
        root.set_visibility_root(true);
    }
    // The nodes are cleared while the hardware is still registered; unregistering comes last, the
    // reverse of SetUp.
    void TearDown() override
    {
        root.clear_children();
        vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    }
    // The list is emptied first, so its size counts the draw calls of one pass and not the sum of
    // several walks.
    void walk()
    {
        list.clear();
        vexo::lib3d::node::render_subtree(&hardware, list, root);
    }
    // The root holds the new mesh, so callers use the pointer without deleting it. The check is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    Mesh* mesh_with_picture()
    {
        auto* mesh = new Mesh(Atom("m"), &root);
        mesh->set_source(vexo::filesystem::String("pic"));
        mesh->load_resources();
        EXPECT_TRUE(mesh->get_texture_frame()->is_loaded());
        return mesh;
    }
    // Gives null both when the mesh has no data for this hardware and when its buffer is of
    // another type. Tests that dereference the result rely on the mesh having been loaded with its
    // picture.
    MemoryVertexBuffer* vertices(Mesh& mesh)
    {
        auto* object = mesh.find_device_data(&hardware);
        return object ? dynamic_cast<MemoryVertexBuffer*>(object->vertices.get()) : nullptr;
    }
    particle_support::MemoryIndexBuffer* indices(Mesh& mesh)
    {
        auto* object = mesh.find_device_data(&hardware);
        return object ? dynamic_cast<particle_support::MemoryIndexBuffer*>(object->indices.get()) : nullptr;
    }
};

TEST_F(MeshTest, AMeshWithoutPictureOrWithoutVerticesDrawsNothingAndLocksNothing)
{
    auto* bare = new Mesh(Atom("bare"), &root);
    ASSERT_TRUE(bare->set_geometry(kQuad, kTriangles, 4, 2));
    EXPECT_EQ(bare->get_type(), Atom("Mesh"));
    walk();
    EXPECT_TRUE(list.entries.empty());

    // The first mesh goes, so that the next walk can only report on the one with a picture and no
    // vertices.
    root.clear_children();
    Mesh* empty = mesh_with_picture();
    walk();
    EXPECT_TRUE(list.entries.empty());
    ExpectMeshRect(empty->GetBounds(), Rect(0, 0, 0, 0));
    // The buffers exist once the picture is loaded, but the walk must not lock them when there is
    // no geometry to write.
    ASSERT_NE(vertices(*empty), nullptr);
    EXPECT_EQ(vertices(*empty)->locks, 0);
    EXPECT_EQ(indices(*empty)->locks, 0);
}

TEST_F(MeshTest, WritingTheGeometryFillsBothBuffersSetsTheBoundsAndRefreshesTheTransform)
{
    Mesh* mesh = mesh_with_picture();
    ASSERT_TRUE(mesh->set_geometry(kQuad, kTriangles, 4, 2));
    ExpectMeshRect(mesh->GetBounds(), Rect(0, 0, 0, 0)); // not written yet
    TransformCounter moved;
    // Connected after the setter, so the counter sees only what the walk raises. The check below
    // asks for at least one call, not exactly one.
    mesh->transform_changed.ConnectPlain(&moved, &TransformCounter::hit);
    walk();
    // The bounds come from the vertex positions: x runs from -10 to 30 and y from 5 to 25, hence
    // 40 by 20 at (-10, 5).
    ExpectMeshRect(mesh->GetBounds(), Rect(-10, 5, 40, 20));
    EXPECT_GE(moved.count, 1);
    MemoryVertexBuffer& v = *vertices(*mesh);
    EXPECT_EQ(v.declaration, "PosTexDec");
    ASSERT_EQ(v.in_use, 4);
    // Twenty floats are four vertices of five. For example i = 6 is vertex 1, component 1, which
    // holds the 25 of the second corner.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(v.At(i / 5, i % 5), kQuad[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(indices(*mesh)->indices, kTriangles);

    ASSERT_EQ(list.entries.size(), 1u);
    const auto& model = *list.entries.front();
    // The draw call must point at the mesh's own buffers, so the addresses are compared and not
    // the contents.
    EXPECT_EQ(model.vertex_buffer, &v);
    EXPECT_EQ(model.index_buffer, indices(*mesh));
    EXPECT_EQ(model.first_primitive, 0);
    EXPECT_EQ(model.primitive_count, 2);
    EXPECT_EQ(model.base_vertex, 0);
    EXPECT_EQ(model.vertex_count, 4);
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_NE(model.textures[0].texture, nullptr);
}

TEST_F(MeshTest, TheSetterRefusesListsThatDisagreeWithTheCounts)
{
    // Fifteen floats make exactly three vertices, so the cases that use this list fail for their
    // indices alone.
    const std::vector<float> three(15, 0.0f);
    // The length agrees with the count given in its case, which leaves the vertex limit as the
    // only ground for refusal.
    const std::vector<float> many(static_cast<std::size_t>(Mesh::kMaxVertices + 1) * 5, 0.0f);
    struct Case {
        const char* what;
        std::vector<float> vertices;
        std::vector<std::uint16_t> indices;
        int vertex_count, triangle_count;
    } cases[] = {
        {"vertex list too short", std::vector<float>(14, 0.0f), {0, 1, 2}, 3, 1},
        {"index list too long", three, {0, 1, 2, 0}, 3, 1},
        {"an index at the vertex count", three, {0, 1, 3}, 3, 1},
        {"negative counts", {}, {}, -1, 0},
        {"more vertices than 16-bit indices reach", many, {}, Mesh::kMaxVertices + 1, 0},
    };
    Mesh* mesh = mesh_with_picture();
    // A valid quad goes in first, so that each refusal can be seen to leave the earlier count and
    // indices in place.
    ASSERT_TRUE(mesh->set_geometry(kQuad, kTriangles, 4, 2));
    for (const Case& c : cases) {
        EXPECT_FALSE(mesh->set_geometry(c.vertices, c.indices, c.vertex_count, c.triangle_count)) << c.what;
        EXPECT_EQ(mesh->get_vertex_count(), 4) << c.what;
        EXPECT_EQ(mesh->get_indices(), kTriangles) << c.what;
    }
    // The same three vertices pass once indices and counts agree, and an empty geometry is valid
    // too.
    EXPECT_TRUE(mesh->set_geometry(three, {0, 1, 2}, 3, 1));
    EXPECT_TRUE(mesh->set_geometry({}, {}, 0, 0));
}

TEST_F(MeshTest, ACopyTakesTheListsAndACopyOfThePictureAndAResetWritesTheBuffersAgain)
{
    Mesh* mesh = mesh_with_picture();
    ASSERT_TRUE(mesh->set_geometry(kQuad, kTriangles, 4, 2));
    // The clone starts without a parent, so the unique_ptr owns it until release() hands it to the
    // root below. The raw pointer copy stays usable after that.
    std::unique_ptr<Node> copy_node(mesh->clone());
    auto* copy = dynamic_cast<Mesh*>(copy_node.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_vertices(), kQuad);
    EXPECT_EQ(copy->get_indices(), kTriangles);
    EXPECT_EQ(copy->get_triangle_count(), 2);
    ASSERT_NE(copy->get_texture_frame(), nullptr);
    // The copy needs a frame of its own: a different object with the same image path.
    EXPECT_NE(copy->get_texture_frame(), mesh->get_texture_frame());
    EXPECT_EQ(copy->get_texture_frame()->get_image_path(), vexo::filesystem::String("pic"));
    root.add_child(copy_node.release(), true);
    walk();
    EXPECT_EQ(list.entries.size(), 2u);

    // Removing and adding the hardware again plays a device reset while the nodes live on. The
    // buffers go with the removal, and the dirty flag makes a later walk fill new ones.
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    EXPECT_EQ(vertices(*copy), nullptr);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    EXPECT_TRUE(copy->is_geometry_dirty());
    // The picture comes back through precaching; until then nothing draws.
    walk();
    EXPECT_TRUE(list.entries.empty());
    // The second callback is the condition and the third drives the work: precaching advances here
    // only because each round calls precache_step, then sleeps a millisecond.
    EXPECT_TRUE(vexo_test::WaitFor(
        "the picture to precache", [] { return !vexo::lib3d::material::has_pending_precache(); }, [] {
            vexo::lib3d::material::precache_step(vexo::GetTicks(), 0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
    walk();
    EXPECT_EQ(list.entries.size(), 2u);
    ASSERT_NE(vertices(*copy), nullptr);
    EXPECT_EQ(vertices(*copy)->in_use, 4);
}

TEST_F(MeshTest, SrcMakesThePictureAndAnEmptySrcFailsTheLoad)
{
    auto scene = files.Load(R"(<Scene><Mesh Name="m" Src="pic" Color="1 0 0"/></Scene>)");
    auto* mesh = dynamic_cast<Mesh*>(scene->find_child(Atom("m"), false));
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->get_texture_frame(), nullptr);
    EXPECT_EQ(mesh->get_texture_frame()->get_image_path(), vexo::filesystem::String("pic"));
    EXPECT_EQ(mesh->get_vertex_count(), 0);
    // Src is not written back, while the three-part colour returns with a fourth component of 1.
    EXPECT_EQ(scenetest::SaveScene(*scene), R"(<Scene><Mesh Color="1 0 0 1" Name="m"/></Scene>)");
    EXPECT_THROW(files.Load(R"(<Scene><Mesh Src=""/></Scene>)"), vexo::GluckBadResource);
}

} // namespace
