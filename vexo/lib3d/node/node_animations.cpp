#include "vexo/lib3d/node/node_animations.h"

#include "vexo/animation/loader.h"

namespace vexo::lib3d::node {

NodeAnimations::NodeAnimations(Node* node) : m_node(node) {}

NodeAnimations::~NodeAnimations() = default;

bool NodeAnimations::OnNode(xml::Provider& provider, const std::string& name)
{
    return animation::TryLoadElement(*this, provider, name);
}

bool NodeAnimations::OnText(xml::Provider&, const std::string&)
{
    return false;
}

bool NodeAnimations::OnAttribute(xml::Provider&, const std::string&, const std::string&)
{
    return false;
}

// The animation-file cache and the definitions arrive with the animation
// engine; a set without definitions has nothing to merge or start.
void NodeAnimations::load(const std::string&) {}

void NodeAnimations::merge(const NodeAnimations&) {}

void NodeAnimations::start_on_load() {}

} // namespace vexo::lib3d::node
