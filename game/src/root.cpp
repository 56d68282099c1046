// The run-time root: the service map and the registry copies.
#include "game/src/root.h"

#include "game/src/controls/control_factory.h"
#include "game/src/delayed_action_service.h"

namespace game {

Root::Root(GameApplication* application)
    : m_application(application), m_controlFactory(std::make_unique<controls::ControlFactory>())
{
    auto delayed = std::make_unique<DelayedActionServiceImpl>();
    m_delayedActions = delayed.get();
    RegisterService<services::DelayedActions>(delayed.release());
}

Root::~Root()
{
    m_controlFactory.reset();
    m_backends.Clear();
    // Ascending type-id order, as the map holds them.
    for (auto& [id, service] : m_services)
        service.reset();
    m_services.clear();
}

void Root::SetControlFactory(const controls::ControlFactory& factory)
{
    m_controlFactory = std::make_unique<controls::ControlFactory>(factory);
}

bool Root::Update(float dt)
{
    m_delayedActions->Run(dt);
    return true;
}

void Root::RegisterService(int id, ServiceBase* service)
{
    std::unique_ptr<ServiceBase> owned(service);
    m_services.try_emplace(id, std::move(owned)); // a refused second one goes with `owned`
}

ServiceBase* Root::GetService(int id) const
{
    auto found = m_services.find(id);
    return found == m_services.end() ? nullptr : found->second.get();
}

} // namespace game
