/*
 * Supplies the texture base class and the render-target texture, and moves picture pixels from a
 * loader into device textures. For pictures, mip_level_count decides how many frames form a
 * halving chain, the caller creates the device texture with that many levels, and fill_texture
 * locks each level in turn. WriteLevel then either copies the matching frame or averages frame 0
 * down. The loader is a stream with a current frame and row, so each pass resets it before reading
 * rows, and colour and alpha are read in separate passes.
 */
#include "vexo/lib3d/material/texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/material/alpha_map.h"
#include "vexo/pictureformat/loader.h"
#include "vexo/pictureformat/resource_loader.h"

namespace vexo::lib3d::material {

namespace {

// Built on first use, so textures created during static initialisation elsewhere still find a
// finished name.
const Atom& WrapName()
{
    static const Atom name("Wrap");
    return name;
}

// Level `level` of a picture made from frame 0 by averaging blocks of
// 2^level x 2^level pixels (the last column and row of blocks may be
// narrower). Rows are read and written in delivery order, so the smaller
// picture keeps the orientation of the frames. One row of frame 0 and one
// row of sums are kept at a time.
void DownscaleFrameZero(pictureformat::Loader& loader, bool alphaPart, int level, pictureformat::Format target,
                        std::uint8_t* bits, int pitch)
{
    const int width = loader.width(0);
    const int height = loader.height(0);
    // The limit of 30 keeps 1 << level within a positive int.
    if (width <= 0 || height <= 0 || level <= 0 || level > 30)
        return;
    const int factor = 1 << level;
    // Rounds up so that leftover pixels get a block of their own: width 5 at level 1 gives (5 + 1)
    // >> 1 = 3 columns, made from pixels 0-1, 2-3 and 4 alone.
    const int outWidth = (width + factor - 1) >> level;
    const int outHeight = (height + factor - 1) >> level;
    // Both working formats use one byte per channel, so the averaging can treat every byte alike;
    // other targets are converted afterwards.
    const pictureformat::Format source = alphaPart ? pictureformat::A8 : pictureformat::BGRA;
    const int channels = alphaPart ? 1 : 4;

    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * channels);
    // 32 bits hold the sum of a full 4096 x 4096 block of 255s, which is 4,278,190,080.
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(outWidth) * channels);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(outWidth));
    std::vector<std::uint8_t> averaged(static_cast<std::size_t>(outWidth) * channels);

    // Starts the delivery at the first row of frame 0 again, whatever was read for an earlier
    // level. From here each source row is fetched exactly once and in order.
    if (alphaPart)
        loader.reset_alpha(source, 0);
    else
        loader.reset(source, 0);
    for (int outRow = 0; outRow < outHeight; ++outRow) {
        std::fill(sums.begin(), sums.end(), 0u);
        std::fill(counts.begin(), counts.end(), 0u);
        // The last block takes only the rows that remain: height 5 with factor 2 gives 2, 2 and 1.
        // Asking for more would read past the frame.
        const int rows = std::min(factor, height - outRow * factor);
        for (int r = 0; r < rows; ++r) {
            // Bytes that the loader leaves unwritten count as zero instead of repeating the
            // previous row.
            std::fill(row.begin(), row.end(), std::uint8_t(0));
            if (alphaPart)
                loader.unpack_alpha_row(row.data());
            else
                loader.unpack_row(row.data());
            for (int x = 0; x < width; ++x) {
                const int column = x >> level;
                ++counts[static_cast<std::size_t>(column)];
                for (int c = 0; c < channels; ++c)
                    sums[static_cast<std::size_t>(column) * channels + c] += row[static_cast<std::size_t>(x) * channels + c];
            }
        }
        for (int column = 0; column < outWidth; ++column) {
            // Since the column count is rounded up, each column has at least one pixel; the
            // minimum of 1 only guards the division.
            const std::uint32_t count = std::max<std::uint32_t>(1u, counts[static_cast<std::size_t>(column)]);
            for (int c = 0; c < channels; ++c) {
                const std::uint32_t sum = sums[static_cast<std::size_t>(column) * channels + c];
                // Adding half the count rounds to nearest: 10, 11, 11, 11 sum to 43, and (43 + 2)
                // / 4 gives 11, where plain division would give 10.
                averaged[static_cast<std::size_t>(column) * channels + c] =
                    static_cast<std::uint8_t>((sum + count / 2) / count);
            }
        }
        std::uint8_t* line = bits + static_cast<std::ptrdiff_t>(outRow) * pitch;
        if (target == source)
            std::memcpy(line, averaged.data(), averaged.size());
        else
            pictureformat::ConvertRow(source, target, averaged.data(), line, outWidth);
    }
}

// Writes one locked level: frame `level` row by row when the picture has a
// frame of the halved size for it, else frame 0 scaled down.
void WriteLevel(pictureformat::Loader& loader, bool alphaPart, int level, int chain, pictureformat::Format format,
                std::uint8_t* bits, int pitch)
{
    // Level 0 takes this way regardless of the chain, because scaling down needs a level above 0.
    if (level == 0 || level < chain) {
        if (alphaPart)
            loader.reset_alpha(format, level);
        else
            loader.reset(format, level);
        const int rows = loader.height(level);
        for (int r = 0; r < rows; ++r) {
            // Lines are pitch bytes apart, which may be more than the pixels need. The cast widens
            // the product before it can overflow an int.
            std::uint8_t* line = bits + static_cast<std::ptrdiff_t>(r) * pitch;
            if (alphaPart)
                loader.unpack_alpha_row(line);
            else
                loader.unpack_row(line);
        }
        return;
    }
    DownscaleFrameZero(loader, alphaPart, level, format, bits, pitch);
}

// Gives null when the hardware is missing or not operational, or when creation fails. Only colour
// is filled; a separate alpha companion is ignored here.
std::unique_ptr<hard::Texture> CreateFromLoader(hard::Hardware* hardware, pictureformat::Loader& loader)
{
    if (!hardware || !hardware->is_operational())
        return nullptr;
    const int levels = mip_level_count(loader);
    std::unique_ptr<hard::Texture> texture =
        hardware->create_texture(levels, loader.format(), loader.width(0), loader.height(0));
    if (texture && !texture->is_loaded())
        fill_texture(loader, *texture, nullptr, nullptr);
    return texture;
}

} // namespace

// ---------------------------------------------------------------------------

Texture::Texture(const Atom& name, bool wrap) : m_name(name), m_wrap(wrap)
{
    AddProperty(WrapName(), &m_wrap);
}

// The copied wrap property is a new member at a new address, so it is registered again for this
// object.
Texture::Texture(const Texture& other) : WowPointable(), properties::PropertyContainer(other), m_name(other.m_name), m_wrap(other.m_wrap)
{
    AddProperty(WrapName(), &m_wrap);
}

Texture::~Texture() = default;

// Called on a derived object it still gives a plain Texture, keeping only the name and the current
// wrap value.
std::unique_ptr<Texture> Texture::clone_base() const
{
    return std::make_unique<Texture>(m_name, m_wrap.Get());
}

void Texture::get_color_texture(hard::Hardware*, hard::TextureSlot& slot)
{
    slot.wrap = m_wrap.Get();
}

// ---------------------------------------------------------------------------

bool TextureRenderTargetName::OnAttribute(xml::Provider&, const std::string& attribute, const std::string& value)
{
    if (attribute == "Name")
        return converter::Convert(value, name);
    if (attribute == "Wrap")
        return converter::ParseBool(value, wrap);
    return false;
}

TextureRenderTarget::TextureRenderTarget(const TextureRenderTargetName& target, const Atom& name)
    : Texture(name, target.wrap), m_target(target)
{
}

void TextureRenderTarget::get_color_texture(hard::Hardware* hardware, hard::TextureSlot& slot)
{
    if (!hardware) {
        slot.texture = nullptr;
        return;
    }
    // A directly given target wins over the name. The pointer is not owned and clones carry it
    // too, so the target must outlive them all.
    if (m_target.render_target)
        slot.texture = hardware->get_render_target_texture(m_target.render_target);
    else
        slot.texture = hardware->find_render_target(m_target.name);
}

std::unique_ptr<Texture> TextureRenderTarget::clone() const
{
    return std::make_unique<TextureRenderTarget>(*this);
}

// ---------------------------------------------------------------------------

int mip_level_count(const pictureformat::Loader& loader)
{
    const int frames = loader.frame_count();
    if (frames <= 0)
        return 0;
    const long long width = loader.width(0);
    const long long height = loader.height(0);
    // Frame 0 always counts. For sizes 256x128, 128x64, 64x32 and 60x30 the result is 3, as 60 <<
    // 3 is 480 and not 256. An animation with equal frames gives 1: 64 << 1 is 128, not 64. The
    // sizes are widened before the shift so that it cannot overflow, and the bound of 31 keeps the
    // highest level at 30.
    int i = 1;
    while (i < frames && i < 31 && (static_cast<long long>(loader.width(i)) << i) == width &&
           (static_cast<long long>(loader.height(i)) << i) == height)
        ++i;
    return i;
}

void fill_texture(pictureformat::Loader& loader, hard::Texture& colour, hard::Texture* alpha,
                  std::unique_ptr<SimpleAlphaMap>* alphaMapOut)
{
    const int chain = mip_level_count(loader);
    // An alpha texture without a companion in the loader is left unfilled, and the alpha map may
    // then come from the colour pixels.
    const bool separateAlpha = alpha && loader.has_alpha();
    // The device texture sets the number of levels, not the picture; levels at or beyond the chain
    // are scaled from frame 0.
    for (int i = 0; i < colour.get_level_count(); ++i) {
        int pitch = 0;
        auto* bits = static_cast<std::uint8_t*>(colour.lock(i, pitch));
        if (!bits)
            continue; // a level the device skipped
        const pictureformat::Format format = colour.get_picture_format();
        WriteLevel(loader, false, i, chain, format, bits, pitch);
        if (separateAlpha) {
            // The alpha texture has its own lock and pitch. If its level cannot be locked, the
            // colour level is still kept.
            int alphaPitch = 0;
            auto* alphaBits = static_cast<std::uint8_t*>(alpha->lock(i, alphaPitch));
            if (alphaBits) {
                WriteLevel(loader, true, i, chain, alpha->get_picture_format(), alphaBits, alphaPitch);
                alpha->unlock(i);
            }
        }
        // Must run before the unlock below, since bits points into the locked level. With a
        // companion the colour pixels do not carry the picture's alpha, so no map is made from
        // them.
        if (alphaMapOut && i == 0 && !separateAlpha)
            *alphaMapOut = std::make_unique<SimpleAlphaMap>(format, bits, loader.width(0), loader.height(0), pitch);
        colour.unlock(i);
    }
}

namespace TextureLoader {

std::unique_ptr<hard::Texture> CreateTextureFromFile(hard::Hardware* hardware, const filesystem::String& path)
{
    auto loader = std::make_unique<pictureformat::ResourceLoader>(path);
    // Blocks until the files are read; the validity check below needs the finished result.
    loader->wait();
    if (!loader->is_valid())
        throw GluckBadResource("vexo::lib3d::material::TextureLoader::CreateTextureFromFile", "pl is not valid", path);
    return CreateFromLoader(hardware, *loader);
}

std::unique_ptr<hard::Texture> CreateTextureFromMemory(hard::Hardware* hardware, const void* data, std::size_t size)
{
    auto loader = std::make_unique<pictureformat::MemoryLoader>(static_cast<const std::uint8_t*>(data), size);
    // Checked before the hardware is looked at, so bad bytes throw even when no texture could be
    // made anyway.
    if (!loader->is_valid())
        throw GluckBadResource("vexo::lib3d::material::TextureLoader::CreateTextureFromMemory", "pl is not valid",
                               filesystem::String());
    return CreateFromLoader(hardware, *loader);
}

} // namespace TextureLoader

} // namespace vexo::lib3d::material
