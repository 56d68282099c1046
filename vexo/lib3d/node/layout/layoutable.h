#pragma once
// The interface of nodes that a layouter can fit into a rectangle:
// layouters and panels, the rectangle and ellipse shapes, and (as they are
// written) planes, voids, sprites and text. Other nodes are placed by their
// Position alone.
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::node::layout {

class Layoutable {
public:
    virtual ~Layoutable() = default;

    // Fits the node into the rectangle, given in the node's parent space.
    // Nothing here.
    virtual void SetBounds(const math::Rect<float>&) {}
    // The size (width, height) the node would like.
    virtual math::Vector2<float> GetDesiredSize() = 0;

protected:
    Layoutable() = default;
    Layoutable(const Layoutable&) = default;
    Layoutable& operator=(const Layoutable&) = default;
};

} // namespace vexo::lib3d::node::layout
