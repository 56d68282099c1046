#pragma once
// UTF-8 to and from code points, with one rule for bad input wherever text
// is read or written:
// - reading, each ill-formed sequence reads as one U+FFFD, a sequence being
//   its maximal subpart: the longest start of a well-formed sequence, or
//   else one byte (so an overlong form, a surrogate, a value past U+10FFFF,
//   a sequence cut short, a lone continuation byte and the bytes C0, C1 and
//   F5 to FF each give U+FFFD, and the byte after a cut sequence is read
//   anew);
// - writing, a code point UTF-8 cannot carry (a surrogate, or past U+10FFFF)
//   is written as U+FFFD.
// A reader that must refuse bad text rather than mend it asks
// DecodeUtf8Sequence or IsValidUtf8.
//
// Header-only, beneath the layers that read and write text on their own
// (the platform and the text library, which link nothing of each other).
// Writing goes through utfcpp; reading is our own, since utfcpp's
// replace_invalid reads a bad sequence together with the continuation
// bytes after it as one U+FFFD.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include <utf8.h>

namespace unicode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// A Unicode scalar value: at most U+10FFFF and no surrogate.
constexpr bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// The sequence at the front of a text.
struct Utf8Sequence {
    // The code point; U+FFFD for an ill-formed sequence.
    char32_t codePoint = kReplacementCharacter;
    // Its bytes: a well-formed sequence whole, an ill-formed one's maximal
    // subpart (at least one byte); 0 only for an empty text.
    std::size_t length = 0;
    bool valid = false;
};

inline Utf8Sequence DecodeUtf8Sequence(std::string_view text)
{
    Utf8Sequence sequence;
    if (text.empty())
        return sequence;
    const auto lead = static_cast<unsigned char>(text[0]);
    sequence.length = 1;
    if (lead < 0x80) {
        sequence.codePoint = lead;
        sequence.valid = true;
        return sequence;
    }
    std::size_t trail;
    char32_t value;
    // The range of the second byte, narrower after the leads that would
    // otherwise begin an overlong form, a surrogate or a value past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        value = lead & 0x0Fu;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        value = lead & 0x07u;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return sequence; // a continuation byte, C0, C1 or F5 to FF
    }
    for (std::size_t i = 1; i <= trail; ++i) {
        if (i >= text.size())
            return sequence;
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF))
            return sequence;
        value = (value << 6) | (byte & 0x3Fu);
        sequence.length = i + 1;
    }
    sequence.codePoint = value;
    sequence.valid = true;
    return sequence;
}

// Every code point of the text in order, each ill-formed sequence as U+FFFD,
// to a function taking a char32_t.
template <class Take>
void DecodeUtf8(std::string_view text, Take take)
{
    while (!text.empty()) {
        const Utf8Sequence sequence = DecodeUtf8Sequence(text);
        take(sequence.codePoint);
        text.remove_prefix(sequence.length);
    }
}

inline std::u32string Utf8ToCodePoints(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    DecodeUtf8(text, [&out](char32_t c) { out += c; });
    return out;
}

// Wide text holds one code point in each wchar_t.
inline std::wstring Utf8ToWide(std::string_view text)
{
    static_assert(sizeof(wchar_t) == 4, "wide characters hold one code point");
    std::wstring out;
    out.reserve(text.size());
    DecodeUtf8(text, [&out](char32_t c) { out += static_cast<wchar_t>(c); });
    return out;
}

// Whether the text is well-formed UTF-8 through and through.
inline bool IsValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const Utf8Sequence sequence = DecodeUtf8Sequence(text);
        if (!sequence.valid)
            return false;
        text.remove_prefix(sequence.length);
    }
    return true;
}

// Appends the code point in UTF-8; one UTF-8 cannot carry as U+FFFD.
inline void AppendUtf8(std::string& out, char32_t c)
{
    utf8::unchecked::append(static_cast<std::uint32_t>(IsScalarValue(c) ? c : kReplacementCharacter),
                            std::back_inserter(out));
}

inline std::string CodePointsToUtf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

inline std::string WideToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text)
        AppendUtf8(out, static_cast<char32_t>(c));
    return out;
}

} // namespace unicode
