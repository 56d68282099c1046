// The game file and the building of the run-time root from it.
#include "game/src/game_definition.h"

#include "game/src/controls/control_factory.h"
#include "game/src/debug_info.h"
#include "game/src/private/xml_file.h"
#include "game/src/resource_reference.h"
#include "game/src/root.h"
#include "game/src/services/text.h"
#include "game/src/text_service.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

namespace game {

namespace {

const char kPlace[] = "game::GameDefinition::CreateRoot";

// "Window": "Width" and "Height".
class WindowLoader : public vexo::xml::ObjectANSI {
public:
    // An attribute with another name or a value that does not parse answers false; a misspelt
    // "width" is refused, not skipped.
    bool OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value) override
    {
        if (name == "Width")
            return vexo::converter::ParseUnsigned(value, width);
        if (name == "Height")
            return vexo::converter::ParseUnsigned(value, height);
        return false;
    }

    // Zero stands for "not given": a missing attribute and an explicit "0" end in the same refusal
    // in GameDefinition::OnNode.
    unsigned width = 0;
    unsigned height = 0;
};

// "Cursor" (and the resources of "Debug"): the last "Resource" wins.
class ResourceListLoader : public vexo::xml::ObjectANSI {
public:
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override
    {
        if (name != "Resource")
            return false;
        ResourceReferenceDefinition reference;
        // The reference is read into a local first, so an entry that fails to parse leaves the
        // path of an earlier one in place.
        if (!provider.ParseObject(reference))
            return false;
        path = reference.path;
        return true;
    }

    vexo::filesystem::String path;
};

// "Debug": "Activate" and resources.
class DebugLoader : public ResourceListLoader {
public:
    bool OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value) override
    {
        return name == "Activate" && vexo::converter::ParseBool(value, activate);
    }

    bool activate = false;
};

} // namespace

// The control factory and the debug root exist from construction, because their getters hand out
// references and the game registers its classes before any file is read.
GameDefinition::GameDefinition()
    : m_controls(std::make_unique<controls::ControlFactory>()),
      m_debugRoot(std::make_unique<vexo::lib3d::node::Root>(vexo::Atom("Loading::Root")))
{}

GameDefinition::~GameDefinition()
{
    // Services and flow go first, while the selectors, back ends, control factory and debug root
    // still stand. Left to member order, the flow, declared before them, would go after them. Both
    // are already empty once CreateRoot has succeeded.
    m_services.clear();
    m_flow.reset();
}

TextServiceImpl* GameDefinition::GetTextService() const
{
    // Null before the first "Strings" element, and again after CreateRoot has emptied the map. The
    // downcast relies on OnNode storing nothing but a TextServiceImpl under this id.
    auto found = m_services.find(Service<services::Text>::GetTypeId());
    return found == m_services.end() ? nullptr : static_cast<TextServiceImpl*>(found->second.get());
}

bool GameDefinition::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    return name == "FontScaling" && vexo::converter::ParseFloat(value, m_fontScaling);
}

bool GameDefinition::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Window") {
        WindowLoader window;
        if (!provider.ParseObject(window))
            return false;
        // A zero size throws instead of answering false, so the caller gets this message. The
        // members are written only after the check, so a refused element leaves the former size.
        if (window.width == 0 || window.height == 0)
            throw vexo::Gluck("game::GameDefinition::OnNode",
                              "Screen node in game properties should specify both width and height");
        m_width = window.width;
        m_height = window.height;
        return true;
    }
    if (name == "ScreenFlow") {
        flow::FlowDefinition flow;
        if (!provider.ParseObject(flow))
            return false;
        m_flow = flow.TakeManager();
        return true;
    }
    if (name == "Strings") {
        // A second element reads its files into the service made by the first.
        StringsDefinition strings(GetTextService());
        if (!provider.ParseObject(strings))
            return false;
        // Ownership moves from the local pointer to the map. When no new service is handed over,
        // the entry made by the first element stays as it is.
        if (std::unique_ptr<TextServiceImpl> made = strings.TakeService())
            m_services[Service<services::Text>::GetTypeId()].reset(static_cast<services::Text*>(made.release()));
        return true;
    }
    if (name == "Cursor") {
        ResourceListLoader cursor;
        if (!provider.ParseObject(cursor))
            return false;
        // A "Cursor" element without a resource keeps the path an earlier element gave.
        if (!cursor.path.empty())
            m_cursor = cursor.path;
        return true;
    }
    if (name == "Debug") {
        DebugLoader debug;
        if (!provider.ParseObject(debug))
            return false;
        // The flag is taken from each "Debug" element read, the path only when one was given. A
        // second element without "Activate" therefore switches the overlay off but keeps the
        // earlier path.
        m_debug = debug.activate;
        if (!debug.path.empty())
            m_debugPath = debug.path;
        return true;
    }
    return false;
}

// Works once: services and flow are moved out into the root, so a second call throws for want of a
// flow.
std::unique_ptr<Root> GameDefinition::CreateRoot(GameApplication* application)
{
    // Refused before anything is built: a game without a flow shows nothing
    // and could never show anything.
    if (!m_flow)
        throw vexo::Gluck(kPlace, "Game file has no ScreenFlow element");
    auto root = std::make_unique<Root>(application);
    // The map gives up each service and is left with null pointers, which the clear below removes.
    for (auto& [id, service] : m_services)
        root->RegisterService(id, service.release());
    m_services.clear();
    // The services and the three registries must be in place before SetFlow, which already builds
    // screens that draw on them.
    root->SetBackendFactory(m_backends);
    root->SetSelectors(m_selectors);
    root->SetControlFactory(*m_controls);
    root->SetFlow(std::move(m_flow));
    root->SetFontScaling(m_fontScaling);
    if (!m_debug)
        return root;

    auto overlay = std::make_unique<DebugInfoManager>();
    // Loading and parsing are tested apart so that the error tells a resource that cannot be had
    // from one that cannot be read. A throw here destroys the root built so far, and the flow and
    // services with it.
    if (!vexo::resource::Manager::CreateResource(m_debugPath))
        throw vexo::GluckBadResource(kPlace, "Failed to load", m_debugPath);
    if (!detail::ReadSceneFile(*m_debugRoot, m_debugPath))
        throw vexo::GluckBadResource(kPlace, "Parse failed", m_debugPath);
    // Camera and text node belong to the tree under m_debugRoot, which stays with the definition.
    // The definition must therefore outlive the root that shows the overlay.
    overlay->camera = m_debugRoot->find_camera(vexo::Atom("Camera"));
    // The cast gives null when the node called "FPS" is not a text node.
    overlay->fps = dynamic_cast<vexo::lib3d::node::Text*>(m_debugRoot->find_child(vexo::Atom("FPS"), true));
    root->SetDebugOverlay(std::move(overlay));
    return root;
}

} // namespace game
