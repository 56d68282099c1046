#pragma once
// Platform-internal: the one way the layer writes a code point as UTF-8.
#include <cstdint>
#include <iterator>
#include <string>

#include <utf8.h>

namespace platform {

// Appends c to out in UTF-8; code points beyond Unicode and surrogates
// (which UTF-8 cannot carry) become U+FFFD.
inline void AppendUtf8(std::string& out, char32_t c)
{
    const bool encodable = c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    utf8::unchecked::append(encodable ? static_cast<std::uint32_t>(c) : 0xFFFDu, std::back_inserter(out));
}

} // namespace platform
