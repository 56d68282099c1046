/*
 * Turns an atlas XML document into one picture and a list of named frame rectangles, then answers
 * frame lookups and pixel hit tests on them. ParseAtlasDefinition hands the root element to
 * AtlasDefinition, which reads each "Frame" child through a FrameDefinition and keeps the plain
 * AtlasFrame part. TextureAtlasRep::load parses into a local definition and moves it into the
 * shared rep only after success. Size, texture and alpha map requests are passed on to the
 * picture's rep, which exists only after a load. Hit tests turn frame pixels counted from the
 * bottom into picture rows counted from the top.
 */
#include "vexo/lib3d/material/texture_atlas.h"

#include <cmath>
#include <limits>

#include "vexo/converter.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace vexo::lib3d::material {

namespace {

const char* const kFramePlace = "vexo::lib3d::material::TextureAtlasRep::GetFrame";
const char* const kZeroSizePlace = "vexo::lib3d::material::AtlasDefinition::OnNode";

// A float to int with truncation, clamped to the int range (NaN gives the
// lowest value, a point outside every picture).
int Truncate(float value)
{
    // The comparison is negated so that NaN, which fails every ordering test, leaves here too.
    // Casting NaN to int would be undefined behaviour.
    if (!(value > static_cast<float>(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    // INT_MAX as a float rounds up to 2147483648, which no int can hold, so the test must be >=
    // and not >.
    if (value >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// Picture alpha maps take unsigned coordinates and answer "transparent"
// outside the picture; a negative point is outside.
bool TestMap(SimpleAlphaMap& map, int x, int y)
{
    // A negative point is transparent just when the map has alpha; without alpha the answer is
    // false, as for a solid pixel.
    if (x < 0 || y < 0)
        return map.has_alpha();
    return map.is_transparent(static_cast<unsigned>(x), static_cast<unsigned>(y));
}

} // namespace

// "Rect" writes the same four fields as "X", "Y", "Width" and "Height", so the attribute delivered
// last wins. False means either an unknown name or a value that did not convert.
bool FrameDefinition::OnAttribute(xml::Provider&, const std::string& attribute, const std::string& value)
{
    if (attribute == "Name")
        return converter::Convert(value, name);
    if (attribute == "X")
        return converter::ParseFloat(value, x);
    if (attribute == "Y")
        return converter::ParseFloat(value, y);
    if (attribute == "Width")
        return converter::ParseFloat(value, width);
    if (attribute == "Height")
        return converter::ParseFloat(value, height);
    if (attribute == "Rect") {
        math::Rect<float> rect;
        // Parsed into a local first, so a bad value leaves the frame's fields as they were.
        if (!converter::ParseRect(value, rect))
            return false;
        float numbers[4];
        // The text is kept when exactly three numbers were read, such as 0, 0 and 32, and cleared
        // otherwise, so AtlasDefinition::OnNode can quote it only when the height is what was left
        // out.
        short_rect = converter::ParseFloats(value, numbers, 3, 4) == 3 ? value : std::string();
        x = rect.x;
        y = rect.y;
        width = rect.width;
        height = rect.height;
        return true;
    }
    if (attribute == "TrimOffset") {
        math::Vector2<int> v;
        if (!converter::ParseVector2i(value, v))
            return false;
        trim_x = v.x;
        trim_y = v.y;
        return true;
    }
    if (attribute == "OriginalSize") {
        math::Vector2<int> v;
        if (!converter::ParseVector2i(value, v))
            return false;
        original_width = v.x;
        original_height = v.y;
        return true;
    }
    if (attribute == "Transform")
        return parse_transform_flags(value, transform);
    return false;
}

bool AtlasDefinition::OnAttribute(xml::Provider& provider, const std::string& attribute, const std::string& value)
{
    if (attribute == "TextureSrc") {
        texture_where = xml::WhereNow(provider);
        return converter::ParsePathString(value, texture_path);
    }
    // Infinity is above 0, so it needs its own test. The scale is multiplied into frame
    // coordinates, and TextureFrame::TransformV also divides by it, so 0 must not get through.
    if (attribute == "Scale")
        return converter::ParseFloat(value, scale) && std::isfinite(scale) && scale > 0.0f;
    return false;
}

bool AtlasDefinition::OnNode(xml::Provider& provider, const std::string& name)
{
    if (name != "Frame")
        return false;
    // Taken before ParseObject reads on, so the error names the place of the "Frame" element
    // itself.
    const std::string where = xml::WhereNow(provider);
    FrameDefinition frame;
    if (!provider.ParseObject(frame))
        return false;
    if (frame.width == 0.0f || frame.height == 0.0f) {
        // The frame and, for a rectangle of three numbers, what it lacks.
        std::string said = "Atlas width and height should be greater then 0";
        if (!frame.short_rect.empty())
            said += ": " + where + (where.empty() ? "" : ": ") + "<Frame> \"" + frame.name.GetName() + "\": Rect \"" +
                    frame.short_rect + "\" holds three numbers, no height (allowed: four numbers: x, y, width, height)";
        throw Gluck(kZeroSizePlace, said);
    }
    // The atlas scale is copied into each frame, so it must have been read before the child
    // elements. A scale of 0.5 is copied; 1.00005 is within the tolerance and the frame keeps the
    // scale it has.
    if (std::fabs(scale - 1.0f) > 0.0001f)
        frame.scale = scale;
    // The cast drops the XML base and short_rect, which are needed only while the element is read.
    frames.push_back(static_cast<const AtlasFrame&>(frame));
    return true;
}

bool ParseAtlasDefinition(std::unique_ptr<resource::Resource> resource, AtlasDefinition& definition)
{
    // Frames accepted before a failure stay in the definition, so a caller that gets false must
    // discard it.
    try {
        xml::Root root(definition, "Atlas");
        xml::StreamResource stream(std::move(resource));
        return stream.Parse(root);
    } catch (const Gluck& error) {
        // A frame of zero size keeps its own error; a document the XML
        // library cannot read is a failed parse.
        if (error.place == kZeroSizePlace)
            throw;
        return false;
    }
}

// ---------------------------------------------------------------------------

TextureAtlasException::TextureAtlasException(const std::string& place, TextureAtlasRep* rep_,
                                             const filesystem::String& path_)
    : GluckBadResource(place, "Couldn't load atlas \"" + path_.str() + "\"", path_), rep(rep_), path(path_.str())
{
}

// A lookup by name leaves index at -1; the constructor below leaves the name default built
// instead.
TextureAtlasFrameException::TextureAtlasFrameException(TextureAtlasRep* rep_, const Atom& name_)
    : Gluck(kFramePlace, "Couldn't find atlas frame \"" + name_.GetName() + "\""), rep(rep_), name(name_), index(-1)
{
}

TextureAtlasFrameException::TextureAtlasFrameException(TextureAtlasRep* rep_, int index_)
    : Gluck(kFramePlace, "Couldn't find atlas index " + std::to_string(index_)), rep(rep_), index(index_)
{
}

// ---------------------------------------------------------------------------

TextureAtlasRep::TextureAtlasRep(const filesystem::String&)
{
    loaded = false;
    hard::bump_texture_generation();
}

// Defined here because the unique_ptr needs the complete TextureSimple, which the header only
// declares.
TextureAtlasRep::~TextureAtlasRep() = default;

void TextureAtlasRep::load(const filesystem::String& path)
{
    static const char* const place = "vexo::lib3d::material::TextureAtlasRep::load";
    AtlasDefinition definition;
    const xml::DocumentName document(path.str());
    if (!ParseAtlasDefinition(resource::Manager::CreateResource(path), definition)) {
        TextureAtlasException error(place, this, path);
        // What the reader refused, at its line, where it said.
        const std::string refused = xml::RefusalText(path.str(), "");
        if (!refused.empty())
            error.description += ": " + refused;
        throw error;
    }

    // This only names the picture, with wrapping off; its pixels are read later. Everything that a
    // refused document could stop lies above, so the old picture and frames survive such a
    // failure.
    m_texture = std::make_unique<TextureSimple>(TextureSimpleName(definition.texture_path, false));
    m_texture->GetRep().set_named_at(definition.texture_where.empty() ? std::string()
                                                                      : definition.texture_where + ": TextureSrc");
    // The alpha map may have been requested before there was a picture to ask, so the remembered
    // wish is passed to each new one.
    if (m_alpha_map_wanted)
        m_texture->GetRep().enable_alpha_map();
    // References returned by GetFrame point into this vector and hold only until it is replaced.
    m_frames = std::move(definition.frames);
    loaded = true;
    hard::bump_texture_generation();
}

const AtlasFrame& TextureAtlasRep::GetFrame(const Atom& name) const
{
    const int index = find_frame(name);
    if (index < 0)
        throw TextureAtlasFrameException(const_cast<TextureAtlasRep*>(this), name);
    return m_frames[static_cast<std::size_t>(index)];
}

const AtlasFrame& TextureAtlasRep::GetFrame(int index) const
{
    // With three frames, 0 to 2 are accepted, while -1 and 3 throw.
    if (index < 0 || static_cast<std::size_t>(index) >= m_frames.size())
        throw TextureAtlasFrameException(const_cast<TextureAtlasRep*>(this), index);
    return m_frames[static_cast<std::size_t>(index)];
}

// Searches in file order, so of two frames with one name the later can be reached only by index.
int TextureAtlasRep::find_frame(const Atom& name) const
{
    for (std::size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int TextureAtlasRep::get_texture_width(bool flag)
{
    // Clearing loaded makes the next TextureAtlas::ensure_loaded read the file again.
    if (m_frames.empty()) {
        loaded = false;
        hard::bump_texture_generation();
        return 0;
    }
    return m_texture ? m_texture->GetRep().get_width(flag) : 0;
}

int TextureAtlasRep::get_texture_height(bool flag)
{
    if (m_frames.empty()) {
        loaded = false;
        hard::bump_texture_generation();
        return 0;
    }
    return m_texture ? m_texture->GetRep().get_height(flag) : 0;
}

hard::Texture* TextureAtlasRep::get_color_texture(hard::Hardware* hardware, bool& hasAlpha)
{
    // Set first so that the caller gets a defined answer even without a picture.
    hasAlpha = false;
    return m_texture ? m_texture->GetRep().get_color_texture(hardware, hasAlpha) : nullptr;
}

hard::Texture* TextureAtlasRep::get_alpha_texture(hard::Hardware* hardware)
{
    return m_texture ? m_texture->GetRep().get_alpha_texture(hardware) : nullptr;
}

void TextureAtlasRep::enable_alpha_map()
{
    m_alpha_map_wanted = true;
    if (m_texture)
        m_texture->GetRep().enable_alpha_map();
}

TextureSimpleRep* TextureAtlasRep::get_texture_rep() const
{
    return m_texture ? &m_texture->GetRep() : nullptr;
}

// ---------------------------------------------------------------------------

TextureAtlasRep& TextureAtlas::ensure_loaded()
{
    TextureAtlasRep& rep = GetRep();
    // A load that throws leaves loaded false, so the next call tries again.
    if (!rep.loaded)
        rep.load(GetName());
    return rep;
}

int TextureAtlas::find_frame_index(const Atom& name) const
{
    if (!IsBound())
        return -1;
    const TextureAtlasRep& rep = GetRep();
    // Does not start a load, so -1 can also mean that the atlas is still pending.
    if (!rep.loaded || rep.get_frames().empty())
        return -1;
    return rep.find_frame(name);
}

// ---------------------------------------------------------------------------

bool TextureFrameAlphaMap::is_transparent(unsigned x, unsigned y) const
{
    // The cast brings a wrapped coordinate back: 4294967295 becomes -1, a point outside the frame.
    return is_transparent_at(static_cast<int>(x), static_cast<int>(y));
}

bool TextureFrameAlphaMap::is_transparent_at(int x, int y) const
{
    // Each constructor sets at most one source, so the order of these tests decides nothing
    // between them.
    if (m_texture_frame)
        return m_texture_frame->is_transparent_at(x, y);
    if (m_atlas) {
        // Checked at each test because the atlas may have no frames yet; such a point counts as
        // solid.
        if (m_frame < 0 || static_cast<std::size_t>(m_frame) >= m_atlas->get_frames().size())
            return false;
        return AtlasFrameTransparent(*m_atlas, m_atlas->get_frames()[static_cast<std::size_t>(m_frame)], x, y);
    }
    if (m_texture)
        return PictureTransparent(*m_texture, x, y);
    return false;
}

bool AtlasFrameTransparent(TextureAtlasRep& atlas, const AtlasFrame& f, int x, int y)
{
    TextureSimpleRep* texture = atlas.get_texture_rep();
    // An atlas without a picture path has no alpha map.
    if (!texture || texture->get_name().image.empty())
        return false;
    SimpleAlphaMap* map = texture->get_alpha_map();
    if (!map)
        return false;
    // With scale 1, f.x 100 and trim_x 4, pixel x = 4 of the original picture gives column 100,
    // the first one stored.
    const int px = Truncate(f.scale * (static_cast<float>(x) + f.x - static_cast<float>(f.trim_x)));
    // Flips the row: with scale 1, f.y 50, height 20 and no trim, y = 0 gives 69, the frame's
    // lowest row, and y = 19 gives 50, its top row.
    const int py = Truncate(f.scale * (f.y + f.height - static_cast<float>(y) - 1.0f - static_cast<float>(f.trim_y)));
    return TestMap(*map, px, py);
}

bool PictureTransparent(TextureSimpleRep& texture, int x, int y)
{
    const int h = texture.get_height(false);
    // A picture of no height has no pixel to hit, so it is transparent everywhere, whereas a
    // missing alpha map below counts as solid.
    if (h == 0)
        return true;
    SimpleAlphaMap* map = texture.get_alpha_map();
    if (!map)
        return false;
    // For a height of 64, y = 0 reads row 63 and y = 63 reads row 0; y = 64 gives -1, which
    // TestMap takes as outside.
    return TestMap(*map, x, h - y - 1);
}

} // namespace vexo::lib3d::material
