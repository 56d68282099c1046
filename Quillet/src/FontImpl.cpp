// Fonts: size look-ups and the font handle.
#include "Quillet/src/private/FontImpl.h"

#include "Quillet/src/Face.h"
#include "Quillet/src/private/ftcache.h"
#include "Quillet/src/private/ftutils.h"

namespace Quillet {

// Turns a font's stored face and size into a FreeType scaler and looks the matching FT_Size up in
// the glyph caches. Construction, clone and setSize do that look-up at once and discard the
// result, so an unusable size raises there. The metrics repeat it on every call, since the caches
// may have dropped the size object in between.
FTC_ScalerRec FontImpl::scaler() const
{
    FTC_ScalerRec scaler{};
    scaler.face_id = face ? face->faceId : nullptr;
    scaler.width = 0;
    // 26.6 points; a size that cannot be one (negative, too large, not a
    // number) is refused by lookupSize and gives 0 here.
    const float height = size * 64.0f;
    // Size 10 gives 640. The range is tested before the cast, because converting an out-of-range
    // float to an unsigned integer is undefined.
    scaler.height = height >= 0.0f && height < 2147483648.0f ? static_cast<FT_UInt>(height) : 0;
    scaler.pixel = 0;
    scaler.x_res = 72;
    scaler.y_res = 72;
    return scaler;
}

FT_Size FontImpl::lookupSize() const
{
    const float height = size * 64.0f;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(height >= 0.0f && height < 2147483648.0f))
        throwFreeTypeError(FT_Err_Invalid_Pixel_Size, kFontImpl, 92);
    FT_Size result = nullptr;
    const FT_Error error = Quillet::lookupSize(scaler(), &result);
    if (error || !result)
        throwFreeTypeError(error ? error : FT_Err_Invalid_Size_Handle, kFontImpl, 92);
    return result;
}

Font::Font(const Face& face) : m_impl(std::make_shared<FontImpl>())
{
    m_impl->face = face.impl();
    m_impl->lookupSize();
}

Font::Font(std::shared_ptr<FontImpl> impl) : m_impl(std::move(impl)) {}

Font Font::clone() const
{
    auto copy = std::make_shared<FontImpl>(*m_impl);
    copy->lookupSize();
    return Font(std::move(copy));
}

float Font::size() const
{
    return m_impl->size;
}

void Font::setSize(float size)
{
    // Stored first, because the look-up reads the size from here.
    m_impl->size = size;
    m_impl->lookupSize();
}

Color Font::color() const
{
    return m_impl->color;
}

void Font::setColor(const Color& color)
{
    m_impl->color = color;
}

OutlineStyle& Font::outline()
{
    return m_impl->outline;
}

const OutlineStyle& Font::outline() const
{
    return m_impl->outline;
}

ShadowStyle& Font::shadow()
{
    return m_impl->shadow;
}

const ShadowStyle& Font::shadow() const
{
    return m_impl->shadow;
}

float Font::ascender() const
{
    // 26.6 to pixels: 640 becomes 10.0.
    return static_cast<float>(m_impl->lookupSize()->metrics.ascender) / 64.0f;
}

float Font::maxAdvance() const
{
    return static_cast<float>(m_impl->lookupSize()->metrics.max_advance) / 64.0f;
}

} // namespace Quillet
