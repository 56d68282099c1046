// The dialog font: where its file is found, and its faces drawn through
// FreeType at the dialog's pixel size.
#include "platform/win32/private/dialog_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "platform/win32/dialog_resources.h"

namespace platform::win32 {

namespace {

// A static inside a function is made at its first use, so the path can be set even while other
// statics are still being built.
std::string& FontPathSetting()
{
    static std::string path;
    return path;
}

bool IsFile(const std::string& path)
{
    // The overload with an error code answers false for a missing or unreadable path instead of
    // throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

// Drops the faces already made, so the next ForPointSize reads the new file. References handed out
// earlier are no longer valid after this.
void SetDialogFontPath(const std::string& path)
{
    FontPathSetting() = path;
    dialog::TextFace::Reset();
}

} // namespace platform::win32

namespace platform::win32::dialog {

namespace {

// Fixed dialog metrics where no font can be read: those of the classic 8-point
// dialog font.
constexpr int kFallbackAscent = 10, kFallbackHeight = 13, kFallbackAverage = 6;

// The font file: the one set, else DejaVu Sans beside the executable, in its
// fonts/ folder, or where Debian's fonts-dejavu-core puts it.
std::string FontPath()
{
    // A path that was set is used as it is: if it cannot be read, the other places are not tried.
    if (!FontPathSetting().empty())
        return FontPathSetting();
    char exe[4096] = {};
    std::string folder;
    if (GetModuleFileNameA(nullptr, exe, sizeof exe) > 0) {
        folder = exe;
        // Keeps the slash: "/opt/app/run" becomes "/opt/app/". Without any slash find_last_of
        // gives npos, npos + 1 is 0, and the folder ends up empty.
        folder.erase(folder.find_last_of('/') + 1);
    }
    // With no folder, the two candidates beside the executable are skipped, as they would
    // otherwise be looked up in the current directory.
    for (const std::string& candidate : {folder + "DejaVuSans.ttf", folder + "fonts/DejaVuSans.ttf",
                                         std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")})
        if (!folder.empty() || candidate[0] == '/')
            if (IsFile(candidate))
                return candidate;
    return std::string();
}

FT_Library Library()
{
    // Made once and kept for the whole run: faces may outlive any owner we could name.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        // A failed start stays null for the whole run, and each TextFace then takes its fixed
        // metrics.
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

// One face for each pixel size, owned here. Held by pointer, a face stays in place while others
// are added.
std::map<int, std::unique_ptr<TextFace>>& Faces()
{
    static std::map<int, std::unique_ptr<TextFace>> faces;
    return faces;
}

} // namespace

// Rounds to whole pixels: 8 points are 10.67 and give 11, 9 points give 12. The face is made at
// the first request and shared afterwards; the reference holds until Reset.
TextFace& TextFace::ForPointSize(int points)
{
    // Dialog fonts are given in points; the screen has 96 pixels an inch.
    const int pixels = std::max(1, static_cast<int>(std::lround(std::clamp(points, 1, 72) * 96.0 / 72.0)));
    auto& faces = Faces();
    auto it = faces.find(pixels);
    if (it == faces.end())
        it = faces.emplace(pixels, std::unique_ptr<TextFace>(new TextFace(pixels))).first;
    return *it->second;
}

void TextFace::Reset()
{
    Faces().clear();
}

TextFace::TextFace(int pixelSize)
{
    const std::string path = FontPath();
    FT_Face face = nullptr;
    if (!path.empty() && Library() && FT_New_Face(Library(), path.c_str(), 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0) {
        // Set before the letters are measured, because Offsets uses fixed widths as long as there
        // is no face.
        face_ = face;
        const FT_Size_Metrics& m = face->size->metrics;
        // FreeType gives these in 1/64 pixel, and adding 63 rounds up so that no glyph row is
        // lost: 650 becomes 11. The descender is negative below the baseline, so it is negated
        // first: -150 becomes 3, for a line height of 14.
        ascent_ = static_cast<int>((m.ascender + 63) >> 6);
        lineHeight_ = ascent_ + static_cast<int>((-m.descender + 63) >> 6);
        // Windows' base unit: the width of the 52 Latin letters over 26, halved and rounded.
        std::u32string letters;
        for (char32_t c = 'A'; c <= 'Z'; ++c)
            letters += c;
        for (char32_t c = 'a'; c <= 'z'; ++c)
            letters += c;
        // A total width of 338 gives 13 per pair, and (13 + 1) / 2 rounds the half up to 7.
        averageWidth_ = std::max(1, (Width(letters) / 26 + 1) / 2);
        return;
    }
    // The file may have opened and only the size been refused; the face is then released here, as
    // face_ was not set and the destructor will not do it.
    if (face)
        FT_Done_Face(face);
    // Each size that is asked for fails anew, so the message is given once for each path.
    static std::set<std::string> told;
    if (told.insert(path).second)
        std::fprintf(stderr, "dialogs: no font%s%s: texts are not drawn\n", path.empty() ? "" : " in ", path.c_str());
    ascent_ = kFallbackAscent;
    lineHeight_ = kFallbackHeight;
    averageWidth_ = kFallbackAverage;
}

TextFace::~TextFace()
{
    if (face_)
        FT_Done_Face(face_);
}

// Needs an open face. The result is kept even when loading fails: an empty glyph without advance,
// which is not tried again.
const TextFace::Glyph& TextFace::GlyphOf(char32_t c)
{
    auto it = glyphs_.find(c);
    if (it != glyphs_.end())
        return it->second;
    Glyph glyph;
    glyph.index = FT_Get_Char_Index(face_, c);
    if (FT_Load_Glyph(face_, glyph.index, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        // The slot belongs to the face and is overwritten by the next glyph loaded, so all that is
        // needed is copied out.
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.advance = slot->advance.x;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
            glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
            // Rows in the bitmap are pitch bytes apart, which can be more than the width; the copy
            // is packed without gaps, as Draw expects.
            for (int y = 0; y < glyph.height; ++y)
                std::copy_n(bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, glyph.width,
                            glyph.coverage.begin() + static_cast<std::ptrdiff_t>(y) * glyph.width);
        }
    }
    return glyphs_.emplace(c, std::move(glyph)).first->second;
}

// Returns one offset more than there are characters: the last one is the width of the whole text,
// and an empty text gives just 0.
std::vector<int> TextFace::Offsets(const std::u32string& text)
{
    std::vector<int> offsets;
    offsets.reserve(text.size() + 1);
    if (!face_) {
        for (std::size_t i = 0; i <= text.size(); ++i)
            offsets.push_back(static_cast<int>(i) * averageWidth_);
        return offsets;
    }
    long pen = 0; // 26.6
    unsigned previous = 0;
    for (char32_t c : text) {
        const Glyph& glyph = GlyphOf(c);
        // Index 0 is the missing glyph and also marks the start of the text; neither is kerned.
        if (previous && glyph.index && FT_HAS_KERNING(face_)) {
            FT_Vector kern{};
            if (FT_Get_Kerning(face_, previous, glyph.index, FT_KERNING_DEFAULT, &kern) == 0)
                pen += kern.x;
        }
        // The pen keeps its fractions and only the stored offsets are rounded, so errors do not
        // add up: advances of 7.5 pixels give 0, 8, 15.
        offsets.push_back(static_cast<int>((pen + 32) >> 6));
        pen += glyph.advance;
        previous = glyph.index;
    }
    offsets.push_back(static_cast<int>((pen + 32) >> 6));
    return offsets;
}

void TextFace::Draw(Canvas& canvas, const Clip& clip, int x, int top, const std::u32string& text, std::uint32_t rgb)
{
    if (!face_)
        return;
    // The clip is cut to the canvas once, and the loops below stay inside it, so text partly or
    // wholly off the canvas writes nothing outside the pixels.
    const int x0 = std::max(clip.x, 0), y0 = std::max(clip.y, 0);
    const int x1 = std::min(clip.x + clip.width, canvas.width), y1 = std::min(clip.y + clip.height, canvas.height);
    const std::vector<int> offsets = Offsets(text);
    const int baseline = top + ascent_;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = GlyphOf(text[i]);
        // glyph.top is the distance from the baseline up to the bitmap's first row, hence the
        // subtraction.
        const int gx = x + offsets[i] + glyph.left, gy = baseline - glyph.top;
        for (int row = std::max(0, y0 - gy); row < glyph.height && gy + row < y1; ++row) {
            for (int column = std::max(0, x0 - gx); column < glyph.width && gx + column < x1; ++column) {
                const unsigned a = glyph.coverage[static_cast<std::size_t>(row) * glyph.width + column];
                if (a == 0)
                    continue;
                std::uint32_t& pixel = canvas.pixels[static_cast<std::size_t>(gy + row) * canvas.width + (gx + column)];
                std::uint32_t out = 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const unsigned src = (rgb >> shift) & 0xFF, dst = (pixel >> shift) & 0xFF;
                    // Mixes by coverage out of 255, with 127 added to round to the nearest: full
                    // coverage gives exactly the text colour, and 128 of white on black gives 128.
                    // Each channel keeps its place, and the top byte is set to 255.
                    out |= ((src * a + dst * (255 - a) + 127) / 255) << shift;
                }
                pixel = out;
            }
        }
    }
}

} // namespace platform::win32::dialog
