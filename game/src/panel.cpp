// Panels: the layers and controls of a screen or a window.
#include "game/src/panel.h"

#include "game/src/controls/control_collection.h"
#include "game/src/layer.h"
#include "vexo/lib3d/node/root.h"

namespace game {

// Joins one layer set and one control collection, and passes both render passes on to the layers.
// Without a layer set the passes do nothing and FindNode gives null. The default camera is handed
// down on each PrepareRender, so changing it takes effect at the next one.
Panel::Panel() = default;

Panel::~Panel()
{
    m_controls.reset();
    m_layers.reset();
}

void Panel::SetControls(std::unique_ptr<controls::ControlCollection> controls)
{
    m_controls = std::move(controls);
}

void Panel::PrepareRender(vexo::lib3d::hard::Hardware& hardware)
{
    if (m_layers)
        m_layers->PrepareRender(hardware, m_defaultCamera);
}

void Panel::Render(vexo::lib3d::hard::Hardware& hardware)
{
    if (m_layers)
        m_layers->Render(hardware);
}

std::unique_ptr<controls::ControlCollection> Panel::TakeControls()
{
    // The move leaves m_controls null, so GetControlCollection gives null afterwards.
    return std::move(m_controls);
}

void Panel::SetLayers(std::unique_ptr<LayerSet> layers)
{
    m_layers = std::move(layers);
}

vexo::lib3d::node::Root* Panel::FindNode(const std::string& layerName) const
{
    return m_layers ? m_layers->FindRoot(layerName) : nullptr;
}

} // namespace game
