#pragma once
// Small Win32 helpers: the error box, and the writer of in-memory extended
// dialog templates.
#include <cstdint>
#include <string>
#include <vector>

namespace vexo::win32 {

// A modal message box with no owner, the caption "ERROR" and the exclamation icon.
void ShowError(const std::string& text);

// A growing sequence of 16-bit words that becomes an extended dialog template.
class DialogTemplate {
public:
    using Words = std::vector<std::uint16_t>;

    // Pads to a 4-byte boundary, then appends one extended dialog item: help
    // id, extended style, style (32 bits each, low word first), x, y, cx, cy,
    // id (32 bits), class name and title (each followed by a zero word), and a
    // zero word for no creation data.
    static void WriteItem(Words& words, std::uint32_t helpId, std::uint32_t extendedStyle, std::uint32_t style,
                          std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy, std::uint32_t id,
                          const std::wstring& className, const std::wstring& title);
    // Appends the text as UTF-16 units and a zero word.
    static void WriteString(Words& words, const std::wstring& text);
};

} // namespace vexo::win32
