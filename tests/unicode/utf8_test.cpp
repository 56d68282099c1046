// The one UTF-8 reading and writing rule: every bad sequence read as U+FFFD
// by its maximal subpart, every code point UTF-8 cannot carry written as
// U+FFFD, and every Unicode scalar value there and back unchanged.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/utf8_cases.h"
#include "unicode/utf8.h"

namespace {

using utf8_cases::Utf8Cases;

TEST(Utf8Reading, EachIllFormedSequenceReadsAsOneReplacementCharacter)
{
    for (const auto& c : Utf8Cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unicode::Utf8ToCodePoints(c.bytes), c.codePoints);
        EXPECT_EQ(unicode::Utf8ToWide(c.bytes), std::wstring(c.codePoints.begin(), c.codePoints.end()));
        EXPECT_EQ(unicode::IsValidUtf8(c.bytes), c.valid);
        // The sequences, one by one, cover the text.
        std::string_view rest = c.bytes;
        std::u32string read;
        bool valid = true;
        while (!rest.empty()) {
            const unicode::Utf8Sequence sequence = unicode::DecodeUtf8Sequence(rest);
            ASSERT_GE(sequence.length, 1u);
            ASSERT_LE(sequence.length, rest.size());
            read += sequence.codePoint;
            valid = valid && sequence.valid;
            rest.remove_prefix(sequence.length);
        }
        EXPECT_EQ(read, c.codePoints);
        EXPECT_EQ(valid, c.valid);
    }
    EXPECT_EQ(unicode::DecodeUtf8Sequence("").length, 0u);
    EXPECT_EQ(unicode::Utf8ToCodePoints(std::string("a\0b", 3)), std::u32string(U"a\0b", 3));
}

TEST(Utf8Writing, CodePointsUtf8CannotCarryAreWrittenAsTheReplacementCharacter)
{
    struct Case {
        char32_t codePoint;
        const char* bytes;
    };
    const Case cases[] = {
        {0x0, ""},                            {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},                   {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},              {0xD7FF, "\xED\x9F\xBF"},
        {0xD800, "\xEF\xBF\xBD"},             {0xDBFF, "\xEF\xBF\xBD"},
        {0xDC00, "\xEF\xBF\xBD"},             {0xDFFF, "\xEF\xBF\xBD"},
        {0xE000, "\xEE\x80\x80"},             {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},           {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned long>(c.codePoint));
        const std::string expected = c.codePoint == 0 ? std::string(1, '\0') : std::string(c.bytes);
        std::string appended;
        unicode::AppendUtf8(appended, c.codePoint);
        EXPECT_EQ(appended, expected);
        EXPECT_EQ(unicode::CodePointsToUtf8(std::u32string(1, c.codePoint)), expected);
        EXPECT_EQ(unicode::WideToUtf8(std::wstring(1, static_cast<wchar_t>(c.codePoint))), expected);
    }
}

// Every Unicode scalar value is written and read back as itself, in its
// shortest form, and reads as valid.
TEST(Utf8Writing, EveryScalarValueGoesThereAndBackUnchanged)
{
    std::u32string all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
        if (unicode::IsScalarValue(c))
            all += c;
    EXPECT_EQ(all.size(), 0x110000u - 0x800u);
    const std::string utf8 = unicode::CodePointsToUtf8(all);
    EXPECT_EQ(utf8.size(), 0x80u * 1 + 0x780u * 2 + (0x10000u - 0x800u - 0x800u) * 3 + 0x100000u * 4);
    EXPECT_TRUE(unicode::IsValidUtf8(utf8));
    EXPECT_EQ(unicode::Utf8ToCodePoints(utf8), all);
}

} // namespace
