#pragma once
// What the content check reads besides the package: the XML members walked
// element by element, and the names the game's code gives as text.
#include <cstddef>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace contentcheck {

// A name or a value as the check's lines quote it: "Name".
inline std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// One attribute of an element of an XML member, with what names it: the
// element's own Name or the nearest enclosing element's ("Sprite "Star1"",
// "<Atlas>" when none has one).
struct Attribute {
    int line = 0;
    std::string element; // the element's tag
    std::string item;    // the element as a fault names it
    std::string name;    // the attribute's name
    std::string value;
    // The other attributes of the element, by name.
    std::map<std::string, std::string> siblings;
    // The tag and Name of the element's parent ("" when it has none).
    std::string parentElement;
    std::map<std::string, std::string> parentAttributes;
};

// Every attribute of every element of the XML text, in document order; an
// error text (and its line, when given a place for it) instead when the text
// is no XML document.
bool WalkXml(const std::string& text, const std::function<void(const Attribute&)>& visit, std::string& error,
             int* errorLine = nullptr);

// An "Item" of a level file's "Layers/Layer/Items": its line, its layer's
// Name, its own Name (when it has one) and the tags of its child elements.
struct LevelItem {
    int line = 0;
    std::string layer;
    bool named = false;
    std::string name;
    std::vector<std::string> children;
};

// The items of a level file in document order; false (with the error and
// its line) when the text is no XML document.
bool LevelItems(const std::string& text, std::vector<LevelItem>& items, std::string& error, int& errorLine);

// A place in the game's code: a file below the tree (its path from the tree
// root) and a line.
struct CodePlace {
    std::string file;
    int line = 0;
    std::string Where() const { return file + ":" + std::to_string(line); }
};

// A name the code gives as text.
struct CodeName {
    CodePlace place;
    std::string text;
    // Only the beginning of names the code completes at run time (a literal
    // followed by "+", or ending in "/").
    bool prefix = false;
};

// The sources of the game below the tree root (sources/), path and text, in
// path order.
std::vector<std::pair<std::string, std::string>> GameSources(const std::string& root);

// The game's code as the checks read it: the few shapes of call they look
// for are found by hand (every source file is read on every run). Words are
// made of letters, digits and "_"; space is " ", tab, the line breaks, "\v"
// and "\f".
namespace code {

bool IsWordCharacter(char character);
bool IsSpace(char character);
// The place after the spaces at `at`.
std::size_t SkipSpace(std::string_view text, std::size_t at);
// A quoted text at `at` ("..." with no quote inside, over lines too): its
// contents, and the place after its closing quote; false when there is none.
bool Quoted(std::string_view text, std::size_t at, std::string& contents, std::size_t& after);
// A name at `at` that begins with "k" and a capital ("kCreditTexts"): its
// length, or 0.
std::size_t ConstantName(std::string_view text, std::size_t at);

// A source file's text with its lines.
class Text {
public:
    explicit Text(const std::string& text);

    const std::string& Whole() const { return m_text; }
    // The line of the character at `offset`, from 1.
    int LineOf(std::size_t offset) const;
    // The first place at or after `from` where one of `words` stands with no
    // letter, digit or "_" before it, and which word it is (its index);
    // npos when there is none. A word may hold "." ("TextId.Set").
    std::size_t FindWord(std::size_t from, std::span<const std::string_view> words, std::size_t& which) const;

private:
    const std::string& m_text;
    std::vector<std::size_t> m_newlines;
};

} // namespace code

// The literals the code names files of the package with ("data/...").
std::vector<CodeName> CodeFileNames(const std::vector<std::pair<std::string, std::string>>& sources);

// The phrase keys the code looks up: literal keys (and named constants of
// literal keys) handed to the calls that take one; a key built from a
// literal and a number ("credits" + std::to_string(k)) is a prefix. A call
// the check cannot read (a key made otherwise) is listed in `unread`.
std::vector<CodeName> CodePhraseKeys(const std::vector<std::pair<std::string, std::string>>& sources,
                                     std::vector<CodeName>& unread);

} // namespace contentcheck
