#pragma once
// The layout settings of one child node, made and read by its parent's
// layouter and owned by the child (Node::set_layout_properties; node copies
// copy them with Clone): how the child fills the rectangle it is given
// (FillMode, Alignment) and its initial bounds, the rectangle that fills are
// measured against. Panels add kinds of their own (panel.h, grid.h,
// stack_panel.h).
//
// Scene files set them through attached attributes of the child,
// "<ParentType>.<Property>": every kind takes "FillMode" (one of the five
// names below) and "Alignment" (two numbers).
#include <memory>
#include <string>

#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::node {
class Node;
}

namespace vexo::lib3d::node::layout {

// How a leaf (a sprite or a text) fills its rectangle; fill.h has the
// arithmetic.
enum FillMode : int {
    ScaleFixed = 0,      // keeps its scale; placed by Alignment in the free room
    ScaleToFill = 1,     // scaled on each axis to the rectangle
    ScaleAspectFit = 2,  // uniform scale: the smaller ratio
    ScaleAspectFill = 3, // uniform scale: the larger ratio
    ShrinkAspectFit = 4, // uniform scale chosen by the node, at most 1
};

// True, with the value stored, for exactly "ScaleFixed", "ScaleToFill",
// "ScaleAspectFit", "ScaleAspectFill" or "ShrinkAspectFit" (case-sensitive,
// no blanks); false, value untouched, for any other text.
bool parse_fill_mode(const std::string& text, int& value);

class Properties {
public:
    // Initial bounds not captured (-1, -1, -1, -1), FillMode ScaleFixed,
    // Alignment (0.5, 0.5).
    Properties() = default;
    Properties(const Properties&) = default;
    Properties& operator=(const Properties&) = delete;
    virtual ~Properties() = default;

    // Parses one attached attribute: "FillMode" or "Alignment" here (kinds
    // try their own names first). False for another name or a value that
    // does not parse (the setting keeps its value).
    virtual bool SetAttribute(const std::string& name, const std::string& value);
    // A copy of the same kind with the same settings; its initial bounds are
    // not captured, so a copied node captures its own.
    virtual std::unique_ptr<Properties> Clone() const;

    // The initial bounds, captured first while the stored width is 0 or less:
    // the child's GetBounds mapped by its current local transform (the box
    // around the four corners), in its parent's space, scale included.
    math::Rect<float> GetInitialBounds(Node& child);
    const math::Rect<float>& get_initial_bounds() const { return m_initial_bounds; }
    // Stores the rectangle as the initial bounds; (-1, -1, -1, -1) forgets them.
    void set_initial_bounds(const math::Rect<float>& rect) { m_initial_bounds = rect; }

    // One of the FillMode values.
    int FillMode = ScaleFixed;
    // Where the child sits in the free room of its rectangle, per axis: 0 the
    // left or bottom edge, 1 the right or top edge.
    math::Vector2<float> Alignment{0.5f, 0.5f};

protected:
    void forget_initial_bounds() { m_initial_bounds = math::Rect<float>(-1, -1, -1, -1); }

private:
    math::Rect<float> m_initial_bounds{-1, -1, -1, -1};
};

} // namespace vexo::lib3d::node::layout
