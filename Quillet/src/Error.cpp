// The exception type, FreeType's error texts and the FreeType error form.
#include "Quillet/src/Error.h"

#include <cstdint>
#include <cstdio>

#include "Quillet/src/private/ftutils.h"
#include "unicode/utf8.h"

namespace Quillet {

namespace {

// Turns FreeType error codes into readable exceptions. A code is looked up in a fixed table, its
// text is joined with the hexadecimal code and the place the caller names, and the result is
// thrown as an Error. The exception keeps the message both wide and as UTF-8, so it can also be
// read through the standard exception interface.
struct ErrorText {
    int code;
    const wchar_t* text;
};

// FreeType 2.4.8's error list in FreeType's order. Codes added by later
// FreeType releases (0x0B, 0x0C, 0x18, 0x9C, 0x9D, 0x9E, 0xA4) are not in it,
// so their texts stay "Unknown error" whichever FreeType is installed.
const ErrorText kErrorTexts[] = {
    {0x00, L"no error"},
    {0x01, L"cannot open resource"},
    {0x02, L"unknown file format"},
    {0x03, L"broken file"},
    {0x04, L"invalid FreeType version"},
    {0x05, L"module version is too low"},
    {0x06, L"invalid argument"},
    {0x07, L"unimplemented feature"},
    {0x08, L"broken table"},
    {0x09, L"broken offset within table"},
    {0x0A, L"array allocation size too large"},
    {0x10, L"invalid glyph index"},
    {0x11, L"invalid character code"},
    {0x12, L"unsupported glyph image format"},
    {0x13, L"cannot render this glyph format"},
    {0x14, L"invalid outline"},
    {0x15, L"invalid composite glyph"},
    {0x16, L"too many hints"},
    {0x17, L"invalid pixel size"},
    {0x20, L"invalid object handle"},
    {0x21, L"invalid library handle"},
    {0x22, L"invalid module handle"},
    {0x23, L"invalid face handle"},
    {0x24, L"invalid size handle"},
    {0x25, L"invalid glyph slot handle"},
    {0x26, L"invalid charmap handle"},
    {0x27, L"invalid cache manager handle"},
    {0x28, L"invalid stream handle"},
    {0x30, L"too many modules"},
    {0x31, L"too many extensions"},
    {0x40, L"out of memory"},
    {0x41, L"unlisted object"},
    {0x51, L"cannot open stream"},
    {0x52, L"invalid stream seek"},
    {0x53, L"invalid stream skip"},
    {0x54, L"invalid stream read"},
    {0x55, L"invalid stream operation"},
    {0x56, L"invalid frame operation"},
    {0x57, L"nested frame access"},
    {0x58, L"invalid frame read"},
    {0x60, L"raster uninitialized"},
    {0x61, L"raster corrupted"},
    {0x62, L"raster overflow"},
    {0x63, L"negative height while rastering"},
    {0x70, L"too many registered caches"},
    {0x80, L"invalid opcode"},
    {0x81, L"too few arguments"},
    {0x82, L"stack overflow"},
    {0x83, L"code overflow"},
    {0x84, L"bad argument"},
    {0x85, L"division by zero"},
    {0x86, L"invalid reference"},
    {0x87, L"found debug opcode"},
    {0x88, L"found ENDF opcode in execution stream"},
    {0x89, L"nested DEFS"},
    {0x8A, L"invalid code range"},
    {0x8B, L"execution context too long"},
    {0x8C, L"too many function definitions"},
    {0x8D, L"too many instruction definitions"},
    {0x8E, L"SFNT font table missing"},
    {0x8F, L"horizontal header (hhea) table missing"},
    {0x90, L"locations (loca) table missing"},
    {0x91, L"name table missing"},
    {0x92, L"character map (cmap) table missing"},
    {0x93, L"horizontal metrics (hmtx) table missing"},
    {0x94, L"PostScript (post) table missing"},
    {0x95, L"invalid horizontal metrics"},
    {0x96, L"invalid character map (cmap) format"},
    {0x97, L"invalid ppem value"},
    {0x98, L"invalid vertical metrics"},
    {0x99, L"could not find context"},
    {0x9A, L"invalid PostScript (post) table format"},
    {0x9B, L"invalid PostScript (post) table"},
    {0xA0, L"opcode syntax error"},
    {0xA1, L"argument stack underflow"},
    {0xA2, L"ignore"},
    {0xA3, L"no Unicode glyph name found"},
    {0xB0, L"`STARTFONT' field missing"},
    {0xB1, L"`FONT' field missing"},
    {0xB2, L"`SIZE' field missing"},
    {0xB3, L"`FONTBOUNDINGBOX' field missing"},
    {0xB4, L"`CHARS' field missing"},
    {0xB5, L"`STARTCHAR' field missing"},
    {0xB6, L"`ENCODING' field missing"},
    {0xB7, L"`BBX' field missing"},
    {0xB8, L"`BBX' too big"},
    {0xB9, L"Font header corrupted or missing fields"},
    {0xBA, L"Font glyphs corrupted or missing fields"},
};

} // namespace

// The conversion reads the member, because the parameter has already been moved from. Members are
// initialised in the order of their declaration, so m_message must stay declared before m_utf8.
Error::Error(std::wstring message) : m_message(std::move(message)), m_utf8(unicode::WideToUtf8(m_message)) {}

const char* Error::what() const noexcept
{
    // The text was converted in the constructor, so nothing here can fail or allocate. The pointer
    // belongs to this object and is valid only as long as the exception lives.
    return m_utf8.c_str();
}

// Searches the table from the start and compares the whole code, so a value with further bits set
// does not match its low byte. 0x06 gives "invalid argument", while 0x0B is not listed and gives
// the fallback text.
std::wstring errorString(int code)
{
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code)
            return e.text;
    return L"Unknown error";
}

// Counts the table's entries, including the one for 0x00 but not the fallback text.
int errorStringCount()
{
    return static_cast<int>(std::size(kErrorTexts));
}

void throwFreeTypeError(int code, const char* place, int line)
{
    // Formatted as into a buffer of 500 wide characters: at most 499 survive.
    wchar_t hex[16];
    // Pads to at least two digits. A negative code prints as eight digits, which with the prefix
    // and the terminator still fits the 16 characters.
    std::swprintf(hex, std::size(hex), L"0x%02X", static_cast<unsigned>(code));
    std::wstring message = L"FreeType error: ";
    message += hex;
    message += L" - ";
    message += errorString(code);
    message += L" at ";
    // A null place adds nothing. Going through unsigned char widens bytes above 0x7F to
    // 0x80..0xFF, where a signed char would turn them into negative values first.
    for (const char* p = place; p && *p; ++p)
        message += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    message += L":";
    message += std::to_wstring(line);
    // The cut takes the end of the message, so an overlong place costs the line number first,
    // while the code and its text, which come before it, are kept.
    if (message.size() > 499)
        message.resize(499);
    throw Error(std::move(message));
}

} // namespace Quillet
