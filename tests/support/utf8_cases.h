#pragma once
// UTF-8 texts, good and bad, with the code points the one reading rule of
// unicode/utf8.h gives: each ill-formed sequence (its maximal subpart, the
// longest start of a well-formed sequence, or else one byte) reads as one
// U+FFFD. For the tests of every reader of UTF-8.
#include <string>
#include <vector>

namespace utf8_cases {

struct Utf8Case {
    const char* what;
    std::string bytes; // never a NUL byte
    std::u32string codePoints;
    bool valid;
};

inline const std::vector<Utf8Case>& Utf8Cases()
{
    constexpr char32_t R = 0xFFFD;
    static const std::vector<Utf8Case> cases = {
        // Well-formed, at the edges of each length and around the surrogates.
        {"ASCII", "a~", U"a~", true},
        {"two bytes, the lowest", "\xC2\x80", U"\u0080", true},
        {"two bytes, the highest", "\xDF\xBF", U"\u07FF", true},
        {"three bytes, the lowest", "\xE0\xA0\x80", U"\u0800", true},
        {"just below the surrogates", "\xED\x9F\xBF", U"\uD7FF", true},
        {"just above the surrogates", "\xEE\x80\x80", U"\uE000", true},
        {"U+FFFD itself", "\xEF\xBF\xBD", U"\uFFFD", true},
        {"four bytes, the lowest", "\xF0\x90\x80\x80", U"\U00010000", true},
        {"the highest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF", true},
        {"a mix", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8D\xAC", U"a\u00E9\u20AC\U0001F36C", true},
        // Overlong forms: every byte of them is a sequence of its own.
        {"overlong NUL", "\xC0\x80", {R, R}, false},
        {"overlong '/' in two bytes", "\xC0\xAF", {R, R}, false},
        {"overlong U+007F", "\xC1\xBF", {R, R}, false},
        {"overlong '/' in three bytes", "\xE0\x80\xAF", {R, R, R}, false},
        {"overlong U+07FF", "\xE0\x9F\xBF", {R, R, R}, false},
        {"overlong '/' in four bytes", "\xF0\x80\x80\xAF", {R, R, R, R}, false},
        {"overlong U+FFFF", "\xF0\x8F\xBF\xBF", {R, R, R, R}, false},
        // Surrogates, alone and as a pair.
        {"the first surrogate", "\xED\xA0\x80", {R, R, R}, false},
        {"the last surrogate", "\xED\xBF\xBF", {R, R, R}, false},
        {"a surrogate pair", "\xED\xA0\xBD\xED\xB2\xA9", {R, R, R, R, R, R}, false},
        // Past U+10FFFF, and the leads of sequences longer than four bytes.
        {"U+110000", "\xF4\x90\x80\x80", {R, R, R, R}, false},
        {"lead F5", "\xF5\x80\x80\x80", {R, R, R, R}, false},
        {"lead F7", "\xF7\xBF\xBF\xBF", {R, R, R, R}, false},
        {"five bytes", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}, false},
        {"six bytes", "\xFC\x84\x80\x80\x80\x80", {R, R, R, R, R, R}, false},
        // Cut short: the bytes so far are one sequence; the next byte is read anew.
        {"two bytes cut", "\xC3", {R}, false},
        {"three bytes cut", "\xE2\x82", {R}, false},
        {"four bytes cut", "\xF0\x9F\x98", {R}, false},
        {"cut before ASCII", "\xE2\x82" "A", {R, U'A'}, false},
        {"cut before a sequence", "\xF0\x9F\xC3\xA9", {R, U'\u00E9'}, false},
        {"cut before its own lead", "\xE2\xE2\x82\xAC", {R, U'\u20AC'}, false},
        {"cut at the end", "a\xF4\x8F\xBF", {U'a', R}, false},
        // Continuation bytes without a lead.
        {"a lone continuation byte", "\x80", {R}, false},
        {"continuation bytes in a row", "a\x80\xBF" "b", {U'a', R, R, U'b'}, false},
        {"continuation bytes after a whole sequence", "\xC3\xA9\xA9", {U'\u00E9', R}, false},
        // Bytes that never begin a sequence.
        {"C0", "\xC0", {R}, false},
        {"C1", "\xC1", {R}, false},
        {"F5", "\xF5", {R}, false},
        {"FE FF", "\xFE\xFF", {R, R}, false},
        // The example of the Unicode standard's chapter 3: maximal subparts.
        {"the standard's example", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         {U'a', R, R, R, U'b', R, U'c', R, R, U'd'}, false},
    };
    return cases;
}

} // namespace utf8_cases
