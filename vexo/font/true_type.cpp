// TrueType fonts: font-file loading, the text-library font and the face reader.
#include "vexo/font/true_type.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Quillet/src/Error.h"
#include "Quillet/src/Face.h"
#include "Quillet/src/Font.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/font/private/borrowed_resource.h"
#include "vexo/gluck.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/stream.h"

namespace vexo::font {

namespace {

// Shared by the whole process and applied while attributes are read, so the params hold numbers
// that are already scaled. A later change leaves loaded fonts as they are, and params handed
// straight to the constructor are not scaled.
float g_size_scale = 1.0f;

// Exactly count numbers, the whole text; false when it holds anything else.
bool ReadFloats(const std::wstring& text, float* out, int count)
{
    return converter::ParseFloats(text, out, count, count) == count;
}

// Three or four numbers, the whole text; without a fourth the alpha is 1.
bool ReadColor(const std::wstring& text, Color& out)
{
    // The preset fourth element is what gives alpha 1 when the text holds three numbers. The
    // result goes to the caller's colour only after success, so a refused text leaves it
    // unchanged.
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (converter::ParseFloats(text, v, 3, 4) < 3)
        return false;
    out = Color(v[0], v[1], v[2], v[3]);
    return true;
}

// A channel 0..1 as 0..255: truncated, clamped (NaN gives 0).
int Channel(float value)
{
    // For example 0.5 gives 127.5 and so 127, while 1.0 gives 255 and -0.2 gives 0.
    const float scaled = value * 255.0f;
    // Written as a negated comparison because NaN fails every comparison and so lands here;
    // converting NaN to int would be undefined.
    if (!(scaled > 0.0f))
        return 0;
    // Tested before the cast, so infinity and values too large for an int do not reach the
    // conversion.
    if (scaled >= 255.0f)
        return 255;
    return static_cast<int>(scaled);
}

Quillet::Color ToQuillet(const Color& colour)
{
    // The leading 255 is the alpha: the colour's own alpha stays in the params and does not reach
    // the text library.
    return Quillet::Color{255, Channel(colour.r), Channel(colour.g), Channel(colour.b)};
}

} // namespace

TrueType::TrueType(resource::Resource& resource, const filesystem::String& name)
{
    // Parsing calls back into this object while it is still being constructed: OnAttribute fills
    // m_params, then OnEndNode makes m_font from them.
    xml::Root root(*this, std::wstring(L"TrueTypeFont"));
    xml::StreamResource stream(std::make_unique<detail::BorrowedResource>(resource));
    if (!stream.Parse(root))
        throw GluckBadResource("vexo::font::TrueType::TrueType", xml::RefusalText(name.str(), "load() failed"), name);
}

TrueType::TrueType(const TrueTypeParams& params) : m_params(params)
{
    // The result is dropped, so code using a font made this way must test getFont() for null.
    createFont();
}

// The text-library font is cloned instead of being made again through createFont, so a source
// without one gives a copy without one. The XML bases start fresh.
TrueType::TrueType(const TrueType& source)
    : xml::Object(), xml::ObjectUnicode(), AbstractFont(), m_params(source.m_params)
{
    if (source.m_font)
        m_font = std::make_unique<Quillet::Font>(source.m_font->clone());
}

TrueType::~TrueType() = default;

// Inside this class *this has the type TrueType, which selects the visitor's TrueType overload.
void TrueType::accept(FontVisitor& visitor)
{
    visitor.visit(*this);
}

TrueType* TrueType::clone() const
{
    return new TrueType(*this);
}

bool TrueType::createFont(std::string* why)
{
    try {
        FaceOpener opener = m_params.faceOpener;
        const std::string name = m_params.face;
        // The factory captures copies of the opener and the name, not this object, so it stays
        // valid when the params change or this font is destroyed.
        Quillet::Face face(m_params.face, [opener, name] { return faceReader(opener, name); });
        auto font = std::make_unique<Quillet::Font>(face);
        // The negated comparisons also refuse NaN. The width counts only while the outline is on.
        if (!(m_params.size <= kMaxSize) || (m_params.outline && !(m_params.outlineWidth <= kMaxOutlineWidth))) {
            if (why)
                *why = "Size or OutlineWidth beyond what a text texture holds";
            return false;
        }
        font->setSize(m_params.size);
        font->setColor(ToQuillet(m_params.color));
        if (m_params.outline) {
            font->outline().setEnabled(true);
            font->outline().set(m_params.outlineWidth, ToQuillet(m_params.outlineColor));
        }
        if (m_params.shadow) {
            font->shadow().setEnabled(true);
            font->shadow().set(m_params.shadowDx, m_params.shadowDy, ToQuillet(m_params.shadowColor));
        }
        // The new font is set up completely in a local first; an error thrown by any step above
        // leaves the previous m_font in place.
        m_font = std::move(font);
        return true;
    } catch (const Quillet::Error& error) {
        if (why) {
            // The text library's words without its source place.
            std::string said = error.what();
            // Cuts a trailing source place: "bad format at Face.cpp:42" becomes "bad format".
            // Without a colon after the last " at " the words are kept whole.
            const std::size_t place = said.rfind(" at ");
            if (place != std::string::npos && said.find(':', place) != std::string::npos)
                said.erase(place);
            *why = m_params.face.empty() ? "no Face: " + said
                                         : "Face \"" + m_params.face + "\" is no font face the text library opens (" +
                                               said + ")";
        }
        return false;
    }
}

void TrueType::setSizeScale(float scale)
{
    g_size_scale = scale;
}

float TrueType::getSizeScale()
{
    return g_size_scale;
}

bool TrueType::OnAttribute(xml::Provider& provider, const std::wstring& name, const std::wstring& value)
{
    TrueTypeParams& p = m_params;
    if (name == L"Size") {
        float size = 0.0f;
        // The limit applies to the scaled size: with a scale of 2, "512" gives 1024 and passes,
        // while "513" is refused. NaN fails the test for above 0.
        if (!ReadFloats(value, &size, 1) || !(size > 0.0f) || !(size * g_size_scale <= kMaxSize)) {
            std::string text;
            converter::Convert(value, text);
            xml::Refuse(provider, "Size \"" + text + "\" is no font size (allowed: a number above 0 and at most " +
                                      std::to_string(static_cast<int>(kMaxSize)) + ")");
            return false;
        }
        p.size = size * g_size_scale;
        return true;
    }
    if (name == L"Face") {
        std::string face;
        converter::Convert(value, face);
        p.face = face;
        // Only the opener is stored here, and the face file is not opened yet. The path is
        // normalised for opening, while p.face keeps the text as written.
        p.faceOpener = openFaceResource(filesystem::String(face));
        return true;
    }
    if (name == L"Color")
        return ReadColor(value, p.color);
    if (name == L"Outline")
        return converter::ParseWideBool(value, p.outline);
    if (name == L"OutlineWidth") {
        float width = 0.0f;
        if (!ReadFloats(value, &width, 1))
            return false;
        // The upper limit is not tested here, because "Outline" may come later among the
        // attributes and decides whether the width matters.
        p.outlineWidth = width * g_size_scale;
        return true;
    }
    if (name == L"OutlineColor")
        return ReadColor(value, p.outlineColor);
    if (name == L"Shadow")
        return converter::ParseWideBool(value, p.shadow);
    if (name == L"ShadowColor")
        return ReadColor(value, p.shadowColor);
    if (name == L"ShadowOffset") {
        int offset[2] = {0, 0};
        if (converter::ParseInts(value, offset, 2, 2) != 2)
            return false;
        const int dx = offset[0];
        const int dy = offset[1];
        p.shadowDx = dx;
        p.shadowDy = dy;
        return true;
    }
    return false;
}

bool TrueType::OnEndNode(xml::Provider& provider)
{
    // Both outline attributes have been read by now, whatever their order. A width above the limit
    // passes while the outline is off. Testing before createFont gives a message that names the
    // width.
    if (m_params.outline && !(m_params.outlineWidth <= kMaxOutlineWidth)) {
        xml::Refuse(provider, "OutlineWidth " + std::to_string(m_params.outlineWidth) +
                                  " is wider than a text texture holds (allowed: at most " +
                                  std::to_string(static_cast<int>(kMaxOutlineWidth)) + ")");
        return false;
    }
    std::string why;
    if (!createFont(&why)) {
        xml::Refuse(provider, why);
        return false;
    }
    return true;
}

FaceOpener openFaceResource(const filesystem::String& path)
{
    // The path is captured by value, and each call asks the manager for a new resource, so one
    // opener can serve several reads.
    return [path]() { return resource::Manager::CreateResource(path); };
}

std::shared_ptr<Quillet::Stream> faceReader(const FaceOpener& opener, const std::string& name)
{
    static const char* const kPlace = "vexo::font::`anonymous-namespace'::faceReader";
    static const char* const kFailed = "Failed to load TrueType font face.";
    // A font file without "Face" has no opener: reported as a face that
    // cannot be opened.
    std::unique_ptr<resource::Resource> face = opener ? opener() : nullptr;
    if (!face || !face->IsOk()) {
        // The face file is the one at fault (a member that does not read
        // whole, or none): named, so that the error box says which.
        if (!name.empty())
            throw GluckBadResource(kPlace, kFailed, filesystem::String(name));
        throw Gluck(kPlace, kFailed);
    }
    std::vector<std::uint8_t> bytes;
    const std::int32_t size = face->GetSize();
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        // The second resize trims the buffer to what was really read: 600 bytes delivered out of
        // 1000 leave 600, and a negative count leaves none.
        bytes.resize(static_cast<std::size_t>(std::max<std::int32_t>(0, face->Read(bytes.data(), size))));
    }
    auto stream = std::make_shared<Quillet::CachingMemoryStream>(bytes.data(), bytes.size());
    face.reset();
    return stream;
}

} // namespace vexo::font
