// The registry of action kinds.
#include "vexo/animation/xml/action/loader_factory.h"

#include <utility>

#include "vexo/animation/xml/action/broadcast_loader.h"
#include "vexo/animation/xml/action/delete_node_loader.h"
#include "vexo/animation/xml/action/set_value_loader.h"
#include "vexo/animation/xml/action/switch_texture_loader.h"

namespace vexo::animation::xml::action {

LoaderFactory::LoaderFactory()
{
    // These names are taken while the registry is being made, so a later Register of "SetValue"
    // answers false and this loader stays.
    Register<DeleteNodeLoader>("DeleteNode");
    Register<SetValueLoader>("SetValue");
    Register<SwitchTextureLoader>("SwitchTexture");
    Register<BroadcastLoader>("Broadcast");
}

LoaderFactory::~LoaderFactory() = default;

bool LoaderFactory::Register(const std::string& name, CreatorFunction creator)
{
    // A stored empty function would throw std::bad_function_call in Create, far from the faulty
    // registration.
    if (!creator)
        return false;
    return m_creators.emplace(name, std::move(creator)).second;
}

std::unique_ptr<AbstractLoader> LoaderFactory::Create(const std::string& name) const
{
    auto it = m_creators.find(name);
    // The creator runs on each call, so two "Action" elements of one kind never share attribute
    // values.
    return it == m_creators.end() ? nullptr : it->second();
}

} // namespace vexo::animation::xml::action
