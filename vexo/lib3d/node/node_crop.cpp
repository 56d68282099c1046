// Culling of subtrees outside a rectangle.
#include "vexo/lib3d/node/node_crop.h"

#include <cmath>

#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::node {

void NodeCrop::set_root(Node* root)
{
    m_roots.emplace_back(root);
}

void NodeCrop::clear()
{
    m_roots.clear();
}

void NodeCrop::update()
{
    for (const auto& root : m_roots)
        if (Node* node = root.get())
            visit(node);
}

void NodeCrop::visit(Node* node)
{
    const math::Rect<float> b = node->get_global_bounds();
    const math::Rect<float>& r = m_rect;
    // Each axis passes when half the summed sizes exceeds the distance between the centres. With r
    // from 0 to 10 and b from 10 to 14 that is 7 > |12 - 5| = 7, which is false, so a node that
    // only touches the edge is culled.
    const bool overlaps = (r.width + b.width) / 2 > std::abs(b.x + b.width / 2 - (r.x + r.width / 2)) &&
                          (r.height + b.height) / 2 > std::abs(b.y + b.height / 2 - (r.y + r.height / 2));
    node->set_culled(!overlaps);
    if (!overlaps)
        return;
    for (Node* child : node->get_children())
        visit(child);
}

} // namespace vexo::lib3d::node
