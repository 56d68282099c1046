// The screen switcher: exits, the stack of paused screens, loading screens.
#include "game/src/services/screen_switcher.h"

#include "game/src/flow/flow_manager.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/delayed_actions.h"
#include "vexo/gluck.h"

namespace game::services {

namespace {

// PostPopExit compares an exit's target with this exactly; any other spelling goes on to Resolve
// as an ordinary exit.
const char kPop[] = "#Pop";

} // namespace

ScreenSwitcher::ScreenSwitcher() = default;

// Screens go without Deactivate here, unlike in Shutdown. The loop fixes the order among paused
// screens, top first, which the deque's own destructor does not promise.
ScreenSwitcher::~ScreenSwitcher()
{
    while (!m_stack.empty())
        m_stack.pop_back();
    m_current.reset();
    m_loading.reset();
}

// Whichever of SetRoot and SetFlow completes the pair starts the flow, so they may come in either
// order. A refusal in StartNow is thrown out of that setter.
void ScreenSwitcher::SetRoot(Root& root)
{
    m_root = &root;
    if (IsReady())
        StartNow(true);
}

void ScreenSwitcher::SetFlow(flow::Manager* manager)
{
    m_flow = manager;
    if (IsReady())
        StartNow(true);
}

// Dereferences m_root, so public callers check IsReady first. Posted actions hold a bare `this`:
// the switcher must still exist when they run.
void ScreenSwitcher::Post(std::function<void()> action)
{
    m_root->GetService<DelayedActions>()->Post(std::move(action));
}

// True means the name is dealt with, even if the stack proves empty once PopNow runs. Resolve is
// then skipped, so a pop exit brings up no loading screen and m_entry stays until the pop.
bool ScreenSwitcher::PostPopExit(const std::string& name)
{
    const flow::EntryExitDefinition* exit = m_flow->FindExit(m_entry, name);
    if (!exit || exit->entry != kPop)
        return false;
    Post([this] { PopNow(); });
    return true;
}

ScreenSwitcher::Creator ScreenSwitcher::Resolve(const std::string& name)
{
    flow::EntryDefinition* target = m_flow->FollowExit(m_entry, name);
    if (!target)
        return {}; // nothing changes, a loading screen the exit names included
    // Must come before m_entry moves on, because the exit belongs to the old entry. An exit that
    // names no loading screen leaves an active one in place.
    if (flow::LoadingScreenDefinition* loading = m_flow->GetExitLoadingScreen(m_entry, name))
        m_loading = loading->Acquire(*m_root);
    // The entry moves now, the screen only later. If one exit leads from A to B, a second one
    // raised before the action runs is already looked up on B.
    m_entry = target;
    return target->GetScreenCreator();
}

void ScreenSwitcher::Exit(const std::string& name)
{
    if (!IsReady() || PostPopExit(name))
        return;
    if (Creator creator = Resolve(name))
        Post([this, creator] { Switch(creator); });
}

void ScreenSwitcher::ExitAndClear(const std::string& name)
{
    // An exit to "#Pop" only pops here; the rest of the stack is kept.
    if (!IsReady() || PostPopExit(name))
        return;
    if (Creator creator = Resolve(name)) {
        // The stack is emptied when the action runs, not when the exit is raised, so a push raised
        // in between loses its pair as well.
        Post([this, creator] {
            // Top first, without further calls on the screens.
            while (!m_stack.empty())
                m_stack.pop_back();
            Switch(creator);
        });
    }
}

void ScreenSwitcher::ExitAndPush(const std::string& name)
{
    if (!IsReady() || PostPopExit(name))
        return;
    const unsigned serial = ++m_nextSerial;
    // Pushed before Resolve, which overwrites m_entry: the pair has to remember the entry being
    // left.
    m_stack.push_back(Pair{m_entry, nullptr, serial});
    Creator creator = Resolve(name);
    if (!creator) {
        m_stack.pop_back();
        return;
    }
    // The serial is needed because back() may belong to a later push. Pushing A to B and B to C in
    // one frame stacks (A, 1) and (B, 2) first; then the first action must put A's screen into
    // pair 1, below the top.
    Post([this, creator, serial] {
        // Moving the screen out leaves m_current null, so Switch does not also deactivate the
        // screen that was just paused.
        std::unique_ptr<BaseScreen> paused = std::move(m_current);
        if (paused)
            paused->Pause();
        for (Pair& pair : m_stack) {
            if (pair.serial == serial) {
                pair.screen = std::move(paused);
                break;
            }
        }
        // A pair emptied away meanwhile (by a clear) takes no screen: the
        // paused screen goes without further calls.
        paused.reset();
        Switch(creator);
    });
}

void ScreenSwitcher::Pop()
{
    if (IsReady())
        Post([this] { PopNow(); });
}

void ScreenSwitcher::PopNow()
{
    // Nothing to return to: an empty stack, or a push that has not run yet.
    if (m_stack.empty() || !m_stack.back().screen)
        return;
    Pair top = std::move(m_stack.back());
    m_stack.pop_back();
    // A pop restores the entry only here, together with its screen, whereas an exit moves it when
    // raised.
    m_entry = top.entry;
    m_current = std::move(top.screen); // the old current screen goes without OnDeactivate
    m_current->Resume();
}

void ScreenSwitcher::Restart()
{
    if (!IsReady() || !m_entry)
        return;
    // The creator is fetched at the call, so an exit raised before the action runs does not change
    // which screen this builds.
    if (Creator creator = m_entry->GetScreenCreator())
        Post([this, creator] { Switch(creator); });
}

void ScreenSwitcher::Start()
{
    // The flow is checked, and refused, during this call; only the switch to the screen waits for
    // a later frame.
    if (IsReady())
        StartNow(false);
}

void ScreenSwitcher::StartNow(bool immediately)
{
    // A flow that cannot start would leave the window empty for ever: it is
    // a bad resource, named with its file and its start entry.
    const std::string& start = m_flow->GetStart();
    const auto refuse = [this](int line, const std::string& why) {
        const std::string& path = m_flow->GetPath();
        throw vexo::GluckBadResource("game::services::ScreenSwitcher::Start",
                                     path.empty() || line <= 0 ? why : path + ":" + std::to_string(line) + ": " + why,
                                     vexo::filesystem::String(path));
    };
    m_entry = m_flow->GetStartEntry();
    const int startLine = m_flow->GetStartLine();
    if (start.empty())
        refuse(startLine, "the flow names no start entry (Start)");
    // Tested before the plain null case, to tell an existing entry that resolves to nothing from a
    // name the flow does not have.
    if (!m_entry && m_flow->HasEntry(start))
        refuse(startLine, "the start entry \"" + start + "\" leads to no entry (its selector picks none)");
    if (!m_entry)
        refuse(startLine, "the start entry \"" + start + "\" is no entry of the flow");
    Creator creator = m_entry->GetScreenCreator();
    if (!creator)
        refuse(m_entry->GetLine(), "the start entry \"" + start + "\" has no screen");
    if (immediately)
        Switch(creator);
    else
        Post([this, creator] { Switch(creator); });
}

void ScreenSwitcher::Switch(const Creator& creator)
{
    if (m_current)
        m_current->Deactivate();
    // The old screen, already deactivated, lives until the new one is built. If the creator
    // throws, it stays current.
    std::unique_ptr<BaseScreen> screen = creator(*m_root);
    m_current = std::move(screen);
    if (!m_current)
        return;
    if (m_loading) {
        // Kept only to compare addresses, never dereferenced, since the screen may be gone when
        // the action runs.
        BaseScreen* created = m_current.get();
        Post([this, created] {
            // The screen may have been replaced before this ran.
            if (m_current.get() != created)
                return;
            m_current->Activate();
            if (m_loading) {
                // A weak pointer, so the queued action does not keep alive a loading screen that
                // is released before it runs.
                std::weak_ptr<LoadingScreen> loading = m_loading;
                Post([loading] {
                    if (auto alive = loading.lock())
                        alive->StartLoading();
                });
            }
        });
    } else {
        m_current->Activate();
    }
}

bool ScreenSwitcher::Update(float dt)
{
    if (m_loading) {
        if (!m_loading->Update(dt))
            return false;
        // Once finished, the loading screen is dropped and control falls through, so the current
        // screen gets its first update in this same frame.
        if (m_loading->IsFinished()) {
            m_loading->FinishLoading();
            m_loading.reset();
        }
        if (m_loading)
            return true;
    }
    if (!m_current || IsPrecachePending())
        return true;
    return m_current->Update(dt);
}

bool ScreenSwitcher::Render(vexo::lib3d::hard::Hardware& hardware, DebugInfoManager*)
{
    if (m_loading) {
        m_loading->Render(hardware);
        return true;
    }
    if (!m_current || IsPrecaching())
        return false;
    m_current->Render(hardware);
    return true;
}

void ScreenSwitcher::Shutdown()
{
    // Clearing m_current makes a second call do nothing. Paused screens and the loading screen
    // stay until the destructor.
    if (m_current) {
        m_current->Deactivate();
        m_current.reset();
    }
}

} // namespace game::services
