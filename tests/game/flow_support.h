#pragma once
// A run-time root over screen and flow files in memory, with back ends that
// log "<class>:<event>" (and "<class>:deleted" when destroyed), for the flow,
// switcher and game file tests.
#include <memory>
#include <string>

#include "game/src/screen_backend.h"
#include "screen_support.h"
#include "tests/support/memory_hardware.h"

namespace flow_test {

using screen_test::Log;
using screen_test::Take;

class NamedBackend : public game::ScreenBackend {
public:
    NamedBackend(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    ~NamedBackend() override { Add("deleted"); }

    void Update(float) override { Add("Update"); }
    void OnResume() override { Add("OnResume"); }
    void OnPause() override { Add("OnPause"); }
    void OnStart() override { Add("OnStart"); }
    void OnActivate() override { Add("OnActivate"); }
    void OnDeactivate() override { Add("OnDeactivate"); }

    // Run at the next update, once.
    std::function<void()> onUpdate;

private:
    void Add(const std::string& event) { m_log->push_back(m_name + ":" + event); }

    std::string m_name;
    Log* m_log;
};

class NamedLoadingBackend : public game::LoadingScreenBackend {
public:
    NamedLoadingBackend(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    ~NamedLoadingBackend() override { Add("deleted"); }

    void OnActivate() override { Add("OnActivate"); }
    void OnLoadingFinished() override { Add("OnLoadingFinished"); }
    void SetProgress(float percent) override;

private:
    void Add(const std::string& event) { m_log->push_back(m_name + ":" + event); }

    std::string m_name;
    Log* m_log;
};

// Screen files "a.screen" .. "e.screen" with back ends "A" .. "E", loading
// screen files "la.screen", "lb.screen" with loading back ends "LA", "LB",
// all logging into the fixture's log.
class FlowFixture : public screen_test::ScreenFixture {
public:
    FlowFixture();
    ~FlowFixture();

    // The flow text read as "test.flow" through a "ScreenFlow" element and
    // handed to the root (which starts it).
    void Start(const std::string& flowText);
    // The "place: description" of the error reading the flow throws, or "".
    std::string FlowError(const std::string& flowText);
    // Registers the logging back ends "A" .. "E", "LA", "LB" there.
    void RegisterBackends(game::ScreenBackendFactory& factory);
    // One frame: the root's update, then its render (true when drawn).
    bool Frame(float dt = 0.1f);

    struct {
        memory_hardware::MemoryHardware hardware;
    } rendering;
};

} // namespace flow_test
