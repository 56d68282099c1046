#pragma once
// What screens and windows have in common: a default camera, the drawn
// layers and the control collection.
#include <memory>
#include <string>

#include "vexo/nocopy.h"

namespace vexo::lib3d::hard {
class Hardware;
}

namespace vexo::lib3d::node {
class Camera;
class Root;
} // namespace vexo::lib3d::node

namespace game {

class LayerSet;

namespace controls {
class ControlCollection;
}

class Panel : private vexo::Nocopy {
public:
    Panel();
    // The controls go first, then the layers with their roots.
    virtual ~Panel();

    // Takes ownership, deleting the previous collection.
    virtual void SetControls(std::unique_ptr<controls::ControlCollection> controls);
    // Each layer's camera (the default one for a layer without) walks its
    // root into the layer's list.
    virtual void PrepareRender(vexo::lib3d::hard::Hardware& hardware);
    // Draws and empties every layer's list, bottom first.
    virtual void Render(vexo::lib3d::hard::Hardware& hardware);

    // Takes ownership, deleting the previous set.
    void SetLayers(std::unique_ptr<LayerSet> layers);
    void SetDefaultCamera(vexo::lib3d::node::Camera* camera) { m_defaultCamera = camera; }
    vexo::lib3d::node::Camera* GetDefaultCamera() const { return m_defaultCamera; }
    // The root of the first layer of that name; null when there is none.
    vexo::lib3d::node::Root* FindNode(const std::string& layerName) const;

    LayerSet* GetLayers() const { return m_layers.get(); }
    // Where the panel was defined: a screen's file, a window's file and line
    // ("" when not known).
    const std::string& GetDefinedAt() const { return m_definedAt; }
    void SetDefinedAt(std::string where) { m_definedAt = std::move(where); }
    controls::ControlCollection* GetControlCollection() const { return m_controls.get(); }

protected:
    // Hands the collection over to the caller (for windows being closed).
    std::unique_ptr<controls::ControlCollection> TakeControls();

private:
    vexo::lib3d::node::Camera* m_defaultCamera = nullptr;
    std::string m_definedAt;
    std::unique_ptr<LayerSet> m_layers;
    std::unique_ptr<controls::ControlCollection> m_controls;
};

} // namespace game
