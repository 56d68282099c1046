// Window definitions: reading "Windows" and "ExternalWindow", loading the
// window's layers and controls.
#include "game/src/windows/window_definition.h"

#include "game/src/controls/control_collection.h"
#include "game/src/controls/control_collection_loader.h"
#include "game/src/layer.h"
#include "game/src/private/xml_file.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/xml/stream.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

namespace game {

namespace windows {

// Turns the window elements of a screen file into definitions, and definitions into layers and
// controls. ScreenWindows parses each child element into a WindowDefinition and stores it under
// its name. Attributes and layer entries are only recorded while parsing; scenes are read at the
// end of the element when precached, otherwise at each opening. To open a window, CreateLayers
// comes first and CreateControls then works on the set it returned.
WindowDefinition::WindowDefinition(controls::ControlFactory* controlFactory) : m_controlFactory(controlFactory) {}

WindowDefinition::~WindowDefinition() = default;

// Returning false refuses the attribute. The converters' results are passed straight on, so a
// value they cannot parse is refused just like an unknown name.
bool WindowDefinition::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Name") {
        m_name = value;
        return true;
    }
    if (name == "Scene") {
        m_scene = vexo::filesystem::String(value);
        return true;
    }
    if (name == "Controls") {
        m_controls = vexo::filesystem::String(value);
        return true;
    }
    if (name == "Size")
        return vexo::converter::ParseVector2(value, m_size);
    if (name == "Precached")
        return vexo::converter::ParseBool(value, m_precached);
    if (name == "AlignToCamera")
        return vexo::converter::ParseBool(value, m_alignToCamera);
    if (name == "Camera") {
        m_cameraName = value;
        return true;
    }
    return false;
}

bool WindowDefinition::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "Layers")
        return false;
    LayersLoader loader;
    if (!provider.ParseObject(loader))
        return false;
    // Assigned, not appended: a second "Layers" element would replace the entries of the first.
    m_layers = std::move(loader.layers);
    return true;
}

// Loading waits for the end of the element because it needs the size, scene, camera and layers,
// which may be written in any order.
bool WindowDefinition::OnEndNode(vexo::xml::Provider& provider)
{
    m_definedAt = vexo::xml::WhereNow(provider);
    if (m_precached)
        LoadLayers();
    return true;
}

std::unique_ptr<vexo::lib3d::node::Root> WindowDefinition::LoadNode(const vexo::filesystem::String& scene)
{
    auto root = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom("WindowRoot"));
    root->set_visibility_root(true);
    // Copies of this root start hidden too; WindowBase::Update shows the layers when the window
    // appears.
    root->Visibility.Set(false);
    // Only x is tested. The initial -1 leaves the root's size alone, so that WindowBase::Update
    // can fit a root without width to the camera.
    if (m_size.x > 0.0f)
        root->set_size(m_size);
    if (!scene.empty()) {
        // The resource serves only to check that the path can be opened and is released at once;
        // ReadSceneFile does the reading.
        auto sceneRes = vexo::resource::Manager::CreateResource(scene);
        VEXO_ASSERT(sceneRes.get());
        sceneRes.reset();
        if (!detail::ReadSceneFile(*root, scene))
            throw vexo::GluckBadResource("game::windows::WindowDefinition::LoadNode",
                                         vexo::xml::RefusalText(scene.str(), "load() failed"), scene);
    }
    return root;
}

// Starts from an empty list, so repeated calls do not pile up layers. With "Shade" and a "Default"
// without a scene listed, the result is those two in that order, the second filled from m_scene.
void WindowDefinition::LoadLayers()
{
    m_loaded.clear();
    bool hasDefault = false;
    for (const LayerDefinition& layer : m_layers) {
        const bool isDefault = layer.name == "Default";
        hasDefault = hasDefault || isDefault;
        // Only "Default" falls back to the window's scene; another layer without a scene gets an
        // empty root.
        auto root = LoadNode(isDefault && layer.scene.empty() ? m_scene : layer.scene);
        m_loaded.push_back(std::make_unique<LayerRoot>(layer.name, std::move(root),
                                                       layer.camera.empty() ? m_cameraName : layer.camera));
    }
    if (!hasDefault)
        m_loaded.push_back(std::make_unique<LayerRoot>("Default", LoadNode(m_scene), m_cameraName));
}

std::unique_ptr<LayerSet> WindowDefinition::CreateLayers(const CameraMap& cameras,
                                                         vexo::lib3d::node::Camera* windowCamera)
{
    // Without precaching the scenes are read here at every opening, and the loaded roots are
    // dropped again once copied.
    if (!m_precached)
        LoadLayers();
    auto set = std::make_unique<LayerSet>(false);
    for (const auto& loaded : m_loaded) {
        // A layer camera missing from the map falls back to the window's camera, which may itself
        // be null when Show did not find its name.
        auto found = cameras.find(loaded->camera);
        vexo::lib3d::node::Camera* camera = found != cameras.end() ? found->second.get() : windowCamera;
        // Each opening gets its own copy, so what a window does to its nodes does not reach the
        // loaded root or a later opening.
        std::unique_ptr<vexo::lib3d::node::Root> copy(static_cast<vexo::lib3d::node::Root*>(loaded->root->duplicate()));
        set->AddLayer(loaded->name, std::move(copy), camera);
    }
    if (!m_precached)
        m_loaded.clear();
    return set;
}

std::unique_ptr<controls::ControlCollection> WindowDefinition::CreateControls(LayerSet* manager)
{
    VEXO_ASSERT(manager);
    auto controlsRes = vexo::resource::Manager::CreateResource(m_controls);
    VEXO_ASSERT(controlsRes.get());
    controlsRes.reset();
    controls::ControlCollectionLoader loader;
    // Roots and factory are handed over before the parse, which builds the collection from them.
    loader.SetRoots(manager->GetRoots());
    loader.SetControlFactory(m_controlFactory);
    if (!detail::ParseFile(m_controls, loader.GetLoader(), "Controls"))
        throw vexo::GluckBadResource("game::windows::WindowDefinition::CreateControls",
                                     vexo::xml::RefusalText(m_controls.str(), "load() failed"), m_controls);
    std::unique_ptr<controls::DefaultControlCollection> collection = loader.ReleaseCollection();
    collection->SetDefinedAt(m_controls.str());
    return collection;
}

} // namespace windows

ScreenWindows::ScreenWindows(controls::ControlFactory* controlFactory) : m_controlFactory(controlFactory) {}

ScreenWindows::~ScreenWindows() = default;

bool ScreenWindows::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name != "Camera")
        return false;
    m_defaultCamera = value;
    return true;
}

bool ScreenWindows::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "ExternalWindow")
        return false;
    auto definition = std::make_unique<windows::WindowDefinition>(m_controlFactory);
    if (!provider.ParseObject(*definition))
        return false;
    // The name is known only after the element is parsed, so a precached duplicate has already
    // read its scenes when it is refused. Two windows without a name collide here as well.
    if (m_entries.count(definition->GetName())) {
        // Named with its line for whoever reads the refusal (the content
        // check); the load fails as an engine assertion.
        vexo::xml::Refuse(provider, "<ExternalWindow> \"" + definition->GetName() +
                                        "\" is named twice: two windows of one name (iter == pr->entries.end())");
        vexo::AssertionFailed("iter == pr->entries.end()", __FILE__);
    }
    // Moving the unique_ptr does not move the definition itself, so the name reference stays valid
    // while the key is copied from it.
    m_entries.emplace(definition->GetName(), std::move(definition));
    return true;
}

// The match is exact. The reference stays valid as long as this object, since entries are added
// but not removed.
windows::WindowDefinition& ScreenWindows::Get(const std::string& name)
{
    auto found = m_entries.find(name);
    if (found == m_entries.end())
        vexo::AssertionFailed("iter != pr->entries.end()", __FILE__);
    return *found->second;
}

} // namespace game
