#pragma once
// The framework's run-time root: one service per service interface, looked
// up by the interface's type id, the copies of the registries that screens
// read while they are built (back-end classes, selector classes, control
// types), the screen flow and the debug overlay record.
//
// Made with the screen switcher and then the delayed-action service
// registered. Every frame Update runs the due delayed actions, then the
// switcher. Destruction: the switcher shuts its current screen down, the
// overlay goes, the registries are emptied, the flow is deleted, then every
// service in ascending type-id order.
#include <map>
#include <memory>

#include "game/src/flow/flow_manager.h"
#include "game/src/screen_backend.h"
#include "game/src/service.h"
#include "vexo/nocopy.h"

namespace game {

class DebugInfoManager;
class DelayedActionServiceImpl;
class GameApplication;

namespace services {
class ScreenSwitcher;
}

namespace controls {
class ControlFactory;
}

class Root : private vexo::Nocopy {
public:
    // The application is not owned and may be null (tools and tests).
    explicit Root(GameApplication* application = nullptr);
    ~Root();

    // Stores the service under T's id and takes ownership. An interface
    // already present keeps its first service; the second is deleted, so
    // that nothing leaks.
    template <class T>
    void RegisterService(T* service)
    {
        RegisterService(Service<T>::GetTypeId(), static_cast<ServiceBase*>(service));
    }
    // The service of interface T, or null.
    template <class T>
    T* GetService() const
    {
        return static_cast<T*>(GetService(Service<T>::GetTypeId()));
    }

    GameApplication* GetApplication() const { return m_application; }
    DelayedActionServiceImpl& GetDelayedActions() const { return *m_delayedActions; }
    services::ScreenSwitcher& GetSwitcher() const { return *m_switcher; }

    // The registry copies; screen building reads them.
    ScreenBackendFactory& GetBackendFactory() { return m_backends; }
    void SetBackendFactory(const ScreenBackendFactory& factory) { m_backends = factory; }
    controls::ControlFactory& GetControlFactory() { return *m_controlFactory; }
    void SetControlFactory(const controls::ControlFactory& factory);

    const flow::SelectorFactory& GetSelectors() const { return m_selectors; }
    // Copied into the flow too, when there is one.
    void SetSelectors(const flow::SelectorFactory& selectors);

    // Takes the flow: the selectors are copied into it, its always-loaded
    // loading screens are built and the switcher starts at its start entry.
    void SetFlow(std::unique_ptr<flow::Manager> manager);
    flow::Manager* GetFlow() const { return m_flow.get(); }

    // The engine's font size scale.
    void SetFontScaling(float scale);

    void SetDebugOverlay(std::unique_ptr<DebugInfoManager> overlay);
    DebugInfoManager* GetDebugOverlay() const { return m_debug.get(); }

    // The due delayed actions, the overlay's time, then the switcher's answer.
    bool Update(float dt);
    // The switcher's answer: false when nothing was drawn.
    bool Render(vexo::lib3d::hard::Hardware& hardware);

    // The same by type id (the game definition hands its services over so).
    void RegisterService(int id, ServiceBase* service);

private:
    ServiceBase* GetService(int id) const;

    std::map<int, std::unique_ptr<ServiceBase>> m_services;
    services::ScreenSwitcher* m_switcher = nullptr;
    GameApplication* m_application;
    std::unique_ptr<flow::Manager> m_flow;
    DelayedActionServiceImpl* m_delayedActions = nullptr;
    ScreenBackendFactory m_backends;
    flow::SelectorFactory m_selectors;
    std::unique_ptr<controls::ControlFactory> m_controlFactory;
    std::unique_ptr<DebugInfoManager> m_debug;
};

} // namespace game
