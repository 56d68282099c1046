#pragma once
// A text in a font: kept, laid out on demand, measured over its drawers and
// drawn into a bitmap.
#include <memory>
#include <string>

namespace Quillet {

class Font;
class LayoutRules;
struct Bitmap;
struct TextImpl;
struct TextLayout;

// In pixels. Drawing at (x, y) puts the top-left corner of the drawn box at
// (x, y); the first baseline then lies at y + baseline.
struct TextMetrics {
    int width = 0;
    int height = 0;
    int baseline = 0;
    int descent = 0;
};

// Made with no width limit, empty text, left alignment and the default rules.
// Its drawers (outline and fill, shadow and fill, or fill) follow the font's
// outline and shadow settings at the time the text is made. Every setter
// drops the layout; metrics and draw lay out again. Copies share one text.
class Text {
public:
    explicit Text(const Font& font);

    void setMaxWidth(int maxWidth);
    void setLayoutRules(const LayoutRules* rules);
    void setText(const std::wstring& text);
    void setAlignment(int alignment);

    const TextMetrics& metrics();
    const std::wstring& text() const;
    // The current layout, laid out when needed.
    std::shared_ptr<const TextLayout> layout();

    // Draws every drawer's layer in order with the drawn box's top-left at
    // (x, y); pixels outside the bitmap are left alone.
    void draw(const Bitmap& bitmap, int x, int y);

private:
    std::shared_ptr<TextImpl> m_impl;
};

} // namespace Quillet
