// The scene application: construction, the per-frame cursor and precache
// work, the window hook, and the cursor scene. The start-up video settings
// are in video_settings.cpp.
#include "vexo/lib3d/application.h"

#include <cmath>

#include "vexo/gluck.h"
#include "vexo/input/hard/windows/devices.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/mp/particle_system.h"
#include "vexo/time.h"
#include "vexo/xml/stream.h"

namespace vexo::lib3d {

namespace {

Application* g_instance = nullptr;

// Seconds of texture loading per frame.
constexpr double kPrecacheBudget = 0.1;

// A camera without the property reads as 0, which puts the cursor at the centre on that axis.
float ReadFloatProperty(node::Node& node, const char* name)
{
    auto* property = node.FindPropertyAs<float>(Atom(name));
    return property ? property->Get() : 0.0f;
}

} // namespace

Application::Application(Parameters parameters) : ApplicationWindowed(std::move(parameters))
{
    m_cursor_root = std::make_unique<node::Root>(Atom("lib3d::Application::cursor_root"));
    m_cursor_root->set_visibility_root(true);
    g_instance = this;
    GetWindowCreator().AddHook([this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return on_window_message(window, message, wParam, lParam);
    });
}

Application::~Application()
{
    // These two point into the tree under m_cursor_root, so they are cleared before it goes; a
    // button message arriving later then finds no node to tell.
    m_cursor_node = nullptr;
    m_cursor_camera = nullptr;
    m_cursor_root.reset();
    // The particle system's atlases and renderers hold device objects: they
    // go before the device does.
    mp::ParticleSystem::destroy();
    if (m_hardware) {
        m_hardware->stop();
        m_hardware = nullptr;
    }
    m_cursor_name = filesystem::String();
    if (g_instance == this)
        g_instance = nullptr;
}

Application* Application::get_instance()
{
    return g_instance;
}

void Application::Initialize()
{
    ApplicationWindowed::Initialize();
    select_video_settings();
}

bool Application::Update(float dt)
{
    update_picture();
    update_cursor();
    m_precache_pending = material::precache_step(GetTicks(), kPrecacheBudget);
    return ApplicationWindowed::Update(dt);
}

// Runs each frame because the picture's rectangle can change with the window. The mouse gets its
// rectangle even without hardware, so touch positions stay scaled while nothing is drawn.
void Application::update_picture()
{
    const Window& window = GetWindowCreator().GetWindow();
    if (m_hardware)
        m_hardware->set_picture_shape(window.GetPictureShapeWidth(), window.GetPictureShapeHeight());
    const RECT picture = window.GetPictureRect();
    input::hard::windows::Mouse::SetPictureRect(static_cast<double>(picture.left), static_cast<double>(picture.top),
                                                static_cast<double>(picture.right - picture.left),
                                                static_cast<double>(picture.bottom - picture.top));
}

// Moves the cursor node to where the mouse is, in the cursor camera's units. With an 800 by 600
// picture at client 0,0 and a camera 4 wide and 3 high, the mouse at 600,150 gives fx 0.75 and fy
// 0.25, so the node goes to 1.0, 0.75.
void Application::update_cursor()
{
    if (!m_cursor_node || !m_cursor_camera)
        return;
    HWND window = GetWindowCreator().GetHandle();
    POINT mouse{};
    GetCursorPos(&mouse);
    ScreenToClient(window, &mouse);
    // Across the picture's part of the client area, as the picture is drawn.
    const RECT picture = GetWindowCreator().GetWindow().GetPictureRect();
    const long width = picture.right - picture.left;
    const long height = picture.bottom - picture.top;
    // A minimised window has no client area: the position would not be a
    // number, and writing it would notify the node's listeners every frame.
    if (width <= 0 || height <= 0)
        return;
    const double fx = static_cast<double>(mouse.x - picture.left) / static_cast<double>(width);
    const double fy = static_cast<double>(mouse.y - picture.top) / static_cast<double>(height);
    const double cameraWidth = ReadFloatProperty(*m_cursor_camera, "Width");
    const double cameraHeight = ReadFloatProperty(*m_cursor_camera, "Height");
    // The origin is the picture's centre. Client y grows downward and the scene's upward, hence fy
    // is subtracted from 0.5 and not the other way round.
    const node::Node::Vector2 position(static_cast<float>((fx - 0.5) * cameraWidth),
                                       static_cast<float>((0.5 - fy) * cameraHeight));
    // Set notifies the node's listeners, so a mouse at rest must not write the same position
    // again.
    if (!(m_cursor_node->Position.Get() == position))
        m_cursor_node->Position.Set(position);
}

// Left and right buttons are treated alike, so pressing one while holding the other sends a second
// Down before the first Up.
LRESULT Application::on_window_message(HWND, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        broadcast_cursor_event(Atom("Down"));
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        broadcast_cursor_event(Atom("Up"));
        break;
    default:
        break;
    }
    return 0;
}

void Application::broadcast_cursor_event(const Atom& event)
{
    if (m_cursor_node)
        m_cursor_node->get_broadcast().broadcast(event, true);
}

void Application::change_cursor(const filesystem::String& name)
{
    if (name == m_cursor_name)
        return;
    m_cursor_name = name;
    // Cleared before the children, since both point to nodes that clear_children removes.
    m_cursor_camera = nullptr;
    m_cursor_node = nullptr;
    m_cursor_root->clear_children();
    if (name.str().empty())
        return;
    m_cursor_camera = load_root(m_cursor_root.get(), name, Atom("Camera"));
    m_cursor_node = m_cursor_root->find_child(Atom("Cursor"), true);
    if (!m_cursor_node)
        throw GluckBadResource("vexo::lib3d::Application::change_cursor", "Cursor node not found",
                               filesystem::String(name.str() + ".scene"));
}

// Reads the scene into the root and returns its camera, which belongs to the root's tree and lasts
// no longer than it. A scene that did not load or has no such camera throws GluckBadResource; a
// null root gives null.
node::Camera* Application::load_root(node::Root* root, const filesystem::String& name, const Atom& camera_name)
{
    if (!root)
        return nullptr;
    const filesystem::String resource(name.str() + ".scene");
    bool read = false;
    try {
        read = node::ReadScene(*root, resource);
    } catch (const GluckBadResource&) {
        // Already names its resource, so it goes on unchanged. Its handler must precede the one
        // for Gluck, its base, which would swallow it.
        throw;
    } catch (const Gluck&) {
        // A document the XML reader cannot follow is a scene that did not load.
        read = false;
    }
    if (!read)
        throw GluckBadResource("vexo::lib3d::Application::load_root", xml::RefusalText(resource.str(), "load() failed"),
                               resource);
    node::Camera* camera = root->find_camera(camera_name);
    if (!camera)
        throw GluckBadResource("vexo::lib3d::Application::load_root", "Camera not found", resource);
    return camera;
}

// False means nothing was drawn: there is no hardware, or start_frame refused, and then end_frame
// is not called either. Atlases are updated ahead of start_frame, outside the frame.
bool Application::render_frame(node::Camera* camera, const Color& clear)
{
    if (!m_hardware)
        return false;
    if (mp::ParticleSystem* particles = mp::ParticleSystem::instance())
        particles->update_atlases();
    if (!m_hardware->start_frame())
        return false;
    hard::RenderList list;
    list.clear_color = clear;
    // Without a camera the list still goes to the hardware, carrying the clear colour.
    if (camera)
        camera->render(m_hardware, list, nullptr);
    m_hardware->render(list, m_hardware);
    // After the scene and before end_frame, so that the cursor lies on top in the same frame.
    render_cursor(m_hardware);
    m_hardware->end_frame();
    return true;
}

void Application::render_cursor(hard::RenderTarget* target)
{
    if (!m_cursor_camera || !m_hardware)
        return;
    hard::RenderList list;
    m_cursor_camera->render(m_hardware, list, nullptr);
    // Set after the camera has filled the list; clearing here would wipe the scene already drawn
    // to the target.
    list.clear_flag = false;
    m_hardware->render(list, target);
}

} // namespace vexo::lib3d
