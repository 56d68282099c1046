/*
 * Parses a settings document into a temporary property container, copies the one flag the engine
 * uses, and publishes the object through a plain pointer. That pointer does not own the object, so
 * whoever creates the settings keeps them alive.
 */
#include "vexo/settings.h"

#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/properties/properties_loader.h"
#include "vexo/properties/property_container.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace vexo {

namespace {

const Settings* g_current = nullptr;

} // namespace

Settings::Settings()
{
    g_current = this;
}

Settings::Settings(const std::string& fileName)
{
    properties::PropertyContainer container;
    properties::PropertiesLoader loader(container);
    xml::Root root(loader, "Settings");
    xml::StreamResource stream(resource::Manager::CreateResource(filesystem::String(fileName)));
    bool parsed = false;
    try {
        parsed = stream.Parse(root);
    } catch (const GluckBadResource&) {
        // Leaves with its own reason, bypassing the description built below.
        throw;
    } catch (const Gluck&) {
        // A document that the XML library refuses is a settings file that does not load.
        parsed = false;
    }
    if (!parsed) {
        // What the reader refused, at its line, after the settings' own words.
        xml::ClaimRefusal(fileName);
        std::string description = "Failed to load Global Settings";
        if (!xml::LastRefusal().what.empty())
            description += ": " + xml::RefusalText(fileName, description);
        throw GluckBadResource("vexo::Settings::Settings", description, fileName);
    }

    // Without such a Bool property the flag keeps its default, false.
    if (auto* force = container.FindPropertyAs<bool>(Atom("ForceFiltration")))
        ForceFiltration = force->Get();
    // Set last: a load that throws leaves the earlier settings current.
    g_current = this;
}

Settings::~Settings()
{
    // Destroying an older instance must not unset a newer one.
    if (g_current == this)
        g_current = nullptr;
}

const Settings* Settings::GetCurrent()
{
    return g_current;
}

} // namespace vexo
