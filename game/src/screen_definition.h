#pragma once
// Screen files and the definitions read from them.
//
//   <Screen BackendClass="MenuScreen">
//     <Scene Size="1024 768">
//       <Cameras>
//         <Resource Path="data/default.camera"/>             (registered as "Default")
//         <Resource Path="data/hud.camera" Name="Hud"/>
//       </Cameras>
//       <Resource Path="data/menu.scene"/>                     (the layer "Default")
//       <Layers><Layer Name="Hud" Scene="data/hud.scene" Camera="Hud"/></Layers>
//     </Scene>
//     <Controls> ... </Controls>
//     <Properties> ... </Properties>
//     <Windows> ... </Windows>
//   </Screen>
//
// A camera file has the root "Camera" and one camera node element of a
// registered node type ("CameraParallel" with "Width" and "Height"). Names
// are matched exactly; any element or attribute not listed fails the load.
// Layers are drawn in list order, bottom first; a "Default" layer given
// again without a scene moves to the top with its new camera, and with a
// scene replaces the earlier one (at the top). A second camera under one
// name is dropped. A file the XML reader cannot read at all fails like one
// that a loader refuses. Errors:
//   "game::ScreenReferenceDefinition::CreateScreen": "load() failed" (the screen file)
//   "game::SceneLoader::LoadRoot": "load() failed" (a layer's scene file)
//   "game::CameraDefinition::OnNode": "load() failed" (a camera file that
//       does not parse or holds no camera)
//   "game::ScreenDefinition::OnNode": "Cannot load controls if a root screen node isn't defined"
//   "game::ScreenDefinition::OnEndNode": "Unable to create screen backend class named "N""
//   "game::ScreenDefinition::CreateScreen": "Unable to construct screen without a root node.
//       Maybe you've double-called CreateScreen?", "Unable to construct screen layer without
//       a camera.", "ScreenBackend of LoadingScreen is not LoadingScreenBackend"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/src/screen_backend.h"
#include "vexo/filesystem/string.h"
#include "vexo/math/vector.h"
#include "vexo/xml/object.h"

namespace vexo::lib3d::node {
class Camera;
class Root;
} // namespace vexo::lib3d::node

namespace game {

class BaseScreen;
class Properties;
class Root;
class ScreenWindows;

namespace controls {
class ControlFactory;
class DefaultControlCollection;
} // namespace controls

// Camera nodes by name, owned.
using CameraMap = std::map<std::string, std::unique_ptr<vexo::lib3d::node::Camera>>;

// One loaded layer: its name, its root (until a screen takes it) and the
// name of the camera that draws it.
struct LayerRoot {
    LayerRoot(std::string n, std::unique_ptr<vexo::lib3d::node::Root> r, std::string c);
    ~LayerRoot();

    std::string name;
    std::unique_ptr<vexo::lib3d::node::Root> root;
    std::string camera;
};

// A "Layer" element.
struct LayerDefinition {
    vexo::filesystem::String scene;
    std::string name;
    std::string camera;
    int line = 0; // of its element, for a refusal
};

// "Layer": "Name", "Scene", "Camera".
class LayerLoader : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    LayerDefinition layer;
};

// "Layers": "Layer" children only.
class LayersLoader : public vexo::xml::ObjectANSI {
public:
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    std::vector<LayerDefinition> layers;
};

// Camera files name further camera files through "Resource"; nested deeper
// than this they fail to load (a file that names itself would never end).
inline constexpr int kMaxCameraFileDepth = 16;

// A "Cameras" or "Camera" element of a scene, or a camera file's root.
class CameraDefinition : public vexo::xml::ObjectANSI {
public:
    // `depth`: how many camera files this one is read inside.
    explicit CameraDefinition(int depth = 0);
    ~CameraDefinition() override;

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    // The registered cameras (first name wins).
    CameraMap cameras;
    // The last camera node element read.
    std::unique_ptr<vexo::lib3d::node::Camera> camera;
    // A parallel camera without a size (a width or height of 0 or less, which
    // would show nothing): its line and what is wrong, "" for none. The
    // camera file is refused with them.
    int faultLine = 0;
    std::string fault;

private:
    int m_depth;
};

class ScreenDefinition;

// "Scene": layers and cameras, handed to the screen definition at its end.
class SceneLoader : public vexo::xml::ObjectANSI {
public:
    explicit SceneLoader(ScreenDefinition& screen);
    ~SceneLoader() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnEndNode(vexo::xml::Provider& provider) override;

    // Adds one layer root (see the file comment for "Default").
    void LoadRoot(const vexo::filesystem::String& path, const std::string& name, const std::string& camera);

    const std::vector<std::shared_ptr<LayerRoot>>& GetRoots() const { return m_roots; }

private:
    ScreenDefinition& m_screen;
    vexo::filesystem::String m_scenePath;
    std::vector<std::shared_ptr<LayerRoot>> m_roots;
    // The line of each layer's element, by the layer's name.
    std::map<std::string, int> m_layerLines;
    CameraMap m_cameras;
    vexo::math::Vector2<float> m_size{0.0f, 0.0f};
};

class ScreenDefinition : public vexo::xml::ObjectANSI {
public:
    // The back-end registry is copied; the control-type registry is used
    // while the definition lives.
    ScreenDefinition(const ScreenBackendFactory& backends, controls::ControlFactory* controlFactory);
    ~ScreenDefinition() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnEndNode(vexo::xml::Provider& provider) override;

    // Moves everything into a new screen (a LoadingScreen when loading), so a
    // definition serves one screen.
    std::unique_ptr<BaseScreen> CreateScreen(Root& root, bool loading);

    const std::vector<std::shared_ptr<LayerRoot>>& GetRoots() const { return m_roots; }
    const CameraMap& GetCameras() const { return m_cameras; }
    const vexo::math::Vector2<float>& GetSize() const { return m_size; }

private:
    friend class SceneLoader;

    std::vector<std::shared_ptr<LayerRoot>> m_roots;
    CameraMap m_cameras;
    std::unique_ptr<Properties> m_properties;
    std::unique_ptr<ScreenBackend> m_backend;
    std::unique_ptr<ScreenWindows> m_windows;
    int m_windowsLine = 0; // of the "Windows" element, for a refusal
    std::unique_ptr<controls::DefaultControlCollection> m_controls;
    ScreenBackendFactory m_backends;
    controls::ControlFactory* m_controlFactory;
    std::string m_backendClass;
    vexo::math::Vector2<float> m_size{0.0f, 0.0f};
};

// The "Screen" element of a flow entry, and the reading of screen files.
class ScreenReferenceDefinition : public vexo::xml::ObjectANSI {
public:
    using Creator = std::function<std::unique_ptr<BaseScreen>(Root& root)>;

    // Reads the screen file (root "Screen") and builds its screen.
    static std::unique_ptr<BaseScreen> CreateScreen(Root& root, const std::string& path, bool loading);

    // "Resource" only; its "Path" becomes the creator (a later one replaces it).
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    Creator creator;
};

} // namespace game
