// FreeType error texts and the FreeType error form.
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "Quillet/src/Error.h"
#include "Quillet/src/private/ftutils.h"
#include "tests/support/quillet_support.h"

namespace {

using quillet_test::ErrorOf;

// Checks error reporting at three levels: the table that turns a FreeType code into words, the
// full message throwFreeTypeError builds around them, and the UTF-8 text an Error gives through
// what(). The first test calls the look-up directly, the second reads the thrown message back as a
// wide string through ErrorOf, and the third throws Error itself. They are plain tests without a
// fixture, so none of them starts the library.
TEST(ErrorStringTest, FreeType248Table)
{
    struct Row {
        int code;
        const wchar_t* text;
    };
    // Rows sit on both sides of the gaps: 0x0A has a text and 0x0B has none, 0xBA has one and 0xBB
    // has none. -1 checks that a negative code gets the fallback too.
    const Row rows[] = {
        {0x00, L"no error"},
        {0x01, L"cannot open resource"},
        {0x02, L"unknown file format"},
        {0x0A, L"array allocation size too large"},
        {0x0B, L"Unknown error"}, // missing module: added after 2.4.8
        {0x0C, L"Unknown error"}, // missing property
        {0x18, L"Unknown error"}, // invalid SVG document
        {0x9C, L"Unknown error"},
        {0x9D, L"Unknown error"},
        {0x9E, L"Unknown error"},
        {0xA4, L"Unknown error"}, // glyph too big for hinting
        {0x97, L"invalid ppem value"},
        {0xA3, L"no Unicode glyph name found"},
        {0xB0, L"`STARTFONT' field missing"},
        {0xBA, L"Font glyphs corrupted or missing fields"},
        {0xBB, L"Unknown error"},
        {0xFF, L"Unknown error"},
        {-1, L"Unknown error"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Quillet::errorString(row.code), row.text) << std::hex << row.code;
    // Pins the number of entries, so one added or lost fails here even if no row above names it.
    EXPECT_EQ(Quillet::errorStringCount(), 88);
}

TEST(ErrorFormTest, CodeTextPlaceAndLine)
{
    EXPECT_EQ(ErrorOf([] { Quillet::throwFreeTypeError(0x02, Quillet::kFaceImpl, 58); }),
              L"FreeType error: 0x02 - unknown file format at Quillet/src/FaceImpl:58");
    // Two digits are a minimum: 0x02 is padded, while 0x1FF keeps all three.
    EXPECT_EQ(ErrorOf([] { Quillet::throwFreeTypeError(0x1FF, Quillet::kLayouter, 71); }),
              L"FreeType error: 0x1FF - Unknown error at Quillet/src/Layouter:71");
    // Formatted into 500 wide characters: a longer text keeps 499.
    const std::string place(600, 'p');
    const std::wstring cut = ErrorOf([&] { Quillet::throwFreeTypeError(0x06, place.c_str(), 1); });
    EXPECT_EQ(cut.size(), 499u);
    // The fixed part takes 43 characters and the 44th is the first p. So 456 of the 600 fit, and
    // the line number is cut off.
    EXPECT_EQ(cut.substr(0, 44), L"FreeType error: 0x06 - invalid argument at p");
}

// The library's error is a std::exception whose what() is its message in
// UTF-8; a code point UTF-8 cannot carry reads as U+FFFD.
TEST(ErrorFormTest, WhatIsTheMessageInUtf8)
{
    // The last row needs a 32-bit wchar_t: 0xD800 is a lone surrogate and 0x110000 is one past the
    // last code point. The narrow literals are split because a hex escape would take a following e
    // or b as another digit.
    const struct {
        std::wstring message;
        const char* what;
    } cases[] = {
        {L"FreeType error: 0x02 - unknown file format at Quillet/src/FaceImpl:58",
         "FreeType error: 0x02 - unknown file format at Quillet/src/FaceImpl:58"},
        {L"", ""},
        {L"Gr\u00fc\u00dfe \u20ac \U0001F600", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80"},
        {std::wstring{L'a', static_cast<wchar_t>(0xD800), L'b', static_cast<wchar_t>(0x110000)},
         "a\xef\xbf\xbd" "b\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        try {
            throw Quillet::Error(c.message);
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
    }
}

} // namespace
