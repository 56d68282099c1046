// The content check's readers: XML members element by element (libxml2,
// with line numbers), and the names in the game's code.
#include "contentcheck_names.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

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

// The line an element's start tag begins on: the parser tells the line its
// start tag ends on.
int StartLine(const std::string& text, const std::vector<std::size_t>& lineEnds, int endLine, const std::string& tag)
{
    if (endLine < 1 || static_cast<std::size_t>(endLine) > lineEnds.size())
        return endLine;
    const std::size_t start = text.rfind("<" + tag, lineEnds[static_cast<std::size_t>(endLine) - 1]);
    if (start == std::string::npos)
        return endLine;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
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

int LineOf(const std::string& text, std::size_t offset)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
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

std::vector<CodeName> CodeFileNames(const std::vector<std::pair<std::string, std::string>>& sources)
{
    static const std::regex literal("\"(/?data/[^\"%<>*\\s]+)\"(\\s*\\+)?");
    std::vector<CodeName> names;
    for (const auto& [file, text] : sources) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
            CodeName name;
            name.place = {file, LineOf(text, static_cast<std::size_t>(it->position(0)))};
            name.text = (*it)[1].str();
            if (name.text[0] == '/')
                name.text.erase(0, 1);
            name.prefix = (*it)[2].matched || name.text.back() == '/';
            names.push_back(name);
        }
    }
    return names;
}

std::vector<CodeName> CodePhraseKeys(const std::vector<std::pair<std::string, std::string>>& sources,
                                     std::vector<CodeName>& unread)
{
    // The calls that take a phrase key, and what follows their "(".
    static const std::regex call("\\b(GetText|GetPhraseUtf8|TextId\\.Set|SetTextId|ShowNotice)\\s*\\(\\s*");
    static const std::regex literal("^\"([^\"]*)\"\\s*\\)");
    static const std::regex numbered("^\"([^\"]*)\"\\s*\\+\\s*std::to_string\\s*\\(");
    static const std::regex constant("^(k[A-Z][A-Za-z0-9_]*)\\s*\\)");
    static const std::regex definition("\\b(k[A-Z][A-Za-z0-9_]*)\\s*=\\s*\"([^\"]*)\"");
    std::map<std::string, std::string> constants;
    for (const auto& [file, text] : sources)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), definition); it != std::sregex_iterator(); ++it)
            constants[(*it)[1].str()] = (*it)[2].str();

    std::vector<CodeName> keys;
    for (const auto& [file, text] : sources) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
            const std::size_t start = static_cast<std::size_t>(it->position(0) + it->length(0));
            const std::string rest = text.substr(start, 200);
            CodeName key;
            key.place = {file, LineOf(text, start)};
            std::smatch found;
            if (std::regex_search(rest, found, literal)) {
                key.text = found[1].str();
                keys.push_back(key);
            } else if (std::regex_search(rest, found, numbered)) {
                key.text = found[1].str();
                key.prefix = true;
                keys.push_back(key);
            } else if (std::regex_search(rest, found, constant)) {
                const auto named = constants.find(found[1].str());
                if (named == constants.end()) {
                    key.text = found[1].str();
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
