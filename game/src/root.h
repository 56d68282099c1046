#pragma once
// The framework's run-time root: one service per service interface, looked
// up by the interface's type id, and the copies of the registries that
// screens read while they are built (back-end classes, control types).
//
// Made with the delayed-action service registered. Every frame Update runs
// the due delayed actions first. Services are deleted with the root in
// ascending type-id order, after the registries are emptied.
#include <map>
#include <memory>

#include "game/src/screen_backend.h"
#include "game/src/service.h"
#include "vexo/nocopy.h"

namespace game {

class DelayedActionServiceImpl;
class GameApplication;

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

    // The registry copies; screen building reads them.
    ScreenBackendFactory& GetBackendFactory() { return m_backends; }
    void SetBackendFactory(const ScreenBackendFactory& factory) { m_backends = factory; }
    controls::ControlFactory& GetControlFactory() { return *m_controlFactory; }
    void SetControlFactory(const controls::ControlFactory& factory);

    // The due delayed actions; true.
    bool Update(float dt);

private:
    void RegisterService(int id, ServiceBase* service);
    ServiceBase* GetService(int id) const;

    std::map<int, std::unique_ptr<ServiceBase>> m_services;
    GameApplication* m_application;
    DelayedActionServiceImpl* m_delayedActions = nullptr;
    ScreenBackendFactory m_backends;
    std::unique_ptr<controls::ControlFactory> m_controlFactory;
};

} // namespace game
