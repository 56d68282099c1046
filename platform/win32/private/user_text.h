#pragma once
// Platform-internal: the length of a text in UTF-16 units, the unit Windows
// counts texts of windows and controls in. (Their UTF-8 is read and written
// by unicode/utf8.h.)
#include <cstddef>
#include <string_view>

namespace platform::win32::detail {

std::size_t Utf16Length(std::u32string_view text);

} // namespace platform::win32::detail
