#include "vexo/animation/xml/abstract_animation_loader.h"

#include <utility>

#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/xml/paths.h"

namespace vexo::animation::xml {

AbstractAnimationLoader::AbstractAnimationLoader() = default;

AbstractAnimationLoader::~AbstractAnimationLoader() = default;

bool AbstractAnimationLoader::OnNode(vexo::xml::Provider&, const std::string&)
{
    return false;
}

bool AbstractAnimationLoader::OnText(vexo::xml::Provider&, const std::string&)
{
    return false;
}

bool AbstractAnimationLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Child") {
        m_child_path = Atom(value);
        return true;
    }
    if (name == "Target" || name == "TargetNode") {
        m_target_name = value;
        return true;
    }
    return false;
}

AnimationFactory AbstractAnimationLoader::MakeFactory()
{
    return [own = MakeCreator(), childPath = m_child_path, targetName = m_target_name](lib3d::node::Node* node) {
        return CreateAtNode(own, node, childPath, targetName);
    };
}

std::unique_ptr<AbstractAnimation> CreateAtNode(const AnimationFactory& own, lib3d::node::Node* node,
                                                const Atom& childPath, const std::string& targetName)
{
    lib3d::node::Node* target = ResolveNodePath(node, childPath);
    if (!target)
        return nullptr;
    if (!targetName.empty())
        target = FindTargetNode(target, targetName);
    if (!own)
        return nullptr;
    return own(target);
}

} // namespace vexo::animation::xml
