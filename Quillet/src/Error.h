#pragma once
// The text library's one exception type and FreeType's error texts.
#include <exception>
#include <string>

namespace Quillet {

// The only exception the library throws: one wide message, thrown by value.
// A std::exception whose what() is the message in UTF-8 (a code point that
// UTF-8 cannot carry reads as U+FFFD).
// FreeType failures read "FreeType error: 0x%02X - %s at %s:%d" (code, its
// text, the library source that raised it and a fixed line there); the
// library's own failures carry plain texts.
class Error : public std::exception {
public:
    explicit Error(std::wstring message);

    const std::wstring& message() const { return m_message; }
    const char* what() const noexcept override;

private:
    std::wstring m_message;
    std::string m_utf8;
};

// FreeType's message for an error code, as FreeType 2.4.8 lists them;
// "Unknown error" for a code outside that list.
std::wstring errorString(int code);

// The number of codes errorString knows.
int errorStringCount();

} // namespace Quillet
