#pragma once
// Material textures: the sources from which a render model's texture slot is
// filled for one rendering hardware, and the texture loader that makes device
// textures straight from picture files or picture bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/properties/property_container.h"
#include "vexo/xml/object.h"

namespace vexo::pictureformat {
class Loader;
}

namespace vexo::lib3d::hard {
class Hardware;
class RenderTarget;
class Texture;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::material {

// The common base: a name and the "Wrap" property.
class Texture : public properties::PropertyContainer {
public:
    Texture(const Atom& name, bool wrap);
    Texture(const Texture& other);
    Texture& operator=(const Texture&) = delete;
    ~Texture() override;

    // A new plain Texture with the same name and wrap value.
    virtual std::unique_ptr<Texture> clone_base() const;
    // Fills the slot for the hardware; the base writes only the wrap flag.
    virtual void get_color_texture(hard::Hardware* hardware, hard::TextureSlot& slot);
    // A copy of the object's own type (a plain Texture here).
    virtual std::unique_ptr<Texture> clone() const { return clone_base(); }

    const Atom& get_name() const { return m_name; }
    bool get_wrap() const { return m_wrap.Get(); }
    void set_wrap(bool wrap) { m_wrap.Set(wrap); }
    properties::DependencyProperty<bool>& WrapProperty() { return m_wrap; }

private:
    Atom m_name;
    properties::DependencyProperty<bool> m_wrap;
};

// Which render target a render-target texture shows: a device render target
// given directly, or one looked up by name on every use ("Name", "Wrap").
class TextureRenderTargetName : public xml::ObjectANSI {
public:
    TextureRenderTargetName() = default;
    explicit TextureRenderTargetName(hard::RenderTarget* renderTarget) : render_target(renderTarget) {}
    TextureRenderTargetName(const TextureRenderTargetName&) = default;
    TextureRenderTargetName& operator=(const TextureRenderTargetName&) = default;

    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    Atom name;
    hard::RenderTarget* render_target = nullptr; // not owned
    bool wrap = true;
};

// Shows what was drawn into a render target.
class TextureRenderTarget : public Texture {
public:
    explicit TextureRenderTarget(const TextureRenderTargetName& target, const Atom& name = Atom());
    TextureRenderTarget(const TextureRenderTarget& other) = default;

    // Sets only the slot's texture: the render target's texture side on that
    // hardware, or the hardware's render target of the name (none when it has none).
    void get_color_texture(hard::Hardware* hardware, hard::TextureSlot& slot) override;
    std::unique_ptr<Texture> clone() const override;
    void get_texture(hard::Hardware* hardware, hard::TextureSlot& slot) { get_color_texture(hardware, slot); }

    const TextureRenderTargetName& get_target() const { return m_target; }

private:
    TextureRenderTargetName m_target;
};

// The number of leading frames of the picture that halve one after another
// (frame i is frame 0's size shifted right by i); 0 without frames.
int mip_level_count(const pictureformat::Loader& loader);

// Fills every level of a device texture from a ready, valid loader (level i
// from frame i). A level that the device stores although the picture has no
// frame of that size for it (a picture larger than the device's size limit)
// is made from frame 0 scaled down in software. With an alpha texture, the
// loader's alpha companion fills it the same way. When `alphaMapOut` is given
// and the colour texture's level 0 is stored, it receives the locked level-0
// pixels' alpha map (only without an alpha texture).
class SimpleAlphaMap;
void fill_texture(pictureformat::Loader& loader, hard::Texture& colour, hard::Texture* alpha,
                  std::unique_ptr<SimpleAlphaMap>* alphaMapOut);

// Device textures straight from pictures, outside the shared texture registry.
namespace TextureLoader {
// The picture of the name (without extension, candidates probed); none while
// the hardware is not operational. Throws GluckBadResource ("pl is not
// valid") when no candidate file gives a picture.
std::unique_ptr<hard::Texture> CreateTextureFromFile(hard::Hardware* hardware, const filesystem::String& path);
// JPEG, PNG or GIF bytes; the same, with an empty resource name.
std::unique_ptr<hard::Texture> CreateTextureFromMemory(hard::Hardware* hardware, const void* data, std::size_t size);
} // namespace TextureLoader

} // namespace vexo::lib3d::material
