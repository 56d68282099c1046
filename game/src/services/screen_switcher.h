#pragma once
// The screen switcher: moves the game from screen to screen along the screen
// flow. The game raises named exits; the switcher looks the exit up on the
// current entry, brings up the loading screen the exit names and replaces
// the current screen by the target entry's screen.
//
// Every change runs as a delayed action, so a screen that raises an exit
// from its own update or touch handling lives until that call has returned
// and is replaced at the start of the next frame. Only the start screen is
// built at once, when the switcher has both its root and its flow.
//
// An exit whose target is exactly "#Pop" returns to the screen on top of the
// stack of paused screens (nothing when the stack is empty). A loading
// screen named by an exit becomes active when the exit is raised, and only
// when the exit's target resolves; while one is active it alone is updated
// and drawn. Without one, the current screen is neither updated nor drawn
// while textures still wait to be precached.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "game/src/service.h"

namespace vexo::lib3d::hard {
class Hardware;
}

namespace game {

class BaseScreen;
class DebugInfoManager;
class LoadingScreen;
class Root;

namespace flow {
class EntryDefinition;
class Manager;
} // namespace flow

namespace services {

class ScreenSwitcher : public Service<ScreenSwitcher> {
public:
    using Creator = std::function<std::unique_ptr<BaseScreen>(Root& root)>;

    ScreenSwitcher();
    ~ScreenSwitcher() override;

    // Follows the current entry's exit of that name; an unknown name does nothing.
    virtual void Exit(const std::string& name);
    // Like Exit; the paused screens are deleted, top first, when it runs.
    virtual void ExitAndClear(const std::string& name);
    // Like Exit; the current screen is paused and kept for a later pop.
    virtual void ExitAndPush(const std::string& name);
    virtual void Pop();
    // Rebuilds the current entry's screen.
    virtual void Restart();
    // Goes to the flow's start entry. A flow without one, or whose start
    // entry has no screen, throws vexo::GluckBadResource
    // ("game::services::ScreenSwitcher::Start", why, the flow file): it
    // could never show anything.
    virtual void Start();

    // Both set: the start screen is built and activated at once (or the
    // flow refused as by Start).
    void SetRoot(Root& root);
    void SetFlow(flow::Manager* manager);

    bool Update(float dt);
    // False when nothing was drawn (no screen, or precaching still pending).
    bool Render(vexo::lib3d::hard::Hardware& hardware, DebugInfoManager* overlay);
    // Deactivates and deletes the current screen.
    void Shutdown();

    BaseScreen* GetCurrentScreen() const { return m_current.get(); }
    flow::EntryDefinition* GetCurrentEntry() const { return m_entry; }
    LoadingScreen* GetLoadingScreen() const { return m_loading.get(); }
    std::size_t GetStackSize() const { return m_stack.size(); }

private:
    // A paused screen with its entry. A push posted and not yet run leaves
    // its pair without a screen; the serial lets the push find its own pair.
    struct Pair {
        flow::EntryDefinition* entry = nullptr;
        std::unique_ptr<BaseScreen> screen;
        unsigned serial = 0;
    };

    bool IsReady() const { return m_root && m_flow; }
    // True when the exit leads to "#Pop" (the pop is then posted).
    bool PostPopExit(const std::string& name);
    // The target entry's creator; the entry becomes current at once.
    Creator Resolve(const std::string& name);
    void Post(std::function<void()> action);
    void Switch(const Creator& creator);
    void PopNow();
    void StartNow(bool immediately);

    Root* m_root = nullptr;
    flow::Manager* m_flow = nullptr;
    std::shared_ptr<LoadingScreen> m_loading;
    std::unique_ptr<BaseScreen> m_current;
    flow::EntryDefinition* m_entry = nullptr;
    std::deque<Pair> m_stack;
    unsigned m_nextSerial = 0;
};

} // namespace services
} // namespace game
