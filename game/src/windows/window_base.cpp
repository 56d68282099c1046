// The window base: appearing after precaching, closing, aligning.
#include "game/src/windows/window_base.h"

#include "game/src/layer.h"
#include "game/src/window_manager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"

namespace game::windows {

// Takes an open window from hidden to shown, and lets it close or centre itself. Update does
// nothing until precaching is finished, then prepares the layers once, with m_appeared as the
// latch. Closing goes through the window manager, which owns the lists the window stands in.
WindowBase::WindowBase(const vexo::Atom& name) : m_name(name) {}

WindowBase::~WindowBase() = default;

// An override has to call this one, or the appearing step never runs.
void WindowBase::Update(float)
{
    if (m_appeared || vexo::lib3d::material::has_pending_precache())
        return;
    m_appeared = true;
    LayerSet* layers = GetLayers();
    if (layers) {
        vexo::lib3d::node::Camera* camera = GetDefaultCamera();
        for (const auto& layer : layers->GetLayers()) {
            vexo::lib3d::node::Root* root = layer->GetRoot();
            if (!root)
                continue;
            // Only the width decides: a root of 400 by 300 keeps its size, one of width 0 takes
            // both camera dimensions. The size must be set before layout uses it.
            if (!(root->get_width() > 0.0f) && camera) {
                const vexo::math::Rect<float> bounds = camera->GetBounds();
                root->set_size(vexo::math::Vector2<float>(bounds.width, bounds.height));
            }
            root->layout();
        }
    }
    OnAppear();
    // Shown after OnAppear, so its changes are in place before the layers become visible.
    if (layers)
        layers->SetVisibility(true);
}

void WindowBase::Close()
{
    // Remove may release the last shared_ptr to this window, so no member is touched after the
    // call.
    WindowManager* windowManager = m_windowManager;
    VEXO_ASSERT(windowManager);
    windowManager->Remove(this);
}

void WindowBase::AlignToCamera()
{
    vexo::lib3d::node::Camera* camera = GetDefaultCamera();
    if (!camera || !GetLayers())
        return;
    const vexo::math::Vector2<float> centre = camera->get_global_position();
    for (const auto& layer : GetLayers()->GetLayers()) {
        vexo::lib3d::node::Root* root = layer->GetRoot();
        if (!root)
            continue;
        const vexo::math::Rect<float> bounds = root->get_global_bounds();
        // The position is that of the root's corner, hence the half size: a camera at (512, 384)
        // and a 400 by 300 root give (312, 234).
        root->set_global_position(
            vexo::math::Vector2<float>(centre.x - bounds.width * 0.5f, centre.y - bounds.height * 0.5f));
    }
}

} // namespace game::windows
