#pragma once
// Culls the nodes of subtrees that lie outside a rectangle.
//
// update tests each root (in the order they were added) and, when it
// passes, its descendants depth first: a node passes when its global bounds
// overlap the rectangle (strictly, on both axes). A passing node's culled
// flag is cleared and its children are tested; a failing node is culled and
// its children are not visited (their flags stay as they were). The render
// walk skips culled nodes with their subtrees. Roots are held weakly: a
// destroyed root is skipped.
#include <deque>

#include "vexo/math/rect.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {

class Node;

class NodeCrop {
public:
    void set_root(Node* root);
    void clear();
    void set_rect(const math::Rect<float>& rect) { m_rect = rect; }
    const math::Rect<float>& get_rect() const { return m_rect; }
    void update();

private:
    void visit(Node* node);

    std::deque<WowPtr<Node>> m_roots;
    math::Rect<float> m_rect;
};

} // namespace vexo::lib3d::node
