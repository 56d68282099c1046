#pragma once
// The screen flow: named entries, each with the screen file that builds it
// and named exits that lead to other entries, optionally through a loading
// screen. Read from a flow file:
//
//   <Flow Start="Menu">
//     <LoadingScreen Name="Wait" Path="screens/wait.screen" AlwaysLoaded="true"/>
//     <Entry Name="Menu">
//       <Screen><Resource Path="screens/menu.screen"/></Screen>
//       <Exit Name="Play" Entry="Game" Loading="Wait"/>
//     </Entry>
//     <Entry Name="Game">
//       <Screen><Resource Path="screens/game.screen"/></Screen>
//       <Exit Name="Back" Entry="#Pop"/>
//     </Entry>
//   </Flow>
//
// Names are compared exactly. Any other element or attribute, a repeated
// "Entry" or "LoadingScreen" name, a "LoadingScreen" without "Path", an
// unreadable "AlwaysLoaded" or a CDATA section fails the file, and so does
// an exit whose "Entry" is neither an entry of the file nor "#Pop" (it could
// never be followed). Of two exits with one name the first in document order
// is followed. An entry that
// names a selector class resolves through that class; none is registered in
// the framework, so such entries resolve to nothing.
//
// Loading screens marked AlwaysLoaded are built once when the run-time root
// takes the manager and shared by every exit that names them; the others are
// built anew for each exit.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vexo/xml/object.h"

namespace game {

class BaseScreen;
class LoadingScreen;
class Root;

namespace flow {

// Picks the exit an entry with a selector class follows.
class Selector {
public:
    virtual ~Selector() = default;
    virtual std::string SelectExit(Root& root) = 0;
};

// Selector classes by name.
using SelectorFactory = std::map<std::string, std::function<std::unique_ptr<Selector>()>>;

using ScreenCreator = std::function<std::unique_ptr<BaseScreen>(Root& root)>;

class EntryExitDefinition : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

    std::string name;
    // The target entry's name, or "#Pop".
    std::string entry;
    // A loading screen's name, or empty.
    std::string loading;
    // The element's line in its file, 0 when not known.
    int line = 0;
};

class EntryDefinition : public vexo::xml::ObjectANSI {
public:
    EntryDefinition();
    ~EntryDefinition() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    const std::string& GetName() const { return m_name; }
    // The line of the entry's element in its file, 0 when not known.
    int GetLine() const { return m_line; }
    const std::string& GetSelector() const { return m_selector; }
    // Empty when the entry has no "Screen".
    ScreenCreator GetScreenCreator() const { return m_creator; }
    const std::vector<std::unique_ptr<EntryExitDefinition>>& GetExits() const { return m_exits; }

private:
    std::string m_name;
    int m_line = 0;
    std::string m_selector;
    ScreenCreator m_creator;
    std::vector<std::unique_ptr<EntryExitDefinition>> m_exits;
};

class LoadingScreenDefinition : public vexo::xml::ObjectANSI {
public:
    LoadingScreenDefinition();
    ~LoadingScreenDefinition() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Refuses an element without "Path".
    bool OnEndNode(vexo::xml::Provider& provider) override;

    // Always loaded: builds, keeps and prepares the loading screen.
    void Preload(Root& root);
    // The kept loading screen, or a new prepared one that is not kept.
    std::shared_ptr<LoadingScreen> Acquire(Root& root);

    const std::string& GetName() const { return m_name; }
    bool IsAlwaysLoaded() const { return m_alwaysLoaded; }
    const std::shared_ptr<LoadingScreen>& GetKept() const { return m_kept; }

private:
    std::shared_ptr<LoadingScreen> Build(Root& root);

    std::string m_name;
    bool m_alwaysLoaded = false;
    std::shared_ptr<LoadingScreen> m_kept;
    std::string m_path;
};

// The root element "Flow".
class Manager : public vexo::xml::ObjectANSI {
public:
    Manager();
    ~Manager() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    // Null for an unknown name, and for an entry whose selector class is not
    // registered or whose selected exit does not resolve.
    EntryDefinition* GetEntry(const std::string& name);
    EntryDefinition* GetStartEntry() { return GetEntry(m_start); }
    // The file has an entry of that name (whatever it resolves to).
    bool HasEntry(const std::string& name) const { return m_entries.count(name) != 0; }
    // The first exit of that name; null for a null entry.
    EntryExitDefinition* FindExit(EntryDefinition* entry, const std::string& name) const;
    EntryDefinition* FollowExit(EntryDefinition* entry, const std::string& name);
    LoadingScreenDefinition* GetExitLoadingScreen(EntryDefinition* entry, const std::string& name);

    // Remembers the root, then preloads every loading screen in name order.
    void PreloadLoadingScreens(Root& root);
    void SetSelectors(const SelectorFactory& selectors) { m_selectors = selectors; }

    const std::string& GetStart() const { return m_start; }
    // The line of the Flow element that names the start, 0 when not known.
    int GetStartLine() const { return m_startLine; }
    std::size_t GetEntryCount() const { return m_entries.size(); }
    LoadingScreenDefinition* GetLoadingScreen(const std::string& name);

    // The first exit (entries in name order, exits in document order) whose
    // target is neither an entry nor "#Pop", with its entry; null when every
    // exit leads somewhere.
    const EntryExitDefinition* FindDeadExit(const EntryDefinition** from = nullptr) const;

    // The flow file read, "" for a flow not read from a file.
    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path) { m_path = path; }

private:
    std::map<std::string, std::unique_ptr<LoadingScreenDefinition>> m_loadingScreens;
    std::map<std::string, std::unique_ptr<EntryDefinition>> m_entries;
    std::string m_start;
    int m_startLine = 0;
    SelectorFactory m_selectors;
    Root* m_root = nullptr;
    std::string m_path;
};

// The game file's "ScreenFlow" element: each "Resource" child names a flow
// file that replaces the manager read so far. Throws vexo::GluckBadResource
// ("game::flow::FlowDefinition::OnNode", "load() failed", the path) for a
// flow file that does not load, and (the same place and path) "line L: Exit
// "X" of Entry "E" leads to the entry "T", which the flow does not have" for
// an exit that leads nowhere.
class FlowDefinition : public vexo::xml::ObjectANSI {
public:
    FlowDefinition();
    ~FlowDefinition() override;

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    // The manager read (an empty one without "Resource"); the caller owns it.
    std::unique_ptr<Manager> TakeManager() { return std::move(m_manager); }

private:
    std::unique_ptr<Manager> m_manager;
};

} // namespace flow
} // namespace game
