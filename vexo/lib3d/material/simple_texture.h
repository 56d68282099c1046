#pragma once
// Image textures: one picture file, shared by picture path, with one device
// texture per rendering hardware (plus a one-byte alpha texture when the
// picture has a separate alpha companion), rebuilt after a device reset.
#include <memory>
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/material/texture.h"
#include "vexo/shared.h"
#include "vexo/xml/object.h"

namespace vexo::pictureformat {
class ResourceLoader;
}

namespace vexo::lib3d::hard {
class Hardware;
class Texture;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::material {

class SimpleAlphaMap;
class TextureSimpleRep;

// The registry key: the picture path (without extension) and the handle's
// wrap flag ("Image", "Wrap"). Keys compare by the path text only.
class TextureSimpleName : public xml::ObjectANSI {
public:
    TextureSimpleName() = default;
    explicit TextureSimpleName(const filesystem::String& imagePath, bool wrapFlag = false)
        : image(imagePath), wrap(wrapFlag)
    {
    }
    TextureSimpleName(const TextureSimpleName&) = default;
    TextureSimpleName& operator=(const TextureSimpleName&) = default;

    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    friend bool operator<(const TextureSimpleName& a, const TextureSimpleName& b) { return a.image.str() < b.image.str(); }

    filesystem::String image;
    bool wrap = false;
};

// The device textures of one picture on one hardware.
struct TextureSimpleData {
    TextureSimpleData();
    ~TextureSimpleData(); // the alpha texture goes first, then the colour texture

    std::unique_ptr<hard::Texture> colour;
    std::unique_ptr<hard::Texture> alpha;
};

class TextureSimpleException : public GluckBadResource {
public:
    TextureSimpleException(const std::string& place, TextureSimpleRep* rep, const filesystem::String& path);

    TextureSimpleRep* rep;
    std::string path;
};

// The shared representation of one picture path.
class TextureSimpleRep : public HardwareDependentObject<hard::Manager, TextureSimpleData>,
                         public SharedPrecachedRepBase {
public:
    // Starts reading the candidate files at once; pending as soon as an
    // operational hardware exists.
    explicit TextureSimpleRep(const TextureSimpleName& name);
    ~TextureSimpleRep();
    TextureSimpleRep(const TextureSimpleRep&) = delete;

    void on_add_hardware(hard::Hardware* hardware) override;

    // Non-blocking load step: uploads once the candidate files are read.
    // Throws TextureSimpleException when no candidate gives a picture.
    void load(const TextureSimpleName& name);
    void load() { load(m_name); }
    // Blocking load.
    void ensure_loaded();

    // The loaded colour texture of the hardware, or none (the representation
    // then becomes pending again).
    hard::Texture* get_color_texture(hard::Hardware* hardware, bool& hasAlpha);
    // The loaded alpha texture, or none; without separate alpha none and the
    // loaded flag stays.
    hard::Texture* get_alpha_texture(hard::Hardware* hardware);

    // The picture's size (0 before the first upload); while the files are
    // still being read, 0, and pending again when `flag` is set.
    int get_width(bool flag);
    int get_height(bool flag);

    void enable_alpha_map();
    SimpleAlphaMap* get_alpha_map();

    const TextureSimpleName& get_name() const { return m_name; }
    bool has_alpha() const { return m_has_alpha; }
    bool has_separate_alpha() const { return m_separate_alpha; }
    bool has_loader() const { return m_loader != nullptr; }
    // No candidate file is still being read (no loader, or a ready one).
    bool files_ready();

    // Where a file names the picture ("FILE:LINE: TextureSrc"), said with
    // the error of a picture that does not load; the first one given stays.
    void set_named_at(const std::string& where)
    {
        if (m_named_at.empty())
            m_named_at = where;
    }
    const std::string& get_named_at() const { return m_named_at; }

private:
    void load_internal();

    std::string m_named_at;

    std::unique_ptr<pictureformat::ResourceLoader> m_loader;
    std::unique_ptr<SimpleAlphaMap> m_alpha_map;
    TextureSimpleName m_name;
    bool m_has_alpha = false;
    bool m_separate_alpha = false;
    bool m_keep_alpha_map = false;
    int m_width = 0;
    int m_height = 0;
};

// An image texture handle: its own wrap flag and the shared representation.
class TextureSimple : public Texture, public SharedPrecached<TextureSimpleName, TextureSimpleRep> {
public:
    using SharedBase = SharedPrecached<TextureSimpleName, TextureSimpleRep>;

    explicit TextureSimple(const TextureSimpleName& name);
    TextureSimple(const TextureSimple& other);
    TextureSimple& operator=(const TextureSimple&) = delete;
    ~TextureSimple() override;

    // Wrap from this handle, the representation's loaded texture and its alpha flag.
    void get_color_texture(hard::Hardware* hardware, hard::TextureSlot& slot) override;
    std::unique_ptr<Texture> clone() const override;
    hard::Texture* get_alpha_texture(hard::Hardware* hardware);

    // Setting "Image" to another path text binds to that picture.
    properties::DependencyProperty<filesystem::String, 1>& ImageProperty() { return m_image; }

private:
    void on_image_changed();

    properties::DependencyProperty<filesystem::String, 1> m_image;
};

} // namespace vexo::lib3d::material
