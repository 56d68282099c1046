#pragma once
// The camera: the node from which a scene tree is drawn. It holds the
// projection, its own world transform as the view, the viewport of the
// render target and the view frustum; render copies them into a render list
// and walks the tree into it.
//
// Registration: a camera made below a tree joins the camera registry that
// its parent's get_camera_root answers (the Root or sub-scene above it) and
// leaves that same registry when destroyed. A camera made without a parent,
// or in a free subtree whose top is no registry, joins none; copies join
// none either.
//
// Properties: "NearPlane", "FarPlane", "FogRange" (double; every write runs
// update_projection). Scene-file attributes besides those and the node's:
// "FogColor" (a colour) and "ViewportLeft", "ViewportRight", "ViewportTop",
// "ViewportBottom" (numbers), stored without telling anyone. The end of the
// camera's element runs update_projection. Saving writes the node's
// attributes only.
#include "vexo/color.h"
#include "vexo/lib3d/node/camera_root.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/math/frustum.h"
#include "vexo/math/matrix.h"

namespace vexo::lib3d::node {

class Camera : public Node {
public:
    // What a camera hands to a render list, and what the screen framework
    // inverts to map touches into the scene.
    struct Data {
        Data();
        // Row-major, column vectors; all zero until the first update_projection.
        math::Matrix projection;
        // The camera's world transform as a 4 x 4 matrix; all zero until
        // render or update_view.
        math::Matrix view;
        // Normalised target coordinates, y upwards; the defaults cover the
        // whole target.
        double viewport_left = -1.0;
        double viewport_right = 1.0;
        double viewport_top = 1.0;
        double viewport_bottom = -1.0;
        // Near, far, left, right, bottom, top; set with the projection.
        math::Frustum frustum;
        // Read from scene files; not used for drawing.
        vexo::Color fog_color{1.0f, 1.0f, 1.0f, 1.0f};
    };

    // A point and a direction in world space.
    struct Ray {
        math::Vector3<float> origin;
        math::Vector3<float> direction;
    };

    Camera(const Atom& name, Node* parent);
    // Copies the node part, the camera data and the plane values; joins no
    // registry.
    Camera(const Camera& source);
    // Leaves the registry it joined, if that still exists.
    ~Camera() override;

    properties::DependencyProperty<double> NearPlane;
    properties::DependencyProperty<double> FarPlane;
    properties::DependencyProperty<double> FogRange;

    void accept(NodeVisitor& visitor) override;

    // The world ray through a point of the target (normalised coordinates).
    virtual Ray get_world_ray(float x, float y) = 0;
    // Whether the projection is orthographic.
    virtual bool is_parallel() const;
    // Recomputes the projection and the frustum from the camera's own
    // properties and the planes.
    virtual void update_projection() = 0;

    // Copies the projection, the view (refreshed from the world transform),
    // the viewport edges and the frustum into the list (not the fog), then
    // walks the tree below start into it; without a start node, the tree of
    // the camera's registry (nothing when the camera joined none). True.
    bool render(hard::Hardware* hardware, hard::RenderList& list, Node* start);
    // The node's own drawing step (the walk calls it); not the camera pass.
    using Node::render;
    // The camera data with the view refreshed from the world transform.
    const Data& update_view();
    const Data& get_data() const { return m_data; }
    // The edges of the target area drawn into (normalised, y upwards), as
    // the viewport attributes set them; nobody is told.
    void set_viewport(double left, double right, double top, double bottom);
    // The registry the camera joined, or null.
    CameraRoot* get_registry() const { return m_registry.get(); }

    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnEndNode(xml::Provider& provider) override;

protected:
    properties::AbstractDependencyProperty* find_class_property(const Atom& name) const override;

    // For update_projection.
    void set_projection(const math::Matrix& projection, const math::Frustum& frustum);

private:
    void connect_planes();
    void on_plane_changed() { update_projection(); }

    Data m_data;
    WowPtr<CameraRoot> m_registry;
};

} // namespace vexo::lib3d::node
