// Span rendering of outlines, the shadow drawer and the drawer lists.
#include "Quillet/src/Drawer.h"

#include "Quillet/src/private/FontImpl.h"
#include "Quillet/src/private/render.h"
#include FT_OUTLINE_H

#include <algorithm>

namespace Quillet {

namespace {

struct SpanTarget {
    std::vector<Span>* spans;
    int x;
    int lineTop;
    int lineHeight;
};

} // namespace

// FreeType's gray-spans callback: one row's spans, y growing upwards from the
// glyph origin.
void collectSpans(int y, int count, const FT_Span* spans, void* user)
{
    const SpanTarget& target = *static_cast<const SpanTarget*>(user);
    const int row = clampToInt(static_cast<long long>(target.lineTop) + target.lineHeight - y);
    for (int i = 0; i < count; ++i)
        target.spans->push_back(
            Span{clampToInt(static_cast<long long>(spans[i].x) + target.x), row, spans[i].len, spans[i].coverage});
}

void renderOutline(const FT_Outline& outline, SpansLayer& layer, int x, int lineTop, int lineHeight, int reach)
{
    SpanTarget target{&layer.spans(), x, lineTop, lineHeight};
    FT_Raster_Params params{};
    params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
    // The rasteriser sweeps its whole clip box (whole pixels of the glyph's
    // own space): the outline's pixel box, as FreeType takes without a clip
    // box, limited to the square around the origin.
    const FT_Pos r = std::min<FT_Pos>(16L * std::max(lineHeight, 1) + std::max(reach, 0), 32767);
    FT_BBox box{};
    FT_Outline_Get_CBox(&outline, &box);
    params.clip_box.xMin = std::clamp<FT_Pos>(box.xMin >> 6, -r, r);
    params.clip_box.yMin = std::clamp<FT_Pos>(box.yMin >> 6, -r, r);
    params.clip_box.xMax = std::clamp<FT_Pos>((box.xMax + 63) >> 6, -r, r);
    params.clip_box.yMax = std::clamp<FT_Pos>((box.yMax + 63) >> 6, -r, r);
    params.gray_spans = &collectSpans;
    params.user = &target;
    FT_Outline_Render(library(), const_cast<FT_Outline*>(&outline), &params);
}

ShadowDrawer::ShadowDrawer(const TextDrawer* fill, const ShadowStyle& style)
    : m_fill(fill), m_dx(style.dx()), m_dy(style.dy()), m_color(style.color())
{
}

Box ShadowDrawer::bounds(const TextLayout& layout) const
{
    Box box = m_fill->bounds(layout);
    box.xMin = clampToInt(static_cast<long long>(box.xMin) + m_dx);
    box.xMax = clampToInt(static_cast<long long>(box.xMax) + m_dx);
    box.yMin = clampToInt(static_cast<long long>(box.yMin) + m_dy);
    box.yMax = clampToInt(static_cast<long long>(box.yMax) + m_dy);
    return box;
}

std::shared_ptr<BitmapLayer> ShadowDrawer::layer(const TextLayout& layout) const
{
    // The fill drawer renders a new layer on every call, so restyling it
    // leaves the fill's own layer alone.
    std::shared_ptr<BitmapLayer> result = m_fill->layer(layout);
    result->setStyle(LayerStyle{m_blendMode, m_color});
    result->setOffset(m_dx, m_dy);
    return result;
}

std::vector<std::shared_ptr<Drawer>> makeDrawers(const std::shared_ptr<FontImpl>& font)
{
    auto fill = std::make_shared<TextDrawer>(font);
    if (font->outline.enabled()) {
        auto outline = std::make_shared<OutlineDrawer>(font, font->outline);
        fill->setBlendMode(BlendOver);
        return {outline, fill};
    }
    if (font->shadow.enabled()) {
        auto shadow = std::make_shared<ShadowDrawer>(fill.get(), font->shadow);
        return {shadow, fill};
    }
    return {fill};
}

std::shared_ptr<Drawer> makeAtlasDrawer(const std::shared_ptr<FontImpl>& font, int kind)
{
    if (kind == 0)
        return std::make_shared<TextDrawer>(font);
    if (kind == 1 && font->outline.enabled())
        return std::make_shared<OutlineDrawer>(font, font->outline);
    return nullptr;
}

} // namespace Quillet
