#pragma once
// The drawn layers of a screen or a window: each layer is a scene root drawn
// by one camera into a render list of its own.
//
// A layer set lists its layers bottom first. Only a screen's set clears the
// target (with its bottom layer); a window's set draws over what is there.
#include <memory>
#include <string>
#include <vector>

#include "vexo/nocopy.h"

namespace vexo::lib3d::hard {
class Hardware;
class RenderList;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {
class Camera;
class Node;
class Root;
} // namespace vexo::lib3d::node

namespace game {

class Layer : private vexo::Nocopy {
public:
    // Takes the root over and makes its visibility independent of any parent.
    Layer(const std::string& name, std::unique_ptr<vexo::lib3d::node::Root> root, vexo::lib3d::node::Camera* camera);
    ~Layer();

    const std::string& GetName() const { return m_name; }
    vexo::lib3d::node::Root* GetRoot() const { return m_root.get(); }
    // Null: the panel's default camera draws the layer.
    vexo::lib3d::node::Camera* GetCamera() const { return m_camera; }
    vexo::lib3d::hard::RenderList& GetRenderList() { return *m_list; }

private:
    std::unique_ptr<vexo::lib3d::hard::RenderList> m_list;
    std::string m_name;
    std::unique_ptr<vexo::lib3d::node::Root> m_root;
    vexo::lib3d::node::Camera* m_camera;
};

class LayerSet : private vexo::Nocopy {
public:
    explicit LayerSet(bool clears) : m_clears(clears) {}
    ~LayerSet();

    void AddLayer(const std::string& name, std::unique_ptr<vexo::lib3d::node::Root> root,
                  vexo::lib3d::node::Camera* camera);
    // The first layer of that name, or null.
    Layer* FindLayer(const std::string& name) const;
    // The root of the first layer of that name, or null.
    vexo::lib3d::node::Root* FindRoot(const std::string& name) const;
    std::vector<vexo::lib3d::node::Node*> GetRoots() const;
    // The position of the layer whose root is the node, or -1.
    int FindLayerIndex(const vexo::lib3d::node::Node* root) const;
    // Writes Visibility on every root where it differs.
    void SetVisibility(bool visible);

    // Each layer's camera (or the default camera) walks the layer's root into
    // its list; the bottom list clears only when the set clears. A layer
    // without any camera is left empty.
    void PrepareRender(vexo::lib3d::hard::Hardware& hardware, vexo::lib3d::node::Camera* defaultCamera);
    // Draws each list, bottom first, and empties it.
    void Render(vexo::lib3d::hard::Hardware& hardware);

    bool Clears() const { return m_clears; }
    const std::vector<std::shared_ptr<Layer>>& GetLayers() const { return m_layers; }

private:
    std::vector<std::shared_ptr<Layer>> m_layers;
    bool m_clears;
};

} // namespace game
