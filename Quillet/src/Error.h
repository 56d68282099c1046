#pragma once
// The text library's one exception type and FreeType's error texts.
#include <string>

namespace Quillet {

// The only exception the library throws: one wide message, thrown by value.
// FreeType failures read "FreeType error: 0x%02X - %s at %s:%d" (code, its
// text, the library source that raised it and a fixed line there); the
// library's own failures carry plain texts.
class Error {
public:
    explicit Error(std::wstring message);

    const std::wstring& message() const { return m_message; }

private:
    std::wstring m_message;
};

// FreeType's message for an error code, as FreeType 2.4.8 lists them;
// "Unknown error" for a code outside that list.
std::wstring errorString(int code);

// The number of codes errorString knows.
int errorStringCount();

} // namespace Quillet
