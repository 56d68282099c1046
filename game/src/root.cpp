// The run-time root: the service map, the registry copies, the flow.
#include "game/src/root.h"

#include "game/src/controls/control_factory.h"
#include "game/src/debug_info.h"
#include "game/src/delayed_action_service.h"
#include "game/src/services/screen_switcher.h"
#include "vexo/font/true_type.h"

namespace game {

// Builds the services and registries of a running game and passes each frame on to them, with the
// switcher deciding the result of both Update and Render. The service map owns the services;
// m_switcher and m_delayedActions are plain pointers into it, valid until the destructor empties
// it.
Root::Root(GameApplication* application)
    : m_application(application), m_controlFactory(std::make_unique<controls::ControlFactory>())
{
    auto switcher = std::make_unique<services::ScreenSwitcher>();
    m_switcher = switcher.get();
    m_switcher->SetRoot(*this);
    RegisterService<services::ScreenSwitcher>(switcher.release());
    auto delayed = std::make_unique<DelayedActionServiceImpl>();
    m_delayedActions = delayed.get();
    RegisterService<services::DelayedActions>(delayed.release());
}

Root::~Root()
{
    // Runs first, while the flow, the registries and the other services still exist for the screen
    // being shut down.
    m_switcher->Shutdown();
    m_debug.reset();
    m_controlFactory.reset();
    m_selectors.clear();
    m_backends.Clear();
    m_flow.reset();
    // Ascending type-id order, as the map holds them.
    for (auto& [id, service] : m_services)
        service.reset();
    // Only null pointers are left by now. The loop fixes the order of deletion, and a service
    // looked up after its turn comes back as null.
    m_services.clear();
}

void Root::SetControlFactory(const controls::ControlFactory& factory)
{
    m_controlFactory = std::make_unique<controls::ControlFactory>(factory);
}

void Root::SetSelectors(const flow::SelectorFactory& selectors)
{
    m_selectors = selectors;
    if (m_flow)
        m_flow->SetSelectors(m_selectors);
}

void Root::SetFlow(std::unique_ptr<flow::Manager> manager)
{
    if (manager.get() == m_flow.get())
        return;
    // The switcher lets go of the old flow before the next line deletes it, and gets the new one
    // only once selectors and loading screens are in place. A null manager leaves it without a
    // flow.
    m_switcher->SetFlow(nullptr);
    m_flow = std::move(manager);
    if (!m_flow)
        return;
    m_flow->SetSelectors(m_selectors);
    m_flow->PreloadLoadingScreens(*this);
    m_switcher->SetFlow(m_flow.get());
}

void Root::SetFontScaling(float scale)
{
    vexo::font::TrueType::setSizeScale(scale);
}

void Root::SetDebugOverlay(std::unique_ptr<DebugInfoManager> overlay)
{
    m_debug = std::move(overlay);
}

bool Root::Update(float dt)
{
    m_delayedActions->Run(dt);
    if (m_debug)
        m_debug->time += dt;
    return m_switcher->Update(dt);
}

bool Root::Render(vexo::lib3d::hard::Hardware& hardware)
{
    return m_switcher->Render(hardware, m_debug.get());
}

void Root::RegisterService(int id, ServiceBase* service)
{
    // Owned from the start, so the service is deleted even if the insertion throws.
    std::unique_ptr<ServiceBase> owned(service);
    m_services.try_emplace(id, std::move(owned)); // a refused second one goes with `owned`
}

ServiceBase* Root::GetService(int id) const
{
    auto found = m_services.find(id);
    return found == m_services.end() ? nullptr : found->second.get();
}

} // namespace game
