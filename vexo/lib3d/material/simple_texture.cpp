/*
 * Turns picture files into device textures and hands them to render slots through handles that
 * share one representation for equal paths. The representation reads the file with a loader; load
 * polls it and ensure_loaded waits for it, and both end in load_internal, which creates and fills
 * the missing textures and drops the loader. The loaded flag ties this together: a new hardware,
 * or a getter that finds no loaded texture, clears it, and the next load step reads the file again
 * if the loader is gone. Each write to the flag comes with a bump of the texture generation.
 */
#include "vexo/lib3d/material/simple_texture.h"

#include "vexo/converter.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include "vexo/lib3d/material/alpha_map.h"
#include "vexo/pictureformat/resource_loader.h"

namespace vexo::lib3d::material {

namespace {

const Atom& ImageName()
{
    static const Atom name("Image");
    return name;
}

} // namespace

// An unknown attribute leaves both fields as they were and gives false; for a known one the
// parser's own result is returned.
bool TextureSimpleName::OnAttribute(xml::Provider&, const std::string& attribute, const std::string& value)
{
    if (attribute == "Image")
        return converter::ParsePathString(value, image);
    if (attribute == "Wrap")
        return converter::ParseBool(value, wrap);
    return false;
}

TextureSimpleData::TextureSimpleData() = default;

// Defined here because the header only forward-declares hard::Texture, and unique_ptr needs the
// complete type to delete it. The explicit resets keep alpha first even if the fields are
// reordered.
TextureSimpleData::~TextureSimpleData()
{
    alpha.reset();
    colour.reset();
}

// The text joins the path, the reason and, when the representation knows it, the place that named
// the picture in brackets. rep_ may be null; it is kept as a plain pointer, so it is valid only as
// long as the representation lives.
TextureSimpleException::TextureSimpleException(const std::string& place, TextureSimpleRep* rep_,
                                               const filesystem::String& path_)
    : GluckBadResource(place,
                       "Couldn't load texture \"" + path_.str() + "\": " + pictureformat::WhyNoPicture(path_) +
                           (rep_ && !rep_->get_named_at().empty() ? " (" + rep_->get_named_at() + ")" : std::string()),
                       path_),
      rep(rep_), path(path_.str())
{
}

// ---------------------------------------------------------------------------

TextureSimpleRep::TextureSimpleRep(const TextureSimpleName& name) : m_name(name)
{
    // Without hardware there is nothing to upload, so the object starts as loaded. Registration
    // comes last, so that a call to on_add_hardware finds the loader in place and its loaded =
    // false is not overwritten.
    loaded = true;
    hard::bump_texture_generation();
    m_loader = std::make_unique<pictureformat::ResourceLoader>(m_name.image);
    RegisterDependent();
}

TextureSimpleRep::~TextureSimpleRep()
{
    // Unregistering comes first, so that no hardware callback reaches an object whose members are
    // already gone.
    UnregisterDependent();
    m_alpha_map.reset();
    m_loader.reset();
}

void TextureSimpleRep::on_add_hardware(hard::Hardware* hardware)
{
    // The entry starts without device textures; the next upload makes them.
    add_device_data(hardware, std::make_unique<TextureSimpleData>());
    // Only the new entry needs work: load_internal leaves textures that are already filled on
    // other hardware alone.
    loaded = false;
    hard::bump_texture_generation();
}

void TextureSimpleRep::load(const TextureSimpleName&)
{
    // The loader is dropped after each upload and each failure, so a representation that is
    // pending again starts a fresh read here.
    if (!m_loader)
        m_loader = std::make_unique<pictureformat::ResourceLoader>(m_name.image);
    if (!m_loader->is_ready())
        return;
    if (m_loader->is_valid()) {
        load_internal();
        return;
    }
    // Dropping the failed loader makes the next call try the files again instead of meeting the
    // same failed result.
    m_loader.reset();
    throw TextureSimpleException("vexo::lib3d::material::TextureSimpleRep::load", this, m_name.image);
}

void TextureSimpleRep::ensure_loaded()
{
    if (loaded)
        return;
    // Without a loader, load() has three ends: it uploads at once, it throws, or it leaves a
    // loader that is still reading. Only the last one goes on to the wait below.
    if (!m_loader) {
        load();
        if (loaded)
            return;
    }
    m_loader->wait();
    load_internal();
}

void TextureSimpleRep::load_internal()
{
    if (!m_loader || !m_loader->is_valid()) {
        m_loader.reset();
        throw TextureSimpleException("vexo::lib3d::material::TextureSimpleRep::load_internal", this, m_name.image);
    }
    pictureformat::ResourceLoader& loader = *m_loader;
    // Covers only alpha stored in the picture's own pixels; the separate companion is tracked by
    // m_separate_alpha.
    m_has_alpha = pictureformat::AlphaBits(loader.format()) != 0;
    m_separate_alpha = loader.has_alpha();
    m_width = loader.width(0);
    m_height = loader.height(0);

    const int levels = mip_level_count(loader);
    for (const Entry& entry : get_device_data()) {
        hard::Hardware* hardware = entry.first;
        if (!hardware || !hardware->is_operational())
            continue;
        if (!entry.second)
            continue;
        TextureSimpleData& data = *entry.second;
        if (!data.colour)
            data.colour = hardware->create_texture(levels, loader.format(), m_width, m_height);
        if (m_separate_alpha && !data.alpha)
            data.alpha = hardware->create_texture(levels, pictureformat::A8, m_width, m_height);
        // Skips textures filled by an earlier load, so when a second hardware appears only its own
        // texture is written.
        if (data.colour && !data.colour->is_loaded()) {
            std::unique_ptr<SimpleAlphaMap> map;
            fill_texture(loader, *data.colour, m_separate_alpha ? data.alpha.get() : nullptr,
                         m_keep_alpha_map ? &map : nullptr);
            // With a separate alpha texture, fill_texture gives no map; the old one then stays,
            // and get_alpha_map builds one from the path if there is none.
            if (map)
                m_alpha_map = std::move(map);
        }
    }
    m_loader.reset();
    // Set even when a hardware was skipped above. If that hardware later asks for its texture, the
    // getter finds none and makes the representation pending again.
    loaded = true;
    hard::bump_texture_generation();
}

// When no texture is returned, hasAlpha is not written, so the caller must set it beforehand.
hard::Texture* TextureSimpleRep::get_color_texture(hard::Hardware* hardware, bool& hasAlpha)
{
    TextureSimpleData* data = find_device_data(hardware);
    if (data && data->colour && data->colour->is_loaded()) {
        hasAlpha = m_has_alpha;
        return data->colour.get();
    }
    loaded = false;
    hard::bump_texture_generation();
    return nullptr;
}

hard::Texture* TextureSimpleRep::get_alpha_texture(hard::Hardware* hardware)
{
    // Having no companion is a normal state. Clearing the flag here would cause a pointless reload
    // after every call.
    if (!m_separate_alpha)
        return nullptr;
    TextureSimpleData* data = find_device_data(hardware);
    if (data && data->alpha && data->alpha->is_loaded())
        return data->alpha.get();
    loaded = false;
    hard::bump_texture_generation();
    return nullptr;
}

bool TextureSimpleRep::files_ready()
{
    return !m_loader || m_loader->is_ready();
}

int TextureSimpleRep::get_width(bool flag)
{
    // During a repeated read the answer is 0 as well, although m_width still holds the size from
    // the previous upload.
    if (m_loader && !m_loader->is_ready()) {
        if (flag) {
            loaded = false;
            hard::bump_texture_generation();
        }
        return 0;
    }
    return m_width;
}

int TextureSimpleRep::get_height(bool flag)
{
    if (m_loader && !m_loader->is_ready()) {
        if (flag) {
            loaded = false;
            hard::bump_texture_generation();
        }
        return 0;
    }
    return m_height;
}

void TextureSimpleRep::enable_alpha_map()
{
    m_keep_alpha_map = true;
    // After an upload the pixels are no longer at hand, so the map is built from the file. Before
    // it, the flag alone is enough, as load_internal then asks fill_texture for the map.
    if (loaded && !m_name.image.empty())
        m_alpha_map = std::make_unique<SimpleAlphaMap>(m_name.image);
}

// Works without enable_alpha_map too: the first call builds the map and later calls return the
// same one. The result is null only when there is no map and the path is empty.
SimpleAlphaMap* TextureSimpleRep::get_alpha_map()
{
    if (!m_alpha_map && !m_name.image.empty())
        m_alpha_map = std::make_unique<SimpleAlphaMap>(m_name.image);
    return m_alpha_map.get();
}

// ---------------------------------------------------------------------------

TextureSimple::TextureSimple(const TextureSimpleName& name) : Texture(Atom(), name.wrap), SharedBase(name)
{
    AddProperty(ImageName(), &m_image);
    m_image.ConnectPlain(this, &TextureSimple::on_image_changed);
}

// The property is registered and connected again because both calls take addresses belonging to
// this object, not to the source.
TextureSimple::TextureSimple(const TextureSimple& other) : WowPointable(), Texture(other), SharedBase(other)
{
    AddProperty(ImageName(), &m_image);
    m_image.ConnectPlain(this, &TextureSimple::on_image_changed);
}

TextureSimple::~TextureSimple() = default;

void TextureSimple::on_image_changed()
{
    const filesystem::String& path = m_image.Get();
    // Setting the same path text again must not rebind, which would also bump the generation for
    // nothing.
    if (IsBound() && GetName().image.str() == path.str())
        return;
    hard::bump_texture_generation(); // slots may name the old picture's textures
    Rebind(TextureSimpleName(path, get_wrap()));
}

void TextureSimple::get_color_texture(hard::Hardware* hardware, hard::TextureSlot& slot)
{
    Texture::get_color_texture(hardware, slot);
    bool hasAlpha = false;
    // An unbound handle yields an empty slot texture, with has_alpha false from the initial value
    // above.
    slot.texture = IsBound() ? GetRep().get_color_texture(hardware, hasAlpha) : nullptr;
    slot.has_alpha = hasAlpha;
}

std::unique_ptr<Texture> TextureSimple::clone() const
{
    return std::make_unique<TextureSimple>(*this);
}

hard::Texture* TextureSimple::get_alpha_texture(hard::Hardware* hardware)
{
    return IsBound() ? GetRep().get_alpha_texture(hardware) : nullptr;
}

} // namespace vexo::lib3d::material
