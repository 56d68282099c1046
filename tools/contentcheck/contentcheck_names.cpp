// The content check's readers: XML members element by element (libxml2,
// with line numbers), and the names in the game's code.
#include "contentcheck_names.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace contentcheck {

namespace {

std::string Text(const xmlChar* text)
{
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::map<std::string, std::string> Attributes(xmlNode* element)
{
    std::map<std::string, std::string> attributes;
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        attributes[Text(attribute->name)] = Text(value);
        xmlFree(value);
    }
    return attributes;
}

// The element as a fault names it: its tag and the Name of it or of the
// nearest element around it that has one.
std::string Item(xmlNode* element)
{
    for (xmlNode* node = element; node && node->type == XML_ELEMENT_NODE; node = node->parent) {
        xmlChar* name = xmlGetProp(node, reinterpret_cast<const xmlChar*>("Name"));
        if (name) {
            std::string item = Text(node->name) + " \"" + Text(name) + "\"";
            xmlFree(name);
            if (node != element)
                item = "<" + Text(element->name) + "> in " + item;
            return item;
        }
    }
    return "<" + Text(element->name) + ">";
}

// Where each line of the text ends (its newline, or the text's end for the last).
std::vector<std::size_t> LineEnds(const std::string& text)
{
    std::vector<std::size_t> ends;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ends.push_back(at);
    ends.push_back(text.size());
    return ends;
}

// The line of the character at `offset`: one more than the newlines before it.
int LineAt(const std::vector<std::size_t>& lineEnds, std::size_t offset)
{
    return 1 + static_cast<int>(std::lower_bound(lineEnds.begin(), lineEnds.end(), offset) - lineEnds.begin());
}

// The line an element's start tag begins on: the parser tells the line its
// start tag ends on.
int StartLine(const std::string& text, const std::vector<std::size_t>& lineEnds, int endLine, const std::string& tag)
{
    if (endLine < 1 || static_cast<std::size_t>(endLine) > lineEnds.size())
        return endLine;
    const std::size_t start = text.rfind("<" + tag, lineEnds[static_cast<std::size_t>(endLine) - 1]);
    if (start == std::string::npos)
        return endLine;
    return LineAt(lineEnds, start);
}

void Walk(xmlNode* element, const std::string& text, const std::vector<std::size_t>& lineEnds,
          const std::function<void(const Attribute&)>& visit)
{
    for (xmlNode* node = element; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        const std::map<std::string, std::string> attributes = Attributes(node);
        Attribute attribute;
        attribute.line = StartLine(text, lineEnds, static_cast<int>(xmlGetLineNo(node)), Text(node->name));
        attribute.element = Text(node->name);
        attribute.item = Item(node);
        attribute.siblings = attributes;
        if (node->parent && node->parent->type == XML_ELEMENT_NODE) {
            attribute.parentElement = Text(node->parent->name);
            attribute.parentAttributes = Attributes(node->parent);
        }
        for (const auto& [name, value] : attributes) {
            attribute.name = name;
            attribute.value = value;
            visit(attribute);
        }
        Walk(node->children, text, lineEnds, visit);
    }
}

} // namespace

namespace {

// The document, or null with the parser's error and its line.
xmlDoc* ReadDocument(const std::string& text, std::string& error, int* errorLine)
{
    xmlResetLastError();
    xmlDoc* document = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!document) {
        const xmlError* last = xmlGetLastError();
        error = last && last->message ? Text(reinterpret_cast<const xmlChar*>(last->message)) : "not XML";
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        // The parser's words on one line; for bytes that are no UTF-8 (a file
        // saved in another encoding), the cause.
        const bool encoding = error.find("not proper UTF-8") != std::string::npos;
        const std::size_t bytes = error.find("Bytes:");
        const std::string which = bytes == std::string::npos ? std::string() : error.substr(bytes + 7);
        for (char& c : error)
            if (c == '\n')
                c = ' ';
        if (encoding)
            error = "bytes that are no UTF-8 (" + which +
                    "): the file was saved in another encoding (Latin-1, a Windows code page); save it as UTF-8";
        if (errorLine)
            *errorLine = last ? last->line : 0;
    }
    return document;
}

std::vector<xmlNode*> ChildElements(xmlNode* parent, const char* tag)
{
    std::vector<xmlNode*> found;
    for (xmlNode* node = parent ? parent->children : nullptr; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE && (!tag || Text(node->name) == tag))
            found.push_back(node);
    return found;
}

} // namespace

bool WalkXml(const std::string& text, const std::function<void(const Attribute&)>& visit, std::string& error,
             int* errorLine)
{
    xmlDoc* document = ReadDocument(text, error, errorLine);
    if (!document)
        return false;
    const std::vector<std::size_t> lineEnds = LineEnds(text);
    Walk(xmlDocGetRootElement(document), text, lineEnds, visit);
    xmlFreeDoc(document);
    return true;
}

bool LevelItems(const std::string& text, std::vector<LevelItem>& items, std::string& error, int& errorLine)
{
    xmlDoc* document = ReadDocument(text, error, &errorLine);
    if (!document)
        return false;
    const std::vector<std::size_t> lineEnds = LineEnds(text);
    for (xmlNode* layers : ChildElements(xmlDocGetRootElement(document), "Layers"))
        for (xmlNode* layer : ChildElements(layers, "Layer"))
            for (xmlNode* list : ChildElements(layer, "Items"))
                for (xmlNode* element : ChildElements(list, "Item")) {
                    LevelItem item;
                    item.line = StartLine(text, lineEnds, static_cast<int>(xmlGetLineNo(element)), "Item");
                    const std::map<std::string, std::string> layerAttributes = Attributes(layer);
                    const auto layerName = layerAttributes.find("Name");
                    item.layer = layerName == layerAttributes.end() ? std::string() : layerName->second;
                    const std::map<std::string, std::string> attributes = Attributes(element);
                    const auto name = attributes.find("Name");
                    item.named = name != attributes.end();
                    item.name = item.named ? name->second : std::string();
                    for (xmlNode* child : ChildElements(element, nullptr))
                        item.children.push_back(Text(child->name));
                    items.push_back(std::move(item));
                }
    xmlFreeDoc(document);
    return true;
}

std::vector<std::pair<std::string, std::string>> GameSources(const std::string& root)
{
    std::vector<std::pair<std::string, std::string>> sources;
    const std::filesystem::path top = std::filesystem::path(root) / "sources";
    if (!std::filesystem::is_directory(top))
        return sources;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        sources.emplace_back(std::filesystem::relative(entry.path(), root).generic_string(),
                             std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>()));
    }
    std::sort(sources.begin(), sources.end());
    return sources;
}

namespace code {

bool IsWordCharacter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '_';
}

bool IsSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\n' || character == '\r' || character == '\v' ||
           character == '\f';
}

std::size_t SkipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

bool Quoted(std::string_view text, std::size_t at, std::string& contents, std::size_t& after)
{
    if (at >= text.size() || text[at] != '"')
        return false;
    const std::size_t close = text.find('"', at + 1);
    if (close == std::string_view::npos)
        return false;
    contents.assign(text.substr(at + 1, close - at - 1));
    after = close + 1;
    return true;
}

std::size_t ConstantName(std::string_view text, std::size_t at)
{
    if (at + 1 >= text.size() || text[at] != 'k' || text[at + 1] < 'A' || text[at + 1] > 'Z')
        return 0;
    std::size_t end = at + 2;
    while (end < text.size() && IsWordCharacter(text[end]))
        ++end;
    return end - at;
}

Text::Text(const std::string& text) : m_text(text)
{
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        m_newlines.push_back(at);
}

int Text::LineOf(std::size_t offset) const
{
    return 1 + static_cast<int>(std::lower_bound(m_newlines.begin(), m_newlines.end(), offset) - m_newlines.begin());
}

std::size_t Text::FindWord(std::size_t from, std::span<const std::string_view> words, std::size_t& which) const
{
    // No word of a list begins another, so at most one stands at a place.
    std::size_t first = std::string::npos;
    std::size_t index = 0;
    for (const std::string_view word : words) {
        std::size_t at = m_text.find(word, from);
        while (at != std::string::npos && at != 0 && IsWordCharacter(m_text[at - 1]))
            at = m_text.find(word, at + 1);
        if (at < first) {
            first = at;
            which = index;
        }
        ++index;
    }
    return first;
}

} // namespace code

namespace {

// The file name literal at the quote `at` ("data/..." or "/data/...", of
// no space nor any of %<>*), and whether a "+" follows it; false when there
// is none there.
bool FileNameLiteral(std::string_view text, std::size_t at, CodeName& name, std::size_t& end)
{
    std::size_t start = at + 1;
    if (start < text.size() && text[start] == '/')
        ++start;
    if (text.substr(start, 5) != "data/")
        return false;
    std::size_t close = start + 5;
    while (close < text.size() && text[close] != '"' && text[close] != '%' && text[close] != '<' &&
           text[close] != '>' && text[close] != '*' && !code::IsSpace(text[close]))
        ++close;
    if (close == start + 5 || close >= text.size() || text[close] != '"')
        return false;
    name.text.assign(text.substr(at + 1, close - at - 1));
    end = close + 1;
    const std::size_t plus = code::SkipSpace(text, end);
    name.prefix = plus < text.size() && text[plus] == '+';
    if (name.prefix)
        end = plus + 1;
    return true;
}

// "+ std::to_string(" at `at`, spaces around: a key built from a literal
// and a number.
bool IsNumbered(std::string_view text, std::size_t at)
{
    at = code::SkipSpace(text, at);
    if (at >= text.size() || text[at] != '+')
        return false;
    at = code::SkipSpace(text, at + 1);
    if (text.substr(at, 14) != "std::to_string")
        return false;
    at = code::SkipSpace(text, at + 14);
    return at < text.size() && text[at] == '(';
}

} // namespace

std::vector<CodeName> CodeFileNames(const std::vector<std::pair<std::string, std::string>>& sources)
{
    std::vector<CodeName> names;
    for (const auto& [file, text] : sources) {
        const code::Text lines(text);
        std::size_t end = 0;
        for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', end)) {
            CodeName name;
            if (!FileNameLiteral(text, at, name, end)) {
                end = at + 1;
                continue;
            }
            name.place = {file, lines.LineOf(at)};
            if (name.text[0] == '/')
                name.text.erase(0, 1);
            name.prefix = name.prefix || name.text.back() == '/';
            names.push_back(name);
        }
    }
    return names;
}

std::vector<CodeName> CodePhraseKeys(const std::vector<std::pair<std::string, std::string>>& sources,
                                     std::vector<CodeName>& unread)
{
    // The named constants of literal keys: kName = "...".
    std::map<std::string, std::string> constants;
    for (const auto& [file, text] : sources) {
        std::size_t from = 0;
        for (std::size_t at = text.find('k'); at != std::string::npos; at = text.find('k', from)) {
            from = at + 1;
            if (at != 0 && code::IsWordCharacter(text[at - 1]))
                continue;
            const std::size_t length = code::ConstantName(text, at);
            if (length == 0)
                continue;
            const std::size_t equals = code::SkipSpace(text, at + length);
            if (equals >= text.size() || text[equals] != '=')
                continue;
            std::string value;
            std::size_t after = 0;
            if (!code::Quoted(text, code::SkipSpace(text, equals + 1), value, after))
                continue;
            constants[text.substr(at, length)] = value;
            from = after;
        }
    }

    // The calls that take a phrase key, and what follows their "(": a
    // literal key, a literal and a number, or a named constant.
    static constexpr std::string_view kKeyCalls[] = {"GetText", "GetPhraseUtf8", "TextId.Set", "SetTextId",
                                                     "ShowNotice"};
    std::vector<CodeName> keys;
    for (const auto& [file, text] : sources) {
        const code::Text lines(text);
        std::size_t which = 0;
        std::size_t from = 0;
        for (std::size_t at; (at = lines.FindWord(from, kKeyCalls, which)) != std::string::npos;) {
            from = at + 1;
            const std::size_t open = code::SkipSpace(text, at + kKeyCalls[which].size());
            if (open >= text.size() || text[open] != '(')
                continue;
            const std::size_t start = code::SkipSpace(text, open + 1);
            from = start;
            const std::string rest = text.substr(start, 200);
            CodeName key;
            key.place = {file, lines.LineOf(start)};
            std::string quoted;
            std::size_t after = 0;
            const bool literal = code::Quoted(rest, 0, quoted, after);
            const std::size_t next = literal ? code::SkipSpace(rest, after) : 0;
            const std::size_t constant = code::ConstantName(rest, 0);
            const std::size_t close = constant ? code::SkipSpace(rest, constant) : 0;
            if (literal && next < rest.size() && rest[next] == ')') {
                key.text = quoted;
                keys.push_back(key);
            } else if (literal && IsNumbered(rest, next)) {
                key.text = quoted;
                key.prefix = true;
                keys.push_back(key);
            } else if (constant && close < rest.size() && rest[close] == ')') {
                const std::string name = rest.substr(0, constant);
                const auto named = constants.find(name);
                if (named == constants.end()) {
                    key.text = name;
                    unread.push_back(key);
                } else {
                    key.text = named->second;
                    keys.push_back(key);
                }
            } else if (!rest.empty() && rest[0] == '"') {
                key.text = rest.substr(0, rest.find('\n'));
                unread.push_back(key);
            }
            // Anything else passes a key on (a parameter, a member) that a
            // call site or the content gives.
        }
    }
    return keys;
}

} // namespace contentcheck
