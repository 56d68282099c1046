#pragma once
// Platform-internal: UTF-8 texts of windows and controls as code points and
// back, and their length in UTF-16 units (the unit Windows counts in).
#include <string>
#include <string_view>

namespace platform::win32::detail {

// Ill-formed sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// Code points beyond Unicode and surrogates become U+FFFD.
std::string EncodeUtf8(std::u32string_view text);
std::size_t Utf16Length(std::u32string_view text);
// A wide text (one code point per wchar_t) as UTF-8, and back.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

} // namespace platform::win32::detail
