#pragma once
// The fill-mode arithmetic that leaf nodes (sprites, text) apply in their
// SetBounds: how a node whose layout properties say FillMode and Alignment
// fills the rectangle its layouter gives it. One helper for every leaf kind,
// so all of them fit alike.
//
// With ib the node's initial bounds (Properties::GetInitialBounds) and
// rx = rect.width / ib.width, ry = rect.height / ib.height:
//   ScaleFixed       Scale kept; offset ((rect.width - ib.width) x Alignment.x,
//                    (rect.height - ib.height) x Alignment.y)
//   ScaleToFill      Scale (rx, ry); offset (0, 0)
//   ScaleAspectFit   Scale (s, s), s = the smaller ratio (rx on a tie)
//   ScaleAspectFill  Scale (s, s), s = the larger ratio
//   ShrinkAspectFit  Scale (s, s), s chosen by the caller (sprites:
//                    SpriteShrinkScale; text nodes their own rule)
//   uniform modes    offset ((rect.width - ib.width x s) x Alignment.x,
//                    (rect.height - ib.height x s) x Alignment.y)
// Then Position = the rectangle's corner + offset + the anchor's share of
// the node's bounds mapped by its new local transform (anchor (0.5, 0.5)
// centres a node whose bounds are centred on its origin).
//
// A node whose initial bounds have no area (a sprite whose picture has no
// size yet) has no finite ratio: it is fitted as ScaleFixed. Values that
// come out non-finite (overflowing input) are not written.
//
// Use from a leaf's SetBounds:
//   FitLeaf(*this, rect, anchor);                       // sprite rule
// or, for a rule of its own in ShrinkAspectFit (text):
//   Properties* p = get_layout_properties(); if (!p) return;
//   const math::Rect<float> ib = p->GetInitialBounds(*this);
//   const math::Vector2<float> r = FitRatios(rect, ib);
//   float s = ...;                                     // own choice from r
//   ApplyFit(*this, rect, ComputeFit(p->FillMode, rect, ib, p->Alignment, s), anchor);
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::node {
class Node;
}

namespace vexo::lib3d::node::layout {

struct Fit {
    // False: the node keeps its Scale (ScaleFixed, or no finite ratio).
    bool scales = false;
    math::Vector2<float> scale{1.0f, 1.0f};
    // From the rectangle's corner to the corner of the fitted node.
    math::Vector2<float> offset{0.0f, 0.0f};
};

// (rect.width / initial.width, rect.height / initial.height).
math::Vector2<float> FitRatios(const math::Rect<float>& rect, const math::Rect<float>& initial);
// The sprites' ShrinkAspectFit scale: the larger ratio, at most 1.
float SpriteShrinkScale(const math::Vector2<float>& ratios);
// The fit of a node with the initial bounds into the rectangle;
// shrink_scale is used only by ShrinkAspectFit. An unknown mode fits as
// ScaleFixed.
Fit ComputeFit(int fill_mode, const math::Rect<float>& rect, const math::Rect<float>& initial,
               const math::Vector2<float>& alignment, float shrink_scale);
// Writes the fit: Scale when the fit scales and it differs, then Position
// when it differs (each only when finite).
void ApplyFit(Node& node, const math::Rect<float>& rect, const Fit& fit, const math::Vector2<float>& anchor);
// The whole step with the sprite rule: nothing when the node has no layout
// properties; otherwise initial bounds, ComputeFit with SpriteShrinkScale,
// ApplyFit.
void FitLeaf(Node& node, const math::Rect<float>& rect, const math::Vector2<float>& anchor);

} // namespace vexo::lib3d::node::layout
