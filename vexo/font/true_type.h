#pragma once
// TrueType fonts: a face file at a size with fill colour, outline and shadow,
// drawn by the text library. Loaded from a font file (".font", root element
// "TrueTypeFont", attributes only, read with wide strings) or made from
// parameters (inline descriptions).
//
// Font file attributes (names exact): "Size" (float, times the size scale),
// "Face" (resource name of the face file), "Color", "OutlineColor",
// "ShadowColor" (three or four numbers; alpha 1 with three), "Outline",
// "Shadow" (boolean words), "OutlineWidth" (float, times the size scale),
// "ShadowOffset" (two integers). Whatever follows the numbers needed is
// ignored. Any other attribute, a child element, text content, a value that
// does not convert, or a text-library font that cannot be made fails the load.
//
// The text library gets every colour opaque (alpha 255) with red, green and
// blue each the channel x 255 truncated, clamped to 0..255 (out-of-range
// channels would wrap around in the glyph bitmaps).
#include <functional>
#include <memory>
#include <string>

#include "vexo/color.h"
#include "vexo/font/abstract_font.h"
#include "vexo/xml/object.h"

namespace Quillet {
class Font;
class Stream;
} // namespace Quillet

namespace vexo::filesystem {
class String;
}
namespace vexo::resource {
class Resource;
}

namespace vexo::font {

// Opens the face file: an owned resource, or none.
using FaceOpener = std::function<std::unique_ptr<resource::Resource>()>;

struct TrueTypeParams {
    FaceOpener faceOpener;
    std::string face; // the face file's resource name, the text library's face name
    float size = 0.0f;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    bool outline = false;
    float outlineWidth = 0.0f;
    Color outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool shadow = false;
    int shadowDx = 0;
    int shadowDy = 0;
    Color shadowColor{0.0f, 0.0f, 0.0f, 1.0f};
};

class TrueType : public xml::ObjectUnicode, public AbstractFont {
public:
    // Loads a font file from the open resource (read from its current
    // position); vexo::GluckBadResource ("vexo::font::TrueType::TrueType",
    // "load() failed", name) when it does not load. The face reader's
    // vexo::Gluck passes unchanged.
    TrueType(resource::Resource& resource, const filesystem::String& name);
    // Copies the params and makes the text-library font at once; when the
    // text library refuses, the font stays without one.
    explicit TrueType(const TrueTypeParams& params);
    ~TrueType() override;

    void accept(FontVisitor& visitor) override;
    // Same params and a clone of the text-library font.
    TrueType* clone() const override;

    // The text-library font, or null when none could be made.
    Quillet::Font* getFont() const { return m_font.get(); }
    const TrueTypeParams& getParams() const { return m_params; }

    // Makes the text-library font from the params; on a Quillet::Error, or
    // a size beyond kMaxSize, or an outline wider than kMaxOutlineWidth,
    // the previous font stays and the answer is false, with why in `why`
    // when given (a face file that is no font face: 'Face "LICENSE" is no
    // font face (FreeType: unknown file format)'). Other exceptions pass.
    bool createFont(std::string* why = nullptr);

    // Glyph images grow with the square of the size and the outline width:
    // no text texture holds glyphs beyond these, so a font file or inline
    // description asking for more is refused rather than rasterised (sizes
    // in pixels, after the size scale).
    static constexpr float kMaxSize = 1024.0f;
    static constexpr float kMaxOutlineWidth = 64.0f;

    // Multiplies "Size" and "OutlineWidth" of font files read from now on.
    static void setSizeScale(float scale);
    static float getSizeScale();

    bool OnAttribute(xml::Provider& provider, const std::wstring& name, const std::wstring& value) override;
    bool OnEndNode(xml::Provider& provider) override;

private:
    TrueType(const TrueType& source);

    TrueTypeParams m_params;
    std::unique_ptr<Quillet::Font> m_font;
};

// The face opener over a path: opens it through the resource manager.
FaceOpener openFaceResource(const filesystem::String& path);
// The stream factory of every TrueType's face: the face file's bytes as a
// text-library stream. vexo::Gluck ("Failed to load TrueType font face.")
// when the opener is empty, gives no resource, or one that is not OK; with
// the face's name given, the same as a vexo::GluckBadResource naming it.
std::shared_ptr<Quillet::Stream> faceReader(const FaceOpener& opener, const std::string& face = std::string());

} // namespace vexo::font
