#pragma once
// Library-internal: the FreeType library handle, FreeType error raising and
// the saturating conversions that keep hostile font values from overflowing.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>

namespace Quillet {

// Source paths and fixed line numbers named by FreeType error texts.
inline constexpr const char* kFtUtils = "Quillet/src/ftutils";
inline constexpr const char* kFtCache = "Quillet/src/ftcache";
inline constexpr const char* kFaceImpl = "Quillet/src/FaceImpl";
inline constexpr const char* kFontImpl = "Quillet/src/FontImpl";
inline constexpr const char* kLayouter = "Quillet/src/Layouter";
inline constexpr const char* kTextDrawer = "Quillet/src/TextDrawer";
inline constexpr const char* kOutlineDrawer = "Quillet/src/OutlineDrawer";
inline constexpr const char* kAtlasLayouter = "Quillet/src/AtlasLayouter";

FT_Library library();

// FT_Init_FreeType into the library handle; FT_Done_FreeType and clear it.
void initFreeType();
void doneFreeType();

// Raises "FreeType error: 0x%02X - %s at %s:%d", cut at 499 characters.
[[noreturn]] void throwFreeTypeError(int code, const char* place, int line);

inline int clampToInt(long long v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// Truncation toward zero, saturating (NaN gives 0).
inline int truncToInt(double v)
{
    if (!(v == v))
        return 0;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(v);
}

} // namespace Quillet
