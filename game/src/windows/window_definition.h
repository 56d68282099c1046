#pragma once
// Window definitions: the "Windows" element of a screen file.
//
//   <Windows Camera="Default">
//     <ExternalWindow Name="PauseWindow" Scene="data/pause.scene"
//                     Controls="data/pause.controls" Size="400 300"
//                     Precached="true" AlignToCamera="true" Camera="Hud">
//       <Layers><Layer Name="Shade" Scene="data/shade.scene"/></Layers>
//     </ExternalWindow>
//   </Windows>
//
// A window shows the definition named as the window object. Its layers are
// those of "Layers" plus, when none is named "Default", a "Default" layer
// from "Scene" on top; a "Default" layer without a scene takes "Scene". A
// layer without a camera name takes the window's camera. A precached window
// reads its scenes once, with the screen file; every opening shows fresh
// deep copies. Any other attribute or element fails the load; so does a name
// given twice (the assertion "iter == pr->entries.end()").
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/src/screen_definition.h"
#include "vexo/filesystem/string.h"
#include "vexo/math/vector.h"
#include "vexo/xml/object.h"

namespace game {

class LayerSet;

namespace controls {
class ControlCollection;
class ControlFactory;
} // namespace controls

namespace windows {

class WindowDefinition : public vexo::xml::ObjectANSI {
public:
    explicit WindowDefinition(controls::ControlFactory* controlFactory);
    ~WindowDefinition() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnEndNode(vexo::xml::Provider& provider) override;

    // A new root "WindowRoot", hidden, sized when the size is set, filled
    // from the scene file when the path is not empty.
    std::unique_ptr<vexo::lib3d::node::Root> LoadNode(const vexo::filesystem::String& scene);
    // Fills the loaded layer roots.
    void LoadLayers();
    // The window's layers (no clearing), copies of the loaded roots.
    std::unique_ptr<LayerSet> CreateLayers(const CameraMap& cameras, vexo::lib3d::node::Camera* windowCamera);
    // The window's controls over the set's roots.
    std::unique_ptr<controls::ControlCollection> CreateControls(LayerSet* manager);

    const std::string& GetName() const { return m_name; }
    // The file and line of the window's element.
    const std::string& GetDefinedAt() const { return m_definedAt; }
    const std::string& GetCameraName() const { return m_cameraName; }
    bool IsPrecached() const { return m_precached; }
    bool AlignsToCamera() const { return m_alignToCamera; }
    const std::vector<std::unique_ptr<LayerRoot>>& GetLoadedRoots() const { return m_loaded; }

private:
    std::string m_name;
    std::string m_definedAt;
    vexo::filesystem::String m_scene;
    vexo::filesystem::String m_controls;
    controls::ControlFactory* m_controlFactory;
    bool m_precached = false;
    std::vector<std::unique_ptr<LayerRoot>> m_loaded;
    std::vector<LayerDefinition> m_layers;
    bool m_alignToCamera = false;
    std::string m_cameraName;
    vexo::math::Vector2<float> m_size{-1.0f, -1.0f};
};

} // namespace windows

class ScreenWindows : public vexo::xml::ObjectANSI {
public:
    explicit ScreenWindows(controls::ControlFactory* controlFactory);
    ~ScreenWindows() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    // The definition of that name; a name without one fails the assertion
    // "iter != pr->entries.end()".
    windows::WindowDefinition& Get(const std::string& name);
    const std::string& GetDefaultCameraName() const { return m_defaultCamera; }
    std::size_t GetCount() const { return m_entries.size(); }

private:
    std::map<std::string, std::unique_ptr<windows::WindowDefinition>> m_entries;
    controls::ControlFactory* m_controlFactory;
    std::string m_defaultCamera = "Default";
};

} // namespace game
