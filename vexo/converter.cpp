/*
 * Converts between text and numbers, booleans, atoms, small value types and the wide, code-page
 * and UTF-8 encodings. Parsing rests on two templates, ParseInteger and ParseReal, which return
 * the position past the number and one separator, or null when no number was read. The range
 * parsers pass that position on, so calls can be chained along a text; the whole-string overloads
 * also ask that only white space follows. Formatting goes through FormatNumber, and value types
 * are joined with single spaces that the parsers accept as separators. The boolean word tables
 * serve both directions.
 */
#include "vexo/converter.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string_view>

#include <utf8.h>

#include "platform/win32/kernel.h"
#include "vexo/gluck.h"

namespace vexo::converter {

namespace {

// Character classes of the C locale, for narrow and wide text alike.
template <typename C>
bool IsSpace(C c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed.
    return c == C(' ') || (c >= C('\t') && c <= C('\r'));
}

template <typename C>
bool IsDigit(C c)
{
    return c >= C('0') && c <= C('9');
}

// The position after a number that stopped at p: the stopping character is
// consumed.
template <typename C>
const C* After(const C* p, const C* end)
{
    // Any character can separate numbers: in "1,2" the first number stops at the comma and the
    // next read starts at the 2. A number that reaches the end gives end, not null, so it still
    // counts as read.
    return p == end ? end : p + 1;
}

// The integer rule in the unsigned type U of the target's width (wrapping).
// The value is stored also when no digit was read.
template <typename C, typename U>
const C* ParseInteger(const C* p, const C* end, bool allowMinus, U& out, const C** stop = nullptr)
{
    while (p != end && IsSpace(*p))
        ++p;
    bool negative = false;
    // Without allowMinus a '-' is left unread, so "-5" has no digits and fails with 0 stored.
    if (p != end && (*p == C('+') || (allowMinus && *p == C('-')))) {
        negative = *p == C('-');
        ++p;
    }
    U value = 0;
    bool digits = false;
    while (p != end && IsDigit(*p)) {
        // Overflow wraps to the width of U instead of failing: with 16 bits "65537" gives 1.
        value = static_cast<U>(value * 10u + static_cast<unsigned>(*p - C('0')));
        digits = true;
        ++p;
    }
    if (negative)
        value = static_cast<U>(0u - value);
    out = value;
    // The stop is the character that ended the number, before the separator is skipped. Callers
    // need it to tell trailing white space from other text.
    if (stop)
        *stop = p;
    return digits ? After(p, end) : nullptr;
}

// 10 to the power, by repeated squaring in double precision.
double PowerOfTen(int exponent)
{
    // Negating in unsigned arithmetic keeps the lowest int defined, whose magnitude does not fit
    // an int.
    unsigned n = exponent < 0 ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
    double result = 1.0;
    double base = 10.0;
    // Each set bit of n multiplies in the matching square. For 5 (binary 101) the result takes 10,
    // skips 100, then takes 10000, giving 100000.
    while (n != 0) {
        if (n & 1u)
            result *= base;
        base *= base;
        n >>= 1;
    }
    // A huge exponent drives result to infinity, so its negative counterpart comes out as 0.
    return exponent < 0 ? 1.0 / result : result;
}

template <typename T>
T Narrowed(double power)
{
    // Converting a double beyond the float range is undefined in C++, so such a power becomes
    // infinity explicitly. For double the branch is compiled out.
    if constexpr (sizeof(T) < sizeof(double)) {
        if (power > FLT_MAX)
            return HUGE_VALF;
    }
    return static_cast<T>(power);
}

// The float rule in the precision of T.
template <typename C, typename T>
const C* ParseReal(const C* p, const C* end, T& out, const C** stop = nullptr)
{
    while (p != end && IsSpace(*p))
        ++p;
    // Empty text, white space alone or a lone sign fails before out is touched; text without
    // digits, such as "abc", fails later with 0 stored.
    if (p == end)
        return nullptr;
    bool negative = false;
    if (*p == C('+') || *p == C('-')) {
        negative = *p == C('-');
        if (++p == end)
            return nullptr;
    }
    T value = 0;
    bool digits = false;
    while (p != end && IsDigit(*p)) {
        value = value * T(10) + static_cast<T>(*p - C('0'));
        digits = true;
        ++p;
    }
    if (p != end && *p == C('.')) {
        ++p;
        // Each fraction digit is added at a tenth of the weight before it: "0.25" adds 2 * 0.1 and
        // then 5 * 0.01. Digits on either side of the point are enough, so ".5" and "5." both
        // read.
        T scale = T(0.1);
        while (p != end && IsDigit(*p)) {
            value += static_cast<T>(*p - C('0')) * scale;
            scale *= T(0.1);
            digits = true;
            ++p;
        }
    }
    const C* next;
    if (p != end && (*p == C('e') || *p == C('E'))) {
        std::uint32_t exponent = 0;
        // ParseInteger moves p behind the exponent and skips the separator itself. In "1.5e2,7"
        // the value becomes 150, p stands on the comma and next on the 7. An 'e' without digits
        // after it fails the whole number.
        next = ParseInteger(p + 1, end, true, exponent, &p);
        if (!next)
            return nullptr;
        value *= Narrowed<T>(PowerOfTen(static_cast<std::int32_t>(exponent)));
    } else {
        next = After(p, end);
    }
    if (negative)
        value = -value;
    out = value;
    if (stop)
        *stop = p;
    return digits ? next : nullptr;
}

// Nothing but white space from p to the end: what a whole text asks after
// its last number.
template <typename C>
bool OnlySpaceLeft(const C* p, const C* end)
{
    while (p != end && IsSpace(*p))
        ++p;
    return p == end;
}

// The comparison is exact, with no trimming or case folding, and out keeps its value when no word
// matches. W lets the narrow and the wide table share the loop.
template <typename C, typename W>
bool MatchWord(const C* begin, const C* end, const W (&words)[kBoolWordCount], bool& out)
{
    const std::basic_string_view<C> text(begin, static_cast<std::size_t>(end - begin));
    for (const W& word : words) {
        if (text == word.text) {
            out = word.value;
            return true;
        }
    }
    return false;
}

// The buffer must hold kFormatBufferSize characters; one is kept back for the terminator, which
// to_chars does not write. Reals get six significant digits whatever the locale: 1234567.0 becomes
// "1.23457e+06". The returned length leaves the terminator out.
template <typename T>
int FormatNumber(char* buffer, T value)
{
    std::to_chars_result r;
    if constexpr (std::is_floating_point_v<T>)
        r = std::to_chars(buffer, buffer + kFormatBufferSize - 1, value, std::chars_format::general, 6);
    else
        r = std::to_chars(buffer, buffer + kFormatBufferSize - 1, value);
    *r.ptr = '\0';
    return static_cast<int>(r.ptr - buffer);
}

template <typename T>
int FormatWide(wchar_t* buffer, T value)
{
    char narrow[kFormatBufferSize];
    const int n = FormatNumber(narrow, value);
    // Number text is plain ASCII, so widening each character is enough; the loop runs through n to
    // copy the terminator too.
    for (int i = 0; i <= n; ++i)
        buffer[i] = static_cast<wchar_t>(narrow[i]);
    return n;
}

template <typename T>
std::string FormatToString(T value)
{
    char buffer[kFormatBufferSize];
    const int n = FormatNumber(buffer, value);
    return std::string(buffer, static_cast<std::size_t>(n));
}

template <typename T, std::size_t N>
std::string Join(const T (&values)[N])
{
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        // One space between values, since the parsers skip a single separator character after each
        // number.
        if (i != 0)
            text += ' ';
        text += FormatToString(values[i]);
    }
    return text;
}

} // namespace

// The order matters: FindBoolWord takes the first entry of each value, so "false" and "true" are
// what ToString(bool) writes. The other spellings are for reading.
const BoolWord kBoolWords[kBoolWordCount] = {
    {"false", false}, {"true", true}, {"0.0", false}, {"1.0", true},   {"0", false},
    {"1", true},      {"False", false}, {"True", true}, {"FALSE", false}, {"TRUE", true},
};

// The same words in the same order as the narrow table; a word added to one belongs in the other.
const WideBoolWord kWideBoolWords[kBoolWordCount] = {
    {L"false", false}, {L"true", true}, {L"0.0", false}, {L"1.0", true},   {L"0", false},
    {L"1", true},      {L"False", false}, {L"True", true}, {L"FALSE", false}, {L"TRUE", true},
};

// ---- Copies, names, code page ----

bool Convert(const char* begin, const char* end, std::string& out)
{
    out.assign(begin, end);
    return true;
}

bool Convert(const std::string& in, std::string& out)
{
    out = in;
    return true;
}

bool Convert(const wchar_t* begin, const wchar_t* end, std::wstring& out)
{
    out.assign(begin, end);
    return true;
}

bool Convert(const std::wstring& in, std::wstring& out)
{
    out = in;
    return true;
}

bool Convert(const char* begin, const char* end, std::wstring& out)
{
    const std::ptrdiff_t length = end - begin;
    // Empty text is answered here because MultiByteToWideChar rejects a zero length, and its 0
    // would look like a failure.
    if (length == 0) {
        out.clear();
        return true;
    }
    if (length < 0 || length > INT_MAX)
        return false;
    const int n = static_cast<int>(length);
    // A code point never takes fewer bytes than wide characters.
    std::wstring buffer(static_cast<std::size_t>(n), L'\0');
    const int written = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, begin, n, buffer.data(), n);
    // Cuts the buffer to what was written. A failed conversion writes 0 characters, so out ends up
    // empty along with the false result.
    buffer.resize(static_cast<std::size_t>(written));
    out.swap(buffer);
    return written != 0;
}

bool Convert(const std::string& in, std::wstring& out)
{
    return Convert(in.data(), in.data() + in.size(), out);
}

bool Convert(const wchar_t* begin, const wchar_t* end, std::string& out)
{
    const std::ptrdiff_t length = end - begin;
    if (length == 0) {
        out.clear();
        return true;
    }
    // The output size handed over below is four times the length and must still fit an int.
    if (length < 0 || length > INT_MAX / 4)
        return false;
    const int n = static_cast<int>(length);
    // Room for the longest encoding of every character.
    std::string buffer(static_cast<std::size_t>(n) * 4, '\0');
    const int written = WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, begin, n, buffer.data(),
                                            n * 4, nullptr, nullptr);
    // As in the other direction, a failure leaves out empty and returns false.
    buffer.resize(static_cast<std::size_t>(written));
    out.swap(buffer);
    return written != 0;
}

bool Convert(const std::wstring& in, std::string& out)
{
    return Convert(in.data(), in.data() + in.size(), out);
}

bool Convert(const char* begin, const char* end, Atom& out)
{
    out = Atom(std::string(begin, end));
    return true;
}

bool Convert(const std::string& in, Atom& out)
{
    out = Atom(in);
    return true;
}

bool Convert(const wchar_t* begin, const wchar_t* end, Atom& out)
{
    // Names are interned as code-page text, so a wide name gets the same atom as its narrow form.
    // If the conversion fails, out keeps its atom.
    std::string narrow;
    if (!Convert(begin, end, narrow))
        return false;
    out = Atom(narrow);
    return true;
}

bool Convert(const std::wstring& in, Atom& out)
{
    return Convert(in.data(), in.data() + in.size(), out);
}

bool Convert(const std::wstring& in, double& out)
{
    // Uses the range parser, so text after the number is accepted: "72x" gives 72 here, while
    // ParseWideDouble refuses it.
    return ParseDouble(in.data(), in.data() + in.size(), out) != nullptr;
}

// ---- UTF-8 ----

bool Utf8ToWide(const std::string& in, std::wstring& out)
{
    static_assert(sizeof(wchar_t) == 4, "wide characters hold one code point");
    // Collected in a local string, so invalid input found halfway leaves out as it was.
    std::wstring result;
    try {
        utf8::utf8to32(in.begin(), in.end(), std::back_inserter(result));
    } catch (const utf8::exception&) {
        return false;
    }
    out.swap(result);
    return true;
}

std::wstring Utf8ToWide(const std::string& in)
{
    std::wstring out;
    // The form for callers that take the result directly: invalid text is thrown as a Gluck
    // instead of being reported by a bool.
    if (!Utf8ToWide(in, out))
        throw Gluck("vexo::converter::Utf8ToWide", "invalid UTF-8 text");
    return out;
}

bool WideToUtf8(const std::wstring& in, std::string& out)
{
    // Same guarantee as in the reading direction: out changes only when every character could be
    // encoded.
    std::string result;
    try {
        utf8::utf32to8(in.begin(), in.end(), std::back_inserter(result));
    } catch (const utf8::exception&) {
        return false;
    }
    out.swap(result);
    return true;
}

std::string WideToUtf8(const std::wstring& in)
{
    std::string out;
    if (!WideToUtf8(in, out))
        throw Gluck("vexo::converter::WideToUtf8", "invalid character in wide text");
    return out;
}

// ---- Booleans ----

bool ParseBool(const char* begin, const char* end, bool& out)
{
    return MatchWord(begin, end, kBoolWords, out);
}

bool ParseBool(const std::string& text, bool& out)
{
    return ParseBool(text.data(), text.data() + text.size(), out);
}

bool ParseWideBool(const wchar_t* begin, const wchar_t* end, bool& out)
{
    return MatchWord(begin, end, kWideBoolWords, out);
}

bool ParseWideBool(const std::wstring& text, bool& out)
{
    return ParseWideBool(text.data(), text.data() + text.size(), out);
}

int FindBoolWord(bool value)
{
    // Both values occur in the table, so the -1 is not reached and ToString(bool) can index with
    // the result directly.
    for (int i = 0; i < kBoolWordCount; ++i) {
        if (kBoolWords[i].value == value)
            return i;
    }
    return -1;
}

std::string BoolWordsText()
{
    std::string text;
    // Gives "false, true, 0.0, ..." in table order; the empty check leaves the comma out before
    // the first word.
    for (const BoolWord& word : kBoolWords)
        text += (text.empty() ? "" : ", ") + std::string(word.text);
    return text;
}

// ---- Number parsers ----

const char* ParseFloat(const char* begin, const char* end, float& out)
{
    return ParseReal(begin, end, out);
}

const char* ParseDouble(const char* begin, const char* end, double& out)
{
    return ParseReal(begin, end, out);
}

const wchar_t* ParseFloat(const wchar_t* begin, const wchar_t* end, float& out)
{
    return ParseReal(begin, end, out);
}

const wchar_t* ParseDouble(const wchar_t* begin, const wchar_t* end, double& out)
{
    return ParseReal(begin, end, out);
}

const char* ParseInt(const char* begin, const char* end, int& out)
{
    // Read as unsigned so that overflow is defined, then reinterpreted: "-5" becomes 4294967291
    // and is cast back to -5, and "2147483648" turns into the lowest int. On failure out is still
    // written, with 0 when there were no digits.
    std::uint32_t value = 0;
    const char* next = ParseInteger(begin, end, true, value);
    out = static_cast<int>(value);
    return next;
}

const wchar_t* ParseInt(const wchar_t* begin, const wchar_t* end, int& out)
{
    std::uint32_t value = 0;
    const wchar_t* next = ParseInteger(begin, end, true, value);
    out = static_cast<int>(value);
    return next;
}

const char* ParseShort(const char* begin, const char* end, std::int16_t& out)
{
    // Wraps at 16 bits, so "40000" gives -25536.
    std::uint16_t value = 0;
    const char* next = ParseInteger(begin, end, true, value);
    out = static_cast<std::int16_t>(value);
    return next;
}

const char* ParseUnsigned(const char* begin, const char* end, unsigned& out)
{
    // No minus is allowed, so "-1" is refused and does not wrap to the largest value.
    return ParseInteger(begin, end, false, out);
}

namespace {

// A whole text holds one number and nothing after it but white space: "72O"
// is no number, where the range parser reads its 72.
template <typename T, typename Parser>
bool ParseWhole(const std::string& text, T& out, Parser parse)
{
    // Parsed into a local, so a refused text leaves the caller's value alone, unlike the range
    // parsers.
    T value{};
    const char* stop = nullptr;
    const char* const end = text.data() + text.size();
    // The order of the tests matters: stop may still be null when parse fails, and is looked at
    // only after a success.
    if (!parse(text.data(), end, value, &stop) || !OnlySpaceLeft(stop, end))
        return false;
    out = value;
    return true;
}

// The last component of a value type: it reads, and nothing follows it.
template <typename T>
bool ParseLast(const char* p, const char* end, T& out)
{
    const char* stop = nullptr;
    // A null p means an earlier component failed, so callers can pass their chain's position on
    // unchecked.
    return p && ParseReal(p, end, out, &stop) && OnlySpaceLeft(stop, end);
}

} // namespace

bool ParseFloat(const std::string& text, float& out)
{
    return ParseWhole(text, out, [](const char* b, const char* e, float& v, const char** s) { return ParseReal(b, e, v, s); });
}

bool ParseDouble(const std::string& text, double& out)
{
    return ParseWhole(text, out,
                      [](const char* b, const char* e, double& v, const char** s) { return ParseReal(b, e, v, s); });
}

bool ParseInt(const std::string& text, int& out)
{
    return ParseWhole(text, out, [](const char* b, const char* e, int& v, const char** s) {
        std::uint32_t value = 0;
        // Passing s on gives ParseWhole the stopping character; next alone could not show whether
        // the skipped one was white space.
        const char* next = ParseInteger(b, e, true, value, s);
        v = static_cast<int>(value);
        return next;
    });
}

bool ParseShort(const std::string& text, std::int16_t& out)
{
    return ParseWhole(text, out, [](const char* b, const char* e, std::int16_t& v, const char** s) {
        std::uint16_t value = 0;
        const char* next = ParseInteger(b, e, true, value, s);
        v = static_cast<std::int16_t>(value);
        return next;
    });
}

bool ParseUnsigned(const std::string& text, unsigned& out)
{
    return ParseWhole(text, out, [](const char* b, const char* e, unsigned& v, const char** s) {
        return ParseInteger(b, e, false, v, s);
    });
}

bool ParseWideDouble(const std::wstring& text, double& out)
{
    double value = 0.0;
    const wchar_t* stop = nullptr;
    const wchar_t* const end = text.data() + text.size();
    if (!ParseReal(text.data(), end, value, &stop) || !OnlySpaceLeft(stop, end))
        return false;
    out = value;
    return true;
}

// ---- Value types ----

bool ParseVector2(const std::string& text, math::Vector2<float>& out)
{
    const char* end = text.data() + text.size();
    // Components are written as they are read, so a failure at y leaves the new x in out. One
    // separator is skipped and further white space is allowed: "1, 2" reads, but in "1 , 2" the
    // space is the separator and the comma then fails.
    const char* p = ParseFloat(text.data(), end, out.x);
    return ParseLast(p, end, out.y);
}

bool ParseVector2i(const std::string& text, math::Vector2<int>& out)
{
    const char* end = text.data() + text.size();
    const char* p = ParseInt(text.data(), end, out.x);
    if (!p)
        return false;
    std::uint32_t y = 0;
    const char* stop = nullptr;
    // ParseLast reads reals only, so the last integer gets the same check for trailing text here.
    const bool read = ParseInteger(p, end, true, y, &stop) && OnlySpaceLeft(stop, end);
    out.y = static_cast<int>(y);
    return read;
}

bool ParseVector3(const std::string& text, math::Vector3<float>& out)
{
    const char* end = text.data() + text.size();
    const char* p = ParseFloat(text.data(), end, out.x);
    // Once one component has failed, p stays null through the rest of the chain.
    p = p ? ParseFloat(p, end, out.y) : nullptr;
    return ParseLast(p, end, out.z);
}

bool ParseRect(const std::string& text, math::Rect<float>& out)
{
    const char* end = text.data() + text.size();
    const char* p = ParseFloat(text.data(), end, out.x);
    p = p ? ParseFloat(p, end, out.y) : nullptr;
    const char* stop = nullptr;
    // The third number is read with its stop, because the text may end here or go on to a fourth:
    // "10 20 30" ends, while "10 20 30 40" leaves stop on the space before 40.
    if (!p || !ParseReal(p, end, out.width, &stop))
        return false;
    // Three numbers: no height (0).
    if (OnlySpaceLeft(stop, end)) {
        out.height = 0.0f;
        return true;
    }
    return ParseLast(After(stop, end), end, out.height);
}

bool ParseColor(const std::string& text, Color& out)
{
    const char* end = text.data() + text.size();
    const char* p = ParseFloat(text.data(), end, out.r);
    p = p ? ParseFloat(p, end, out.g) : nullptr;
    const char* stop = nullptr;
    if (!p || !ParseReal(p, end, out.b, &stop))
        return false;
    if (OnlySpaceLeft(stop, end)) {
        // Three components mean an opaque colour: "1 0.5 0" gets alpha 1.
        out.a = 1.0f;
        return true;
    }
    return ParseLast(After(stop, end), end, out.a);
}

// ---- Lists of numbers ----

namespace {

// Reads between required and count numbers and returns how many, or -1. With required 2 and count
// 4, "1 2 3" returns 3 when nothing follows the third number, and "1" returns -1. Numbers read
// before a failure stay in out.
template <typename C, typename T, typename Read>
int ParseList(const C* p, const C* end, T* out, int required, int count, Read read)
{
    for (int n = 0; n < count; ++n) {
        // Lets a list end after a separator once enough numbers are there: "1,2," with required 2
        // and count 4 returns 2. With required 0, empty text returns 0.
        if (n >= required && OnlySpaceLeft(p, end))
            return n;
        const C* stop = nullptr;
        if (!read(p, end, out[n], &stop))
            return -1;
        if (OnlySpaceLeft(stop, end))
            return n + 1 >= required ? n + 1 : -1;
        p = After(stop, end);
    }
    return -1; // text after the last number
}

// Gives the wrapping integer rule the int target and the parameter order that ParseList calls its
// reader with.
template <typename C>
const C* ReadIntInto(const C* p, const C* end, int& out, const C** stop)
{
    std::uint32_t value = 0;
    const C* next = ParseInteger(p, end, true, value, stop);
    out = static_cast<int>(value);
    return next;
}

} // namespace

int ParseFloats(const std::string& text, float* out, int required, int count)
{
    return ParseList(text.data(), text.data() + text.size(), out, required, count,
                     [](const char* b, const char* e, float& v, const char** s) { return ParseReal(b, e, v, s); });
}

int ParseFloats(const std::wstring& text, float* out, int required, int count)
{
    return ParseList(text.data(), text.data() + text.size(), out, required, count,
                     [](const wchar_t* b, const wchar_t* e, float& v, const wchar_t** s) { return ParseReal(b, e, v, s); });
}

int ParseInts(const std::wstring& text, int* out, int required, int count)
{
    return ParseList(text.data(), text.data() + text.size(), out, required, count,
                     [](const wchar_t* b, const wchar_t* e, int& v, const wchar_t** s) { return ReadIntInto(b, e, v, s); });
}

// ---- Formatters ----

int FormatInt(char* buffer, int value)
{
    return FormatNumber(buffer, value);
}

int FormatUnsigned(char* buffer, unsigned value)
{
    return FormatNumber(buffer, value);
}

int FormatFloat(char* buffer, float value)
{
    // Widening a float to double is exact, so the six digits are those of the float itself.
    return FormatNumber(buffer, static_cast<double>(value));
}

int FormatDouble(char* buffer, double value)
{
    return FormatNumber(buffer, value);
}

int FormatUInt64(char* buffer, std::uint64_t value)
{
    return FormatNumber(buffer, value);
}

int FormatInt(wchar_t* buffer, int value)
{
    return FormatWide(buffer, value);
}

int FormatDouble(wchar_t* buffer, double value)
{
    return FormatWide(buffer, value);
}

std::string ToString(int value)
{
    return FormatToString(value);
}

std::string ToString(float value)
{
    return FormatToString(static_cast<double>(value));
}

std::string ToString(double value)
{
    return FormatToString(value);
}

std::string ToString(bool value)
{
    return kBoolWords[FindBoolWord(value)].text;
}

std::string ToString(const math::Vector2<float>& v)
{
    // Each component is rounded to six significant digits, so reading the text back can differ
    // slightly: 0.1234567 is written as "0.123457".
    const double values[] = {v.x, v.y};
    return Join(values);
}

std::string ToString(const math::Vector2<int>& v)
{
    const int values[] = {v.x, v.y};
    return Join(values);
}

std::string ToString(const math::Vector3<float>& v)
{
    const double values[] = {v.x, v.y, v.z};
    return Join(values);
}

std::string ToString(const math::Rect<float>& r)
{
    // All four numbers are written, even a height of 0, though ParseRect would accept the text
    // without it.
    const double values[] = {r.x, r.y, r.width, r.height};
    return Join(values);
}

std::string ToString(const Color& c)
{
    // Alpha is written even when it is 1: Color(1, 0.5, 0) gives "1 0.5 0 1".
    const double values[] = {c.r, c.g, c.b, c.a};
    return Join(values);
}

} // namespace vexo::converter
