// Symbol atlases: the dictionary file, the shared rep and its per-device
// letter and outline atlases.
#include "vexo/lib3d/node/text/symbol_atlas.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Quillet/src/Atlas.h"
#include "Quillet/src/Bitmap.h"
#include "vexo/font/true_type.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/stream.h"

namespace vexo::lib3d::node::text {

namespace {

// Turns a symbol dictionary into textures: the XML definitions collect a font name and the
// characters, a visitor picks out the TrueType font behind that name, and each operational device
// then gets its letter and outline atlases rendered. The font, characters and size estimate must
// be loaded before registration, because rendering reads them. Metrics and atlas sizes sit in one
// SymbolAtlasData for all devices, while textures are kept per device.
const char* const kLoadPlace = "vexo::lib3d::node::text::SymbolAtlasRep::loadFromFilename";

// <Font Name="..."/>
class FontNameDefinition : public xml::ObjectANSI {
public:
    explicit FontNameDefinition(std::string& name) : m_name(name) {}
    bool OnAttribute(xml::Provider&, const std::string& name, const std::string& value) override
    {
        if (name != "Name")
            return false;
        m_name = value;
        return true;
    }

private:
    std::string& m_name;
};

// <Dictionary Value="..."/>
class DictionaryValueDefinition : public xml::ObjectUnicode {
public:
    explicit DictionaryValueDefinition(std::wstring& value) : m_value(value) {}
    bool OnAttribute(xml::Provider&, const std::wstring& name, const std::wstring& value) override
    {
        if (name != L"Value")
            return false;
        m_value = value;
        return true;
    }

private:
    std::wstring& m_value;
};

// The root "SymbolAtlas": children only.
class SymbolAtlasRepDefinition : public xml::ObjectUnicode {
public:
    // Each child writes straight into this object's fields and lives only for its ParseObject
    // call; returning false rejects any other element.
    bool OnNode(xml::Provider& provider, const std::wstring& name) override
    {
        if (name == L"Font") {
            FontNameDefinition child(fontName);
            return provider.ParseObject(child);
        }
        if (name == L"Dictionary") {
            DictionaryValueDefinition child(dictionary);
            return provider.ParseObject(child);
        }
        return false;
    }

    std::string fontName;
    std::wstring dictionary;
};

[[noreturn]] void AtlasOverAtlas()
{
    throw Gluck("vexo::lib3d::node::text::SymbolAtlasRep::loadFromFilename::TrueTypeExtractorVisitor::Visit",
                "Symbol atlases cannot be generated over another symbol atlas");
}

// The dictionaries being loaded, innermost last. A dictionary whose font is
// one of them (itself, or one that leads back to it) would load forever;
// it is refused as an atlas over an atlas before it is opened again.
std::vector<std::string>& Loading()
{
    static std::vector<std::string> paths;
    return paths;
}

// Pops in the destructor so that a load ending in an exception also leaves the list; loads nest,
// so the last entry is this guard's own.
struct LoadingGuard {
    explicit LoadingGuard(const std::string& path) { Loading().push_back(path); }
    ~LoadingGuard() { Loading().pop_back(); }
};

// Recovers the concrete font type through double dispatch: a TrueType font leaves its address in
// found, an atlas throws, and found stays null if neither overload is called.
class TrueTypeExtractorVisitor : public font::FontVisitor {
public:
    void visit(SymbolAtlas&) override { AtlasOverAtlas(); }
    void visit(font::TrueType& font) override { found = &font; }

    font::TrueType* found = nullptr;
};

} // namespace

SymbolAtlasRep::SymbolAtlasRep(const SymbolAtlasName& name)
{
    // Loading comes first because registering renders from m_data on the devices already present.
    // If loading throws, no registration has to be undone.
    loadFromFilename(name.path);
    RegisterDependent();
}

SymbolAtlasRep::~SymbolAtlasRep()
{
    UnregisterDependent();
}

void SymbolAtlasRep::loadFromFilename(const filesystem::String& path)
{
    // Must stay in place while the font is created below, since that may load a further
    // dictionary. If A names B and B names A, the list holds both when B's font is checked, so A
    // is found and refused.
    const LoadingGuard guard(path.str());
    {
        SymbolAtlasRepDefinition definition;
        xml::Root root(definition, std::wstring(L"SymbolAtlas"));
        xml::StreamResource stream(resource::Manager::CreateResource(path));
        if (!stream.Parse(root))
            throw GluckBadResource(kLoadPlace, "Failed to load symbol atlas definition resource", path);
        const filesystem::String font_path(definition.fontName);
        for (const std::string& loading : Loading())
            if (loading == font_path.str())
                AtlasOverAtlas();
        m_data.fontHandle = std::make_unique<font::GenericFont>(font::GenericFontName(font_path));
        m_data.dictionary = definition.dictionary;
    }
    TrueTypeExtractorVisitor visitor;
    if (font::AbstractFont* font = m_data.fontHandle->getFont())
        font->accept(visitor);
    m_data.font = visitor.found;
    if (!m_data.font)
        throw Gluck(kLoadPlace, "Given font isn't a true type one");
    // A font file whose text-library font could not be made has no advance.
    const float advance = m_data.font->getFont() ? m_data.font->getFont()->maxAdvance() : 0.0f;
    // Truncates before doubling: an advance of 23.7 gives 46, not 47. An infinite or NaN advance
    // gives 0.
    m_data.sizeEstimate = std::isfinite(advance) ? std::trunc(advance) * 2.0f : 0.0f;
}

void SymbolAtlasRep::on_add_hardware(hard::Hardware* hardware)
{
    if (!hardware->is_operational())
        return;
    createTextures(hardware);
}

void SymbolAtlasRep::createTextures(hard::Hardware* hardware)
{
    if (!m_data.font || !m_data.font->getFont())
        return;
    Quillet::AtlasSet set(*m_data.font->getFont());
    // Handed over only at the end, so an exception from renderAtlas leaves no half-filled entry
    // for the device.
    auto textures = std::make_unique<SymbolAtlasTextures>();
    Quillet::AtlasGenerator& letters = set.letters();
    textures->letters = renderAtlas(hardware, letters, m_data.letterAtlasSize);
    // Read after renderAtlas, which sets the characters and the final width that the glyph
    // placement depends on.
    m_data.letterMetrics = letters.metrics();
    if (Quillet::AtlasGenerator* outlines = set.outlines()) {
        textures->outlines = renderAtlas(hardware, *outlines, m_data.outlineAtlasSize);
        m_data.outlineMetrics = outlines->metrics();
    }
    add_device_data(hardware, std::move(textures));
}

std::unique_ptr<hard::Texture> SymbolAtlasRep::renderAtlas(hard::Hardware* hardware, Quillet::AtlasGenerator& generator,
                                                           SymbolAtlasSize& size)
{
    const float estimate = m_data.sizeEstimate;
    // The range is checked before the cast, since converting a float beyond int's range is
    // undefined. An estimate of 46 starts with side 64, one of 10000 with 8192.
    const int s =
        estimate > 0.0f && estimate < float(kMaxSide) ? static_cast<int>(estimate) : (estimate > 0.0f ? kMaxSide : 0);
    // The smallest power of two at or above s; at least 1 (an estimate under
    // one pixel would never grow).
    int width = hard::NextPowerOfTwo(s);
    int height = width;
    generator.setMaxWidth(width);
    generator.setText(m_data.dictionary);
    bool widen = true;
    // Both sides start equal and double in turn, so neither can pass kMaxSide before the check
    // below throws. From 64 by 64, glyphs needing a height of 150 widen the atlas to 128; if they
    // then need 80, the height becomes 128 and the loop ends.
    while (generator.size().height > height) {
        if (width >= kMaxSide && height >= kMaxSide)
            throw Gluck(kLoadPlace, "Symbol atlas does not fit into a texture");
        if (widen)
            width *= 2;
        else
            height *= 2;
        widen = !widen;
        generator.setMaxWidth(width);
    }
    size.width = width;
    size.height = height;
    std::unique_ptr<hard::Texture> texture = hardware->create_texture(0, pictureformat::Format(0), width, height);
    if (!texture)
        return nullptr;
    int pitch = 0;
    auto* pixels = static_cast<std::uint8_t*>(texture->lock(0, pitch));
    if (!pixels)
        return texture;
    // Cleared row by row because the pitch may exceed the row's 4 bytes per pixel; pixels no glyph
    // covers stay transparent.
    for (int row = 0; row < height; ++row)
        std::memset(pixels + static_cast<std::size_t>(row) * pitch, 0, static_cast<std::size_t>(width) * 4);
    Quillet::Bitmap bitmap;
    bitmap.pixels = pixels;
    bitmap.format = Quillet::PixelA8R8G8B8;
    bitmap.pitch = pitch;
    bitmap.width = width;
    bitmap.height = height;
    // The lock must be released on both paths; after the rethrow the unique_ptr frees the texture.
    try {
        generator.render(bitmap);
    } catch (...) {
        texture->unlock(0);
        throw;
    }
    texture->unlock(0);
    return texture;
}

hard::Texture* SymbolAtlasRep::letterTexture() const
{
    const auto& list = get_device_data();
    // The pointer is borrowed from the device's entry and must be fetched again once that entry is
    // replaced.
    return list.empty() ? nullptr : list.front().second->letters.get();
}

hard::Texture* SymbolAtlasRep::outlineTexture() const
{
    const auto& list = get_device_data();
    return list.empty() ? nullptr : list.front().second->outlines.get();
}

SymbolAtlas::SymbolAtlas(const SymbolAtlasName& name) : Shared(name) {}

SymbolAtlas::SymbolAtlas(const SymbolAtlas& other) : Shared(other), font::AbstractFont(other) {}

SymbolAtlas::~SymbolAtlas() = default;

void SymbolAtlas::accept(font::FontVisitor& visitor)
{
    // The static type of *this selects the SymbolAtlas overload, which is how
    // TrueTypeExtractorVisitor recognises an atlas.
    visitor.visit(*this);
}

SymbolAtlas* SymbolAtlas::clone() const
{
    return new SymbolAtlas(*this);
}

} // namespace vexo::lib3d::node::text
