// Screen files: the loaders of "Screen", "Scene", "Layers", camera
// definitions, and the building of a screen from a definition.
#include "game/src/screen_definition.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/src/controls/control_collection.h"
#include "game/src/controls/control_collection_loader.h"
#include "game/src/layer.h"
#include "game/src/private/xml_file.h"
#include "game/src/properties.h"
#include "game/src/resource_reference.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/windows/window_definition.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/camera_parallel.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace game {

namespace {

// Serves both as a layer name and as a camera name, and stands in wherever a file leaves the
// camera name empty.
const std::string kDefault = "Default";

// The line of the element the reader hands out, 0 when not known.
int LineOf(vexo::xml::Provider& provider)
{
    const auto* reader = dynamic_cast<const vexo::xml::StreamXmlReader*>(&provider);
    return reader ? reader->GetLine() : 0;
}

} // namespace

LayerRoot::LayerRoot(std::string n, std::unique_ptr<vexo::lib3d::node::Root> r, std::string c)
    : name(std::move(n)), root(std::move(r)), camera(std::move(c))
{}

LayerRoot::~LayerRoot() = default;

// An attribute not listed here is reported as unhandled by returning false. The values are stored
// unchecked; the scene is read and the camera name checked later by SceneLoader.
bool LayerLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Name")
        layer.name = value;
    else if (name == "Scene")
        layer.scene = vexo::filesystem::String(value);
    else if (name == "Camera")
        layer.camera = value;
    else
        return false;
    return true;
}

bool LayersLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "Layer")
        return false;
    // Taken before ParseObject, which moves the reader on past the element.
    const int line = LineOf(provider);
    LayerLoader loader;
    if (!provider.ParseObject(loader))
        return false;
    loader.layer.line = line;
    layers.push_back(loader.layer);
    return true;
}

CameraDefinition::CameraDefinition(int depth) : m_depth(depth) {}

CameraDefinition::~CameraDefinition() = default;

// Handles two forms: a "Resource" that names a camera file, whose camera goes into the cameras map
// under a name, and a camera element itself, which goes into the single camera member. Reading a
// file uses a second CameraDefinition, so the first form relies on the second.
bool CameraDefinition::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Resource") {
        ResourceReferenceDefinition reference;
        if (!provider.ParseObject(reference))
            return false;
        CameraDefinition file(m_depth + 1);
        // A file without a camera fails like one that does not parse.
        const bool read = m_depth < kMaxCameraFileDepth && detail::ParseFile(reference.path, file, "Camera");
        // The nested definition knows only the line and the text of its fault, so the file's path
        // is added here. This comes before the general failure, which would hide the reason.
        if (!file.fault.empty())
            throw vexo::GluckBadResource("game::CameraDefinition::OnNode",
                                         reference.path.str() + ":" + std::to_string(file.faultLine) + ": " + file.fault,
                                         reference.path);
        // The file must make a camera of its own; entries in its cameras map are not taken over.
        if (!read || !file.camera)
            throw vexo::GluckBadResource("game::CameraDefinition::OnNode",
                                         vexo::xml::RefusalText(reference.path.str(), "load() failed"), reference.path);
        const std::string cameraName = reference.name.empty() ? kDefault : reference.name;
        // The first camera of a name wins; a later one is read and then dropped. The node's Name
        // is set to match its key in the map.
        if (!cameras.count(cameraName)) {
            file.camera->Name.Set(vexo::Atom(cameraName));
            cameras.emplace(cameraName, std::move(file.camera));
        }
        return true;
    }
    // A camera node element: a registered node type that makes a camera.
    std::unique_ptr<vexo::lib3d::node::Node> node(
        vexo::lib3d::node::CreateByName(nullptr, vexo::Atom(name), vexo::Atom("Camera")));
    // node keeps ownership until release below, so each early return frees the camera. The cast
    // also gives null when no node was created, which covers unknown element names.
    auto* made = dynamic_cast<vexo::lib3d::node::Camera*>(node.get());
    if (!made)
        return false;
    const auto* reader = dynamic_cast<const vexo::xml::StreamXmlReader*>(&provider);
    const int line = reader ? reader->GetLine() : 0;
    if (!provider.ParseObject(*made))
        return false;
    if (const auto* parallel = dynamic_cast<const vexo::lib3d::node::CameraParallel*>(made))
        for (const auto& [size, attribute] : {std::pair{parallel->Width.Get(), "Width"}, {parallel->Height.Get(), "Height"}})
            if (!(size > 0.0f)) {
                faultLine = line;
                fault = "<" + name + "> " + attribute + " " + vexo::converter::ToString(size) +
                        " is no size (allowed: a number above 0)";
                return false;
            }
    // Ownership passes from node to camera without a copy. A further camera element replaces the
    // one held so far.
    node.release();
    camera.reset(made);
    return true;
}

SceneLoader::SceneLoader(ScreenDefinition& screen) : m_screen(screen) {}

SceneLoader::~SceneLoader() = default;

bool SceneLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    // Accepted so that the attribute does not fail the parse, but its value is not used.
    if (name == "RootName")
        return true;
    if (name == "Size")
        return vexo::converter::ParseVector2(value, m_size);
    return false;
}

bool SceneLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Cameras" || name == "Camera") {
        CameraDefinition definition;
        if (!provider.ParseObject(definition))
            return false;
        // A name already taken keeps its first camera, also across several camera elements of the
        // scene.
        for (auto& [cameraName, camera] : definition.cameras)
            m_cameras.try_emplace(cameraName, std::move(camera));
        return true;
    }
    if (name == "Resource") {
        const int line = LineOf(provider);
        ResourceReferenceDefinition reference;
        if (!provider.ParseObject(reference))
            return false;
        m_scenePath = reference.path;
        // The short form of a scene: a single file becomes the "Default" layer seen through the
        // "Default" camera.
        LoadRoot(reference.path, kDefault, kDefault);
        m_layerLines[kDefault] = line;
        return true;
    }
    if (name == "Layers") {
        LayersLoader loader;
        if (!provider.ParseObject(loader))
            return false;
        for (const LayerDefinition& layer : loader.layers) {
            LoadRoot(layer.scene, layer.name, layer.camera);
            // Keyed by layer name for the refusal in OnEndNode, so of layers that share a name the
            // last line is kept.
            m_layerLines[layer.name] = layer.line;
        }
        return true;
    }
    return false;
}

// Everything is gathered in the loader and handed to the screen only once each layer's camera has
// been found, so a refused scene leaves the screen definition as it was.
bool SceneLoader::OnEndNode(vexo::xml::Provider&)
{
    // Each layer's camera is one the screen defines: a name that leads
    // nowhere is refused at the layer's line, not when the screen is built.
    for (const auto& layer : m_roots) {
        // Cameras of an earlier scene element of the same screen count too, since they remain in
        // the screen's map.
        if (m_cameras.count(layer->camera) || m_screen.m_cameras.count(layer->camera))
            continue;
        std::string allowed;
        // Lists the names from both maps for the message, for example "Default, Top".
        for (const CameraMap* cameras : {&m_cameras, &m_screen.m_cameras})
            for (const auto& [cameraName, camera] : *cameras)
                allowed += (allowed.empty() ? "" : ", ") + cameraName;
        const auto line = m_layerLines.find(layer->name);
        vexo::xml::RefuseAt(line == m_layerLines.end() ? 0 : line->second,
                            "<Layer> \"" + layer->name + "\": Camera \"" + layer->camera +
                                "\" is no camera of the screen (allowed: " + (allowed.empty() ? "none" : allowed) +
                                ")");
        return false;
    }
    // The roots replace those of an earlier scene, while the cameras are merged and the first of a
    // name stays.
    m_screen.m_roots = std::move(m_roots);
    for (auto& [name, camera] : m_cameras)
        m_screen.m_cameras.try_emplace(name, std::move(camera));
    m_cameras.clear();
    m_screen.m_size = m_size;
    return true;
}

// Adds a layer at the end of m_roots, whose order becomes the order of the screen's layers. Only
// the name "Default" is kept unique; other names may occur more than once.
void SceneLoader::LoadRoot(const vexo::filesystem::String& path, const std::string& name, const std::string& camera)
{
    const std::string cameraName = camera.empty() ? kDefault : camera;
    if (name == kDefault) {
        auto found =
            std::find_if(m_roots.begin(), m_roots.end(), [](const auto& root) { return root->name == kDefault; });
        if (found != m_roots.end()) {
            std::shared_ptr<LayerRoot> existing = *found;
            m_roots.erase(found);
            // Without a path the existing "Default" root is kept and only moves to the end with
            // its new camera. After a "Resource", the layers Back, Default (no scene) and Front
            // thus give the order Back, Default, Front. With a path the old root is dropped and a
            // new one is read.
            if (path.empty()) {
                existing->camera = cameraName;
                m_roots.push_back(existing);
                return;
            }
        }
    }
    auto root = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom(name));
    // An empty path is allowed and gives a layer with an empty root.
    if (!path.empty() && !detail::ReadSceneFile(*root, path))
        throw vexo::GluckBadResource("game::SceneLoader::LoadRoot", vexo::xml::RefusalText(path.str(), "load() failed"),
                                     path);
    m_roots.push_back(std::make_shared<LayerRoot>(name, std::move(root), cameraName));
}

ScreenDefinition::ScreenDefinition(const ScreenBackendFactory& backends, controls::ControlFactory* controlFactory)
    : m_backends(backends), m_controlFactory(controlFactory)
{}

ScreenDefinition::~ScreenDefinition() = default;

bool ScreenDefinition::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name != "BackendClass")
        return false;
    // Only the name is kept here; the back end is created in OnEndNode, when the rest of the file
    // has been read.
    m_backendClass = value;
    return true;
}

bool ScreenDefinition::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Scene") {
        // The loader writes its roots, cameras and size into this definition when its element
        // ends.
        SceneLoader loader(*this);
        return provider.ParseObject(loader);
    }
    if (name == "Controls") {
        // Controls are bound to the scene's roots while they are read, so the scene must come
        // first in the file.
        if (m_roots.empty())
            throw vexo::Gluck("game::ScreenDefinition::OnNode",
                              "Cannot load controls if a root screen node isn't defined");
        controls::ControlCollectionLoader loader;
        controls::SceneRoots roots;
        for (const auto& layer : m_roots)
            roots.push_back(layer->root.get());
        // These are raw pointers. CreateScreen later moves the owning pointers into the layers,
        // which leaves the nodes at the same addresses, so they stay valid.
        loader.SetRoots(roots);
        loader.SetControlFactory(m_controlFactory);
        // Noted before the parse moves the reader on; used only if the collection has not recorded
        // a place of its own.
        const std::string where = vexo::xml::WhereNow(provider);
        if (!provider.ParseObject(loader.GetLoader()))
            return false;
        m_controls = loader.ReleaseCollection();
        if (m_controls->GetDefinedAt().empty())
            m_controls->SetDefinedAt(where);
        return true;
    }
    if (name == "Properties") {
        auto properties = std::make_unique<Properties>();
        if (!provider.ParseObject(*properties))
            return false;
        m_properties = std::move(properties);
        return true;
    }
    if (name == "Windows") {
        controls::ControlFactory* controlFactory = m_controlFactory;
        VEXO_ASSERT(controlFactory);
        // Kept for OnEndNode, where a wrong camera name is reported at this line.
        m_windowsLine = LineOf(provider);
        auto windows = std::make_unique<ScreenWindows>(controlFactory);
        if (!provider.ParseObject(*windows))
            return false;
        m_windows = std::move(windows);
        return true;
    }
    return false;
}

bool ScreenDefinition::OnEndNode(vexo::xml::Provider&)
{
    // The windows' camera is one the screen defines: a name that leads
    // nowhere leaves the windows without one; refused at its line.
    if (m_windows && !m_cameras.empty() && !m_cameras.count(m_windows->GetDefaultCameraName())) {
        std::string allowed;
        for (const auto& [cameraName, camera] : m_cameras)
            allowed += (allowed.empty() ? "" : ", ") + cameraName;
        vexo::xml::RefuseAt(m_windowsLine, "<Windows>: Camera \"" + m_windows->GetDefaultCameraName() +
                                               "\" is no camera of the screen (allowed: " +
                                               (allowed.empty() ? "none" : allowed) + ")");
        return false;
    }
    // A back end is optional; without a class name the screen is built with none.
    if (m_backendClass.empty())
        return true;
    m_backend.reset(m_backends.CreateBackend(m_backendClass));
    if (!m_backend)
        throw vexo::Gluck("game::ScreenDefinition::OnEndNode",
                          "Unable to create screen backend class named \"" + m_backendClass + "\"");
    return true;
}

// Moves the parts out of the definition, so it works once: the roots are cleared and a second call
// throws at the check below.
std::unique_ptr<BaseScreen> ScreenDefinition::CreateScreen(Root& root, bool loading)
{
    if (m_roots.empty())
        throw vexo::Gluck("game::ScreenDefinition::CreateScreen",
                          "Unable to construct screen without a root node. Maybe you've double-called CreateScreen?");
    auto layers = std::make_unique<LayerSet>(true);
    for (const auto& layer : m_roots) {
        auto found = m_cameras.find(layer->camera);
        if (found == m_cameras.end())
            throw vexo::Gluck("game::ScreenDefinition::CreateScreen",
                              "Unable to construct screen layer without a camera.");
        // The layer gets a raw pointer. The owning pointer moves into the screen with the map
        // below, and the camera itself stays where it is.
        vexo::lib3d::node::Camera* camera = found->second.get();
        std::unique_ptr<vexo::lib3d::node::Root> node = std::move(layer->root);
        vexo::math::Vector2<float> size = m_size;
        // Only a size of zero length falls back to the camera's bounds: with 0 x 0 and bounds of
        // 800 x 600 the root gets 800 x 600, while 1024 x 0 is used as it stands.
        if (std::sqrt(size.x * size.x + size.y * size.y) == 0.0f) {
            const vexo::math::Rect<float> bounds = camera->GetBounds();
            size = vexo::math::Vector2<float>(bounds.width, bounds.height);
        }
        if (node)
            node->set_size(size);
        layers->AddLayer(layer->name, std::move(node), camera);
    }
    m_roots.clear();

    std::unique_ptr<BaseScreen> screen;
    if (loading)
        screen = std::make_unique<LoadingScreen>(root);
    else
        screen = std::make_unique<Screen>(root);
    // Layers go first, because SetControls and the window manager's rebuild both read them.
    screen->SetLayers(std::move(layers));
    auto defaultCamera = m_cameras.find(kDefault);
    // Looked up before the map is moved away on the next step; the pointer stays good because the
    // screen then owns the camera.
    screen->SetDefaultCamera(defaultCamera == m_cameras.end() ? nullptr : defaultCamera->second.get());
    // Must come before SetWindows, which looks up the windows' default camera by name.
    screen->SetCameras(std::move(m_cameras));
    // A moved-from map is valid but its content is unspecified, so it is emptied explicitly.
    m_cameras.clear();
    if (m_properties)
        screen->SetProperties(std::move(m_properties));
    if (m_controls)
        screen->SetControls(std::move(m_controls));
    if (m_windows)
        screen->SetWindows(std::move(m_windows));
    // Comes last, so the back end receives its site when layers, cameras, controls and windows are
    // in place.
    if (m_backend)
        screen->SetBackend(std::move(m_backend));
    return screen;
}

// Reads the file anew on each call and builds from a fresh definition, so the single use of
// CreateScreen there is no limit here. A file that does not parse throws.
std::unique_ptr<BaseScreen> ScreenReferenceDefinition::CreateScreen(Root& root, const std::string& path, bool loading)
{
    ScreenDefinition definition(root.GetBackendFactory(), &root.GetControlFactory());
    const vexo::filesystem::String resource(path);
    if (!detail::ParseFile(resource, definition, "Screen"))
        throw vexo::GluckBadResource("game::ScreenReferenceDefinition::CreateScreen",
                                     vexo::xml::RefusalText(resource.str(), "load() failed"), resource);
    std::unique_ptr<BaseScreen> screen = definition.CreateScreen(root, loading);
    screen->SetDefinedAt(resource.str());
    return screen;
}

bool ScreenReferenceDefinition::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "Resource")
        return false;
    ResourceReferenceDefinition reference;
    if (!provider.ParseObject(reference))
        return false;
    const std::string path = reference.path.str();
    // Only the path is captured, by value, as the parsed reference ends with this call. The screen
    // file is opened when creator runs, so a bad file shows up then and not here.
    creator = [path](Root& root) { return CreateScreen(root, path, false); };
    return true;
}

} // namespace game
