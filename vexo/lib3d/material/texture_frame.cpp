/*
 * Presents either a whole image or one frame of an atlas as a single drawable, and computes the
 * quad and texture coordinates for any part of it. The constructors set m_image or m_atlas; an
 * atlas must be loaded before get_frame can turn the name or index into a frame, which it then
 * caches in m_current as a pointer into the shared atlas rep. Coordinates go from get_uv through
 * transform_uv to TransformUV for an atlas frame, or to ImageUV when there is none. When a frame
 * first becomes known, the texture generation is bumped, because lookups can now find a texture
 * they did not find before.
 */
#include "vexo/lib3d/material/texture_frame.h"

#include <stdexcept>
#include <string_view>

#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture_atlas.h"

namespace vexo::lib3d::material {

namespace {

// Names must match exactly, including case. An unknown one gives -1, which parse_transform_flags
// recognises by its sign, so no flag may have a negative value.
int FlagOfName(std::string_view name)
{
    static constexpr struct {
        std::string_view name;
        int value;
    } kNames[] = {{"None", TransformNone},
                  {"FlipX", TransformFlipX},
                  {"FlipY", TransformFlipY},
                  {"RotateCW", TransformRotateCW},
                  {"RotateCCW", TransformRotateCCW}};
    for (const auto& entry : kNames) {
        if (entry.name == name)
            return entry.value;
    }
    return -1;
}

int EffectiveFlags(const AtlasFrame& frame, int flags)
{
    // -1 stands for the frame's own flags. Other values replace those flags completely and are not
    // combined with them.
    return flags == -1 ? frame.transform : flags;
}

} // namespace

// Accepts names separated by spaces, bars or both: "FlipX | RotateCW" yields the two flags
// combined. Empty text succeeds with 0. On an unknown name the flags found so far remain in the
// output, so it is meaningful only when the result is true.
bool parse_transform_flags(const std::string& text, int& flags)
{
    flags = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(" |", start);
        if (end == std::string::npos)
            end = text.size();
        // Neighbouring separators, as in " | ", produce empty pieces, which are skipped.
        if (end > start) {
            const int value = FlagOfName(std::string_view(text).substr(start, end - start));
            if (value < 0)
                return false;
            flags |= value;
        }
        start = end + 1;
    }
    return true;
}

// Works on fractions of the frame from 0 to 1, so 1 - c mirrors around the middle. Flips come
// before rotations, and the order matters: with FlipX and RotateCW the corner (0, 0) goes to (1,
// 0) and then (1, 1), while rotating first would bring it back to (0, 0). Both rotations together
// cancel out.
void apply_transform_flags(math::Vector2<float> (&corners)[4], int flags)
{
    for (math::Vector2<float>& c : corners) {
        if (flags & TransformFlipX)
            c.x = 1.0f - c.x;
        if (flags & TransformFlipY)
            c.y = 1.0f - c.y;
        if (flags & TransformRotateCCW)
            c = math::Vector2<float>(c.y, 1.0f - c.x);
        if (flags & TransformRotateCW)
            c = math::Vector2<float>(1.0f - c.y, c.x);
    }
}

// The frame is not looked up here, since the atlas may not be loaded yet. The index 0 is only a
// filler: get_frame uses a nonempty name first.
TextureFrame::TextureFrame(const filesystem::String& atlasPath, const Atom& frameName)
    : m_atlas(std::make_unique<TextureAtlas>(atlasPath)), m_index(0), m_name(frameName)
{
}

TextureFrame::TextureFrame(const filesystem::String& atlasPath, int frameIndex)
    : m_atlas(std::make_unique<TextureAtlas>(atlasPath)), m_index(frameIndex)
{
}

TextureFrame::TextureFrame(const filesystem::String& imagePath, bool wrap)
    : m_image(std::make_unique<TextureSimple>(TextureSimpleName(imagePath, wrap)))
{
}

// The alpha map is left out on purpose: it holds a pointer to the frame that made it, so the copy
// builds its own on request. The copied m_current relies on the cloned handle sharing the same
// atlas rep.
TextureFrame::TextureFrame(const TextureFrame& other)
    : m_image(other.m_image ? std::make_unique<TextureSimple>(*other.m_image) : nullptr),
      m_atlas(other.m_atlas ? other.m_atlas->clone() : nullptr),
      m_current(other.m_current),
      m_index(other.m_index),
      m_name(other.m_name)
{
}

// Defined here, where the types held by the unique_ptr members are complete.
TextureFrame::~TextureFrame() = default;

bool TextureFrame::atlas_loaded() const
{
    return m_atlas && m_atlas->IsBound() && m_atlas->GetRep().loaded;
}

bool TextureFrame::load()
{
    if (m_image) {
        m_image->GetRep().ensure_loaded();
    } else if (m_atlas) {
        // The atlas file has to be read first, because it names the picture that is loaded next.
        TextureAtlasRep& rep = m_atlas->ensure_loaded();
        if (TextureSimpleRep* picture = rep.get_texture_rep())
            picture->ensure_loaded();
    }
    return is_loaded();
}

bool TextureFrame::is_loaded() const
{
    if (m_image)
        return m_image->IsBound() && m_image->GetRep().loaded;
    // For an atlas this covers the atlas file only; its picture may still be pending.
    return atlas_loaded();
}

const AtlasFrame* TextureFrame::get_frame()
{
    // A cached frame is returned without another lookup, so the name and index matter only until
    // the first success or a call of a setter.
    if (m_current)
        return m_current;
    if (!atlas_loaded())
        return nullptr;
    const TextureAtlasRep& rep = m_atlas->GetRep();
    try {
        // A nonempty name wins over the index. With no name and a negative index there is no
        // lookup and no exception, just null.
        if (!m_name.IsEmpty())
            m_current = &rep.GetFrame(m_name);
        else if (m_index >= 0)
            m_current = &rep.GetFrame(m_index);
        if (m_current)
            hard::bump_texture_generation();
    } catch (TextureAtlasFrameException& error) {
        // Caught by reference and rethrown with a bare throw, so the same exception object carries
        // this frame on to the caller.
        error.texture_frame = this;
        throw;
    }
    return m_current;
}

// A nonempty name is looked up in the atlas and gives -1 until that is loaded; without a name the
// stored index is returned as it is, unchecked.
int TextureFrame::get_frame_index() const
{
    if (!m_atlas)
        return -1;
    if (m_name.IsEmpty())
        return m_index;
    return m_atlas->find_frame_index(m_name);
}

std::string TextureFrame::get_frame_name()
{
    const AtlasFrame* frame = nullptr;
    try {
        frame = get_frame();
    } catch (const TextureAtlasFrameException&) {
        // A frame name that the atlas lacks names no current frame.
        frame = nullptr;
    }
    return frame ? frame->name.GetName() : std::string();
}

filesystem::String TextureFrame::get_atlas_path() const
{
    return m_atlas && m_atlas->IsBound() ? m_atlas->GetName() : filesystem::String();
}

filesystem::String TextureFrame::get_image_path() const
{
    return m_image && m_image->IsBound() ? m_image->GetName().image : filesystem::String();
}

// A loaded image answers with its own size and ignores both arguments. Otherwise a null frame
// means the current one, and the result is 0 when there is none.
float TextureFrame::get_width(const AtlasFrame* frame, int flags)
{
    if (m_image && m_image->IsBound() && m_image->GetRep().loaded)
        return static_cast<float>(m_image->GetRep().get_width(false));
    if (!frame)
        frame = get_frame();
    return frame ? GetFrameWidth(*frame, flags) : 0.0f;
}

float TextureFrame::get_height(const AtlasFrame* frame, int flags)
{
    if (m_image && m_image->IsBound() && m_image->GetRep().loaded)
        return static_cast<float>(m_image->GetRep().get_height(false));
    if (!frame)
        frame = get_frame();
    return frame ? GetFrameHeight(*frame, flags) : 0.0f;
}

bool TextureFrame::has_separate_alpha() const
{
    if (m_image)
        return m_image->IsBound() && m_image->GetRep().has_separate_alpha();
    if (m_atlas && m_atlas->IsBound()) {
        if (const TextureSimpleRep* picture = m_atlas->GetRep().get_texture_rep())
            return picture->has_separate_alpha();
    }
    return false;
}

void TextureFrame::get_texture(hard::Hardware* hardware, hard::TextureSlot& slot)
{
    // A frame can come only from an atlas, so m_atlas needs no null test here. The slot is left
    // untouched when neither source is ready.
    if (get_frame()) {
        if (TextureSimple* picture = m_atlas->GetRep().get_texture())
            picture->get_color_texture(hardware, slot);
    } else if (m_image && m_image->IsBound() && m_image->GetRep().loaded) {
        m_image->get_color_texture(hardware, slot);
    }
}

hard::Texture* TextureFrame::get_alpha_texture(hard::Hardware* hardware)
{
    if (get_frame())
        return m_atlas->GetRep().get_alpha_texture(hardware);
    if (m_image && m_image->IsBound() && m_image->GetRep().loaded)
        return m_image->get_alpha_texture(hardware);
    return nullptr;
}

void TextureFrame::set_frame_index(int index)
{
    // Before the atlas is loaded the request is dropped, not remembered, so load has to come
    // first.
    if (!atlas_loaded())
        return;
    const AtlasFrame* found = nullptr;
    try {
        // The members change only after this lookup succeeds, so an index out of range leaves the
        // current frame in place.
        found = &m_atlas->GetRep().GetFrame(index);
    } catch (TextureAtlasFrameException& error) {
        error.texture_frame = this;
        throw;
    }
    const AtlasFrame& frame = *found;
    // Every frame of an atlas is on the atlas's one texture: a switch from
    // one frame to another leaves what a texture lookup finds as it was
    // (the sprite rebuilds its quad for the new frame). Only a frame that
    // had none before can make a lookup find a texture it did not.
    const bool hadFrame = m_current != nullptr;
    m_current = &frame;
    m_index = index;
    // get_frame_index prefers the name to the index, so keeping the old name would make it report
    // the previous frame.
    m_name = frame.name;
    if (!hadFrame)
        hard::bump_texture_generation();
}

void TextureFrame::set_frame(const Atom& name)
{
    if (!atlas_loaded())
        return;
    const bool hadFrame = m_current != nullptr;
    try {
        m_current = &m_atlas->GetRep().GetFrame(name);
    } catch (TextureAtlasFrameException& error) {
        error.texture_frame = this;
        throw;
    }
    m_name = name;
    // Must follow the assignment of m_name, which get_frame_index reads to find the number.
    m_index = get_frame_index();
    if (!hadFrame) // see set_frame_index
        hard::bump_texture_generation();
}

bool TextureFrame::shows_loaded_atlas(const filesystem::String& atlasPath) const
{
    // Paths are compared as plain text, so two spellings of one file count as different atlases.
    return !m_image && atlas_loaded() && m_atlas->GetName().str() == atlasPath.str();
}

// Expects a loaded atlas and a valid position in found, which both callers have checked. The index
// is passed separately because a frame chosen by name keeps 0 there, as the constructor by name
// does.
std::shared_ptr<TextureFrame> TextureFrame::copy_showing(int found, int index, const Atom& name) const
{
    auto frame = std::make_shared<TextureFrame>(*this);
    frame->m_current = &m_atlas->GetRep().get_frames()[static_cast<std::size_t>(found)];
    frame->m_index = index;
    frame->m_name = name;
    return frame;
}

std::shared_ptr<TextureFrame> TextureFrame::on_same_atlas(const filesystem::String& atlasPath,
                                                          const Atom& frameName) const
{
    if (frameName.IsEmpty() || !shows_loaded_atlas(atlasPath))
        return nullptr;
    const int found = m_atlas->GetRep().find_frame(frameName);
    // A missing frame is left to the new frame's own lookup, which reports it.
    return found < 0 ? nullptr : copy_showing(found, 0, frameName);
}

std::shared_ptr<TextureFrame> TextureFrame::on_same_atlas(const filesystem::String& atlasPath, int frameIndex) const
{
    // An index out of range gives null and not an exception, so the caller can build a new frame
    // whose own lookup reports the error.
    if (frameIndex < 0 || !shows_loaded_atlas(atlasPath) ||
        static_cast<std::size_t>(frameIndex) >= m_atlas->GetRep().get_frames().size())
        return nullptr;
    // The empty name leaves the index as the key, as in the constructor by index.
    return copy_showing(frameIndex, frameIndex, Atom());
}

void TextureFrame::enable_alpha_map()
{
    if (m_image && m_image->IsBound())
        m_image->GetRep().enable_alpha_map();
    else if (m_atlas && m_atlas->IsBound())
        m_atlas->GetRep().enable_alpha_map();
}

TextureFrameAlphaMap& TextureFrame::get_alpha_map()
{
    // Built on first use and tied to this object, so the returned reference must not outlive the
    // frame.
    if (!m_alpha_map)
        m_alpha_map = std::make_unique<TextureFrameAlphaMap>(this);
    return *m_alpha_map;
}

bool TextureFrame::is_transparent_at(int x, int y)
{
    if (m_atlas) {
        if (!m_atlas->IsBound())
            return false;
        const AtlasFrame* frame = nullptr;
        try {
            // This may be the first lookup of the frame. While the atlas is not loaded it yields
            // null, and the point counts as solid.
            frame = get_frame();
        } catch (const TextureAtlasFrameException&) {
            // A hit test on a frame the atlas lacks hits nothing transparent.
            return false;
        }
        return frame && AtlasFrameTransparent(m_atlas->GetRep(), *frame, x, y);
    }
    if (m_image && m_image->IsBound())
        return PictureTransparent(m_image->GetRep(), x, y);
    return false;
}

QuadUV TextureFrame::transform_uv(const AtlasFrame* frame, const math::Rect<float>& r, int flags)
{
    if (frame && m_atlas && m_atlas->IsBound()) {
        TextureAtlasRep& rep = m_atlas->GetRep();
        return TransformUV(*frame, r, rep.get_texture_width(true), rep.get_texture_height(true), flags);
    }
    // Without a frame the size may be 0, when nothing is loaded; the quad then has no extent but
    // is still marked valid.
    return ImageUV(r, get_width(), get_height());
}

QuadUV TextureFrame::get_uv(const math::Rect<float>& r, int flags)
{
    return transform_uv(get_frame(), r, flags);
}

QuadUV TextureFrame::get_frame_uv(const Atom& frameName, const math::Rect<float>& r, int flags)
{
    // Does not touch m_current, so another frame can be measured without switching to it. A name
    // the loaded atlas lacks throws.
    const AtlasFrame* frame = atlas_loaded() ? &m_atlas->GetRep().GetFrame(frameName) : nullptr;
    return transform_uv(frame, r, flags);
}

// Maps a fraction across the frame to a fraction across the picture. With scale 1, f.x 128, width
// 64 and W 256, u = 0.5 gives (32 + 128) / 256 = 0.625.
float TextureFrame::TransformU(const AtlasFrame& f, float u, int W)
{
    // A float division by 0 would not stop the program but spread infinity or NaN into the quad,
    // so it is refused here.
    if (W == 0)
        throw std::overflow_error("TextureFrame::TransformU: width == 0");
    const float s = f.scale;
    return (f.width * s * u + f.x * s) / static_cast<float>(W);
}

float TextureFrame::TransformV(const AtlasFrame& f, float v, int H)
{
    if (H == 0)
        throw std::overflow_error("TextureFrame::TransformU: height == 0");
    const float s = f.scale;
    const float h = static_cast<float>(H);
    // f.y counts from the picture's top but V from its bottom, so v = 0 is the frame's lower edge.
    // With scale 1, f.y 32, height 64 and H 256, v = 0 gives 160 / 256 = 0.625 and v = 1 gives 224
    // / 256 = 0.875.
    return ((h / s - f.y - f.height) * s + f.height * s * v) / h;
}

QuadUV TextureFrame::TransformUV(const AtlasFrame& f, const math::Rect<float>& r, int W, int H, int flags)
{
    QuadUV result;
    // Any original size, even in one direction alone, sends the frame to the trimmed path below.
    if (f.original_width == 0 && f.original_height == 0) {
        flags = EffectiveFlags(f, flags);
        const bool rotated = (flags & TransformRotateMask) != 0;
        // A quarter turn swaps the sides on screen: a frame stored as 64 by 32 is drawn 32 wide
        // and 64 high.
        const float fw = rotated ? f.height : f.width;
        const float fh = rotated ? f.width : f.height;
        result.valid = true;
        result.rect = math::Rect<float>(r.x * fw, r.y * fh, r.width * fw, r.height * fh);
        math::Vector2<float> corners[4] = {{r.x, r.y},
                                           {r.x, r.y + r.height},
                                           {r.x + r.width, r.y + r.height},
                                           {r.x + r.width, r.y}};
        // Only the texture corners are transformed, while they are still fractions of the frame;
        // the screen rectangle keeps its place.
        apply_transform_flags(corners, flags);
        for (int i = 0; i < 4; ++i) {
            // The height is checked before the width.
            const float v = TransformV(f, corners[i].y, H);
            result.uv[i] = math::Vector2<float>(TransformU(f, corners[i].x, W), v);
        }
        return result;
    }

    // A trimmed frame.
    if (f.transform != 0)
        throw std::overflow_error("TextureFrame::TransformUV: trim and transform not supported");
    const int ow = static_cast<int>(f.original_width != 0 ? static_cast<float>(f.original_width) : f.width);
    const int oh = static_cast<int>(f.original_height != 0 ? static_cast<float>(f.original_height) : f.height);
    const float x0 = static_cast<float>(ow) * r.x;
    const float y0 = static_cast<float>(oh) * r.y;
    const float w = (r.width + r.x) * static_cast<float>(ow) - x0;
    const float h = (r.height + r.y) * static_cast<float>(oh) - y0;
    // The content keeps its place in the original picture; the trim offset
    // counts from the top, the rectangle from the bottom. A frame that gives
    // only an original width takes its own height as the original height.
    const float bottom = static_cast<float>(oh) - f.height - static_cast<float>(f.trim_y);
    math::Rect<float> part(x0, y0, w, h);
    // Cuts part down to where the request meets the stored content. A request that lies wholly in
    // the trimmed border has nothing to draw and gets a default QuadUV.
    if (!part.intersect(math::Rect<float>(static_cast<float>(f.trim_x), bottom, f.width, f.height)))
        return QuadUV();
    const float fwi = static_cast<float>(static_cast<int>(f.width));
    const float fhi = static_cast<float>(static_cast<int>(f.height));
    // From here positions are relative to the stored content. For an original width of 100, trim_x
    // 20 and width 50, the left half of the picture covers 0 to 50 and is cut to 20 to 50, so dx
    // is 0 and U runs from 0 to 30 / 50 = 0.6 of the frame.
    const float dx = part.x - static_cast<float>(f.trim_x);
    const float dy = part.y - bottom;
    const float left = TransformU(f, dx / fwi, W);
    const float lower = TransformV(f, dy / fhi, H);
    const float right = TransformU(f, (part.width + dx) / fwi, W);
    const float upper = TransformV(f, (part.height + dy) / fhi, H);
    result.valid = true;
    // The rectangle is the visible part only, so it can be smaller than the one asked for and
    // start further in.
    result.rect = part;
    result.uv[0] = math::Vector2<float>(left, lower);
    result.uv[1] = math::Vector2<float>(left, upper);
    result.uv[2] = math::Vector2<float>(right, upper);
    result.uv[3] = math::Vector2<float>(right, lower);
    return result;
}

float TextureFrame::GetFrameWidth(const AtlasFrame& f, int flags)
{
    // An original size is returned as it stands, without the swap of sides that rotation causes
    // below.
    if (f.original_width != 0)
        return static_cast<float>(f.original_width);
    return (EffectiveFlags(f, flags) & TransformRotateMask) ? f.height : f.width;
}

float TextureFrame::GetFrameHeight(const AtlasFrame& f, int flags)
{
    if (f.original_height != 0)
        return static_cast<float>(f.original_height);
    return (EffectiveFlags(f, flags) & TransformRotateMask) ? f.width : f.height;
}

// The fractions of the image serve directly as texture coordinates. For a 200 by 100 image, the
// right half (0.5, 0, 0.5, 1) gives the rectangle (100, 0, 100, 100) and U from 0.5 to 1. The
// corners follow the same order as in TransformUV: lower left, upper left, upper right, lower
// right.
QuadUV TextureFrame::ImageUV(const math::Rect<float>& r, float w, float h)
{
    QuadUV result;
    result.valid = true;
    result.rect = math::Rect<float>(r.x * w, r.y * h, r.width * w, r.height * h);
    result.uv[0] = math::Vector2<float>(r.x, r.y);
    result.uv[1] = math::Vector2<float>(r.x, r.y + r.height);
    result.uv[2] = math::Vector2<float>(r.x + r.width, r.y + r.height);
    result.uv[3] = math::Vector2<float>(r.x + r.width, r.y);
    return result;
}

} // namespace vexo::lib3d::material
