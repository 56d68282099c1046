#pragma once
// Bounds a document must keep before the XML library sees it, so that no
// resource can keep the parser busy for more than a moment: the library
// checks each attribute of an element against all earlier ones (its cost
// grows with the square of the count), and the defaults of an attribute-list
// declaration are checked the same way for every element they name.
//
// The guard reads the document's bytes as they go to the library and follows
// its markup in the document's own encoding: UTF-8 and the ASCII-compatible
// encodings byte by byte, UTF-16 by 16-bit units. A document it cannot follow
// as closely (a document type declaration, UCS-4, EBCDIC or any other declared
// encoding) is held to a small size instead, small enough that nothing in it
// can cost much.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexo::xml {

class DocumentGuard {
public:
    // The game's largest documents (scenes, atlases, fonts) are well below a
    // megabyte.
    static constexpr std::int64_t kMaxDocumentSize = std::int64_t(8) << 20;
    // Elements of the game's documents have a few dozen attributes at most.
    // At 256 one element costs the library well under a millisecond, and a
    // whole document of such elements within kMaxDocumentSize well under a
    // second.
    static constexpr int kMaxAttributesPerElement = 256;
    // Documents the guard cannot follow: at 4 KiB even the worst of them
    // (elements defaulted by an attribute-list declaration) costs a few
    // milliseconds.
    static constexpr std::int64_t kMaxUncheckedDocumentSize = 4096;

    // Checks the next bytes of the document; false once a bound is exceeded,
    // and from then on.
    bool Feed(const void* bytes, std::size_t count);
    // Checks a whole document in one call.
    static bool Check(const void* bytes, std::size_t count) { return DocumentGuard().Feed(bytes, count); }
    // A document known to be `size` bytes long before it is read: refused at
    // once when it is larger than kMaxDocumentSize. False when refused.
    bool Announce(std::int64_t size);

    bool IsRefused() const { return m_reason != nullptr; }
    // Why the document was refused, for the parse error; empty while it is not.
    std::string Reason() const { return m_reason ? m_reason : ""; }

private:
    enum class Mode { Undecided, Bytes, Utf16Le, Utf16Be, Unchecked };

    void Decide();
    void Unit(std::uint32_t unit);
    void Declaration(std::uint32_t unit);
    void EndDeclaration();
    bool Refuse(const char* reason);

    Mode m_mode = Mode::Undecided;
    std::int64_t m_size = 0;
    const char* m_reason = nullptr;

    // The first four bytes, which tell the encoding family.
    unsigned char m_head[4] = {};
    int m_headCount = 0;
    // The first byte of a 16-bit unit whose second byte has not come yet.
    int m_pendingByte = -1;

    // The XML declaration at the very start, collected until "?>".
    enum class Decl { Start, Inside, Done };
    Decl m_decl = Decl::Start;
    std::string m_declText;
    // Units of a byte-order mark still to pass before the declaration.
    int m_bomUnits = 0;

    // Since the last '<': '=' signs outside quotes, the open quote (0 when
    // none), and how much of "<!DOCTYPE" has matched.
    int m_equals = 0;
    std::uint32_t m_quote = 0;
    int m_doctype = 0;
};

} // namespace vexo::xml
