#pragma once
// Fonts: a face at a size, with fill colour, outline and shadow settings.
#include <memory>

namespace Quillet {

class Face;
struct FontImpl;

// Channels 0..255, in the order alpha, red, green, blue.
struct Color {
    int alpha = 255;
    int red = 255;
    int green = 255;
    int blue = 255;
};

// The stroked outer border drawn under the fill. A text reads it once, when
// the text is made; the atlas generators read it each time they run.
class OutlineStyle {
public:
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    void set(float width, const Color& color)
    {
        m_width = width;
        m_color = color;
    }
    float width() const { return m_width; } // pixels
    const Color& color() const { return m_color; }

private:
    bool m_enabled = false;
    float m_width = 1.0f;
    Color m_color{255, 255, 255, 255};
};

// The fill's coverage again, in the shadow colour and moved by (dx, dy)
// pixels; half-transparent black by default. Read once when a text is made.
class ShadowStyle {
public:
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    void set(int dx, int dy, const Color& color)
    {
        m_dx = dx;
        m_dy = dy;
        m_color = color;
    }
    int dx() const { return m_dx; }
    int dy() const { return m_dy; }
    const Color& color() const { return m_color; }

private:
    bool m_enabled = false;
    int m_dx = 0;
    int m_dy = 0;
    Color m_color{127, 0, 0, 0};
};

// A face at a size in points; at the library's 72 dots per inch a point is a
// pixel. Made at size 10 in opaque white. Copies share one implementation;
// clone() makes an independent font. Sizes are looked up in the glyph caches
// whenever they are needed, never kept.
class Font {
public:
    explicit Font(const Face& face);

    Font clone() const;

    float size() const;
    // Stores the size and looks it up (raising its FreeType error now).
    void setSize(float size);

    Color color() const;
    void setColor(const Color& color);

    OutlineStyle& outline();
    const OutlineStyle& outline() const;
    ShadowStyle& shadow();
    const ShadowStyle& shadow() const;

    // Of the looked-up size, in pixels.
    float ascender() const;
    float maxAdvance() const;

    const std::shared_ptr<FontImpl>& impl() const { return m_impl; }

private:
    explicit Font(std::shared_ptr<FontImpl> impl);

    std::shared_ptr<FontImpl> m_impl;
};

} // namespace Quillet
