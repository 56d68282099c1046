/*
 * Keeps pictures in Direct3D 9 textures, fills them through locked memory and binds them to the
 * stages of an effect; a render target wraps one such texture and opens scenes on it. Callers
 * number mipmap levels from the full picture size, while the device may store only the smaller
 * ones, so each access subtracts the skipped count first. Whole levels go through lock and unlock,
 * which also rebuilds the smaller levels; rectangles go through write_region, which does not.
 * After a device loss a plain texture stays empty, whereas a render target makes a new one when
 * its next scene starts.
 */
#include "vexo/lib3d/hard/directx8/texture.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/d3dx9.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/directx8/shader.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include "vexo/settings.h"

namespace vexo::lib3d::hard::directx8 {

namespace {

// Gives write_region the bytes of a row: 10 pixels of R5G6B5 take 20. Formats not listed count as
// 4 bytes, so a new format of another size needs its own case here.
int BytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    case D3DFMT_A8:
        return 1;
    default:
        return 4;
    }
}

// Levels to skip so that a side of `side` fits under `limit`: log2 of the
// ratio of the two powers of two.
int SkippedLevels(int side, int limit)
{
    int skipped = 0;
    // Zero or less means no limit. With a negative limit the loop would never end, since side
    // stops shrinking at 0.
    if (limit <= 0)
        return 0;
    // A side of 8192 under a limit of 2048 goes to 4096 and then 2048, which gives 2 skipped
    // levels.
    while (side > limit) {
        side /= 2;
        ++skipped;
    }
    return skipped;
}

} // namespace

// ---------------------------------------------------------------------------
// Texture.

Texture::Texture(Hardware* hardware, int levelCount, pictureformat::Format format, D3DFORMAT d3dFormat, int width,
                 int height, int sizeLimit, bool renderTarget)
    : hard::Texture(levelCount, format, width, height), Dependent(hardware), m_d3d_format(d3dFormat)
{
    const int larger = std::max(get_storage_width(), get_storage_height());
    m_skipped = SkippedLevels(larger, sizeLimit);
    // Both sides shrink by the same number of levels. The floor of 1 matters for narrow pictures:
    // 8192 x 2 with 2 skipped levels is stored as 2048 x 1.
    const UINT storedWidth = static_cast<UINT>(std::max(1, get_storage_width() >> m_skipped));
    const UINT storedHeight = static_cast<UINT>(std::max(1, get_storage_height() >> m_skipped));

    IDirect3DDevice9* device = hardware ? hardware->get_device() : nullptr;
    // Starts as a failure so that a missing hardware or device ends in the same exception as a
    // refused texture.
    HRESULT result = D3DERR_INVALIDCALL;
    if (device) {
        // A render target must live in the default pool, which does not survive a device reset.
        // Other textures use the managed pool, where they can be locked, and the level count 0
        // asks for the full mipmap chain.
        if (renderTarget)
            result = device->CreateTexture(storedWidth, storedHeight, static_cast<UINT>(std::max(0, levelCount)),
                                           D3DUSAGE_RENDERTARGET, d3dFormat, D3DPOOL_DEFAULT, m_texture.Put(), nullptr);
        else
            result = device->CreateTexture(storedWidth, storedHeight, 0, 0, d3dFormat, D3DPOOL_MANAGED, m_texture.Put(),
                                           nullptr);
    }
    if (FAILED(result) || !m_texture) {
        m_texture.Reset();
        throw Gluck("vexo::lib3d::hard::directx8::Texture::Texture", "create_internal_texture() failed");
    }
    // Replaces the count given to the base. With 2 skipped levels it becomes 3, so the last level
    // counted, level 2, is the first one the device stores.
    set_level_count(m_skipped + 1);
}

Texture::~Texture()
{
    release();
}

// Leaves an object that keeps its sizes but holds nothing: bind answers false, load and clear do
// nothing, and lock throws for a level that would be stored.
void Texture::release()
{
    m_texture.Reset();
    m_loaded = false;
    bump_texture_generation();
}

// Translates the caller's level to the stored one: with 2 skipped levels, level 3 is stored level
// 1. A level past the end of the chain fails in GetLevelDesc, and the outputs are then left alone.
bool Texture::level_size(int level, int& width, int& height) const
{
    if (!m_texture || level < m_skipped)
        return false;
    D3DSURFACE_DESC desc{};
    if (FAILED(m_texture->GetLevelDesc(static_cast<UINT>(level - m_skipped), &desc)))
        return false;
    width = static_cast<int>(desc.Width);
    height = static_cast<int>(desc.Height);
    return true;
}

// Null means a skipped level, with pitch left unset, and is no error; failing to lock a stored
// level throws. Each successful lock needs an unlock of the same level. Rows lie pitch bytes
// apart, which can be more than the pixels need.
void* Texture::lock(int level, int& pitch)
{
    if (level < m_skipped)
        return nullptr;
    D3DLOCKED_RECT locked{};
    if (!m_texture ||
        FAILED(m_texture->LockRect(static_cast<UINT>(level - m_skipped), &locked, nullptr, D3DLOCK_NOSYSLOCK)))
        throw Gluck("vexo::lib3d::hard::directx8::Texture::lock", "texture->LockRect() failed");
    pitch = locked.Pitch;
    return locked.pBits;
}

void Texture::unlock(int level)
{
    if (level < m_skipped || !m_texture)
        return;
    const UINT stored = static_cast<UINT>(level - m_skipped);
    m_texture->UnlockRect(stored);
    // Recomputes every smaller level from the one just written. Levels filled by hand must
    // therefore go from large to small, or the larger one overwrites them.
    D3DXFilterTexture(m_texture.Get(), nullptr, stored, D3DX_DEFAULT);
    m_loaded = true;
    bump_texture_generation();
}

void Texture::load(const void* data, std::size_t size, int level)
{
    int width = 0;
    int height = 0;
    // Leaves early for skipped levels and for a released texture, where lock would throw.
    if (!level_size(level, width, height))
        return;
    int pitch = 0;
    auto* bits = static_cast<std::uint8_t*>(lock(level, pitch));
    // Never more than the level holds.
    const std::size_t room = static_cast<std::size_t>(std::max(0, pitch)) * static_cast<std::size_t>(height);
    // Copies one block without looking at rows, so the data must already have the level's pitch.
    // Shorter data leaves the remaining bytes unwritten.
    if (bits && data)
        std::memcpy(bits, data, std::min(size, room));
    unlock(level);
}

void Texture::clear(int level)
{
    int width = 0;
    int height = 0;
    if (!level_size(level, width, height))
        return;
    int pitch = 0;
    auto* bits = static_cast<std::uint8_t*>(lock(level, pitch));
    // Only rows that hold content are cleared. For 600 content rows, a stored level of 1024 rows
    // clears 600 and one of 512 rows clears all 512.
    const int rows = std::min(get_content_height(), height);
    if (bits && rows > 0)
        std::memset(bits, 0, static_cast<std::size_t>(std::max(0, pitch)) * static_cast<std::size_t>(rows));
    unlock(level);
}

void Texture::write_region(const void* data, int level, int x, int y, int width, int height, const char* place)
{
    int levelWidth = 0;
    int levelHeight = 0;
    if (!level_size(level, levelWidth, levelHeight))
        return;
    // Only the part of the rectangle inside the level is written.
    if (x < 0 || y < 0 || x >= levelWidth || y >= levelHeight)
        return;
    // Cuts off the right and bottom overhang: at x 250 in a level 256 wide, a width of 20 becomes
    // 6. A negative x or y has already rejected the whole rectangle.
    width = std::min(width, levelWidth - x);
    height = std::min(height, levelHeight - y);
    if (width <= 0 || height <= 0)
        return;
    RECT rect{x, y, x + width, y + height};
    D3DLOCKED_RECT locked{};
    const UINT stored = static_cast<UINT>(level - m_skipped);
    if (FAILED(m_texture->LockRect(stored, &locked, &rect, D3DLOCK_NOSYSLOCK)))
        throw Gluck(place, "texture->LockRect() failed");
    // Uses the clipped width, so the copy stays inside the locked rectangle.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(BytesPerPixel(m_d3d_format));
    auto* target = static_cast<std::uint8_t*>(locked.pBits);
    const auto* source = static_cast<const std::uint8_t*>(data);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* line = target + static_cast<std::ptrdiff_t>(row) * locked.Pitch;
        // pBits points at the rectangle's own corner, and the source starts there too. Source rows
        // are read at the level's pitch, not at the width of the rectangle.
        if (source)
            std::memcpy(line, source + static_cast<std::ptrdiff_t>(row) * locked.Pitch, rowBytes);
        else
            std::memset(line, 0, rowBytes);
    }
    m_texture->UnlockRect(stored);
    m_loaded = true;
    bump_texture_generation();
}

void Texture::load_region(const void* data, int level, int x, int y, int width, int height)
{
    // Null has to stop here, because write_region takes it as the order to clear.
    if (!data)
        return;
    write_region(data, level, x, y, width, height, "vexo::lib3d::hard::directx8::Texture::load_region");
}

void Texture::clear_region(int level, int x, int y, int width, int height)
{
    write_region(nullptr, level, x, y, width, height, "vexo::lib3d::hard::directx8::Texture::clear_region");
}

// Sets the texture, and a matrix if one is listed, as effect parameters, but the sampler states
// directly on the device, with the stage as sampler index. False means nothing was set.
bool Texture::bind(hard::Shader* shader, int stage, bool filter, bool wrap)
{
    auto* ours = dynamic_cast<Shader*>(shader);
    if (!ours || stage < 0 || static_cast<std::size_t>(stage) >= ours->get_texture_names().size())
        return false;
    ID3DXEffect* effect = ours->get_effect();
    Hardware* hardware = get_hardware();
    if (!effect || !m_texture || !hardware || !hardware->get_device())
        return false;

    const auto& matrices = ours->get_texture_matrix_names();
    // Stages beyond the matrix list and names shorter than two characters get no matrix.
    if (static_cast<std::size_t>(stage) < matrices.size() && matrices[stage].size() >= 2) {
        D3DXMATRIX scale{};
        // The picture may fill only part of the storage. With a u fraction of 0.75, this matrix
        // maps a u of 1 to 0.75, the edge of the picture.
        scale._11 = get_u_fraction();
        scale._22 = get_v_fraction();
        scale._33 = 1.0f;
        scale._44 = 1.0f;
        effect->SetMatrix(matrices[stage].c_str(), &scale);
    }
    effect->SetTexture(ours->get_texture_names()[stage].c_str(), m_texture.Get());

    IDirect3DDevice9* device = hardware->get_device();
    const DWORD sampler = static_cast<DWORD>(stage);
    const DWORD address = wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSU, address);
    device->SetSamplerState(sampler, D3DSAMP_ADDRESSV, address);
    const Settings* settings = Settings::GetCurrent();
    // The ForceFiltration setting can switch smoothing on but not off.
    if (filter || (settings && settings->ForceFiltration)) {
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    } else {
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        // Without a mipmap filter, only the largest stored level is sampled.
        device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Render target.

namespace {
constexpr int kRenderTargetLimit = 2048;
}

RenderTarget::RenderTarget(Hardware* hardware, const Atom& name, int width, int height)
    : Dependent(hardware), TextureBase(1, pictureformat::BGRA, width, height), m_name(name)
{
    m_inner = std::make_unique<Texture>(hardware, 1, pictureformat::BGRA, D3DFMT_A8R8G8B8, width, height,
                                        kRenderTargetLimit, true);
    m_valid = true;
}

RenderTarget::~RenderTarget()
{
    // The hardware must drop its pointer to this target before the texture and the object go away.
    if (Hardware* hardware = get_hardware())
        hardware->remove_render_target(this);
    m_inner.reset();
}

// Clearing m_valid makes the next start_scene build a new texture; until then get_texture answers
// null.
void RenderTarget::release()
{
    m_valid = false;
    m_inner.reset();
}

// Answers true whatever the inner texture reports, and also when there is none.
bool RenderTarget::bind(hard::Shader* shader, int stage, bool filter, bool wrap)
{
    if (m_inner)
        m_inner->bind(shader, stage, filter, wrap);
    return true;
}

bool RenderTarget::start_scene(double left, double right, double top, double bottom)
{
    Hardware* hardware = get_hardware();
    IDirect3DDevice9* device = hardware ? hardware->get_device() : nullptr;
    if (!device)
        return false;
    // m_valid is set only once the texture exists, so m_inner can be used without a test below. If
    // making it throws, the flag stays false and the next call tries again.
    if (!m_valid) {
        m_inner.reset();
        m_inner = std::make_unique<Texture>(hardware, 1, pictureformat::BGRA, D3DFMT_A8R8G8B8, get_storage_width(),
                                            get_storage_height(), kRenderTargetLimit, true);
        m_valid = true;
    }
    ComHandle<IDirect3DSurface9> surface;
    IDirect3DTexture9* texture = m_inner->get_d3d_texture();
    if (!texture || FAILED(texture->GetSurfaceLevel(0, surface.Put())) || !surface)
        throw Gluck("vexo::lib3d::hard::directx8::RenderTarget::start_scene", "texture->GetSurfaceLevel() failed");
    device->SetRenderTarget(0, surface.Get());
    device->SetDepthStencilSurface(nullptr);
    // The device holds its own reference to the current target, so this one can go.
    surface.Reset();
    // After a true answer the scene is open and the caller has to end it. After false here, the
    // device already points at this target.
    if (FAILED(device->BeginScene()))
        return false;

    // Row 0 of the texture is the edge value -1.
    const double width = m_inner->get_content_width();
    const double height = m_inner->get_content_height();
    // Edges run from -1 to 1 over the content: at a width of 800, left -0.5 and right 0.5 become
    // 200 and 600. Fractions of a pixel are cut off.
    const int x0 = static_cast<int>((left + 1.0) * width * 0.5);
    const int x1 = static_cast<int>((right + 1.0) * width * 0.5);
    const int y0 = static_cast<int>((bottom + 1.0) * height * 0.5);
    const int y1 = static_cast<int>((top + 1.0) * height * 0.5);
    hardware->set_default_states(x0, x1, y0, y1);
    return true;
}

} // namespace vexo::lib3d::hard::directx8
