/*
 * Computes how a leaf's initial bounds fit a given rectangle and writes the result to the node.
 * FitLeaf runs the chain: initial bounds, ratios, ComputeFit for scale and offset, then ApplyFit,
 * the step that sets Scale and Position.
 */
#include "vexo/lib3d/node/layout/fill.h"

#include <algorithm>
#include <cmath>

#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node.h"

namespace vexo::lib3d::node::layout {

namespace {

bool FillFinite(const math::Vector2<float>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

math::Vector2<float> FitRatios(const math::Rect<float>& rect, const math::Rect<float>& initial)
{
    return math::Vector2<float>(rect.width / initial.width, rect.height / initial.height);
}

// The cap keeps a node from being enlarged: ratios (0.5, 0.2) give 0.5, and (2, 1) give 1. As the
// larger ratio decides, the other axis may still overhang the rectangle.
float SpriteShrinkScale(const math::Vector2<float>& ratios)
{
    return std::min(std::max(ratios.x, ratios.y), 1.0f);
}

Fit ComputeFit(int fill_mode, const math::Rect<float>& rect, const math::Rect<float>& initial,
               const math::Vector2<float>& alignment, float shrink_scale)
{
    Fit fit;
    const math::Vector2<float> r = FitRatios(rect, initial);
    // FitRatios has already divided by the initial size, so an infinite or NaN ratio is caught
    // here before it can become a scale.
    const bool ratios = initial.width > 0.0f && initial.height > 0.0f && FillFinite(r);
    if (!ratios || fill_mode < ScaleToFill || fill_mode > ShrinkAspectFit) {
        fit.offset = math::Vector2<float>((rect.width - initial.width) * alignment.x,
                                          (rect.height - initial.height) * alignment.y);
        return fit;
    }
    fit.scales = true;
    if (fill_mode == ScaleToFill) {
        fit.scale = r;
        return fit;
    }
    // With a 200 x 100 rectangle, 100 x 100 bounds and alignment 0.5, the ratios are (2, 1):
    // ScaleAspectFit takes 1 with offset (50, 0), ScaleAspectFill takes 2 with offset (0, -50).
    float s = shrink_scale;
    if (fill_mode == ScaleAspectFit)
        s = r.y < r.x ? r.y : r.x; // rx on a tie
    else if (fill_mode == ScaleAspectFill)
        s = r.y > r.x ? r.y : r.x;
    fit.scale = math::Vector2<float>(s, s);
    fit.offset = math::Vector2<float>((rect.width - initial.width * s) * alignment.x,
                                      (rect.height - initial.height * s) * alignment.y);
    return fit;
}

void ApplyFit(Node& node, const math::Rect<float>& rect, const Fit& fit, const math::Vector2<float>& anchor)
{
    if (fit.scales && FillFinite(fit.scale) && !(node.Scale.Get() == fit.scale))
        node.Scale.Set(fit.scale);
    // Must follow the write of Scale: the anchor's share is taken from the node's size at its new
    // scale.
    const math::Rect<float> mapped = math::TransformRect2D(node.GetBounds(), node.get_local_transform());
    const math::Vector2<float> position(rect.x + fit.offset.x + mapped.width * anchor.x,
                                        rect.y + fit.offset.y + mapped.height * anchor.y);
    if (FillFinite(position) && !(node.Position.Get() == position))
        node.Position.Set(position);
}

void FitLeaf(Node& node, const math::Rect<float>& rect, const math::Vector2<float>& anchor)
{
    Properties* properties = node.get_layout_properties();
    if (!properties)
        return;
    const math::Rect<float> initial = properties->GetInitialBounds(node);
    // For bounds without area this value means nothing, but ComputeFit then leaves it unused.
    const float shrink = SpriteShrinkScale(FitRatios(rect, initial));
    ApplyFit(node, rect, ComputeFit(properties->FillMode, rect, initial, properties->Alignment, shrink), anchor);
}

} // namespace vexo::lib3d::node::layout
