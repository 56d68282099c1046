/*
 * Shows error boxes and serialises dialog items into 16-bit words. WriteItem pads, then emits the
 * fixed fields through Write32 and the strings through WriteString, in the order the template
 * format demands.
 */
#include "vexo/win32/dialog.h"

#include "platform/win32/user.h"

namespace vexo::win32 {

namespace {
void Write32(DialogTemplate::Words& words, std::uint32_t value)
{
    words.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
    words.push_back(static_cast<std::uint16_t>(value >> 16));
}
} // namespace

void ShowError(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), "ERROR", MB_ICONEXCLAMATION);
}

void DialogTemplate::WriteItem(Words& words, std::uint32_t helpId, std::uint32_t extendedStyle, std::uint32_t style,
                               std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy, std::uint32_t id,
                               const std::wstring& className, const std::wstring& title)
{
    // Two words make four bytes, so an odd count gets one zero: 5 words become 6. The alignment is
    // relative to the start of words, so the finished buffer must itself begin on a 4-byte
    // boundary.
    if (words.size() % 2 != 0)
        words.push_back(0);
    Write32(words, helpId);
    Write32(words, extendedStyle);
    Write32(words, style);
    words.push_back(static_cast<std::uint16_t>(x));
    words.push_back(static_cast<std::uint16_t>(y));
    words.push_back(static_cast<std::uint16_t>(cx));
    words.push_back(static_cast<std::uint16_t>(cy));
    Write32(words, id);
    WriteString(words, className);
    WriteString(words, title);
    words.push_back(0);
}

void DialogTemplate::WriteString(Words& words, const std::wstring& text)
{
    for (wchar_t ch : text) {
        auto c = static_cast<std::uint32_t>(ch);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // Splits a code point above 0xFFFF into a surrogate pair: 0x1F600 leaves 0xF600,
            // giving 0xD83D and 0xDE00. Where wchar_t has 16 bits, existing pairs pass through the
            // last branch unchanged.
            c -= 0x10000;
            words.push_back(static_cast<std::uint16_t>(0xD800 + (c >> 10)));
            words.push_back(static_cast<std::uint16_t>(0xDC00 + (c & 0x3FF)));
        } else if (c > 0x10FFFF) {
            words.push_back(0xFFFD);
        } else {
            words.push_back(static_cast<std::uint16_t>(c));
        }
    }
    words.push_back(0);
}

} // namespace vexo::win32
