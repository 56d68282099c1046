// The "Action" element of animation files.
#include "vexo/animation/xml/action_loader.h"

#include <typeinfo>

#include "vexo/animation/composite.h"
#include "vexo/animation/xml/action/loader_factory.h"
#include "vexo/gluck.h"
#include "vexo/xml/stream.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/wow_ptr.h"

namespace vexo::animation::xml {

ActionLoader::ActionLoader() = default;

ActionLoader::~ActionLoader() = default;

bool ActionLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (m_where.empty())
        m_where = vexo::xml::WhereNow(provider);
    if (name == "Type") {
        m_type = value;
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
    action::ActionFunction check = m_kind ? m_kind->create_check() : action::ActionFunction();
    const std::string named = (m_where.empty() ? std::string() : m_where + ": ") + "<Action> " + m_type;
    if (action && !m_kind->runs_others())
        action = [action = std::move(action), named](lib3d::node::Node* target) {
            try {
                action(target);
            } catch (const Gluck& error) {
                // A plain error gets the element's place; one of its own
                // kind (a resource that does not load) passes as it is.
                if (typeid(error) != typeid(Gluck))
                    throw;
                throw Gluck(error.place, named + ": " + error.description);
            }
        };
    return [action = std::move(action), check = std::move(check), named](lib3d::node::Node* target) {
        if (check && target) {
            try {
                check(target);
            } catch (const Gluck& error) {
                throw Gluck(error.place, named + ": " + error.description);
            }
        }
        return MakeExecuteAction(target, action);
    };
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
