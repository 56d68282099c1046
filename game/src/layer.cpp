// Layers and layer sets: walking scene roots into render lists and drawing them.
#include "game/src/layer.h"

#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"

namespace game {

// Keeps scene roots in drawing order and draws them in two passes. PrepareRender has a camera walk
// each root into its layer's render list, and Render then draws those lists in the same order and
// empties them, so each frame needs both calls in that order. A layer owns its root and its list,
// but its camera is a plain pointer that must stay valid while the layer is drawn.
Layer::Layer(const std::string& name, std::unique_ptr<vexo::lib3d::node::Root> root, vexo::lib3d::node::Camera* camera)
    : m_list(std::make_unique<vexo::lib3d::hard::RenderList>()), m_name(name), m_root(std::move(root)), m_camera(camera)
{
    if (m_root)
        m_root->set_visibility_root(true);
}

// Defined here because deleting the list and the root needs their complete types, which the header
// only declares.
Layer::~Layer() = default;

LayerSet::~LayerSet() = default;

void LayerSet::AddLayer(const std::string& name, std::unique_ptr<vexo::lib3d::node::Root> root,
                        vexo::lib3d::node::Camera* camera)
{
    m_layers.push_back(std::make_shared<Layer>(name, std::move(root), camera));
}

Layer* LayerSet::FindLayer(const std::string& name) const
{
    for (const auto& layer : m_layers)
        if (layer->GetName() == name)
            return layer.get();
    return nullptr;
}

vexo::lib3d::node::Root* LayerSet::FindRoot(const std::string& name) const
{
    Layer* layer = FindLayer(name);
    return layer ? layer->GetRoot() : nullptr;
}

std::vector<vexo::lib3d::node::Node*> LayerSet::GetRoots() const
{
    // A layer without a root adds a null, so positions here match those of the layers.
    std::vector<vexo::lib3d::node::Node*> roots;
    for (const auto& layer : m_layers)
        roots.push_back(layer->GetRoot());
    return roots;
}

int LayerSet::FindLayerIndex(const vexo::lib3d::node::Node* root) const
{
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i]->GetRoot() == root)
            return static_cast<int>(i);
    return -1;
}

void LayerSet::SetVisibility(bool visible)
{
    for (const auto& layer : m_layers)
        if (vexo::lib3d::node::Root* root = layer->GetRoot())
            if (root->Visibility.Get() != visible)
                root->Visibility.Set(visible);
}

void LayerSet::PrepareRender(vexo::lib3d::hard::Hardware& hardware, vexo::lib3d::node::Camera* defaultCamera)
{
    for (const auto& layer : m_layers) {
        vexo::lib3d::node::Camera* camera = layer->GetCamera() ? layer->GetCamera() : defaultCamera;
        vexo::lib3d::hard::RenderList& list = layer->GetRenderList();
        if (camera && layer->GetRoot())
            camera->render(&hardware, list, layer->GetRoot());
        // Every list is reset first, and only the bottom one then gets the set's own value. A
        // clearing set of three layers ends as true, false, false; a later list that cleared would
        // wipe what the layers under it had drawn.
        list.clear_flag = false;
    }
    if (!m_layers.empty())
        m_layers.front()->GetRenderList().clear_flag = m_clears;
}

void LayerSet::Render(vexo::lib3d::hard::Hardware& hardware)
{
    for (const auto& layer : m_layers) {
        vexo::lib3d::hard::RenderList& list = layer->GetRenderList();
        hardware.render(list, &hardware);
        list.clear();
    }
}

} // namespace game
