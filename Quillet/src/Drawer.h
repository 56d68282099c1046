#pragma once
// Drawers turn a laid-out text into layers of coverage spans; a layer blends
// itself into a bitmap in its colour and blend mode.
#include <memory>
#include <vector>

#include "Quillet/src/Bitmap.h"

namespace Quillet {

struct FontImpl;
struct TextLayout;
class OutlineStyle;
class ShadowStyle;

// Pixels, inclusive, y growing downwards.
struct Box {
    int xMin = 0;
    int yMin = 0;
    int xMax = 0;
    int yMax = 0;
};

// length pixels from (x, y) going right, all at one coverage 0..255.
struct Span {
    int x = 0;
    int y = 0;
    int length = 0;
    int coverage = 0;
};

class BitmapLayer {
public:
    virtual ~BitmapLayer() = default;
    // Blends the layer at its offsets into the bitmap; pixels outside the
    // bitmap are skipped.
    virtual void render(const Bitmap& bitmap) const = 0;
    virtual std::shared_ptr<BitmapLayer> clone() const = 0;

    void setStyle(const LayerStyle& style) { m_style = style; }
    const LayerStyle& style() const { return m_style; }
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    void setOffset(int x, int y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }

private:
    LayerStyle m_style;
    int m_offsetX = 0;
    int m_offsetY = 0;
};

// Spans in the order the rasteriser produced them; overlapping glyphs blend
// twice.
class SpansLayer : public BitmapLayer {
public:
    void render(const Bitmap& bitmap) const override;
    std::shared_ptr<BitmapLayer> clone() const override;

    std::vector<Span>& spans() { return m_spans; }
    const std::vector<Span>& spans() const { return m_spans; }

private:
    std::vector<Span> m_spans;
};

// The box of a layer's spans; all 0 without spans.
Box spanBounds(const SpansLayer& layer);

class Drawer {
public:
    virtual ~Drawer() = default;
    // The pixel box of what the drawer draws for the layout.
    virtual Box bounds(const TextLayout& layout) const = 0;
    // A new layer with what the drawer draws, styled and ready to render.
    virtual std::shared_ptr<BitmapLayer> layer(const TextLayout& layout) const = 0;
    virtual void setBlendMode(int mode) = 0;
};

// The glyph fills in the font's colour. Every call rasterises anew, so two
// calls never return the same layer.
class TextDrawer : public Drawer {
public:
    explicit TextDrawer(std::shared_ptr<FontImpl> font);

    Box bounds(const TextLayout& layout) const override;
    std::shared_ptr<BitmapLayer> layer(const TextLayout& layout) const override;
    void setBlendMode(int mode) override { m_blendMode = mode; }

    std::shared_ptr<SpansLayer> render(const TextLayout& layout) const;

private:
    std::shared_ptr<FontImpl> m_font;
    int m_blendMode = BlendReplace;
};

// Each glyph's outer border, stroked with round caps and joins at the
// outline width, in the outline colour (both taken when the drawer is made).
class OutlineDrawer : public Drawer {
public:
    OutlineDrawer(std::shared_ptr<FontImpl> font, const OutlineStyle& style);

    Box bounds(const TextLayout& layout) const override;
    std::shared_ptr<BitmapLayer> layer(const TextLayout& layout) const override;
    void setBlendMode(int mode) override { m_blendMode = mode; }

    std::shared_ptr<SpansLayer> render(const TextLayout& layout) const;

private:
    std::shared_ptr<FontImpl> m_font;
    float m_width;
    Color m_color;
    int m_blendMode = BlendReplace;
};

// The fill drawer's layer restyled in the shadow colour and moved by
// (dx, dy). It uses the fill drawer without owning it.
class ShadowDrawer : public Drawer {
public:
    ShadowDrawer(const TextDrawer* fill, const ShadowStyle& style);

    Box bounds(const TextLayout& layout) const override;
    std::shared_ptr<BitmapLayer> layer(const TextLayout& layout) const override;
    void setBlendMode(int mode) override { m_blendMode = mode; }

private:
    const TextDrawer* m_fill;
    int m_dx;
    int m_dy;
    Color m_color;
    int m_blendMode = BlendMax;
};

// A text's drawers in drawing order: [outline, fill] (the fill then blends
// over), else [shadow, fill], else [fill]. An enabled outline excludes the
// shadow.
std::vector<std::shared_ptr<Drawer>> makeDrawers(const std::shared_ptr<FontImpl>& font);

// Kind 0: the fill drawer; kind 1: the outline drawer when the font's outline
// is enabled; otherwise none.
std::shared_ptr<Drawer> makeAtlasDrawer(const std::shared_ptr<FontImpl>& font, int kind);

} // namespace Quillet
