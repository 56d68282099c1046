#pragma once
// Text converters: names, numbers, switches and small value types to and from
// text, and conversions between narrow and wide text.
//
// Numbers follow one rule everywhere: optional white space, an optional sign
// directly followed by the number, digits, an optional fraction after '.', an
// optional exponent after 'e' or 'E'; no hexadecimal or special words. The
// character that ends a number is consumed, so several numbers in one text may
// be separated by white space or by any single character ("10,20"). A whole
// text (the std::string forms) holds nothing after its last number but white
// space: "72O" or "2.5 trailing" is no number, where the range parsers read
// the number before it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexo/atom.h"
#include "vexo/color.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::converter {

// ---- Text copies, names and the system code page (UTF-8) ----

// Copies; always succeed.
bool Convert(const char* begin, const char* end, std::string& out);
bool Convert(const std::string& in, std::string& out);
bool Convert(const wchar_t* begin, const wchar_t* end, std::wstring& out);
bool Convert(const std::wstring& in, std::wstring& out);
// Through the system code page. Ill-formed narrow input becomes U+FFFD;
// invalid wide characters (surrogates, beyond U+10FFFF) become U+FFFD.
bool Convert(const char* begin, const char* end, std::wstring& out);
bool Convert(const std::string& in, std::wstring& out);
bool Convert(const wchar_t* begin, const wchar_t* end, std::string& out);
bool Convert(const std::wstring& in, std::string& out);
// Interns the text (wide text through the code page first); the wide forms
// fail, leaving the atom untouched, when the code-page conversion fails.
bool Convert(const char* begin, const char* end, Atom& out);
bool Convert(const std::string& in, Atom& out);
bool Convert(const wchar_t* begin, const wchar_t* end, Atom& out);
bool Convert(const std::wstring& in, Atom& out);
// The first number of the text by the wide double parser: out keeps its value
// when the text is empty or blank (or the parse stops at a lone sign or a
// broken exponent), and becomes 0 when the text has no digits ("abc"), so a
// caller's default survives only where no number was written at all.
bool Convert(const std::wstring& in, double& out);

// ---- UTF-8 (texts of XML documents) ----

// Strict conversions: malformed UTF-8, or a wide character that is no Unicode
// scalar value, makes the bool forms answer false (out untouched) and the
// value forms throw vexo::Gluck; no other exception escapes.
bool Utf8ToWide(const std::string& in, std::wstring& out);
std::wstring Utf8ToWide(const std::string& in);
bool WideToUtf8(const std::wstring& in, std::string& out);
std::string WideToUtf8(const std::wstring& in);

// ---- Booleans ----

struct BoolWord {
    const char* text;
    bool value;
};
struct WideBoolWord {
    const wchar_t* text;
    bool value;
};
inline constexpr int kBoolWordCount = 10;
// "false", "true", "0.0", "1.0", "0", "1", "False", "True", "FALSE", "TRUE".
extern const BoolWord kBoolWords[kBoolWordCount];
extern const WideBoolWord kWideBoolWords[kBoolWordCount];

// The whole text must equal one word exactly (case-sensitive, no white
// space); out is written only on success.
bool ParseBool(const char* begin, const char* end, bool& out);
bool ParseBool(const std::string& text, bool& out);
bool ParseWideBool(const wchar_t* begin, const wchar_t* end, bool& out);
bool ParseWideBool(const std::wstring& text, bool& out);
// Index of the first word with that value: 0 ("false") or 1 ("true").
int FindBoolWord(bool value);
// The words, for a refusal's "allowed": "false, true, 0.0, ...".
std::string BoolWordsText();

// ---- Number parsers over ranges ----
// Each reads one number from begin and returns the position after the
// character that ended it (end when the number runs to the end), or nullptr
// on failure. The value may be written also when the parse fails.

const char* ParseFloat(const char* begin, const char* end, float& out);
const char* ParseDouble(const char* begin, const char* end, double& out);
const wchar_t* ParseFloat(const wchar_t* begin, const wchar_t* end, float& out);
const wchar_t* ParseDouble(const wchar_t* begin, const wchar_t* end, double& out);
// Integers wrap on overflow in their own width.
const char* ParseInt(const char* begin, const char* end, int& out);
const wchar_t* ParseInt(const wchar_t* begin, const wchar_t* end, int& out);
const char* ParseShort(const char* begin, const char* end, std::int16_t& out);
// Takes '+' but no '-'.
const char* ParseUnsigned(const char* begin, const char* end, unsigned& out);

// ---- Whole texts: one number and nothing after it but white space; out is
// written only on success ----

bool ParseFloat(const std::string& text, float& out);
bool ParseDouble(const std::string& text, double& out);
bool ParseInt(const std::string& text, int& out);
bool ParseShort(const std::string& text, std::int16_t& out);
bool ParseUnsigned(const std::string& text, unsigned& out);
bool ParseWideDouble(const std::wstring& text, double& out);
inline bool ParseUInt(const std::string& text, unsigned& out) { return ParseUnsigned(text, out); }

// ---- Value types ----
// Components are read in field order; a failure may leave the leading
// components changed. Nothing but white space may follow the last one.

bool ParseVector2(const std::string& text, math::Vector2<float>& out);  // two numbers
bool ParseVector2i(const std::string& text, math::Vector2<int>& out);   // two integers
bool ParseVector3(const std::string& text, math::Vector3<float>& out);  // three numbers
// Four numbers; a missing height reads as 0 (an unreadable one refuses).
bool ParseRect(const std::string& text, math::Rect<float>& out);
// Three or four numbers; without a fourth, alpha is 1.
bool ParseColor(const std::string& text, Color& out);

// ---- Lists of numbers in a whole text ----
// At least `required` and at most `count` numbers, one after another (white
// space or one separator character between two), and nothing after the last
// but white space. Returns how many were read, or -1 when the text holds
// fewer, more, or anything else; out[i] may be written also on failure.

int ParseFloats(const std::string& text, float* out, int required, int count);
int ParseFloats(const std::wstring& text, float* out, int required, int count);
int ParseInts(const std::wstring& text, int* out, int required, int count);

// ---- Formatters ----
// Write into the caller's buffer with a terminator and return the number of
// characters written, the terminator not counted.

inline constexpr std::size_t kFormatBufferSize = 32;     // narrow buffers
inline constexpr std::size_t kWideFormatBufferSize = 56; // wide buffers

int FormatInt(char* buffer, int value);                 // "%d"
int FormatUnsigned(char* buffer, unsigned value);       // "%u"
int FormatFloat(char* buffer, float value);             // "%g" of the value widened to double
int FormatDouble(char* buffer, double value);           // "%g"
int FormatUInt64(char* buffer, std::uint64_t value);    // "%llu"
int FormatInt(wchar_t* buffer, int value);              // "%d"
int FormatDouble(wchar_t* buffer, double value);        // "%g"

// Written text forms: components in field order, "%g" each ("%d" for integer
// vectors), joined by one space. A colour always has four components; a
// boolean is "false" or "true".
std::string ToString(int value);
std::string ToString(float value);
std::string ToString(double value);
std::string ToString(bool value);
std::string ToString(const math::Vector2<float>& value);
std::string ToString(const math::Vector2<int>& value);
std::string ToString(const math::Vector3<float>& value);
std::string ToString(const math::Rect<float>& value);
std::string ToString(const Color& value);

} // namespace vexo::converter
