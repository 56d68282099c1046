/*
 * Computes the power-of-two storage size and content fractions of a device texture, and moves the
 * texture generation on when a texture is made or destroyed.
 */
#include "vexo/lib3d/hard/texture.h"

#include "vexo/lib3d/hard/texture_generation.h"

namespace vexo::lib3d::hard {

int NextPowerOfTwo(int n)
{
    if (n <= 1)
        return 1;
    // Starting from n - 1 keeps exact powers unchanged: 8 gives 7, then 8 again, while 5 gives 4,
    // the shifts fill it to 7, and the result is 8.
    unsigned v = static_cast<unsigned>(n) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1);
}

TextureBase::TextureBase(int levelCount, pictureformat::Format format, int contentWidth, int contentHeight)
    : m_level_count(levelCount), m_format(format)
{
    set_content_size(contentWidth, contentHeight);
    bump_texture_generation();
}

TextureBase::~TextureBase()
{
    bump_texture_generation(); // slots that name this texture go stale
}

void TextureBase::set_content_size(int width, int height)
{
    m_content_width = width;
    m_content_height = height;
    m_storage_width = NextPowerOfTwo(width);
    m_storage_height = NextPowerOfTwo(height);
    // A content size of 0 gets storage 1, so the division gives 0 rather than dividing by zero.
    m_u_fraction = static_cast<float>(width) / static_cast<float>(m_storage_width);
    m_v_fraction = static_cast<float>(height) / static_cast<float>(m_storage_height);
}

} // namespace vexo::lib3d::hard
