/*
 * Reads the attributes that animation elements share and turns a loader's creator into a factory
 * that can be run later for a given node. OnAttribute stores the child path and target name, and
 * MakeFactory freezes them together with the creator, so attributes must be read before it is
 * called. Each run of the factory resolves the path and then the name from the node it is given,
 * and passes the node found to the creator.
 */
#include "vexo/animation/xml/abstract_animation_loader.h"

#include <cmath>
#include <memory>
#include <utility>

#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/xml/paths.h"
#include "vexo/converter.h"
#include "vexo/xml/stream.h"

namespace vexo::animation::xml {

bool ReadDuration(vexo::xml::Provider& provider, const std::string& value, float& out)
{
    float seconds = 0.0f;
    // Zero is accepted; NaN and infinity are refused. The caller's value is written only after the
    // check, so a refused text leaves it unchanged.
    if (!converter::ParseFloat(value, seconds) || !std::isfinite(seconds) || seconds < 0.0f) {
        vexo::xml::Refuse(provider, "Duration \"" + value + "\" is no duration (allowed: a number of seconds from 0)");
        return false;
    }
    out = seconds;
    return true;
}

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

namespace {

// One report per thread: a factory uses the one set on the thread that runs it.
thread_local AbstractAnimationLoader::NoNodeReport t_no_node;

} // namespace

void AbstractAnimationLoader::SetNoNodeReport(NoNodeReport report)
{
    t_no_node = std::move(report);
}

bool AbstractAnimationLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Child") {
        m_child_path = Atom(value);
        // Kept because the factory runs later, when the reader has moved on from this position.
        m_child_where = vexo::xml::WhereNow(provider);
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
    // A factory never changes once made: its copies (every node given the
    // animation copies its definition) share one recipe instead of copying
    // the whole tree of element factories under it.
    struct Recipe {
        AnimationFactory own;
        Atom childPath;
        std::string targetName;
        std::string childWhere;
    };
    auto recipe = std::make_shared<const Recipe>(Recipe{MakeCreator(), m_child_path, m_target_name, m_child_where});
    return [recipe = std::move(recipe)](lib3d::node::Node* node) {
        // This lookup serves only the report; CreateAtNode resolves the path again and answers
        // null when it leads nowhere.
        if (t_no_node && node && !ResolveNodePath(node, recipe->childPath))
            t_no_node(recipe->childWhere, recipe->childPath, *node);
        return CreateAtNode(recipe->own, node, recipe->childPath, recipe->targetName);
    };
}

std::unique_ptr<AbstractAnimation> CreateAtNode(const AnimationFactory& own, lib3d::node::Node* node,
                                                const Atom& childPath, const std::string& targetName)
{
    lib3d::node::Node* target = ResolveNodePath(node, childPath);
    if (!target)
        return nullptr;
    // The name is looked up from the node the child path led to, not from the node given.
    if (!targetName.empty())
        target = FindTargetNode(target, targetName);
    if (!own)
        return nullptr;
    return own(target);
}

} // namespace vexo::animation::xml
