#include "vexo/xml/document_guard.h"

#include <cctype>
#include <string_view>

namespace vexo::xml {

namespace {

constexpr const char* kTooLarge = "the document is larger than 8 MiB";
constexpr std::string_view kDoctype = "<!DOCTYPE";
constexpr std::string_view kDeclStart = "<?xml";
// Beyond this the declaration is not one the guard reads: the document is
// held to the unchecked size.
constexpr std::size_t kMaxDeclaration = 256;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Encodings in which every byte below 0x80 is the ASCII character, so the
// markup can be followed byte by byte.
bool AsciiCompatible(std::string_view name)
{
    for (std::string_view exact : {"UTF-8", "UTF8", "US-ASCII", "ASCII"})
        if (name == exact)
            return true;
    for (std::string_view prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-", "LATIN", "WINDOWS-125", "CP125"})
        if (StartsWith(name, prefix))
            return true;
    return false;
}

bool Utf16Name(std::string_view name)
{
    return name == "UTF-16" || name == "UTF16" || name == "UTF-16LE" || name == "UTF-16BE";
}

} // namespace

bool DocumentGuard::Refuse(const char* reason)
{
    if (!m_reason)
        m_reason = reason;
    return false;
}

bool DocumentGuard::Announce(std::int64_t size)
{
    if (size > kMaxDocumentSize)
        Refuse(kTooLarge);
    return !m_reason;
}

bool DocumentGuard::Feed(const void* bytes, std::size_t count)
{
    if (m_reason)
        return false;
    m_size += static_cast<std::int64_t>(count);
    if (m_size > kMaxDocumentSize)
        return Refuse(kTooLarge);

    const auto* p = static_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + count;
    auto byte = [this](unsigned char b) {
        switch (m_mode) {
        case Mode::Bytes:
            Unit(b);
            break;
        case Mode::Utf16Le:
        case Mode::Utf16Be:
            if (m_pendingByte < 0) {
                m_pendingByte = b;
            } else {
                const auto first = static_cast<std::uint32_t>(m_pendingByte);
                m_pendingByte = -1;
                Unit(m_mode == Mode::Utf16Le ? (first | std::uint32_t(b) << 8) : (first << 8 | b));
            }
            break;
        case Mode::Undecided:
        case Mode::Unchecked:
            break;
        }
    };
    if (m_mode == Mode::Undecided) {
        while (p != end && m_headCount < 4)
            m_head[m_headCount++] = *p++;
        if (m_headCount < 4)
            return true; // too short to cost anything yet
        Decide();
        for (unsigned char b : m_head)
            byte(b);
    }
    while (p != end && !m_reason && m_mode != Mode::Unchecked)
        byte(*p++);
    if (m_mode == Mode::Unchecked && m_size > kMaxUncheckedDocumentSize)
        Refuse("a document with a document type declaration or an unchecked encoding is larger than 4 KiB");
    return !m_reason;
}

// The encoding family from the first four bytes, as the library tells it.
void DocumentGuard::Decide()
{
    const unsigned char* h = m_head;
    auto is = [h](int a, int b, int c, int d) { return h[0] == a && h[1] == b && h[2] == c && h[3] == d; };
    if (h[0] == 0xEF && h[1] == 0xBB && h[2] == 0xBF) {
        m_mode = Mode::Bytes;
        m_bomUnits = 3;
    } else if (is(0xFF, 0xFE, 0, 0) || is(0, 0, 0xFE, 0xFF) || is(0, 0, 0, '<') || is('<', 0, 0, 0) ||
               is(0, 0, '<', 0) || is(0, '<', 0, 0) || is(0x4C, 0x6F, 0xA7, 0x94)) {
        m_mode = Mode::Unchecked; // UCS-4 or EBCDIC
    } else if (h[0] == 0xFE && h[1] == 0xFF) {
        m_mode = Mode::Utf16Be;
        m_bomUnits = 1;
    } else if (h[0] == 0xFF && h[1] == 0xFE) {
        m_mode = Mode::Utf16Le;
        m_bomUnits = 1;
    } else if (is('<', 0, '?', 0)) {
        m_mode = Mode::Utf16Le;
    } else if (is(0, '<', 0, '?')) {
        m_mode = Mode::Utf16Be;
    } else {
        m_mode = Mode::Bytes;
    }
}

void DocumentGuard::Unit(std::uint32_t unit)
{
    if (m_decl != Decl::Done) {
        Declaration(unit);
        if (m_mode == Mode::Unchecked)
            return;
    }
    // Every attribute the library takes from one start tag has its '='
    // outside quotes after the tag's '<', and a '<' inside a value ends the
    // tag for the library, so counting from each '<' to the next bounds the
    // attributes of every element.
    if (unit == '<') {
        m_equals = 0;
        m_quote = 0;
        m_doctype = 1;
        return;
    }
    if (m_doctype > 0) {
        if (unit == static_cast<unsigned char>(kDoctype[static_cast<std::size_t>(m_doctype)])) {
            if (++m_doctype == static_cast<int>(kDoctype.size())) {
                m_mode = Mode::Unchecked;
                return;
            }
        } else {
            m_doctype = 0;
        }
    }
    if (m_quote != 0) {
        if (unit == m_quote)
            m_quote = 0;
    } else if (unit == '"' || unit == '\'') {
        m_quote = unit;
    } else if (unit == '=' && ++m_equals > kMaxAttributesPerElement) {
        Refuse("an element has more than 256 attributes");
    }
}

// Collects the XML declaration at the start of the document; its encoding
// decides whether the markup can still be followed.
void DocumentGuard::Declaration(std::uint32_t unit)
{
    if (m_bomUnits > 0) {
        --m_bomUnits;
        return;
    }
    m_declText += unit < 0x80 ? static_cast<char>(unit) : '?';
    if (m_decl == Decl::Start) {
        if (!StartsWith(kDeclStart, m_declText))
            m_decl = Decl::Done; // no declaration
        else if (m_declText.size() == kDeclStart.size())
            m_decl = Decl::Inside;
        return;
    }
    if (m_declText.size() >= 2 && m_declText.compare(m_declText.size() - 2, 2, "?>") == 0)
        EndDeclaration();
    else if (m_declText.size() > kMaxDeclaration)
        m_mode = Mode::Unchecked;
    if (m_mode == Mode::Unchecked)
        m_decl = Decl::Done;
}

void DocumentGuard::EndDeclaration()
{
    m_decl = Decl::Done;
    const std::string_view text = m_declText;
    std::size_t at = text.find("encoding");
    if (at == std::string_view::npos)
        return; // the encoding the first bytes told
    at += 8;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool readable = at < text.size() && text[at] == '=';
    ++at;
    while (readable && at < text.size() && IsBlank(text[at]))
        ++at;
    std::string name;
    if (readable && at < text.size() && (text[at] == '"' || text[at] == '\'')) {
        const std::size_t close = text.find(text[at], at + 1);
        readable = close != std::string_view::npos;
        if (readable)
            for (char c : text.substr(at + 1, close - at - 1))
                name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else {
        readable = false;
    }
    const bool followed = readable && (m_mode == Mode::Bytes ? AsciiCompatible(name) : Utf16Name(name));
    if (!followed)
        m_mode = Mode::Unchecked;
}

} // namespace vexo::xml
