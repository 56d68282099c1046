/*
 * Pins down how text becomes numbers, value types, booleans and other encodings, and how values
 * are formatted back. Most tests walk a table of inputs and run narrow and wide forms against the
 * same expected results. Two kinds of parser are told apart: the pointer-range forms return where
 * they stopped, or null, while the whole-text forms return a bool and refuse leftover text. Output
 * variables start at values the parser would not produce for that row, so a missing or unwanted
 * write shows up.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "vexo/converter.h"
#include "vexo/gluck.h"

namespace {

namespace cv = vexo::converter;

// Copies one char into one wchar_t without decoding, so it suits the ASCII tables here; a
// multi-byte UTF-8 character would come out as several wrong characters.
std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// Float rule: one table run through all four parsers (narrow and wide, single
// and double precision). `consumed` is the returned end position, -1 for a
// failure.
struct RealCase {
    const char* text;
    int consumed;
    double value;
};

const RealCase kRealCases[] = {
    {"1.5e2", 5, 150.0},
    {"-.5", 3, -0.5},
    {"5.", 2, 5.0},
    {".5", 2, 0.5},
    {"+3", 2, 3.0},
    {"  7", 3, 7.0},
    {"7 ", 2, 7.0},     // the ending character is consumed
    {"7,8", 2, 7.0},
    {"1.5x9", 4, 1.5},
    {"1e-2", 4, 0.01},
    {"2E+3 ", 5, 2000.0},
    {"1e 2", 4, 100.0}, // the exponent is read by the integer rule, which skips blanks
    {"1e", -1, 0},
    {"1e+", -1, 0},
    {"- 5", -1, 0},
    {"-", -1, 0},
    {"abc", -1, 0},
    {"", -1, 0},
    {"   ", -1, 0},
    {".", -1, 0},
    {".e5", -1, 0},
    {"0x10", 2, 0.0},   // no hexadecimal: "0" then 'x' ends it
    {"inf", -1, 0},
};

// Takes the parser as a callable because the parse functions are overloaded on character type and
// a bare name could not be deduced. C is given explicitly by the caller, and the ASCII table text
// is converted to it by the string's range constructor.
template <typename C, typename T, typename Parse>
void CheckReal(const RealCase& c, Parse parse, double tolerance)
{
    const std::basic_string<C> text(c.text, c.text + std::strlen(c.text));
    T value{};
    const C* end = parse(text.data(), text.data() + text.size(), value);
    if (c.consumed < 0) {
        EXPECT_EQ(end, nullptr) << c.text;
        return;
    }
    // ASSERT returns from this helper alone, so a null end never reaches the subtraction below and
    // the caller's loop still goes on to the next case.
    ASSERT_NE(end, nullptr) << c.text;
    EXPECT_EQ(end - text.data(), c.consumed) << c.text;
    EXPECT_NEAR(value, c.value, tolerance) << c.text;
}

TEST(ConverterNumbers, FloatRule)
{
    for (const RealCase& c : kRealCases) {
        // The typed third parameter fixes the precision while auto accepts either pointer type.
        // Values such as 0.01 have no exact binary form, hence a tolerance, looser for float than
        // for double.
        CheckReal<char, float>(c, [](auto b, auto e, float& v) { return cv::ParseFloat(b, e, v); }, 1e-5);
        CheckReal<char, double>(c, [](auto b, auto e, double& v) { return cv::ParseDouble(b, e, v); }, 1e-12);
        CheckReal<wchar_t, float>(c, [](auto b, auto e, float& v) { return cv::ParseFloat(b, e, v); }, 1e-5);
        CheckReal<wchar_t, double>(c, [](auto b, auto e, double& v) { return cv::ParseDouble(b, e, v); },
                                   1e-12);
    }
}

// Exact bits: each digit is accumulated in the target's precision, and the
// single-precision forms multiply by the power of ten narrowed to float. A
// parser that accumulated in double (or rounded correctly) would give the
// neighbouring values noted in the comments.
TEST(ConverterNumbers, FloatRuleAccumulatesInTheTargetsPrecision)
{
    const struct {
        const char* text;
        std::uint32_t bits;
    } floats[] = {
        {"3.14159265358979", 0x40490fd9u}, // double accumulation: 0x40490fdb
        {"9.87654321", 0x411e0651u},       // double accumulation: 0x411e0652
        {"1.1e-3", 0x3a902de1u},           // power kept in double: 0x3a902de0
    };
    for (const auto& c : floats) {
        const std::string narrow(c.text);
        const std::wstring wide = Widen(narrow);
        float n = 0, w = 0;
        ASSERT_NE(cv::ParseFloat(narrow.data(), narrow.data() + narrow.size(), n), nullptr) << c.text;
        ASSERT_NE(cv::ParseFloat(wide.data(), wide.data() + wide.size(), w), nullptr) << c.text;
        // Compares bit patterns because the wrong answers are a unit or so in the last place away;
        // EXPECT_FLOAT_EQ accepts up to 4 such units and would let them through.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(n), c.bits) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(w), c.bits) << c.text;
    }
    // The expected bits are those of 3 * 0.1 and 7 * 0.1 computed in double, one unit above the
    // nearest double to 0.3 and 0.7. Switching to a correctly rounding parser would therefore fail
    // here.
    const struct {
        const char* text;
        std::uint64_t bits;
    } doubles[] = {
        {"0.3", 0x3fd3333333333334u}, // correctly rounded: ...333
        {"0.7", 0x3fe6666666666667u}, // correctly rounded: ...666
    };
    for (const auto& c : doubles) {
        const std::string narrow(c.text);
        const std::wstring wide = Widen(narrow);
        double n = 0, w = 0;
        ASSERT_NE(cv::ParseDouble(narrow.data(), narrow.data() + narrow.size(), n), nullptr) << c.text;
        ASSERT_NE(cv::ParseDouble(wide.data(), wide.data() + wide.size(), w), nullptr) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(n), c.bits) << c.text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(w), c.bits) << c.text;
    }
}

TEST(ConverterNumbers, FloatRuleExtremesDoNotTrap)
{
    // Out-of-range magnitudes still count as success: 1e300 is beyond float's limit of about
    // 3.4e38 and gives infinity, and 1e-400 is below the smallest double and gives 0. For the
    // oversized exponent just the success is checked, as the value depends on how it wraps.
    float f = 0;
    EXPECT_TRUE(cv::ParseFloat(std::string("1e300"), f));
    EXPECT_TRUE(std::isinf(f));
    double d = 0;
    EXPECT_TRUE(cv::ParseDouble(std::string("1e-400"), d));
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(cv::ParseDouble(std::string("1e99999999999"), d)); // exponent wraps, no range check
}

TEST(ConverterNumbers, WholeTextFormsWriteOnlyOnSuccess)
{
    float f = 42;
    EXPECT_FALSE(cv::ParseFloat(std::string("abc"), f));
    EXPECT_EQ(f, 42.0f);
    EXPECT_TRUE(cv::ParseFloat(std::string(" 2.5 "), f));
    EXPECT_EQ(f, 2.5f);
    // The pointer-range ParseInt stores 0 even when it fails, as the integer table further down
    // shows, so the whole-text form has to keep that 0 away from the caller's variable.
    int i = 42;
    EXPECT_FALSE(cv::ParseInt(std::string(""), i));
    EXPECT_EQ(i, 42);
    double d = 0;
    EXPECT_TRUE(cv::Convert(std::wstring(L" -1.25e1"), d));
    EXPECT_EQ(d, -12.5);
}

// A whole text is one number and nothing after it but white space, so a
// number with a letter typed into it ("72O") is refused, not read as the
// number before the letter; the value types refuse text after their last
// number alike.
TEST(ConverterNumbers, WholeTextFormsRefuseTrailingText)
{
    // Reaching the end of the text is not enough to accept it. The range parsers consume the
    // character that ends a number, so for "12," or "72O" the integer form stops at the very end,
    // yet the text must be refused. "7." is the one entry that differs by type: the point belongs
    // to a float but is trailing text for an integer.
    const char* refused[] = {"72O", "2.5 trailing", "1e5x", "7.", "12,", "- 5", "0x10"};
    for (const char* text : refused) {
        float f = 42;
        double d = 42;
        int i = 42;
        unsigned u = 42;
        std::int16_t s = 42;
        const bool isSevenDot = std::string(text) == "7.";
        EXPECT_EQ(cv::ParseFloat(std::string(text), f), isSevenDot) << text;
        EXPECT_EQ(cv::ParseDouble(std::string(text), d), isSevenDot) << text;
        EXPECT_FALSE(cv::ParseInt(std::string(text), i)) << text;
        EXPECT_FALSE(cv::ParseUnsigned(std::string(text), u)) << text;
        EXPECT_FALSE(cv::ParseShort(std::string(text), s)) << text;
        EXPECT_EQ(i, 42) << text;
    }
    int i = 0;
    EXPECT_TRUE(cv::ParseInt(std::string(" 72 "), i));
    EXPECT_EQ(i, 72);
    vexo::math::Vector2<float> v2;
    // Value types apply the same rule after their last component: a stray letter fails, and so
    // does one number too many, such as a fourth for Vector3 or a fifth for Color and Rect.
    EXPECT_FALSE(cv::ParseVector2("10 20O", v2));
    vexo::math::Vector2<int> vi;
    EXPECT_FALSE(cv::ParseVector2i("3 4x", vi));
    vexo::math::Vector3<float> v3;
    EXPECT_FALSE(cv::ParseVector3("1 2 3 4", v3));
    vexo::Color color;
    EXPECT_FALSE(cv::ParseColor("1 0 0 1 1", color));
    vexo::math::Rect<float> rect;
    EXPECT_FALSE(cv::ParseRect("0 0 10 10 10", rect));
}

// The wide text-to-double conversion is what a typed property table reads its
// numbers with: into a variable holding the caller's default, so an empty or
// blank text keeps the default and a text without digits reads as 0.
TEST(ConverterNumbers, WideDoubleKeepsTheDefaultOnlyWhereNoNumberWasWritten)
{
    // Failure alone does not tell whether the default survived: "abc" and "x1" fail and write 0,
    // while "-" and "1e" fail and leave 7. The narrow ParseFloat differs, keeping the old value
    // for "abc".
    const struct {
        const wchar_t* text;
        bool ok;
        double value;
    } cases[] = {
        {L"2.5", true, 2.5}, {L"", false, 7.0},  {L"   ", false, 7.0}, {L"abc", false, 0.0},
        {L"x1", false, 0.0}, {L"-", false, 7.0}, {L"1e", false, 7.0},
    };
    for (const auto& c : cases) {
        double value = 7.0;
        EXPECT_EQ(cv::Convert(std::wstring(c.text), value), c.ok) << "case " << &c - cases;
        EXPECT_EQ(value, c.value) << "case " << &c - cases;
    }
}

// Integer rule: `consumed` -1 for a failure; the value is stored even then.
struct IntCase {
    const char* text;
    int consumed;
    // Wide enough for the int, short and unsigned tables to share this struct: 4294967295 does not
    // fit in a 32-bit int.
    long long value;
};

TEST(ConverterNumbers, IntRuleNarrowAndWide)
{
    // The count includes leading blanks and the ending character: " 12 " gives 4, "12x3" gives 3,
    // and "1.5" stops after the point with 1. 2147483648 is one past INT_MAX, so it wraps to
    // INT_MIN and still succeeds.
    const IntCase cases[] = {
        {"42", 2, 42},        {"-42", 3, -42},   {"+7", 2, 7},        {" 12 ", 4, 12},
        {"12x3", 3, 12},      {"1.5", 2, 1},     {"- 5", -1, 0},      {"abc", -1, 0},
        {"", -1, 0},          {"-", -1, 0},      {"2147483647", 10, INT_MAX},
        {"2147483648", 10, INT_MIN}, // wraps
    };
    for (const IntCase& c : cases) {
        // Starting at 99 makes the store on failure visible: a failing row must end at 0, not 99.
        int value = 99;
        const std::string text = c.text;
        const char* end = cv::ParseInt(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(end ? end - text.data() : -1, c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;

        const std::wstring wide = Widen(text);
        int wideValue = 99;
        const wchar_t* wend = cv::ParseInt(wide.data(), wide.data() + wide.size(), wideValue);
        EXPECT_EQ(wend ? wend - wide.data() : -1, c.consumed) << c.text;
        EXPECT_EQ(wideValue, c.value) << c.text;
    }
}

TEST(ConverterNumbers, ShortAndUnsigned)
{
    // Results keep the low 16 bits: 70000 - 65536 = 4464, 32768 - 65536 = -32768, and -70000 +
    // 65536 = -4464. Overflow is not a failure.
    const IntCase shorts[] = {
        {"70000", 5, 4464}, {"32768", 5, -32768}, {"-1", 2, -1}, {"-70000", 6, -4464}, {"x", -1, 0},
    };
    for (const IntCase& c : shorts) {
        std::int16_t value = 99;
        const std::string text = c.text;
        const char* end = cv::ParseShort(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(end ? end - text.data() : -1, c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // A plus sign is accepted but a minus sign is a failure that stores 0, rather than wrapping -1
    // to the maximum. 4294967296 is 2^32, so it wraps to 0 and succeeds.
    const IntCase unsigneds[] = {
        {"-1", -1, 0}, {"+5", 2, 5}, {" 4294967295", 11, 4294967295LL}, {"4294967296", 10, 0},
    };
    for (const IntCase& c : unsigneds) {
        unsigned value = 99;
        const std::string text = c.text;
        const char* end = cv::ParseUnsigned(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(end ? end - text.data() : -1, c.consumed) << c.text;
        EXPECT_EQ(value, static_cast<unsigned>(c.value)) << c.text;
    }
}

TEST(ConverterValues, Vectors)
{
    struct Case {
        const char* text;
        bool ok;
        float x, y, z;
    };
    // Commas, runs of blanks and tabs all separate components. The x and y of the failing "10 20"
    // row are not idle: the Vector2 check below uses them.
    const Case cases[] = {
        {"10 20 30", true, 10, 20, 30}, {"10,20,30", true, 10, 20, 30}, {"  1.5   -2\t3", true, 1.5f, -2, 3},
        {"10 20", false, 10, 20, 0},    {"10", false, 10, 0, 0},       {"a b c", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        vexo::math::Vector3<float> v3;
        EXPECT_EQ(cv::ParseVector3(c.text, v3), c.ok) << c.text;
        // Components are compared on success alone, so the test leaves open what a failed parse
        // stores in the vector.
        if (c.ok) {
            EXPECT_EQ(v3, vexo::math::Vector3<float>(c.x, c.y, c.z)) << c.text;
        }

        // Two numbers and nothing after them.
        const bool ok2 = std::string(c.text) == "10 20";
        vexo::math::Vector2<float> v2;
        EXPECT_EQ(cv::ParseVector2(c.text, v2), ok2) << c.text;
        if (ok2) {
            EXPECT_EQ(v2, vexo::math::Vector2<float>(c.x, c.y)) << c.text;
        }
    }
    vexo::math::Vector2<int> vi;
    EXPECT_TRUE(cv::ParseVector2i("3 -4", vi));
    EXPECT_EQ(vi, vexo::math::Vector2<int>(3, -4));
    EXPECT_FALSE(cv::ParseVector2i("3", vi));
    EXPECT_FALSE(cv::ParseVector2i("3 x", vi));
}

TEST(ConverterValues, RectHeightIsOptional)
{
    struct Case {
        const char* text;
        bool ok;
        vexo::math::Rect<float> rect;
    };
    // A height that is left out becomes 0, also after a trailing blank, but something unreadable
    // in its place fails the whole rectangle instead of counting as left out.
    const Case cases[] = {
        {"1 2 3 4", true, {1, 2, 3, 4}},
        {"0 0 100", true, {0, 0, 100, 0}},
        {"0 0 100 x", false, {}},
        {"0 0 100,7", true, {0, 0, 100, 7}},
        {"0 0 100 ", true, {0, 0, 100, 0}},
        {"1 2", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // Filled with 9s so that an omitted height must be actively set to 0, not merely left as
        // it was.
        vexo::math::Rect<float> r(9, 9, 9, 9);
        EXPECT_EQ(cv::ParseRect(c.text, r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r, c.rect) << c.text;
        }
    }
}

TEST(ConverterValues, ColorAlphaIsOptional)
{
    struct Case {
        const char* text;
        bool ok;
        vexo::Color color;
    };
    // Alpha follows the same pattern as the rectangle's height, except that leaving it out gives
    // 1, so "1 0 0" is opaque red.
    const Case cases[] = {
        {"1 0 0", true, {1, 0, 0, 1}},
        {"1 0 0 0.5", true, {1, 0, 0, 0.5f}},
        {"1,0.5,0", true, {1, 0.5f, 0, 1}},
        {"1 0 0 x", false, {}},
        {"1 0 0 ", true, {1, 0, 0, 1}},
        {"1 0", false, {}},
    };
    for (const Case& c : cases) {
        vexo::Color color(9, 9, 9, 9);
        EXPECT_EQ(cv::ParseColor(c.text, color), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(color, c.color) << c.text;
        }
    }
}

TEST(ConverterValues, Booleans)
{
    struct Case {
        const char* text;
        bool ok;
        bool value;
    };
    // Words are matched whole against fixed spellings: "true", "True" and "TRUE" pass but "tRUE"
    // does not, and "1.0" passes but "1.00" does not. Unlike the number parsers, blanks around the
    // word are not skipped.
    const Case cases[] = {
        {"true", true, true},   {"TRUE", true, true},   {"True", true, true},   {"1.0", true, true},
        {"1", true, true},      {"false", true, false}, {"FALSE", true, false}, {"0.0", true, false},
        {"0", true, false},     {"yes", false, false},  {" true", false, false}, {"true ", false, false},
        {"tRUE", false, false}, {"", false, false},     {"1.00", false, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the table value, so a success that forgets to write and a
        // failure that writes false are both caught.
        bool value = !c.value;
        EXPECT_EQ(cv::ParseBool(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : !c.value) << c.text; // untouched on failure

        bool wideValue = !c.value;
        EXPECT_EQ(cv::ParseWideBool(Widen(c.text), wideValue), c.ok) << c.text;
        EXPECT_EQ(wideValue, c.ok ? c.value : !c.value) << c.text;
    }
    bool value = false;
    // The string holds five characters, the last a NUL. Refusing it shows that the comparison uses
    // the string's length; one that stopped at the NUL would accept it.
    EXPECT_FALSE(cv::ParseBool(std::string("true\0", 5), value));
    EXPECT_EQ(cv::FindBoolWord(true), 1);
    EXPECT_EQ(cv::FindBoolWord(false), 0);
    EXPECT_EQ(cv::ToString(true), "true");
    EXPECT_EQ(cv::ToString(false), "false");
}

TEST(ConverterFormat, NumbersAndValueTypes)
{
    // The returned length leaves out the terminating NUL: INT_MIN takes 11 characters, so the
    // buffer must hold at least 12, and the largest 64-bit value needs 21.
    char buffer[cv::kFormatBufferSize];
    EXPECT_EQ(cv::FormatInt(buffer, INT_MIN), 11);
    EXPECT_STREQ(buffer, "-2147483648");
    EXPECT_EQ(cv::FormatUnsigned(buffer, 4294967295u), 10);
    EXPECT_STREQ(buffer, "4294967295");
    EXPECT_EQ(cv::FormatUInt64(buffer, 18446744073709551615ull), 20);
    EXPECT_STREQ(buffer, "18446744073709551615");
    cv::FormatFloat(buffer, 0.1f); // widened to double first, then "%g"
    EXPECT_STREQ(buffer, "0.1");
    // "%g" keeps six significant digits and switches to an exponent from 1e6 upwards, so 123456789
    // loses digits and would not read back unchanged. On the small side, 0.0001 is the last power
    // of ten still written plainly.
    cv::FormatDouble(buffer, 1e20);
    EXPECT_STREQ(buffer, "1e+20");
    cv::FormatDouble(buffer, 123456789.0);
    EXPECT_STREQ(buffer, "1.23457e+08");
    cv::FormatDouble(buffer, -0.0001);
    EXPECT_STREQ(buffer, "-0.0001");

    wchar_t wide[cv::kWideFormatBufferSize];
    EXPECT_EQ(cv::FormatInt(wide, -17), 3);
    EXPECT_EQ(std::wstring(wide), L"-17");
    EXPECT_EQ(cv::FormatDouble(wide, 2.5), 3);
    EXPECT_EQ(std::wstring(wide), L"2.5");

    EXPECT_EQ(cv::ToString(vexo::math::Vector2<float>(10, 20.5f)), "10 20.5");
    EXPECT_EQ(cv::ToString(vexo::math::Vector2<int>(-3, 4)), "-3 4");
    EXPECT_EQ(cv::ToString(vexo::math::Vector3<float>(1, 2, 3)), "1 2 3");
    // Optional parts are written out even at their default: the height 0 here and the alpha 1
    // below.
    EXPECT_EQ(cv::ToString(vexo::math::Rect<float>(0, 0, 100, 0)), "0 0 100 0");
    EXPECT_EQ(cv::ToString(vexo::Color(1, 0, 0)), "1 0 0 1");
}

TEST(ConverterText, CodePageConversions)
{
    std::wstring wide;
    EXPECT_TRUE(cv::Convert(std::string("h\xC3\xA9llo"), wide));
    EXPECT_EQ(wide, L"h\u00E9llo"); // only the characters produced, no padding
    // wide still holds the previous result, so this also shows that an empty input clears the
    // output.
    EXPECT_TRUE(cv::Convert(std::string(), wide));
    EXPECT_TRUE(wide.empty());
    // Ill-formed bytes become U+FFFD, one per maximal ill-formed part.
    EXPECT_TRUE(cv::Convert(std::string("a\xFF" "b\xE2\x82"), wide));
    // E2 82 is the start of a three-byte sequence, so the two bytes together yield one U+FFFD. The
    // literal above is split because b is a hex digit and would otherwise be read as part of the
    // \xFF escape.
    EXPECT_EQ(wide, L"a\uFFFDb\uFFFD");

    // Non-ASCII characters need room for up to four bytes each.
    std::string narrow;
    // The characters take 1, 2, 3, 4 and 1 bytes, 11 in all, so a buffer sized by the count of
    // wide characters would be too small.
    const std::wstring text = L"h\u00E9\u20AC\U0001F600!";
    EXPECT_TRUE(cv::Convert(text, narrow));
    EXPECT_EQ(narrow, "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80!");
    EXPECT_TRUE(cv::Convert(narrow, wide));
    EXPECT_EQ(wide, text);
    // A lone surrogate has no UTF-8 form; Convert succeeds and substitutes U+FFFD, whose bytes are
    // EF BF BD. WideToUtf8, tested below, refuses such input instead.
    EXPECT_TRUE(cv::Convert(std::wstring(1, wchar_t(0xD800)), narrow));
    EXPECT_EQ(narrow, "\xEF\xBF\xBD");

    vexo::Atom atom;
    // The atom's name is stored as UTF-8, so an atom made from wide text equals one made from the
    // same name's UTF-8 bytes.
    EXPECT_TRUE(cv::Convert(std::wstring(L"n\u00E4me"), atom));
    EXPECT_EQ(atom.GetName(), "n\xC3\xA4me");
    EXPECT_EQ(atom, vexo::Atom("n\xC3\xA4me"));
    const std::string plain = "plain";
    EXPECT_TRUE(cv::Convert(plain.data(), plain.data() + plain.size(), atom));
    EXPECT_EQ(atom.GetName(), "plain");
}

TEST(ConverterText, Utf8FailuresAreReportedNotThrownFromTheLibrary)
{
    std::wstring wide = L"untouched";
    EXPECT_TRUE(cv::Utf8ToWide("\xE2\x82\xAC \xF0\x9F\x98\x80", wide));
    EXPECT_EQ(wide, L"\u20AC \U0001F600");

    // These functions are strict where Convert is lenient: ill-formed input is refused as a whole,
    // with no U+FFFD put in its place.
    const char* malformed[] = {
        "\xFF",             // bad lead byte
        "a\xE2\x82",        // truncated
        "\xC0\xAF",         // overlong
        "\xED\xA0\x80",     // encoded surrogate
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\x80",             // stray continuation
    };
    for (const char* text : malformed) {
        std::wstring out = L"untouched";
        EXPECT_FALSE(cv::Utf8ToWide(text, out)) << text;
        EXPECT_EQ(out, L"untouched");
        // The one-argument form returns the converted text and has no bool to report failure with,
        // so it throws vexo::Gluck.
        EXPECT_THROW(cv::Utf8ToWide(std::string(text)), vexo::Gluck);
    }

    std::string narrow;
    EXPECT_TRUE(cv::WideToUtf8(L"\u00E9\U0001F600", narrow));
    EXPECT_EQ(narrow, "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_FALSE(cv::WideToUtf8(std::wstring(1, wchar_t(0xDC00)), narrow));
    // 0x110000 is the first value past the Unicode limit of 0x10FFFF. The check needs a wchar_t
    // wider than 16 bits, since a 16-bit one would cut the value to 0.
    EXPECT_FALSE(cv::WideToUtf8(std::wstring(1, wchar_t(0x110000)), narrow));
    EXPECT_THROW(cv::WideToUtf8(std::wstring(1, wchar_t(0x110000))), vexo::Gluck);
}

} // namespace
