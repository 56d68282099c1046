#pragma once
// Texture atlases: one picture holding many named frames, described by an
// atlas file (XML, root "Atlas", "Frame" elements) and shared by file path.
#include <memory>
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/alpha_map.h"
#include "vexo/lib3d/material/atlas_frame.h"
#include "vexo/shared.h"
#include "vexo/xml/object.h"

namespace vexo::resource {
class Resource;
}

namespace vexo::lib3d::hard {
class Hardware;
class Texture;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::material {

class TextureSimple;
class TextureSimpleRep;
class TextureAtlasRep;
class TextureFrame;

// Reads one "Frame" element: "Name", "X", "Y", "Width", "Height", "Rect",
// "TrimOffset", "OriginalSize", "Transform"; anything else is refused.
class FrameDefinition : public xml::ObjectANSI, public AtlasFrame {
public:
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    // The "Rect" text when it held three numbers (its height read as 0),
    // for the words of the zero-size error.
    std::string short_rect;
};

// Reads the root element: "TextureSrc", "Scale" and any number of "Frame"s.
class AtlasDefinition : public xml::ObjectANSI {
public:
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Throws Gluck for a frame of zero width or height.
    bool OnNode(xml::Provider& provider, const std::string& name) override;

    filesystem::String texture_path;
    // "FILE:LINE" of the TextureSrc (for the words of a picture that does
    // not load), "" when unknown.
    std::string texture_where;
    std::vector<AtlasFrame> frames;
    // Above 0: a scale of 0 or less draws every frame at nothing, and is
    // not taken.
    float scale = 1.0f;
};

// Parses an atlas document into the definition: false when the resource is
// null or the document is not an "Atlas" that the definition accepts, or the
// XML library cannot read it. Throws Gluck for a frame of zero size.
bool ParseAtlasDefinition(std::unique_ptr<resource::Resource> resource, AtlasDefinition& definition);

// "Couldn't load atlas \"<path>\"".
class TextureAtlasException : public GluckBadResource {
public:
    TextureAtlasException(const std::string& place, TextureAtlasRep* rep, const filesystem::String& path);

    TextureAtlasRep* rep;
    std::string path;
};

// "Couldn't find atlas frame \"<name>\"" or "Couldn't find atlas index <i>".
class TextureAtlasFrameException : public Gluck {
public:
    TextureAtlasFrameException(TextureAtlasRep* rep, const Atom& name);
    TextureAtlasFrameException(TextureAtlasRep* rep, int index);

    TextureAtlasRep* rep;
    Atom name;
    int index;
    // The texture frame whose lookup failed, when a texture frame asked.
    const TextureFrame* texture_frame = nullptr;
    // The element of an animation file whose frame it was ("FILE:LINE:
    // <Frames>"), when a frame animation read from one asked.
    std::string source;
};

// One atlas file: its frames and its picture (an image texture of its own).
class TextureAtlasRep : public SharedPrecachedRepBase {
public:
    explicit TextureAtlasRep(const filesystem::String& path);
    ~TextureAtlasRep();
    TextureAtlasRep(const TextureAtlasRep&) = delete;
    TextureAtlasRep& operator=(const TextureAtlasRep&) = delete;

    // Reads the atlas file (blocking); the picture is loaded later by its
    // image texture. Throws TextureAtlasException, or Gluck for a frame of
    // zero size; a failed load keeps the earlier texture and frames.
    void load(const filesystem::String& path);

    const AtlasFrame& GetFrame(const Atom& name) const;
    const AtlasFrame& GetFrame(int index) const;
    // The first frame of the name, or -1.
    int find_frame(const Atom& name) const;

    // The picture's pixel size; an atlas without frames answers 0 and
    // becomes pending again.
    int get_texture_width(bool flag);
    int get_texture_height(bool flag);

    hard::Texture* get_color_texture(hard::Hardware* hardware, bool& hasAlpha);
    hard::Texture* get_alpha_texture(hard::Hardware* hardware);

    // Keep an alpha map of the picture for pixel hit tests.
    void enable_alpha_map();

    const std::vector<AtlasFrame>& get_frames() const { return m_frames; }
    // The atlas picture, or null before the first load.
    TextureSimple* get_texture() const { return m_texture.get(); }
    TextureSimpleRep* get_texture_rep() const;

private:
    std::unique_ptr<TextureSimple> m_texture;
    std::vector<AtlasFrame> m_frames;
    bool m_alpha_map_wanted = false;
};

// A handle of an atlas file.
class TextureAtlas : public SharedPrecached<filesystem::String, TextureAtlasRep> {
public:
    using SharedBase = SharedPrecached<filesystem::String, TextureAtlasRep>;

    explicit TextureAtlas(const filesystem::String& path) : SharedBase(path) {}
    TextureAtlas(const TextureAtlas& other) : SharedBase(other) {}
    ~TextureAtlas() override = default;

    virtual std::unique_ptr<TextureAtlas> clone() const { return std::make_unique<TextureAtlas>(*this); }

    // Loads the atlas when it is not loaded yet (blocking).
    TextureAtlasRep& ensure_loaded();
    // -1 when the atlas is not loaded, has no frames or no such frame.
    int find_frame_index(const Atom& name) const;
};

// Pixel hit tests on what a texture frame shows: an atlas frame or a whole
// picture. x and y are pixels of the frame, y counted up from its bottom edge.
class TextureFrameAlphaMap : public AlphaMap {
public:
    // Shows nothing: never transparent.
    TextureFrameAlphaMap() = default;
    // Whatever the texture frame shows at the time of each test: its current
    // atlas frame or its picture (the texture frame must outlive the map).
    explicit TextureFrameAlphaMap(TextureFrame* frame) : m_texture_frame(frame) {}
    // Frame `frameIndex` of the atlas (which must outlive the map).
    TextureFrameAlphaMap(TextureAtlasRep* atlas, int frameIndex) : m_atlas(atlas), m_frame(frameIndex) {}
    // A whole picture.
    explicit TextureFrameAlphaMap(TextureSimpleRep* texture) : m_texture(texture) {}

    bool is_transparent(unsigned x, unsigned y) const override;
    // The same with signed coordinates (points left of or below the frame).
    bool is_transparent_at(int x, int y) const;

private:
    TextureFrame* m_texture_frame = nullptr;
    TextureAtlasRep* m_atlas = nullptr;
    int m_frame = -1;
    TextureSimpleRep* m_texture = nullptr;
};

// Pixel tests of one atlas frame and of a whole picture; x and y in pixels of
// the frame, y counted up from its bottom edge.
bool AtlasFrameTransparent(TextureAtlasRep& atlas, const AtlasFrame& frame, int x, int y);
bool PictureTransparent(TextureSimpleRep& texture, int x, int y);

} // namespace vexo::lib3d::material
