#pragma once
// Platform-internal: the dialog font, a TrueType face drawn through FreeType
// at one pixel size, with its glyphs cached. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/private/dialog.h"

struct FT_FaceRec_;

namespace platform::win32::dialog {

// A clipping rectangle in canvas pixels.
struct Clip {
    int x = 0, y = 0, width = 0, height = 0;
};

class TextFace {
public:
    // The face of the dialog font for the point size (at 96 pixels an inch).
    // Without a font file it measures with fixed metrics and draws nothing.
    static TextFace& ForPointSize(int points);
    // Forgets the faces made so far (the font file changed).
    static void Reset();

    ~TextFace();
    TextFace(const TextFace&) = delete;
    TextFace& operator=(const TextFace&) = delete;

    bool loaded() const { return face_ != nullptr; }
    int ascent() const { return ascent_; }
    int lineHeight() const { return lineHeight_; }
    // The average width of the Latin letters, rounded as Windows does for dialog units.
    int averageWidth() const { return averageWidth_; }

    // Pen positions before each character and after the last, in pixels.
    std::vector<int> Offsets(const std::u32string& text);
    int Width(const std::u32string& text) { return Offsets(text).back(); }
    // Draws the text with its line box's top at top, blending its coverage.
    void Draw(Canvas& canvas, const Clip& clip, int x, int top, const std::u32string& text, std::uint32_t rgb);

private:
    explicit TextFace(int pixelSize);

    struct Glyph {
        unsigned index = 0;
        int left = 0, top = 0, width = 0, height = 0;
        long advance = 0; // 26.6
        std::vector<std::uint8_t> coverage;
    };
    const Glyph& GlyphOf(char32_t c);

    FT_FaceRec_* face_ = nullptr;
    std::unordered_map<char32_t, Glyph> glyphs_;
    int ascent_ = 10;
    int lineHeight_ = 13;
    int averageWidth_ = 6;
};

} // namespace platform::win32::dialog
