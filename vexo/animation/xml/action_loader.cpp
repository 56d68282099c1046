// The "Action" element of animation files.
#include "vexo/animation/xml/action_loader.h"

#include "vexo/animation/composite.h"
#include "vexo/animation/xml/action/loader_factory.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/wow_ptr.h"

namespace vexo::animation::xml {

ActionLoader::ActionLoader() = default;

ActionLoader::~ActionLoader() = default;

bool ActionLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Type") {
        m_kind = action::LoaderFactory::Instance().Create(value);
        m_unknown_kind = !m_kind;
        return true;
    }
    if (m_kind && m_kind->OnAttribute(name, value))
        return true;
    if (AbstractAnimationLoader::OnAttribute(provider, name, value))
        return true;
    // The attributes of a kind this program does not register are not
    // known here: they are passed over so that the file still loads.
    return m_unknown_kind;
}

AnimationFactory ActionLoader::MakeCreator()
{
    action::ActionFunction action = m_kind ? m_kind->create_action() : action::ActionFunction();
    return [action = std::move(action)](lib3d::node::Node* target) { return MakeExecuteAction(target, action); };
}

std::unique_ptr<AbstractAnimation> ActionLoader::MakeExecuteAction(lib3d::node::Node* target,
                                                                   const action::ActionFunction& action)
{
    if (!target)
        return nullptr;
    if (!action)
        return std::make_unique<ExecuteAction>([] {});
    return std::make_unique<ExecuteAction>([action, weak = WowPtr<lib3d::node::Node>(target)] {
        if (weak)
            action(weak.get());
    });
}

} // namespace vexo::animation::xml
