#pragma once
// The base of every layouter: a Bounds node that fits its children into a
// rectangle (panel.h, grid.h, stack_panel.h, group_panel.h, margins.h; the
// game derives its own).
//
// The rectangle a layouter lays out in (GetAvailableBounds), in its own
// space:
//   - with an assigned size (a width of 0 or more; only the width is
//     tested): (0, 0, assigned width, assigned height). A parent layouter
//     assigns it through SetBounds, which also moves the layouter's Position
//     to the rectangle's corner; game code may assign it directly;
//   - otherwise its parent's GetBounds, unchanged ("Parent of layouter is
//     null" without a parent). Under a Root with a size that is
//     (0, 0, root width, root height).
// GetBounds answers the same, except that a layouter without an assigned
// size and with FixedBounds false reports the union of its visible children
// (the Bounds rule) while still laying out in its parent's bounds.
//
// A layouter and a parent that compute their bounds from each other (a
// Bounds parent, or FixedBounds false) would ask each other without end: a
// GetBounds asked again while it is being answered answers (0, 0, 0, 0), for
// layouters as for Bounds nodes, so each node's bounds are computed at most
// once in one question however many layouters share a parent.
//
// Per-child settings are layout properties owned by the child (made by
// CreateChildProperties), filled by attached scene attributes
// "<Type>.<Property>" where Type is the layouter's type name. The first
// attached attribute of a child fixes the kind of its properties.
//
// The layout pass: Update(true) arranges the layouter, then UpdateLayouts
// arranges every layouter below it, parents before the layouters nested in
// them (a nested layouter lays out in the size its parent just assigned).
// A Root runs it once before its first render. Layout never follows later
// changes by itself: code that changes a layouter or its children calls
// Update(true).
#include <memory>
#include <string>

#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/layout/layoutable.h"

namespace vexo::lib3d::node::layout {

class Properties;

class Layouter : public Bounds, public Layoutable {
public:
    // No assigned size, FixedBounds true.
    Layouter(const Atom& name, Node* parent);
    // Copies the assigned size and FixedBounds (and the node part).
    Layouter(const Layouter& source);

    // See above.
    math::Rect<float> GetBounds() override;
    // GetBounds computed as if FixedBounds were true.
    math::Rect<float> GetAvailableBounds();
    // Position to (rect.x, rect.y) when it differs; assigned size
    // (rect.width, rect.height).
    void SetBounds(const math::Rect<float>& rect) override;

    // Arranges this layouter when arrange_self is true, then every layouter
    // below it (UpdateLayouts).
    void Update(bool arrange_self);

    // An attached attribute of a direct child: its layout properties are made
    // when it has none, then parse the attribute.
    bool on_child_attribute(Node* child, const std::string& name, const std::string& value) override;
    // "FixedBounds" (the engine's bool words), else the node's attributes.
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    // Lays the children out.
    virtual void Arrange() = 0;
    // New layout properties of this layouter's kind for the child, owned by
    // the caller.
    virtual std::unique_ptr<Properties> CreateChildProperties(Node& child) = 0;

    // (-1, -1): none.
    math::Vector2<float> get_assigned_size() const { return math::Vector2<float>(m_width, m_height); }
    void set_assigned_size(const math::Vector2<float>& size);

    // With no assigned size: true lays out in and reports the parent's
    // bounds, false reports the union of the visible children.
    bool FixedBounds = true;

protected:
    // The child's layout properties, made by CreateChildProperties when it
    // has none.
    Properties& ensure_child_properties(Node& child);

private:
    float m_width = -1.0f;
    float m_height = -1.0f;
};

// The node as a layouter, or its Layoutable part; null when it has none.
// Classes found to have none are remembered (main thread only), so that the
// common answer costs no walk of the class tree.
Layouter* AsLayouter(Node& node);
Layoutable* AsLayoutable(Node& node);

// Places a child in a rectangle of its parent's space: a Layoutable child
// through its SetBounds, any other child by its Position (written only when
// it differs). A rectangle with a non-finite component (arithmetic that
// overflowed) places nothing. The second form takes the child's Layoutable
// part as AsLayoutable answered it.
void PlaceChild(Node& child, const math::Rect<float>& rect);
void PlaceChild(Node& child, Layoutable* layoutable, const math::Rect<float>& rect);

// Arranges every layouter below the node (not the node itself), in child
// order, each before the layouters nested in it.
void UpdateLayouts(Node& node);

// The size a grid or a stack reserves for a child it sizes by content: a
// Layoutable child's GetDesiredSize; for any other, the width and height of
// the union of its own GetBounds and the bounds of all its children (hidden
// ones too), each mapped by the child's local transform. The second form
// takes the node's Layoutable part as AsLayoutable answered it.
math::Vector2<float> MeasureChild(Node& node);
math::Vector2<float> MeasureChild(Node& node, Layoutable* layoutable);

} // namespace vexo::lib3d::node::layout
