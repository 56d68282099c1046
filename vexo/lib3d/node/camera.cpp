/*
 * Keeps the state shared by the cameras and feeds it to a render list. Plane writes and the end of
 * the scene-file element call the derived class's update_projection, which stores its result
 * through set_projection. render then refreshes the view, copies m_data into the list and walks
 * the tree. The registry joined at construction is remembered for the destructor.
 */
#include "vexo/lib3d/node/camera.h"

#include "vexo/converter.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/lib3d/node/render_walk.h"

namespace vexo::lib3d::node {

namespace {

struct CameraNames {
    Atom near_plane{"NearPlane"};
    Atom far_plane{"FarPlane"};
    Atom fog_range{"FogRange"};
};

// Built on the first call, so the atoms do not depend on the initialisation order of other source
// files.
const CameraNames& CameraN()
{
    static const CameraNames names;
    return names;
}

// The field is written only after a successful parse; bad text answers false and keeps the old
// value.
bool ParseInto(const std::string& text, double& field)
{
    double value = 0.0;
    if (!converter::ParseDouble(text, value))
        return false;
    field = value;
    return true;
}

} // namespace

Camera::Data::Data()
{
    for (float& element : projection.m)
        element = 0.0f;
    for (float& element : view.m)
        element = 0.0f;
}

Camera::Camera(const Atom& name, Node* parent) : Node(name, parent), NearPlane(0.0), FarPlane(0.0), FogRange(0.0)
{
    // Connected after the initialiser list has set the planes. No plane may be written in this
    // constructor, as update_projection is still pure virtual here.
    connect_planes();
    if (parent) {
        if (CameraRoot* registry = parent->get_camera_root()) {
            registry->add_camera(this);
            m_registry = registry;
        }
    }
}

Camera::Camera(const Camera& source)
    : WowPointable(),
      xml::Object(),
      Node(source),
      NearPlane(source.NearPlane),
      FarPlane(source.FarPlane),
      FogRange(source.FogRange),
      m_data(source.m_data)
{
    connect_planes();
}

Camera::~Camera()
{
    if (CameraRoot* registry = m_registry.get())
        registry->remove_camera(this);
}

void Camera::connect_planes()
{
    // Each write recomputes at once with the other values as they stand: setting NearPlane to 1
    // and then FarPlane to 100 first builds a projection with far still 0.
    NearPlane.ConnectPlain(this, &Camera::on_plane_changed);
    FarPlane.ConnectPlain(this, &Camera::on_plane_changed);
    FogRange.ConnectPlain(this, &Camera::on_plane_changed);
}

properties::AbstractDependencyProperty* Camera::find_class_property(const Atom& name) const
{
    // The base is asked first, so a node property of the same name would win.
    if (properties::AbstractDependencyProperty* base = Node::find_class_property(name))
        return base;
    auto* self = const_cast<Camera*>(this);
    const CameraNames& n = CameraN();
    if (name == n.near_plane)
        return &self->NearPlane;
    if (name == n.far_plane)
        return &self->FarPlane;
    if (name == n.fog_range)
        return &self->FogRange;
    return nullptr;
}

void Camera::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

bool Camera::is_parallel() const
{
    return false;
}

void Camera::set_projection(const math::Matrix& projection, const math::Frustum& frustum)
{
    m_data.projection = projection;
    m_data.frustum = frustum;
}

void Camera::set_viewport(double left, double right, double top, double bottom)
{
    m_data.viewport_left = left;
    m_data.viewport_right = right;
    m_data.viewport_top = top;
    m_data.viewport_bottom = bottom;
}

const Camera::Data& Camera::update_view()
{
    // This is the world transform itself, not its inverse: a camera at world x = 100 gives a
    // matrix that moves by +100. A later move shows in m_data only after the next call.
    m_data.view = math::Matrix4FromAffine2D(get_world_transform());
    return m_data;
}

bool Camera::render(hard::Hardware* hardware, hard::RenderList& list, Node* start)
{
    // Only the view is refreshed; the projection goes out as update_projection last left it.
    update_view();
    list.projection = m_data.projection;
    list.camera = m_data.view;
    list.viewport_left = m_data.viewport_left;
    list.viewport_right = m_data.viewport_right;
    list.viewport_top = m_data.viewport_top;
    list.viewport_bottom = m_data.viewport_bottom;
    list.frustum = m_data.frustum;
    // The fallback asks the tree now instead of using m_registry. If the answer is null or not a
    // Node, the list still gets the camera values but nothing is walked.
    if (!start)
        start = dynamic_cast<Node*>(get_camera_root());
    if (start)
        render_subtree(hardware, list, *start);
    return true;
}

bool Camera::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "NearPlane")
        return NearPlane.SetFromString(value);
    if (name == "FarPlane")
        return FarPlane.SetFromString(value);
    if (name == "FogRange")
        return FogRange.SetFromString(value);
    if (name == "FogColor") {
        vexo::Color colour;
        if (!converter::ParseColor(value, colour))
            return false;
        m_data.fog_color = colour;
        return true;
    }
    if (name == "ViewportLeft")
        return ParseInto(value, m_data.viewport_left);
    if (name == "ViewportRight")
        return ParseInto(value, m_data.viewport_right);
    if (name == "ViewportTop")
        return ParseInto(value, m_data.viewport_top);
    if (name == "ViewportBottom")
        return ParseInto(value, m_data.viewport_bottom);
    return Node::OnAttribute(provider, name, value);
}

bool Camera::OnEndNode(xml::Provider& provider)
{
    // Needed for an element that sets no plane or size, since no property write has computed the
    // projection then.
    update_projection();
    return Node::OnEndNode(provider);
}

} // namespace vexo::lib3d::node
