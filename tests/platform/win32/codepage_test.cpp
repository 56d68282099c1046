/*
 * Checks the conversions between UTF-8 and wide strings, where CP_ACP behaves as UTF-8 and one
 * wchar_t holds a whole code point. The first two tests convert fixed strings and compare the
 * returned counts, partly also the output; a count of 0 stands for failure. The last test runs the
 * shared table of UTF-8 cases, first with replacement into a buffer, then in strict mode as a size
 * query.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/kernel.h"
#include "tests/support/utf8_cases.h"

namespace {

TEST(CodePage, MultiByteToWideChar)
{
    wchar_t out[8] = {};
    // Size query, null-terminated source (the terminator counts).
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "\xC3\xA9z", -1, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9z", 3, out, 8), 2);
    EXPECT_EQ(out[0], L'\u00E9');
    EXPECT_EQ(out[1], L'z');
    // Too small a target fails as a whole.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, out, 2), 0);
    // Ill-formed input: replaced, or refused on request.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE2\x82z", 3, out, 8), 2);
    // E2 82 begins a three-byte character that z breaks off, so the two bytes together give one
    // U+FFFD and z is kept: two in all.
    EXPECT_EQ(out[0], L'\uFFFD');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xE2\x82z", 3, out, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", 0, out, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, out, 8), 0);
}

TEST(CodePage, WideCharToMultiByte)
{
    char out[16] = {};
    BOOL usedDefault = TRUE;
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, L"\u20AC", -1, nullptr, 0, nullptr,
                                  &usedDefault),
              4);
    EXPECT_EQ(usedDefault, FALSE);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\U0001F600", 1, out, 16, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(out, 4), "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u00E9", 1, out, 1, nullptr, nullptr), 0);
    const wchar_t surrogate[] = {wchar_t(0xD800), 0};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, surrogate, 1, out, 16, nullptr, nullptr), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, WC_ERR_INVALID_CHARS, surrogate, 1, out, 16, nullptr, nullptr), 0);
}

// Each ill-formed sequence is read as one U+FFFD, or refused on request.
TEST(CodePage, EachIllFormedSequenceIsOneReplacementOrRefusedOnRequest)
{
    for (const auto& c : utf8_cases::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        const int length = static_cast<int>(c.bytes.size());
        // A sequence gives no more code points than it has bytes, so the byte count is room
        // enough; the resize then cuts to what was written.
        std::wstring wide(c.bytes.size(), L'\0');
        const int n = MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), length, wide.data(), length);
        wide.resize(static_cast<std::size_t>(n));
        EXPECT_EQ(wide, std::wstring(c.codePoints.begin(), c.codePoints.end()));
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), length, nullptr, 0),
                  c.valid ? n : 0);
    }
}

} // namespace
