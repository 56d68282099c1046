#pragma once
// Texture frames: the texture coordinates of a picture or of an atlas frame,
// with the frame's flips, rotations, trimming and scale applied.
//
// Corners of a quad are listed bottom-left, top-left, top-right, bottom-right
// (y upwards). v counts from the bottom of a picture, while atlas frame
// positions count from the top-left of the atlas picture.
#include <memory>
#include <string>

#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/material/atlas_frame.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::hard {
class Hardware;
class Texture;
struct TextureSlot;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::material {

class TextureSimple;
class TextureAtlas;
class TextureFrameAlphaMap;

// Frame transform flags.
enum TransformFlags {
    TransformNone = 0,
    TransformFlipX = 1,     // u := 1 - u
    TransformFlipY = 2,     // v := 1 - v
    TransformRotateCW = 4,  // (u, v) := (1 - v, u)
    TransformRotateCCW = 8, // (u, v) := (v, 1 - u)
};
constexpr int TransformRotateMask = TransformRotateCW | TransformRotateCCW;

// Sets flags to 0, then ORs in the value of every piece of the text split at
// spaces and '|' (empty pieces are dropped). Each piece must be one of
// "None", "FlipX", "FlipY", "RotateCW", "RotateCCW" exactly; an unknown piece
// answers false and leaves the flags of the pieces before it.
bool parse_transform_flags(const std::string& text, int& flags);

// Applies to every corner, in this order, FlipX, FlipY, RotateCCW, RotateCW
// (so both rotate bits together cancel).
void apply_transform_flags(math::Vector2<float> (&corners)[4], int flags);

// Texture coordinates of one quad.
struct QuadUV {
    // False when the requested part of the frame is empty.
    bool valid = false;
    // The requested part in pixels of the displayed picture (for a trimmed
    // frame: of the original picture, clipped to the frame's content), y up.
    math::Rect<float> rect;
    // One (u, v) pair per corner c0 = (x, y), c1 = (x, y + height),
    // c2 = (x + width, y + height), c3 = (x + width, y) of rect.
    math::Vector2<float> uv[4];
};

// What a sprite shows: one whole picture (an image texture) or one frame of
// a texture atlas. Answers the displayed size, the device textures to bind,
// the texture coordinates of any part of the frame, and a pixel alpha map.
class TextureFrame {
public:
    // A frame of an atlas by name (index 0) or by index (no name).
    TextureFrame(const filesystem::String& atlasPath, const Atom& frameName);
    TextureFrame(const filesystem::String& atlasPath, int frameIndex);
    // A whole picture; wrap addressing when wrap is set.
    TextureFrame(const filesystem::String& imagePath, bool wrap);
    // Its own handle on the same picture or atlas, the same frame choice;
    // the alpha map is not copied.
    TextureFrame(const TextureFrame& other);
    TextureFrame& operator=(const TextureFrame&) = delete;
    ~TextureFrame();

    // Loads the picture, or the atlas and its picture, at once when not
    // loaded yet; answers is_loaded afterwards.
    bool load();
    bool is_loaded() const;

    // The current atlas frame (looked up by name, else by index, and
    // cached), or null without an atlas or while it is not loaded. Throws
    // TextureAtlasFrameException for a missing frame.
    const AtlasFrame* get_frame();
    // The index when chosen by index; else the atlas's first frame of the
    // name (-1 while unloaded or missing); -1 without an atlas.
    int get_frame_index() const;
    // The current frame's name, empty without one.
    std::string get_frame_name();
    // The frame name asked for (empty when chosen by index), whether or not
    // the atlas is loaded yet: what a scene file saves for a frame that has
    // not been looked up.
    const Atom& get_requested_frame_name() const { return m_name; }
    filesystem::String get_atlas_path() const;
    filesystem::String get_image_path() const;

    // Displayed size in pixels: a loaded picture's size; else the frame's
    // (the given one or the current one); 0 without either.
    float get_width(const AtlasFrame* frame = nullptr, int flags = -1);
    float get_height(const AtlasFrame* frame = nullptr, int flags = -1);

    // The picture (the own or the atlas's) has a separate alpha image.
    bool has_separate_alpha() const;

    // Fills the slot with the colour texture on the hardware (atlas picture
    // when there is a current frame, else a loaded picture); leaves the slot
    // alone otherwise.
    void get_texture(hard::Hardware* hardware, hard::TextureSlot& slot);
    // The separate alpha texture on the hardware, or null.
    hard::Texture* get_alpha_texture(hard::Hardware* hardware);

    // Only while the atlas is loaded (otherwise nothing happens): chooses the
    // frame. A missing frame throws TextureAtlasFrameException and leaves the
    // choice as it was.
    void set_frame_index(int index);
    void set_frame(const Atom& name);
    // A new frame of this frame's atlas, the one a new TextureFrame(atlasPath,
    // frameName or frameIndex) would show, already chosen: made without
    // looking the atlas up again and without a texture change (every frame
    // of an atlas is on its one texture). Null unless this frame shows the
    // loaded atlas of that path and the atlas has the frame.
    std::shared_ptr<TextureFrame> on_same_atlas(const filesystem::String& atlasPath, const Atom& frameName) const;
    std::shared_ptr<TextureFrame> on_same_atlas(const filesystem::String& atlasPath, int frameIndex) const;

    // Asks the picture to keep an alpha map for hit tests.
    void enable_alpha_map();
    // The frame's alpha map, made on the first call and kept; it tests what
    // the frame shows at the time of each test. Enable the alpha map first.
    TextureFrameAlphaMap& get_alpha_map();
    // The pixel test of what the frame shows now (x, y in pixels of the
    // frame, y up): its current atlas frame, else its picture; false when it
    // shows neither (an atlas not loaded yet, a frame the atlas lacks).
    bool is_transparent_at(int x, int y);

    // Texture coordinates of the part r (frame units, y up) of the given
    // atlas frame, or, without one, of the whole picture.
    QuadUV transform_uv(const AtlasFrame* frame, const math::Rect<float>& r, int flags = -1);
    // Of the current frame.
    QuadUV get_uv(const math::Rect<float>& r, int flags = -1);
    // Of a named frame of the loaded atlas, without changing the current frame.
    QuadUV get_frame_uv(const Atom& frameName, const math::Rect<float>& r, int flags = -1);

    // u within the frame (0..1) to u of an atlas picture W pixels wide.
    // Throws std::overflow_error for W = 0.
    static float TransformU(const AtlasFrame& frame, float u, int W);
    // v within the frame (0..1, upwards) to v of an atlas picture H pixels
    // high (counted from its bottom). Throws std::overflow_error for H = 0.
    static float TransformV(const AtlasFrame& frame, float v, int H);
    // Texture coordinates of the part r (frame units 0..1, y up) of an atlas
    // frame in a W x H picture. flags -1 takes the frame's own flags. A
    // trimmed frame (one with an original size) may carry no transform flags:
    // it throws std::overflow_error, whatever flags are passed.
    static QuadUV TransformUV(const AtlasFrame& frame, const math::Rect<float>& r, int W, int H, int flags = -1);

    // Displayed size of an atlas frame in pixels: its original size when it
    // has one, else its stored size, with width and height exchanged when the
    // flags (the frame's own for -1) hold a rotate bit.
    static float GetFrameWidth(const AtlasFrame& frame, int flags = -1);
    static float GetFrameHeight(const AtlasFrame& frame, int flags = -1);

    // Texture coordinates of the part r of a whole picture of w x h pixels:
    // valid, rect scaled to pixels, the corners of r itself (no flags apply).
    static QuadUV ImageUV(const math::Rect<float>& r, float w, float h);

private:
    bool atlas_loaded() const;
    // Whether this frame shows the atlas of that path, loaded.
    bool shows_loaded_atlas(const filesystem::String& atlasPath) const;
    // A copy of this frame showing the atlas's frame at position found, with
    // the index and name a new frame chosen that way would keep.
    std::shared_ptr<TextureFrame> copy_showing(int found, int index, const Atom& name) const;

    std::unique_ptr<TextureSimple> m_image;
    std::unique_ptr<TextureAtlas> m_atlas;
    std::unique_ptr<TextureFrameAlphaMap> m_alpha_map;
    const AtlasFrame* m_current = nullptr;
    int m_index = 0;
    Atom m_name;
};

} // namespace vexo::lib3d::material
