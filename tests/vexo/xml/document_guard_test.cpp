// The bounds in front of the XML library: attributes per element followed
// through comments, quotes and encodings, whole-document size, and the small
// size for documents whose markup the guard cannot follow.
#include <gtest/gtest.h>

#include <string>

#include "vexo/xml/document_guard.h"

namespace {

using vexo::xml::DocumentGuard;

constexpr int kMax = DocumentGuard::kMaxAttributesPerElement;

// An element with n attributes of distinct names.
std::string Element(int n, const char* quote = "\"")
{
    // Element(2) gives <A a0="v" a1="v"/>. The numbers keep the names distinct, so the count alone
    // decides the result.
    std::string text = "<A";
    for (int i = 0; i < n; ++i)
        text += " a" + std::to_string(i) + "=" + quote + "v" + quote;
    return text + "/>";
}

// The text as UTF-16 (ASCII only), little- or big-endian, with a byte-order mark.
std::string Utf16(const std::string& ascii, bool little)
{
    // 'A' becomes the bytes 41 00 in little-endian and 00 41 in big-endian order. The zero is
    // appended as a single char, so it is kept.
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char c : ascii) {
        bytes += little ? c : '\0';
        bytes += little ? '\0' : c;
    }
    return bytes;
}

// Byte by byte: the guard keeps its state across the library's reads.
bool CheckInPieces(const std::string& text)
{
    DocumentGuard guard;
    // Only the answer to the last byte is returned. That is enough because a refusal stays, so one
    // given halfway still shows at the end.
    bool ok = true;
    for (char c : text)
        ok = guard.Feed(&c, 1);
    return ok;
}

TEST(DocumentGuard, AttributesPerElementAreCountedFromEachTagOpening)
{
    // Exactly as long as the small limit, so any markup around it takes the document over.
    // Documents the guard can follow may still be this long, as the last case shows with two pads.
    const std::string pad(DocumentGuard::kMaxUncheckedDocumentSize, ' ');
    // Each text is one document with the answer expected at its end. Those with kMax + 1
    // attributes test whether the guard still recognises the tag after quotes, comments or a
    // change of encoding. Those with the pad test the small limit. The strings that begin with raw
    // bytes are built with an explicit length, as a zero byte would otherwise end them early.
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"at the bound", "<Root>" + Element(kMax) + "</Root>", true},
        {"one over", "<Root>" + Element(kMax + 1) + "</Root>", false},
        {"single quotes", "<Root>" + Element(kMax + 1, "'") + "</Root>", false},
        {"many elements each within", "<Root>" + Element(kMax) + Element(kMax) + Element(kMax) + "</Root>", true},
        {"'=' inside values", "<Root a=\"" + std::string(5000, '=') + "\" b='" + std::string(5000, '=') + "'/>",
         true},
        // A comment's apostrophe must not hide the element after it.
        {"after a comment", "<Root><!-- it's -->" + Element(kMax + 1) + "</Root>", false},
        {"after text with quotes", "<Root>say \"hi" + Element(kMax + 1) + "</Root>", false},
        {"after a processing instruction", "<?pi \" ?><Root>" + Element(kMax + 1) + "</Root>", false},
        {"declared UTF-8", "<?xml version='1.0' encoding='utf-8'?><Root>" + Element(kMax + 1) + "</Root>", false},
        {"declared Latin-1, small", "<?xml version='1.0' encoding='ISO-8859-1'?><Root>" + Element(3) + "</Root>",
         true},
        {"UTF-16LE", Utf16("<Root>" + Element(kMax + 1) + "</Root>", true), false},
        {"UTF-16BE", Utf16("<Root>" + Element(kMax + 1) + "</Root>", false), false},
        {"UTF-16LE within", Utf16("<?xml version='1.0' encoding='UTF-16'?><Root>" + Element(kMax) + "</Root>", true),
         true},
        // Markup the guard cannot follow is held to the small size.
        {"small document type", "<!DOCTYPE Root [<!ENTITY e 'x'>]><Root>&e;</Root>", true},
        {"large document type", "<!DOCTYPE Root><Root>" + pad + "</Root>", false},
        {"other encoding, small", "<?xml version='1.0' encoding='UTF-7'?><Root/>", true},
        {"other encoding, large", "<?xml version='1.0' encoding='UTF-7'?><Root>" + pad + "</Root>", false},
        {"unreadable encoding name", "<?xml version='1.0' encoding=UTF-8?><Root>" + pad + "</Root>", false},
        {"overlong declaration", "<?xml version='1.0'" + std::string(300, ' ') + "?><Root>" + pad + "</Root>",
         false},
        {"EBCDIC", std::string("\x4C\x6F\xA7\x94", 4) + pad, false},
        {"UCS-4", std::string("\0\0\0<", 4) + pad, false},
        {"plain large", "<Root>" + pad + pad + "</Root>", true},
    };
    // Feeding the text whole and byte by byte must agree, because a tag, quote or two-byte
    // character may be split between two reads.
    for (const auto& c : cases) {
        DocumentGuard whole;
        EXPECT_EQ(whole.Feed(c.text.data(), c.text.size()), c.ok) << c.what;
        EXPECT_EQ(whole.IsRefused(), !c.ok) << c.what;
        EXPECT_EQ(CheckInPieces(c.text), c.ok) << c.what << " (byte by byte)";
    }
}

TEST(DocumentGuard, SizeIsBoundedAndARefusalStays)
{
    DocumentGuard guard;
    // An announced size equal to the limit is still accepted.
    EXPECT_TRUE(guard.Announce(DocumentGuard::kMaxDocumentSize));
    const std::string chunk(1 << 20, ' ');
    // Feeds 1 MiB at a time, so with the limit of 8 MiB the loop runs eight times and ends exactly
    // on the bound. The next single byte is the first one too many.
    for (std::int64_t fed = 0; fed < DocumentGuard::kMaxDocumentSize; fed += std::int64_t(chunk.size()))
        ASSERT_TRUE(guard.Feed(chunk.data(), chunk.size()));
    EXPECT_FALSE(guard.Feed(" ", 1));
    EXPECT_EQ(guard.Reason(), "the document is larger than 8 MiB");
    // Even an empty feed reports the earlier refusal.
    EXPECT_FALSE(guard.Feed("", 0));

    DocumentGuard announced;
    // A size announced as too large refuses the document before any byte arrives, and the small,
    // well-formed text that follows does not undo it.
    EXPECT_FALSE(announced.Announce(DocumentGuard::kMaxDocumentSize + 1));
    EXPECT_FALSE(announced.Feed("<Root/>", 7));

    DocumentGuard attributes;
    const std::string many = Element(kMax + 1);
    EXPECT_FALSE(attributes.Feed(many.data(), many.size()));
    // The number in the text has to match kMaxAttributesPerElement, which is used above only by
    // name.
    EXPECT_EQ(attributes.Reason(), "an element has more than 256 attributes");
    EXPECT_TRUE(DocumentGuard().Reason().empty());
}

} // namespace
