// Cameras: the projections of both kinds and what reruns them, the camera
// data read from scene files, render's copy into the list and its walk, and
// copies.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/support/memory_hardware.h"
#include "tests/support/scene_test_support.h"
#include "tests/support/solid_quad.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/camera_perspective.h"
#include "vexo/lib3d/node/projection.h"
#include "vexo/lib3d/node/root.h"

namespace {

using node_test::SolidQuad;
using vexo::Atom;
using vexo::lib3d::hard::RenderList;
using vexo::lib3d::node::Camera;
using vexo::lib3d::node::CameraParallel;
using vexo::lib3d::node::CameraPerspective;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::OrthoProjection;
using vexo::lib3d::node::PerspectiveProjection;
using vexo::lib3d::node::Root;
using vexo::math::Matrix;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

// The identity is what a perspective projection gives for input it cannot project, such as equal
// planes or an angle of 0.
void ExpectIdentity(const Matrix& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(m(r, c), r == c ? 1.0f : 0.0f) << r << "," << c;
}

// Counts the projection updates.
struct CountingCamera : CameraParallel {
    using CameraParallel::CameraParallel;
    // The base update still runs, so the projection can be read as usual. Updates made while the
    // base class is being constructed would not be counted, because virtual calls do not reach
    // this override then.
    void update_projection() override
    {
        ++updates;
        CameraParallel::update_projection();
    }
    int updates = 0;
};

TEST(CameraProjection, OrthographicAndPerspectiveExamples)
{
    // The scales are 2 / 800 = 0.0025 across, 2 / 600 = 1 / 300 upwards and 1 / 1000 in depth, so
    // depth runs from 0 at the near plane to 1 at the far one. The offsets are 0 because the
    // volume is centred and starts at depth 0.
    const Matrix m = OrthoProjection(-400, 400, -300, 300, 0, 1000);
    EXPECT_FLOAT_EQ(m(0, 0), 0.0025f);
    EXPECT_FLOAT_EQ(m(1, 1), 1.0f / 300);
    EXPECT_FLOAT_EQ(m(2, 2), 0.001f);
    EXPECT_FLOAT_EQ(m(0, 3), 0);
    EXPECT_FLOAT_EQ(m(1, 3), 0);
    EXPECT_FLOAT_EQ(m(2, 3), 0);
    EXPECT_FLOAT_EQ(m(3, 3), 1);

    // Equal planes (both default to 0) give depth 0, not infinities.
    for (const Matrix& flat : {OrthoProjection(-1, 1, -1, 1, 0, 0), OrthoProjection(-1, 1, -1, 1, 5, 5.0000001)}) {
        // The planes 5 and 5.0000001 are not the same number, so nearly equal planes must be
        // treated as equal too. Only depth collapses: the horizontal scale is still 2 / 2 = 1.
        EXPECT_EQ(flat(2, 2), 0.0f);
        EXPECT_EQ(flat(2, 3), 0.0f);
        EXPECT_FLOAT_EQ(flat(0, 0), 1.0f);
    }

    // First equal planes, then an angle of 0. Both would lead to a division by zero, and both give
    // the identity instead.
    ExpectIdentity(PerspectiveProjection(1.0, 0.75, 3, 3));
    ExpectIdentity(PerspectiveProjection(0.0, 0.75, 1, 3));
}

struct CameraTest : ::testing::Test {
    memory_hardware::Setup setup;
};

TEST_F(CameraTest, ConcreteCamerasComputeTheirProjectionAndFrustum)
{
    CameraParallel parallel(Atom("p"), nullptr);
    EXPECT_TRUE(parallel.is_parallel());
    // A new camera is 1 x 1 and centred on its origin, hence the corner at (-0.5, -0.5).
    EXPECT_EQ(parallel.GetBounds(), Rect(-0.5f, -0.5f, 1, 1));
    EXPECT_EQ(parallel.get_data().projection(0, 0), 0.0f); // nothing computed yet
    EXPECT_EQ(parallel.get_data().projection(3, 3), 0.0f);
    // Setting a property is what triggers the first computation; until then the projection is all
    // zeros, even at (3, 3).
    parallel.FarPlane.Set(1);
    parallel.Width.Set(1024);
    parallel.Height.Set(768);
    const Camera::Data& d = parallel.get_data();
    EXPECT_FLOAT_EQ(d.projection(0, 0), 2.0f / 1024);
    EXPECT_FLOAT_EQ(d.projection(1, 1), 2.0f / 768);
    EXPECT_FLOAT_EQ(d.projection(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(d.projection(2, 3), 0.0f);
    EXPECT_EQ(parallel.GetBounds(), Rect(-512, -384, 1024, 768));
    // Near, far, left, right, bottom, top.
    EXPECT_FLOAT_EQ(d.frustum.planes[0].distance, 0);
    EXPECT_FLOAT_EQ(d.frustum.planes[1].distance, -1);
    EXPECT_FLOAT_EQ(d.frustum.planes[2].distance, -512);
    EXPECT_FLOAT_EQ(d.frustum.planes[3].distance, -512);
    EXPECT_FLOAT_EQ(d.frustum.planes[4].distance, -384);
    EXPECT_FLOAT_EQ(d.frustum.planes[5].distance, -384);

    CameraPerspective perspective(Atom("q"), nullptr);
    EXPECT_FALSE(perspective.is_parallel());
    perspective.Fov.Set(1.5f); // near == far: still the identity
    ExpectIdentity(perspective.get_data().projection);
    perspective.NearPlane.Set(1);
    perspective.FarPlane.Set(3);
    perspective.Width.Set(4);
    perspective.Height.Set(3);
    // The second argument is height over width, 3 / 4 = 0.75.
    const Matrix expected = PerspectiveProjection(1.5, 0.75, 1, 3);
    EXPECT_EQ(perspective.get_data().projection, expected);
    EXPECT_FLOAT_EQ(perspective.get_data().frustum.planes[0].distance, 1);
    // The 0.75 here is half of the Fov of 1.5, as the side planes lean by half the opening angle.
    // It equals the aspect ratio above by coincidence.
    EXPECT_FLOAT_EQ(perspective.get_data().frustum.planes[2].normal.x, std::cos(0.75f));

    // The element type must be spelled out: the two addresses have different types, and a bare
    // braced list would not deduce a common base.
    for (Camera* camera : std::initializer_list<Camera*>{&parallel, &perspective}) {
        try {
            camera->get_world_ray(0, 0);
            ADD_FAILURE() << "a ray was made";
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, camera == &parallel ? "vexo::lib3d::node::CameraParallel::get_world_ray"
                                                       : "vexo::lib3d::node::CameraPerspective::get_world_ray");
            EXPECT_EQ(error.description, "Not implemented yet");
        }
    }
}

TEST_F(CameraTest, PlanesSizesAndFogRangeRerunTheProjectionUpdate)
{
    // Five assignments give five updates, FogRange among them. Setting a property from text takes
    // the same route and makes the sixth.
    CountingCamera camera(Atom("c"), nullptr);
    camera.NearPlane.Set(-1);
    camera.FarPlane.Set(1);
    camera.FogRange.Set(10);
    camera.Width.Set(2);
    camera.Height.Set(2);
    EXPECT_EQ(camera.updates, 5);
    EXPECT_TRUE(camera.FindProperty(Atom("FarPlane"))->SetFromString("3"));
    EXPECT_EQ(camera.updates, 6);
    // The near plane is still -1 and the far plane is now 3, so the depth scale is 1 / (3 - -1) =
    // 0.25.
    EXPECT_FLOAT_EQ(camera.get_data().projection(2, 2), 0.25f);
    EXPECT_EQ(camera.FindProperty(Atom("NearPlane"))->GetType(), 2);
    EXPECT_EQ(camera.FindProperty(Atom("Fov")), nullptr);
}

TEST_F(CameraTest, ACopyDrawsAlikeAtOnceAndKeepsItsOwnListeners)
{
    Root root(Atom("root"));
    auto* camera = new CameraPerspective(Atom("c"), &root);
    camera->NearPlane.Set(1);
    camera->FarPlane.Set(10);
    camera->Fov.Set(0.5f);
    camera->Width.Set(3);
    // The clone has no parent and belongs to the caller. It is not registered with the root, which
    // still knows one camera, and its projection is valid without setting a property first.
    std::unique_ptr<Node> copy(camera->clone());
    auto& twin = dynamic_cast<CameraPerspective&>(*copy);
    EXPECT_EQ(twin.get_type(), Atom("CameraPerspective"));
    EXPECT_EQ(twin.get_data().projection, camera->get_data().projection);
    EXPECT_FLOAT_EQ(twin.Fov.Get(), 0.5f);
    EXPECT_FLOAT_EQ(twin.Width.Get(), 3);
    EXPECT_EQ(twin.get_registry(), nullptr);
    EXPECT_EQ(root.get_cameras().size(), 1u);
    // The copy must listen to its own properties. If it did not, this change would leave its
    // projection equal to that of the original.
    twin.Fov.Set(1.0f);
    EXPECT_NE(twin.get_data().projection, camera->get_data().projection);
}

TEST_F(CameraTest, RenderCopiesItsDataIntoTheListAndWalksItsRootsTree)
{
    Root root(Atom("root"));
    auto* quad = new SolidQuad(Atom("quad"), &root, Rect(0, 0, 10, 10));
    auto* camera = new CameraParallel(Atom("camera"), &root);
    // This quad hangs below the camera itself, so the test can tell a walk over the root's whole
    // tree from one that leaves the camera's children out.
    auto* carried = new SolidQuad(Atom("carried"), camera, Rect(-5, -5, 10, 10));
    camera->Width.Set(100);
    camera->Height.Set(80);
    camera->Position.Set(Vec2(50, 40));

    RenderList list;
    list.clear();
    // With a null start node the walk covers the whole tree that the camera belongs to. Its
    // position (50, 40) appears as the translation in the last column of the list's camera matrix.
    EXPECT_TRUE(camera->render(&setup.hardware, list, nullptr));
    EXPECT_EQ(list.projection, camera->get_data().projection);
    EXPECT_FLOAT_EQ(list.camera(0, 3), 50);
    EXPECT_FLOAT_EQ(list.camera(1, 3), 40);
    EXPECT_EQ(list.camera, camera->get_data().view);
    EXPECT_EQ(list.viewport_left, -1.0);
    EXPECT_EQ(list.viewport_right, 1.0);
    EXPECT_EQ(list.viewport_top, 1.0);
    EXPECT_EQ(list.viewport_bottom, -1.0);
    // The distance is half the width of 100. It stays -50 although the camera stands at x = 50, so
    // the planes are relative to the camera and not to the world.
    EXPECT_FLOAT_EQ(list.frustum.planes[2].distance, -50);
    // The whole tree, the camera's own children included.
    ASSERT_EQ(list.entries.size(), 2u);
    // The entries follow the order of the tree: the quad was added to the root before the camera
    // that carries the second one.
    EXPECT_EQ(list.entries[0], quad->get_render_model());
    EXPECT_EQ(list.entries[1], carried->get_render_model());

    // A start node limits the walk.
    list.clear();
    camera->render(&setup.hardware, list, carried);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0], carried->get_render_model());

    // A camera in a free subtree walks nothing without a start node.
    Node free(Atom("free"), nullptr);
    auto* loose = new CameraParallel(Atom("loose"), &free);
    new SolidQuad(Atom("q"), &free, Rect(0, 0, 1, 1));
    list.clear();
    // Finding nothing to walk is not a failure: render still returns true. The quad beside the
    // camera is left out because the two have no root above them.
    EXPECT_TRUE(loose->render(&setup.hardware, list, nullptr));
    EXPECT_TRUE(list.entries.empty());
}

struct CameraSceneTest : ::testing::Test {
    scenetest::SceneFiles files;
};

TEST_F(CameraSceneTest, SceneFilesSetTheCameraDataAndTheEndOfTheElementProjects)
{
    std::unique_ptr<Node> scene = files.Load(
        "<Scene><CameraParallel Name=\"cam\" Width=\"800\" Height=\"600\" NearPlane=\"-10\" FarPlane=\"10\""
        " FogColor=\"1 0 0\" FogRange=\"5\" ViewportLeft=\"-1\" ViewportRight=\"0\" ViewportTop=\"1\""
        " ViewportBottom=\"0.5\"/>"
        "<CameraPerspective Name=\"eye\" Fov=\"0.5\" Width=\"4\" Height=\"3\" NearPlane=\"1\" FarPlane=\"9\"/>"
        "</Scene>");
    ASSERT_EQ(scene->get_children().size(), 2u);
    // The children keep the order of the file, so the parallel camera comes first. The reference
    // cast throws if the element made another type.
    auto& cam = dynamic_cast<CameraParallel&>(*scene->get_children()[0]);
    EXPECT_FLOAT_EQ(cam.Width.Get(), 800);
    EXPECT_EQ(cam.NearPlane.Get(), -10.0);
    EXPECT_EQ(cam.FogRange.Get(), 5.0);
    const Camera::Data& d = cam.get_data();
    EXPECT_FLOAT_EQ(d.fog_color.r, 1);
    EXPECT_FLOAT_EQ(d.fog_color.g, 0);
    // The file gives three colour numbers and alpha becomes 1.
    EXPECT_FLOAT_EQ(d.fog_color.a, 1);
    EXPECT_EQ(d.viewport_right, 0.0);
    EXPECT_EQ(d.viewport_bottom, 0.5);
    EXPECT_FLOAT_EQ(d.projection(0, 0), 2.0f / 800);
    // The depth scale is 1 / (10 - -10) = 0.05, so both planes from the file have reached the
    // projection.
    EXPECT_FLOAT_EQ(d.projection(2, 2), 0.05f);
    EXPECT_EQ(cam.get_registry(), nullptr); // the file's tree has no root
    auto& eye = dynamic_cast<CameraPerspective&>(*scene->get_children()[1]);
    // The expected value uses the height and width from the file, 3 / 4 = 0.75. It can match only
    // if the projection was computed after all the attributes had been set.
    EXPECT_EQ(eye.get_data().projection, PerspectiveProjection(0.5, 0.75, 1, 9));

    // Only the node's attributes are saved.
    EXPECT_EQ(scenetest::SaveScene(*scene),
              "<Scene><CameraParallel Name=\"cam\"/><CameraPerspective Name=\"eye\"/></Scene>");
}

TEST_F(CameraSceneTest, AttributesThatDoNotBelongOrDoNotParseFailTheFile)
{
    // The elements fail for different reasons: Fov does not exist on a parallel camera, four
    // values do not parse, and Viewportleft differs from the real name in the case of one letter.
    // A single bad attribute fails the whole file.
    for (const char* element : {"<CameraParallel Fov=\"1\"/>", "<CameraParallel NearPlane=\"near\"/>",
                                "<CameraPerspective Fov=\"wide\"/>", "<CameraParallel ViewportTop=\"top\"/>",
                                "<CameraParallel FogColor=\"red\"/>", "<CameraParallel Viewportleft=\"0\"/>"}) {
        EXPECT_THROW(files.Load(std::string("<Scene>") + element + "</Scene>"), vexo::GluckBadResource) << element;
    }
}

} // namespace
