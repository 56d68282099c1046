// The screen flow file and the lookups the screen switcher walks it with.
#include "game/src/flow/flow_manager.h"

#include "game/src/private/xml_file.h"
#include "game/src/resource_reference.h"
#include "game/src/screen.h"
#include "game/src/screen_definition.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/xml/stream.h"

namespace game::flow {

// Reads a flow file into entries, exits and loading screens, and resolves an exit's name to the
// entry it leads to. The parser drives the OnAttribute and OnNode handlers, where false refuses
// the item, and Manager owns the results in maps keyed by name. FlowDefinition checks exit targets
// only after the whole file is read, since an exit may name an entry further down. Later lookups
// go through FindExit to GetEntry, which may recurse through a selector. PreloadLoadingScreens has
// to come before those, because it stores the root that selectors need.
bool EntryExitDefinition::OnAttribute(vexo::xml::Provider& provider, const std::string& attribute,
                                      const std::string& value)
{
    if (const auto* reader = dynamic_cast<const vexo::xml::StreamXmlReader*>(&provider))
        line = reader->GetLine();
    if (attribute == "Name")
        name = value;
    else if (attribute == "Entry")
        entry = value;
    else if (attribute == "Loading")
        loading = value;
    else
        return false;
    return true;
}

namespace {

// "Selector": "Name" only.
class SelectorDefinition : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider&, const std::string& attribute, const std::string& value) override
    {
        if (attribute != "Name")
            return false;
        name = value;
        return true;
    }

    std::string name;
};

} // namespace

EntryDefinition::EntryDefinition() = default;
EntryDefinition::~EntryDefinition() = default;

bool EntryDefinition::OnAttribute(vexo::xml::Provider& provider, const std::string& attribute,
                                  const std::string& value)
{
    if (attribute != "Name")
        return false;
    m_name = value;
    // Only a StreamXmlReader knows the line; with another provider m_line stays 0.
    if (const auto* reader = dynamic_cast<const vexo::xml::StreamXmlReader*>(&provider))
        m_line = reader->GetLine();
    return true;
}

bool EntryDefinition::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Screen") {
        ScreenReferenceDefinition screen;
        if (!provider.ParseObject(screen))
            return false;
        // A second "Screen" replaces the first creator, and a second "Selector" likewise the first
        // name, while "Exit" elements add up.
        m_creator = std::move(screen.creator);
        return true;
    }
    if (name == "Selector") {
        SelectorDefinition selector;
        if (!provider.ParseObject(selector))
            return false;
        m_selector = selector.name;
        return true;
    }
    if (name == "Exit") {
        auto exit = std::make_unique<EntryExitDefinition>();
        if (!provider.ParseObject(*exit))
            return false;
        m_exits.push_back(std::move(exit));
        return true;
    }
    return false;
}

LoadingScreenDefinition::LoadingScreenDefinition() = default;
LoadingScreenDefinition::~LoadingScreenDefinition() = default;

bool LoadingScreenDefinition::OnAttribute(vexo::xml::Provider&, const std::string& attribute, const std::string& value)
{
    if (attribute == "Name") {
        m_name = value;
        return true;
    }
    if (attribute == "Path") {
        m_path = value;
        return true;
    }
    // An unreadable value returns false just as an unknown attribute does, so it is refused and
    // not taken as the default.
    if (attribute == "AlwaysLoaded")
        return vexo::converter::ParseBool(value, m_alwaysLoaded);
    return false;
}

bool LoadingScreenDefinition::OnEndNode(vexo::xml::Provider& provider)
{
    // A loading screen that cannot be built would fail only when an exit
    // first names it; the file is refused at once instead.
    if (m_path.empty()) {
        vexo::xml::Refuse(provider, "LoadingScreen \"" + m_name + "\" has no Path");
        return false;
    }
    return true;
}

std::shared_ptr<LoadingScreen> LoadingScreenDefinition::Build(Root& root)
{
    std::unique_ptr<BaseScreen> screen = ScreenReferenceDefinition::CreateScreen(root, m_path, true);
    std::shared_ptr<LoadingScreen> loading(static_cast<LoadingScreen*>(screen.release()));
    loading->Prepare(nullptr);
    return loading;
}

// Calling this again builds a new screen in place of the kept one; the old one lives on only while
// someone still shares it.
void LoadingScreenDefinition::Preload(Root& root)
{
    if (m_alwaysLoaded)
        m_kept = Build(root);
}

// Before Preload has run, even a screen marked AlwaysLoaded is built anew here and not kept.
std::shared_ptr<LoadingScreen> LoadingScreenDefinition::Acquire(Root& root)
{
    if (m_kept)
        return m_kept;
    return Build(root);
}

Manager::Manager() = default;

// Entries and their screen creators go before the loading screens. Implicit destruction would
// follow the same order, but spelled out it holds even if the members are reordered.
Manager::~Manager()
{
    m_selectors.clear();
    m_start.clear();
    m_entries.clear();
    m_loadingScreens.clear();
}

bool Manager::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name != "Start")
        return false;
    m_start = value;
    if (const auto* reader = dynamic_cast<const vexo::xml::StreamXmlReader*>(&provider))
        m_startLine = reader->GetLine();
    return true;
}

bool Manager::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "Entry") {
        auto entry = std::make_unique<EntryDefinition>();
        if (!provider.ParseObject(*entry))
            return false;
        // A copy, because GetName returns a reference into the entry that the next line moves into
        // the map; the refusal message needs the name too. Entries without a "Name" share the key
        // "", so a second one counts as a repeat.
        const std::string key = entry->GetName();
        if (!m_entries.try_emplace(key, std::move(entry)).second) {
            vexo::xml::Refuse(provider, "Entry \"" + key + "\" is named twice");
            return false;
        }
        return true;
    }
    if (name == "LoadingScreen") {
        auto loading = std::make_unique<LoadingScreenDefinition>();
        if (!provider.ParseObject(*loading))
            return false;
        const std::string key = loading->GetName();
        if (!m_loadingScreens.try_emplace(key, std::move(loading)).second) {
            vexo::xml::Refuse(provider, "LoadingScreen \"" + key + "\" is named twice");
            return false;
        }
        return true;
    }
    return false;
}

// An entry without a selector is returned as it is. Otherwise the selector picks one of the
// entry's own exits and the search goes on at that exit's target, which may have a selector too.
// If entry "A" has a selector that answers "Play", and its exit "Play" leads to a plain entry
// "Game", GetEntry("A") returns "Game".
EntryDefinition* Manager::GetEntry(const std::string& name)
{
    auto found = m_entries.find(name);
    if (found == m_entries.end())
        return nullptr;
    EntryDefinition* entry = found->second.get();
    if (entry->GetSelector().empty())
        return entry;
    auto selector = m_selectors.find(entry->GetSelector());
    // The factory is tested because calling an empty std::function throws. m_root is null until
    // PreloadLoadingScreens has run, so until then entries with a selector resolve to null.
    if (selector == m_selectors.end() || !selector->second || !m_root)
        return nullptr;
    std::unique_ptr<Selector> chosen = selector->second();
    if (!chosen)
        return nullptr;
    const std::string exit = chosen->SelectExit(*m_root);
    // The selector is destroyed before the search goes on, so a chain of selector entries holds
    // just one alive at a time; the exit name is a copy and outlasts it.
    chosen.reset();
    return FollowExit(entry, exit);
}

EntryExitDefinition* Manager::FindExit(EntryDefinition* entry, const std::string& name) const
{
    if (!entry)
        return nullptr;
    for (const auto& exit : entry->GetExits())
        if (exit->name == name)
            return exit.get();
    return nullptr;
}

// Null does not tell an unknown exit from one to "#Pop", which is looked up like any entry name. A
// caller that must know the difference reads the exit's entry field through FindExit.
EntryDefinition* Manager::FollowExit(EntryDefinition* entry, const std::string& name)
{
    EntryExitDefinition* exit = FindExit(entry, name);
    return exit ? GetEntry(exit->entry) : nullptr;
}

// Null stands both for an exit without "Loading" and for one whose loading screen is not in the
// file.
LoadingScreenDefinition* Manager::GetExitLoadingScreen(EntryDefinition* entry, const std::string& name)
{
    EntryExitDefinition* exit = FindExit(entry, name);
    if (!exit || exit->loading.empty())
        return nullptr;
    return GetLoadingScreen(exit->loading);
}

LoadingScreenDefinition* Manager::GetLoadingScreen(const std::string& name)
{
    auto found = m_loadingScreens.find(name);
    return found == m_loadingScreens.end() ? nullptr : found->second.get();
}

// In a flow where "Menu" has an exit to "Game" and "Game" one to "#Pop", both pass and the result
// is null; without the entry "Game", the exit of "Menu" is returned. The from pointer is written
// only when an exit is found.
const EntryExitDefinition* Manager::FindDeadExit(const EntryDefinition** from) const
{
    for (const auto& [name, entry] : m_entries) {
        for (const auto& exit : entry->GetExits()) {
            if (exit->entry == "#Pop" || m_entries.count(exit->entry))
                continue;
            if (from)
                *from = entry.get();
            return exit.get();
        }
    }
    return nullptr;
}

void Manager::PreloadLoadingScreens(Root& root)
{
    // Not owned: the root must outlive each later GetEntry that runs a selector.
    m_root = &root;
    for (auto& [name, loading] : m_loadingScreens)
        loading->Preload(root);
}

FlowDefinition::FlowDefinition() : m_manager(std::make_unique<Manager>()) {}
FlowDefinition::~FlowDefinition() = default;

bool FlowDefinition::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "Resource")
        return false;
    ResourceReferenceDefinition reference;
    if (!provider.ParseObject(reference))
        return false;
    // A fresh manager keeps a second "Resource" from mixing its entries with those of the first.
    m_manager = std::make_unique<Manager>();
    if (!detail::ParseFile(reference.path, *m_manager, "Flow")) {
        // After a failure no half-read manager is left, and TakeManager would return null.
        m_manager.reset();
        throw vexo::GluckBadResource("game::flow::FlowDefinition::OnNode",
                                     vexo::xml::RefusalText(reference.path.str(), "load() failed"), reference.path);
    }
    m_manager->SetPath(reference.path.str());
    const EntryDefinition* from = nullptr;
    if (const EntryExitDefinition* dead = m_manager->FindDeadExit(&from)) {
        const std::string where = dead->line > 0 ? "line " + std::to_string(dead->line) + ": " : "";
        const std::string description = where + "Exit \"" + dead->name + "\" of Entry \"" + from->GetName() +
                                        "\" leads to the entry \"" + dead->entry +
                                        "\", which the flow does not have";
        // The description is complete by now, as dead and from point into the manager destroyed
        // here.
        m_manager.reset();
        throw vexo::GluckBadResource("game::flow::FlowDefinition::OnNode", description, reference.path);
    }
    return true;
}

} // namespace game::flow
