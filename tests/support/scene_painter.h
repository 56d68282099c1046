#pragma once
// Scene files drawn into a window the way a screen draws its scene, for the
// drawing tests of scene nodes and for the scene2pam tool: the scene service
// with the Direct3D 9 set, a shown window with the first hardware started
// on it, a scene read into a Root of the window's size, and frames drawn
// through the root's first camera until nothing waits to be precached.
#include <memory>
#include <string>

#include "tests/support/render_support.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/directx8/creator.h"
#include "vexo/resource/manager.h"

namespace vexo::lib3d::node {
class Root;
}

namespace scene_painter {

// A resource root that opens names inside one folder only (plain files).
std::unique_ptr<vexo::resource::ResourceProvider> FolderResources(const std::string& folder);

class ScenePainter {
public:
    // The services with resources from the factory, and a window of width x
    // height with the first rendering hardware started on it. Check error().
    ScenePainter(int width, int height, vexo::resource::Manager::Factory resources);
    ~ScenePainter();
    ScenePainter(const ScenePainter&) = delete;
    ScenePainter& operator=(const ScenePainter&) = delete;

    // Empty when the hardware is ready, else what failed.
    const std::string& error() const { return m_error; }
    // The started hardware, or null.
    render_support::Hardware* hardware() const { return m_hardware; }

    // The scene resource read into a new Root of the window's size, as a
    // screen reads its scene. A resource that does not read as a scene raises
    // vexo::GluckBadResource ("error parsing resource", the name); errors of
    // the XML reader pass on.
    std::unique_ptr<vexo::lib3d::node::Root> read(const std::string& scene);

    // Frames through the root's first camera on opaque black, each after a
    // precache step, until no texture or atlas waits to be loaded (the root
    // lays itself out at the first frame without one); the back buffer of
    // the last frame. Raises vexo::Gluck without a camera, or when loading
    // does not end within max_frames frames.
    render_support::Pixels draw(vexo::lib3d::node::Root& root, int max_frames = 1000);

private:
    struct Services : public virtual vexo::lib3d::Creator, public virtual vexo::lib3d::hard::directx8::Creator {
        explicit Services(vexo::resource::Manager::Factory resources);
    };

    int m_width;
    int m_height;
    std::unique_ptr<Services> m_services;
    HWND m_window = nullptr;
    render_support::Hardware* m_hardware = nullptr;
    std::string m_error;
};

} // namespace scene_painter
