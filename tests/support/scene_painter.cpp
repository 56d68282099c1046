/*
 * Loads a scene through the resource service and renders it with its first camera until its
 * pictures have loaded, answering the last frame's pixels. The constructor makes the services,
 * then the window and hardware; read builds a root sized to the window, and draw renders a root. A
 * failed hardware start is kept as text and thrown only by draw. Loading is spread over frames,
 * each giving the precache step a fixed budget.
 */
#include "tests/support/scene_painter.h"

#include <utility>

#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/resource/provider.h"
#include "vexo/time.h"

namespace scene_painter {

namespace {

// Seconds of loading per frame, as the game gives its precache step.
constexpr double kPrecacheBudget = 0.05;

} // namespace

std::unique_ptr<vexo::resource::ResourceProvider> FolderResources(const std::string& folder)
{
    auto prefix = std::make_unique<vexo::resource::StrictPrefixAdapter>(vexo::filesystem::String(folder + "/"));
    prefix->Adapt(vexo::resource::ProviderFile::Create());
    return prefix;
}

ScenePainter::Services::Services(vexo::resource::Manager::Factory resources)
    : vexo::resource::Manager::Creator(std::move(resources))
{}

ScenePainter::ScenePainter(int width, int height, vexo::resource::Manager::Factory resources)
    : m_width(width), m_height(height), m_services(std::make_unique<Services>(std::move(resources)))
{
    render_support::StartedHardware started = render_support::StartHardware(width, height, "scene");
    m_window = started.window;
    m_hardware = started.hardware;
    m_error = std::move(started.error);
}

ScenePainter::~ScenePainter()
{
    m_services.reset(); // stops the hardware while its window exists
    if (m_window)
        DestroyWindow(m_window);
}

std::unique_ptr<vexo::lib3d::node::Root> ScenePainter::read(const std::string& scene)
{
    auto root = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom());
    root->set_size(vexo::math::Vector2<float>(static_cast<float>(m_width), static_cast<float>(m_height)));
    const vexo::filesystem::String name(scene);
    if (!vexo::lib3d::node::ReadScene(*root, name))
        throw vexo::GluckBadResource("vexo::lib3d::node::ReadScene", "error parsing resource", name);
    return root;
}

// Each frame loads a little, then draws; a frame drawn with loads pending is discarded and another
// follows. With max_frames 3, loads still pending in frames 0, 1 and 2 end in the exception at
// frame 3. max_frames must be positive: 0 throws before anything is drawn.
render_support::Pixels ScenePainter::draw(vexo::lib3d::node::Root& root, int max_frames)
{
    if (!m_hardware)
        throw vexo::Gluck("scene_painter::ScenePainter::draw", m_error);
    if (root.get_cameras().empty())
        throw vexo::Gluck("scene_painter::ScenePainter::draw", "the scene has no camera");
    vexo::lib3d::node::Camera& camera = *root.get_cameras().front();
    render_support::Pixels pixels;
    for (int frame = 0;; ++frame) {
        if (frame == max_frames)
            throw vexo::Gluck("scene_painter::ScenePainter::draw", "the scene's pictures did not finish loading");
        vexo::lib3d::material::precache_step(vexo::GetTicks(), kPrecacheBudget);
        // Taken after the step and before drawing, so the returned frame was drawn with no loads
        // left over from before it.
        const bool pending = vexo::lib3d::material::has_pending_precache();
        if (!m_hardware->start_frame())
            throw vexo::Gluck("scene_painter::ScenePainter::draw", "the frame did not start");
        vexo::lib3d::hard::RenderList list;
        list.clear();
        list.clear_color = vexo::Color(0, 0, 0, 1);
        camera.render(m_hardware, list, nullptr);
        m_hardware->render(list, m_hardware);
        // Read before end_frame, while the back buffer still holds this frame.
        pixels = render_support::ReadBackBuffer(*m_hardware);
        m_hardware->end_frame();
        if (!pending)
            return pixels;
    }
}

} // namespace scene_painter
