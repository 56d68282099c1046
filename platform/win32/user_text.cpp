// The length of texts of windows and controls in UTF-16 units.
#include "platform/win32/private/user_text.h"

namespace platform::win32::detail {

std::size_t Utf16Length(std::u32string_view text)
{
    std::size_t n = 0;
    for (char32_t c : text)
        n += c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
    return n;
}

} // namespace platform::win32::detail
