// Sprites in scene files: the attribute hook, the end-of-element step that
// applies the texture source, and saving with defaults left out.
#include <string>

#include "vexo/converter.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/sprite.h"

namespace vexo::lib3d::node {

namespace {

// An integer attribute: an optional sign and decimal digits only, within
// the int range ("12.5", "12px", " 12" and "3000000000" are no integers).
bool ParseWholeInt(const std::string& text, int& out)
{
    // out is written only at the very end, so a refused text leaves the caller's number as it was.
    // The callers below rely on the result alone to tell success.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Catches both an empty text and a lone sign: without this check "-" would pass as 0.
    if (i == text.size())
        return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so value stays small enough for the next multiplication by ten,
        // however long the text is. The limit is one above the largest int because the sign is
        // applied later: "-2147483648" must get through here, and the same digits without the
        // minus are refused after the loop.
        if (value > 2147483648LL)
            return false;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL)
        return false;
    out = static_cast<int>(value);
    return true;
}

// False counts as the default. It removes the attribute rather than skipping it, so that an
// element which already carries the flag does not keep an outdated "true".
void WriteFlag(xml::Writer& writer, const char* name, bool value)
{
    if (value)
        writer.SetAttribute(name, converter::ToString(true));
    else
        writer.RemoveAttribute(name);
}

} // namespace

// Made on first use. That the object exists is itself the sign that the element named an atlas
// attribute; OnEndNode tests the pointer, so calling this merely to read would change which source
// is applied.
Sprite::AtlasSource& Sprite::atlas_source()
{
    if (!m_atlas_source)
        m_atlas_source = std::make_unique<AtlasSource>();
    return *m_atlas_source;
}

Sprite::ImageSource& Sprite::image_source()
{
    if (!m_image_source)
        m_image_source = std::make_unique<ImageSource>();
    return *m_image_source;
}

// Texture attributes are only collected here and applied together in OnEndNode, so "Frame" may
// come before "Atlas". Returns false when a value does not parse.
bool Sprite::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Width" || name == "Height") {
        int number = 0;
        if (!ParseWholeInt(value, number))
            return false;
        // Reads the whole size back and changes one axis, so the two attributes work in either
        // order: from (0, 0), Width 64 and then Height 32 give (64, 0) and then (64, 32).
        math::Vector2<int> size = Size.Get();
        (name == "Width" ? size.x : size.y) = number;
        Size.Set(size);
        return true;
    }
    if (name == "Src" || name == "Source")
        return converter::ParsePathString(value, image_source().path);
    if (name == "Wrap")
        return converter::ParseBool(value, image_source().wrap);
    if (name == "Atlas")
        return converter::ParsePathString(value, atlas_source().path);
    if (name == "Frame") {
        atlas_source().frame = value;
        return true;
    }
    if (name == "FrameIndex")
        return ParseWholeInt(value, atlas_source().index);
    if (name == "FilterTexture" || name == "TextureFilter") {
        // Naming a filter by hand ends the automatic choice. Order matters for this pair: an
        // "AutoFiltration" that comes later in the element can switch the automatic choice on
        // again.
        m_auto_filtration = false; // even when the value then fails
        return converter::ParseBool(value, m_filter_texture);
    }
    if (name == "AutoFiltration" || name == "AutoFilter")
        return converter::ParseBool(value, m_auto_filtration);
    if (name == "StoreAlpha")
        return converter::ParseBool(value, m_store_alpha);
    return Renderable::OnAttribute(provider, name, value);
}

// Runs once the attributes of the element are in. An atlas takes precedence over a picture, and
// the base class ends the element last, when the texture source is already set.
bool Sprite::OnEndNode(xml::Provider& provider)
{
    if (m_atlas_source) {
        // Copied and released before the layer is touched: the pending source is used up, so
        // ending the element again would not apply it a second time.
        const AtlasSource source = *m_atlas_source;
        m_atlas_source.reset();
        LayerHandle handle = layer(0);
        // An index of -1 means that the frame is chosen by name. Any other index wins over a name:
        // with Frame "walk" and FrameIndex 3, frame 3 is set and "walk" is ignored.
        if (source.index == -1)
            handle.edit().set_atlas_frame(source.path, Atom(source.frame), false);
        else
            handle.edit().set_atlas_index(source.path, source.index, false);
    } else if (m_image_source) {
        const ImageSource source = *m_image_source;
        m_image_source.reset();
        layer(0).edit().set_source(source.path, source.wrap, false);
    }
    // A picture source left unused beside an atlas has no further use.
    m_image_source.reset();
    // Comes after the source has been applied, because the frame asked for its alpha map is the
    // one that layer 0 then has. There may be no frame, hence the null test.
    if (m_store_alpha) {
        if (material::TextureFrame* frame = get_texture_frame(0).get())
            frame->enable_alpha_map();
    }
    return Renderable::OnEndNode(provider);
}

void Sprite::save_attributes(xml::Writer& writer)
{
    save_attributes(writer, true);
}

void Sprite::save_attributes(xml::Writer& writer, bool with_source)
{
    const Vector2 anchor = Anchor.Get();
    // Exact comparison is fine here: 0.5 has an exact float form, so a default that was never
    // changed compares equal.
    if (anchor.x == 0.5f && anchor.y == 0.5f)
        writer.RemoveAttribute("Anchor");
    else
        writer.SetAttribute("Anchor", Anchor.GetAsString());
    const math::Vector2<int> size = Size.Get();
    // Left out only when both axes are 0; a size such as (64, 0) is still written.
    if (size.x == 0 && size.y == 0)
        writer.RemoveAttribute("Size");
    else
        writer.SetAttribute("Size", Size.GetAsString());
    WriteFlag(writer, "HorizontalFlip", HorizontalFlip.Get());
    WriteFlag(writer, "VerticalFlip", VerticalFlip.Get());
    // The reader accepts two spellings, the writer keeps one. The other is removed so that an old
    // value under it cannot compete with the new one on loading.
    writer.RemoveAttribute("AutoFilter");
    if (m_auto_filtration)
        writer.RemoveAttribute("AutoFiltration");
    else
        writer.SetAttribute("AutoFiltration", converter::ToString(false));
    writer.RemoveAttribute("TextureFilter");
    WriteFlag(writer, "FilterTexture", m_filter_texture);

    // The texture attributes describe a single texture, so a sprite with no layer or with several
    // leaves them untouched, as does a caller that passes false.
    if (with_source && Layers.GetCount() == 1) {
        const material::SpriteTexture& base = Layers.GetElement(0);
        const filesystem::String atlas = base.get_atlas();
        const filesystem::String picture = base.get_source();
        // Same precedence as on loading: with an atlas present the picture attributes go,
        // otherwise OnEndNode would drop them anyway.
        if (!atlas.str().empty()) {
            writer.RemoveAttribute("Src");
            writer.RemoveAttribute("Source");
            writer.SetAttribute("Atlas", atlas.str());
            // A frame asked for by name keeps its name while the atlas is
            // still loading (no current frame can be named yet).
            std::string frame = base.get_frame();
            if (frame.empty() && base.get_texture_frame())
                frame = base.get_texture_frame()->get_requested_frame_name().GetName();
            // One of name and index is written and the other removed. A leftover "FrameIndex"
            // other than -1 would override the name when the file is read again.
            if (!frame.empty()) {
                writer.SetAttribute("Frame", frame);
                writer.RemoveAttribute("FrameIndex");
            } else {
                writer.SetAttribute("FrameIndex", converter::ToString(base.get_frame_index()));
                writer.RemoveAttribute("Frame");
            }
        } else if (!picture.str().empty()) {
            writer.RemoveAttribute("Atlas");
            writer.RemoveAttribute("Frame");
            writer.RemoveAttribute("FrameIndex");
            writer.SetAttribute("Src", picture.str());
        }
    }
    Renderable::save_attributes(writer);
}

} // namespace vexo::lib3d::node
