// The default and Japanese tokenizers.
#include "Quillet/src/Layout.h"

namespace Quillet {

namespace {

constexpr wchar_t kTab = 9;
constexpr wchar_t kLineFeed = 10;
constexpr wchar_t kReturn = 13;
constexpr wchar_t kSpace = 32;
constexpr wchar_t kSoftHyphen = 0x00AD;

bool isLineBreak(wchar_t c)
{
    return c == kLineFeed || c == kReturn;
}

bool isSpace(wchar_t c)
{
    return c == kTab || c == kSpace || c == kSoftHyphen;
}

// A line break or a run of spaces at the cursor; false for anything else.
bool breakOrSpaces(const wchar_t*& cursor, Token& token)
{
    const wchar_t c = *cursor;
    token.start = cursor;
    token.length = 0;
    token.lineBreak = isLineBreak(c);
    token.space = isSpace(c);
    if (token.lineBreak) {
        // CR LF is one line-break token of length 1.
        if (c == kReturn && cursor[1] == kLineFeed)
            ++cursor;
        ++cursor;
        token.length = 1;
        return true;
    }
    if (token.space) {
        while (*cursor && isSpace(*cursor)) {
            ++cursor;
            ++token.length;
        }
        return true;
    }
    return false;
}

} // namespace

bool isNoBreakBefore(wchar_t c)
{
    switch (c) {
    case 0x0021: // exclamation mark
    case 0x0029: // right parenthesis
    case 0x002C: // comma
    case 0x002D: // hyphen-minus
    case 0x003A: // colon
    case 0x003B: // semicolon
    case 0x003F: // question mark
    case 0x201D: // right double quotation mark
    case 0x204F: // reversed semicolon
    case 0x3001: // ideographic comma
    case 0x3002: // ideographic full stop
    case 0x300D: // right corner bracket
    case 0xFF01: // fullwidth exclamation mark
    case 0xFF02: // fullwidth quotation mark
    case 0xFF07: // fullwidth apostrophe
    case 0xFF09: // fullwidth right parenthesis
    case 0xFF0C: // fullwidth comma
    case 0xFF0D: // fullwidth hyphen-minus
    case 0xFF0E: // fullwidth full stop
    case 0xFF1A: // fullwidth colon
    case 0xFF1B: // fullwidth semicolon
    case 0xFF1F: // fullwidth question mark
        return true;
    default:
        return false;
    }
}

std::vector<Token> DefLayoutInternals::tokenize(const wchar_t* text) const
{
    std::vector<Token> tokens;
    const wchar_t* cursor = text;
    while (cursor && *cursor)
        tokens.push_back(nextToken(cursor));
    return tokens;
}

Token DefLayoutInternals::nextToken(const wchar_t*& cursor) const
{
    Token token;
    if (breakOrSpaces(cursor, token))
        return token;
    while (*cursor && !isSpace(*cursor) && !isLineBreak(*cursor)) {
        ++cursor;
        ++token.length;
    }
    return token;
}

Token JaLayoutInternals::nextToken(const wchar_t*& cursor) const
{
    Token token;
    if (breakOrSpaces(cursor, token))
        return token;
    // One character, and at most one no-break-before character joined to it.
    ++cursor;
    token.length = 1;
    if (isNoBreakBefore(*cursor)) {
        ++cursor;
        token.length = 2;
    }
    return token;
}

const DefLayoutRules& DefLayoutRules::instance()
{
    static const DefLayoutRules rules;
    return rules;
}

const JaLayoutRules& JaLayoutRules::instance()
{
    static const JaLayoutRules rules;
    return rules;
}

} // namespace Quillet
