// Fonts shared by name: the registry key, loading by probing the document
// kind, and inline descriptions.
#include "vexo/font/generic_font.h"

#include <cctype>
#include <vector>

#include "vexo/converter.h"
#include "vexo/font/private/borrowed_resource.h"
#include "vexo/font/true_type.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/text/symbol_atlas.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/stream.h"

namespace vexo::font {

namespace {

const char* const kRepPlace = "vexo::font::GenericFontRep::GenericFontRep";

// Takes every attribute and child element (read by another of its kind)
// and ends successfully; only text content is refused.
class ObjectThatAlwaysLoads : public xml::ObjectANSI {
public:
    bool OnNode(xml::Provider& provider, const std::string&) override
    {
        ObjectThatAlwaysLoads child;
        return provider.ParseObject(child);
    }
    bool OnAttribute(xml::Provider&, const std::string&, const std::string&) override { return true; }
};

// Whether the resource, from its start, is a document with that root.
bool Probe(resource::Resource& resource, const char* root_name)
{
    ObjectThatAlwaysLoads target;
    xml::Root root(target, std::string(root_name));
    xml::StreamResource stream(std::make_unique<detail::BorrowedResource>(resource));
    bool loaded = false;
    try {
        loaded = stream.Parse(root);
    } catch (const Gluck& error) {
        // A document the reader cannot read at all is not of this kind
        // either; the font's own error names it.
        if (!xml::IsReaderError(error))
            throw;
    }
    resource.Seek(0);
    return loaded;
}

// White space of the C locale.
bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Trim(const std::string& text)
{
    std::size_t first = 0, last = text.size();
    while (first < last && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Splits at every separator; an empty field after the last one is dropped.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            if (start < text.size() || fields.empty())
                fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return fields;
}

// One "key=value" item; anything else is ignored, as are failed conversions.
void applyInlineItem(const std::string& item, TrueTypeParams& params)
{
    // Every "=" splits: an item must give exactly two parts.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = item.find('=', start);
        parts.push_back(item.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 1;
    }
    if (parts.size() != 2)
        return;
    const std::string key = Trim(parts[0]);
    const std::string value = Trim(parts[1]);
    if (key == "Size")
        converter::ParseFloat(value, params.size);
    else if (key == "Color")
        converter::ParseColor(value, params.color);
    else if (key == "Outline")
        converter::ParseBool(value, params.outline);
    else if (key == "OutlineWidth")
        converter::ParseFloat(value, params.outlineWidth);
    else if (key == "OutlineColor")
        converter::ParseColor(value, params.outlineColor);
}

} // namespace

bool GenericFontName::operator<(const GenericFontName& other) const
{
    const std::string& a = path.str();
    const std::string& b = other.path.str();
    if (a != b)
        return a < b; // byte-wise: std::string compares as unsigned char
    return description.owner_before(other.description);
}

GenericFontRep::GenericFontRep(const GenericFontName& name)
{
    if (name.description) {
        m_font = name.description;
        return;
    }
    std::unique_ptr<resource::Resource> resource = resource::Manager::CreateResource(name.path);
    if (!resource)
        throw GluckBadResource(kRepPlace, "Resource not found", name.path);
    if (Probe(*resource, "TrueTypeFont")) {
        m_font = std::make_shared<TrueType>(*resource, name.path);
        return;
    }
    if (Probe(*resource, "SymbolAtlas")) {
        resource.reset(); // the symbol atlas reads the file again by its name
        m_font = std::make_shared<lib3d::node::text::SymbolAtlas>(lib3d::node::text::SymbolAtlasName(name.path));
        return;
    }
    throw GluckBadResource(kRepPlace, "load() failed", name.path);
}

GenericFontRep::~GenericFontRep() = default;

GenericFont::GenericFont(const GenericFontName& name) : Shared(name) {}

bool isInlineDescription(const std::string& text)
{
    return !text.empty() && text[0] == '!';
}

GenericFontName parseInlineDescription(const std::string& text)
{
    const std::vector<std::string> fields = Split(text, ';');
    TrueTypeParams params;
    const std::string face = fields.empty() || fields[0].empty() ? std::string() : fields[0].substr(1);
    params.face = face;
    params.faceOpener = openFaceResource(filesystem::String(face));
    for (std::size_t i = 1; i < fields.size(); ++i)
        applyInlineItem(fields[i], params);
    return GenericFontName(filesystem::String(), std::make_shared<TrueType>(params));
}

GenericFontName makeFontName(const std::string& reference)
{
    if (isInlineDescription(reference))
        return parseInlineDescription(reference);
    return GenericFontName(filesystem::String(reference));
}

} // namespace vexo::font
