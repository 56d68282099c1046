// Device children: surfaces, textures with their memory copies and mipmap
// filtering, vertex and index buffers, vertex declarations.
#include "platform/d3d9/private/impl.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <cstring>

namespace platform::d3d9 {

namespace {

// Each row gives the byte size of a pixel, the GL storage and upload formats, and the swizzle used
// when sampling. X8R8G8B8 is stored with a real alpha channel that samples as one; A8 is stored in
// the red channel and samples as (0, 0, 0, red). The swizzle does not touch framebuffer reads, so
// Surface::ReadPixels sets the X8 byte itself.
const FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, GL_RGBA8, GL_BGRA, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}, true},
    {D3DFMT_X8R8G8B8, 4, GL_RGBA8, GL_BGRA, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, true},
    {D3DFMT_A8, 1, GL_R8, GL_RED, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, false},
};

// The longer side decides: 256 x 64 gives 9 levels (256, 128, ... 1) and 5 x 3 gives 3 (5, 2, 1).
// A size of 0 or 1 gives one level.
UINT FullChain(UINT width, UINT height)
{
    UINT levels = 1;
    UINT size = std::max(width, height);
    while (size > 1) {
        size >>= 1;
        ++levels;
    }
    return levels;
}

// A rectangle inside width x height, or the whole when rect is null; false
// for an empty or outside rectangle.
bool ClipLockRect(const RECT* rect, UINT width, UINT height, RECT& out)
{
    if (!rect) {
        out = RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
        return true;
    }
    // Right and bottom are exclusive, so they may equal the width and height. The sizes are cast
    // to LONG to keep the comparison signed; out is untouched on failure.
    if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<LONG>(width) ||
        rect->bottom > static_cast<LONG>(height) || rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    out = *rect;
    return true;
}

// Texture::LockRect records this, and UnlockRect then uses it to choose between deriving the
// smaller levels and only uploading the changed part.
bool IsWhole(const RECT& rect, UINT width, UINT height)
{
    return rect.left == 0 && rect.top == 0 && rect.right == static_cast<LONG>(width) &&
           rect.bottom == static_cast<LONG>(height);
}

// One level from the next larger one: the average of 2 x 2 texels (a side of
// one texel averages what it has), or the top-left texel.
void Downsample(const std::uint8_t* source, UINT sourceWidth, UINT sourceHeight, int sourcePitch,
                std::uint8_t* target, UINT width, UINT height, int pitch, int bytesPerPixel, bool point)
{
    for (UINT y = 0; y < height; ++y) {
        // Clamping to the last row or column keeps a side of one texel in bounds: both samples are
        // then the same texel, counted twice. With an odd side the last texel drops out: 5 columns
        // become 2, made from columns 0, 1 and 2, 3.
        UINT y0 = std::min(2 * y, sourceHeight - 1);
        UINT y1 = std::min(2 * y + 1, sourceHeight - 1);
        for (UINT x = 0; x < width; ++x) {
            UINT x0 = std::min(2 * x, sourceWidth - 1);
            UINT x1 = std::min(2 * x + 1, sourceWidth - 1);
            std::uint8_t* out = target + y * pitch + x * bytesPerPixel;
            const std::uint8_t* a = source + y0 * sourcePitch + x0 * bytesPerPixel;
            if (point) {
                std::memcpy(out, a, bytesPerPixel);
                continue;
            }
            const std::uint8_t* b = source + y0 * sourcePitch + x1 * bytesPerPixel;
            const std::uint8_t* c = source + y1 * sourcePitch + x0 * bytesPerPixel;
            const std::uint8_t* d = source + y1 * sourcePitch + x1 * bytesPerPixel;
            // Averaging byte by byte works because each channel of the formats in kFormats fills
            // one byte. The sum is an int and cannot overflow; adding 2 rounds to nearest, so 1,
            // 2, 2, 2 gives 9 / 4 = 2 and 0, 0, 1, 1 gives 1.
            for (int i = 0; i < bytesPerPixel; ++i)
                out[i] = static_cast<std::uint8_t>((a[i] + b[i] + c[i] + d[i] + 2) / 4);
        }
    }
}

} // namespace

// The first value is 1, so 0 can stand for "no content seen yet". The counter is shared by the
// whole process and atomic, so two callers on different threads cannot get the same number.
std::uint64_t NextContentSerial()
{
    static std::atomic<std::uint64_t> serial{0};
    return ++serial;
}

// Null means the format is not supported. The Surface code uses the result unchecked, so the
// format has to be tested before a Surface is created.
const FormatInfo* FindFormat(D3DFORMAT format)
{
    for (const FormatInfo& info : kFormats)
        if (info.format == format)
            return &info;
    return nullptr;
}

// D3DCOLOR packs alpha in the top byte, then red, green and blue; the result is in GL's order of
// red, green, blue, alpha. 0x80FF0000 becomes {1, 0, 0, 0.502}.
std::array<float, 4> ColorToFloats(D3DCOLOR color)
{
    return {((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
            ((color >> 24) & 0xFF) / 255.0f};
}

// ---------------------------------------------------------------------------
// Child

Child::Child(Device* device, bool defaultPool, bool holdsDevice)
    : device_(device), holdsDevice_(holdsDevice), defaultPool_(defaultPool)
{
    // Texture levels and back buffers pass false here: their references are forwarded to the
    // texture or the device, so a device reference of their own would be one too many.
    if (holdsDevice_)
        device_->AddRef();
    device_->ChildCreated(defaultPool_);
}

Child::~Child()
{
    // PublicRelease clears the flag when the last public reference goes, so this releases the
    // device only for a child destroyed without passing through there.
    if (holdsDevice_)
        device_->Release();
}

unsigned long Child::PublicAddRef()
{
    return ++publicRefs_;
}

// A child has two counts: public references held by the application and bind references held while
// it is in use by the device. It is destroyed when both are zero, whichever falls last. An
// application may thus release a texture that is still bound, and the later BindRelease ends it.
unsigned long Child::PublicRelease()
{
    if (publicRefs_ == 0)
        return 0;
    unsigned long refs = --publicRefs_;
    if (refs == 0) {
        if (defaultPool_)
            device_->DefaultPoolReleased();
        // Device and flag are taken out of the object first, because after Destroy no member may
        // be read. The device reference is dropped last: it may be the final one, and the child's
        // destructor still calls the device. It is dropped even when a bind keeps the child alive.
        Device* device = holdsDevice_ ? device_ : nullptr;
        holdsDevice_ = false;
        if (bindRefs_ == 0)
            Destroy();
        if (device)
            device->Release();
    }
    return refs;
}

void Child::BindRelease()
{
    // A surplus call with the count already at zero is ignored instead of wrapping round.
    if (bindRefs_ > 0 && --bindRefs_ == 0 && publicRefs_ == 0)
        Destroy();
}

// ---------------------------------------------------------------------------
// Surface

Surface::Surface(Device* device, Texture* parent, UINT level)
    : Child(device, false, false), kind_(Kind::TextureLevel), parent_(parent), level_(level),
      width_(parent->LevelWidth(level)), height_(parent->LevelHeight(level)), format_(parent->Info()->format),
      pool_(parent->pool_), usage_(parent->usage_)
{
}

Surface::Surface(Device* device, Kind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                 bool window)
    : Child(device, pool == D3DPOOL_DEFAULT && kind != Kind::BackBuffer, kind != Kind::BackBuffer),
      kind_(kind),
      width_(width),
      height_(height),
      format_(format),
      pool_(pool),
      usage_(usage),
      window_(window && kind == Kind::BackBuffer)
{
    const FormatInfo* info = FindFormat(format);
    // The kind decides the storage: an offscreen plain surface lives in memory only, a window back
    // buffer uses GL's default framebuffer, and the rest get a texture with one level. The format
    // must be one FindFormat knows.
    if (kind_ == Kind::OffscreenPlain) {
        // One spare row, as for texture levels, for callers that copy whole pitches from an inner
        // pixel: 4 x 4 at 4 bytes takes 4 * 5 * 4 = 80 bytes.
        memory_.assign(static_cast<std::size_t>(width) * (height + 1) * info->bytesPerPixel, 0);
        return;
    }
    if (window_)
        return;
    device_->MakeCurrent();
    gl.GenTextures(1, &texture_);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    device_->ForgetGlState();
    gl.TexImage2D(GL_TEXTURE_2D, 0, info->internalFormat, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                  0, info->uploadFormat, GL_UNSIGNED_BYTE, nullptr);
    // GL's defaults expect a full mipmap chain, and a texture with only level 0 would count as
    // incomplete when sampled.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

Surface::~Surface()
{
    // The device hears of it while the GL objects still exist, before FreeGl deletes them.
    device_->SurfaceGone(this);
    FreeGl();
}

void Surface::FreeGl()
{
    // Leaves early so that a surface without GL objects does not switch contexts. A texture level
    // has at most a framebuffer to free here; the texture attached to it belongs to the parent.
    if (!texture_ && !framebuffer_)
        return;
    device_->MakeCurrent();
    if (framebuffer_)
        gl.DeleteFramebuffers(1, &framebuffer_);
    if (texture_)
        gl.DeleteTextures(1, &texture_);
    device_->ForgetGlState();
    framebuffer_ = 0;
    texture_ = 0;
}

// A surface handed out by a texture shares the texture's count, so holding one level keeps the
// whole texture alive. A back buffer is counted by the device twice over: as a back buffer
// reference and as a reference to the device itself.
unsigned long Surface::AddRef()
{
    switch (kind_) {
    case Kind::TextureLevel:
        return parent_->AddRef();
    case Kind::BackBuffer:
        device_->BackBufferAddRef();
        return device_->AddRef();
    default:
        return PublicAddRef();
    }
}

unsigned long Surface::Release()
{
    switch (kind_) {
    case Kind::TextureLevel:
        return parent_->Release();
    case Kind::BackBuffer:
        // The mirror of AddRef. The back buffer count goes down first, since the device may not
        // outlive its own Release.
        device_->BackBufferRelease();
        return device_->Release();
    default:
        return PublicRelease();
    }
}

// Gives the Child whose counts keep this surface alive. For a back buffer there is none, so
// callers must expect null.
Child* Surface::Owner()
{
    switch (kind_) {
    case Kind::TextureLevel:
        return parent_;
    case Kind::BackBuffer:
        return nullptr;
    default:
        return this;
    }
}

HRESULT Surface::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and has to release it.
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    desc->Format = format_;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = width_;
    desc->Height = height_;
    return D3D_OK;
}

// Zero is GL's name for the window's framebuffer, so it is the right answer for a window back
// buffer, but it also comes back for a surface that is no render target. Other framebuffers are
// made at first use and kept until FreeGl.
GLuint Surface::Framebuffer()
{
    if (!IsRenderTarget() || window_)
        return 0;
    if (!framebuffer_) {
        device_->MakeCurrent();
        gl.GenFramebuffers(1, &framebuffer_);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        device_->ForgetGlState();
        // A level attaches its parent's texture at its own mipmap level, so drawing to the surface
        // changes the texture directly.
        GLuint texture = kind_ == Kind::TextureLevel ? parent_->GlTexture() : texture_;
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                                static_cast<GLint>(level_));
    }
    return framebuffer_;
}

// Fills target with the whole surface, top row first, as blue, green, red, alpha bytes. The pitch
// must be a multiple of the pixel size, because GL takes the row length in pixels: 256 bytes at 4
// each is 64. The target needs room for pitch * height bytes.
void Surface::ReadPixels(std::uint8_t* target, int pitch)
{
    const FormatInfo* info = FindFormat(format_);
    device_->MakeCurrent();
    device_->WaitForSurface(this);
    device_->CountReadBack();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer());
    gl.ReadBuffer(window_ ? GL_BACK : GL_COLOR_ATTACHMENT0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_PACK_ROW_LENGTH, pitch / info->bytesPerPixel);
    if (window_) {
        // The window's first row is its bottom one: row by row, turned over.
        for (UINT y = 0; y < height_; ++y)
            gl.ReadPixels(0, static_cast<GLint>(height_ - 1 - y), static_cast<GLsizei>(width_), 1, GL_BGRA,
                          GL_UNSIGNED_BYTE, target + static_cast<std::size_t>(y) * pitch);
    } else {
        gl.ReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA, GL_UNSIGNED_BYTE,
                      target);
    }
    // Pack state is global to the context, so a row length left set would skew later reads.
    gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    device_->ForgetGlState();
    // The stored alpha is whatever drawing left there, while the format has none; the fourth byte
    // is made opaque so that callers see a constant value.
    if (format_ == D3DFMT_X8R8G8B8)
        for (UINT y = 0; y < height_; ++y)
            for (UINT x = 0; x < width_; ++x)
                target[y * pitch + x * 4 + 3] = 0xFF;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked)
        return D3DERR_INVALIDCALL;
    // A texture with a memory copy keeps lock state per level, so locking through the surface and
    // through the texture must share it. The test does not change between lock and unlock, which
    // sends UnlockRect the same way.
    if (kind_ == Kind::TextureLevel && parent_->HasMemoryCopy())
        return parent_->LockRect(level_, locked, rect, flags);
    if (locked_)
        return D3DERR_INVALIDCALL;
    RECT area;
    if (!ClipLockRect(rect, width_, height_, area))
        return D3DERR_INVALIDCALL;
    const FormatInfo* info = FindFormat(format_);
    int pitch = static_cast<int>(width_) * info->bytesPerPixel;
    // The whole surface is read even for a small rectangle, since UnlockRect expects memory laid
    // out at full width.
    if (kind_ != Kind::OffscreenPlain) {
        // A render target: read back what was drawn (this waits for it).
        memory_.resize(static_cast<std::size_t>(pitch) * (height_ + 1));
        ReadPixels(memory_.data(), pitch);
    }
    locked_ = true;
    // Kept for UnlockRect, which writes back just this rectangle, and nothing after a read-only
    // lock.
    lockRect_ = area;
    lockFlags_ = flags;
    locked->Pitch = pitch;
    // Points at the rectangle's first pixel. In a surface 64 pixels wide with 4 bytes each, left 8
    // and top 2 give 2 * 256 + 8 * 4 = 544 bytes.
    locked->pBits = memory_.data() + area.top * pitch + area.left * info->bytesPerPixel;
    return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
    if (kind_ == Kind::TextureLevel && parent_->HasMemoryCopy())
        return parent_->UnlockRect(level_);
    if (!locked_)
        return D3DERR_INVALIDCALL;
    locked_ = false;
    // An offscreen plain surface matches neither branch: its memory is its content, so unlocking
    // has nothing to copy.
    if (window_ && !(lockFlags_ & D3DLOCK_READONLY)) {
        WriteWindowRect();
        device_->BackBufferWritten();
    } else if (kind_ != Kind::OffscreenPlain && !(lockFlags_ & D3DLOCK_READONLY)) {
        const FormatInfo* info = FindFormat(format_);
        device_->MakeCurrent();
        gl.BindTexture(GL_TEXTURE_2D, kind_ == Kind::TextureLevel ? parent_->GlTexture() : texture_);
        device_->ForgetGlState();
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The rectangle is narrower than the rows in memory, so GL must be told the full width to
        // find each next row. It is set back to 0 below, as other uploads would otherwise inherit
        // it.
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width_));
        const std::uint8_t* first =
            memory_.data() + (lockRect_.top * static_cast<LONG>(width_) + lockRect_.left) * info->bytesPerPixel;
        gl.TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level_), lockRect_.left, lockRect_.top,
                         lockRect_.right - lockRect_.left, lockRect_.bottom - lockRect_.top, info->uploadFormat,
                         GL_UNSIGNED_BYTE, first);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        if (kind_ == Kind::TextureLevel)
            parent_->ContentChanged();
        if (kind_ == Kind::BackBuffer)
            device_->BackBufferWritten();
    }
    return D3D_OK;
}

// The locked rectangle of the window's framebuffer written back: through a
// texture of its own, copied turned over.
void Surface::WriteWindowRect()
{
    const FormatInfo* info = FindFormat(format_);
    const GLsizei w = lockRect_.right - lockRect_.left;
    const GLsizei h = lockRect_.bottom - lockRect_.top;
    // An empty rectangle has nothing to write, so no GL objects are made for it.
    if (w <= 0 || h <= 0)
        return;
    device_->MakeCurrent();
    GLuint texture = 0;
    GLuint framebuffer = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(width_));
    gl.TexImage2D(GL_TEXTURE_2D, 0, info->internalFormat, w, h, 0, info->uploadFormat, GL_UNSIGNED_BYTE,
                  memory_.data() + (lockRect_.top * static_cast<LONG>(width_) + lockRect_.left) * info->bytesPerPixel);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.GenFramebuffers(1, &framebuffer);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit is clipped by the scissor test, so a scissor rectangle left from drawing would cut
    // off part of the copy.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // GL counts window rows from the bottom. With height 100 and a rectangle from 10 to 30, bottom
    // is 70 and the target runs from 90 down to 70; the swapped ends turn the image over, so its
    // first row lands on GL row 89, which is row 10 from the top.
    const GLint bottom = static_cast<GLint>(height_) - lockRect_.bottom;
    gl.BlitFramebuffer(0, 0, w, h, lockRect_.left, bottom + h, lockRect_.left + w, bottom, GL_COLOR_BUFFER_BIT,
                       GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteFramebuffers(1, &framebuffer);
    gl.DeleteTextures(1, &texture);
    device_->ForgetGlState();
}

// ---------------------------------------------------------------------------
// Texture

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo* format,
                 D3DPOOL pool)
    : Child(device, pool == D3DPOOL_DEFAULT), format_(format), pool_(pool), usage_(usage),
      hasMemory_(!(usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || (usage & D3DUSAGE_DYNAMIC)))
{
    UINT full = FullChain(width, height);
    // Zero asks for the full chain, and a larger request is cut to it: 16 x 16 with 10 levels gets
    // 5.
    UINT count = levels == 0 ? full : std::min(levels, full);
    levels_.resize(count);
    device_->MakeCurrent();
    gl.GenTextures(1, &texture_);
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    device_->ForgetGlState();
    // Rows are packed without padding. GL's default alignment of 4 would expect 8 bytes for an A8
    // row of 5 pixels.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> zeros;
    for (UINT i = 0; i < count; ++i) {
        Level& level = levels_[i];
        // The shorter side stops at one while the longer goes on: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
        level.width = std::max(1u, width >> i);
        level.height = std::max(1u, height >> i);
        level.pitch = static_cast<int>(level.width) * format_->bytesPerPixel;
        // A level with a memory copy starts as zeros on both sides (the copy
        // is made at the first lock). Clearing the device's level costs far
        // less than converting and uploading zeros, which a software
        // renderer does byte by byte.
        const bool clear = hasMemory_ && gl.ClearTexImage;
        // Zeros are uploaded only where GL offers no ClearTexImage. A texture without a memory
        // copy gets a null pointer, which leaves its first content undefined.
        if (hasMemory_ && !clear)
            zeros.assign(static_cast<std::size_t>(level.pitch) * level.height, 0);
        gl.TexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), format_->internalFormat, static_cast<GLsizei>(level.width),
                      static_cast<GLsizei>(level.height), 0, format_->uploadFormat, GL_UNSIGNED_BYTE,
                      hasMemory_ && !clear ? zeros.data() : nullptr);
        if (clear)
            gl.ClearTexImage(texture_, static_cast<GLint>(i), format_->uploadFormat, GL_UNSIGNED_BYTE, nullptr);
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Tells GL where a shortened chain ends; without it the missing levels would make the texture
    // incomplete for mipmapped sampling.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(count - 1));
    gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format_->swizzle);
    surfaces_.resize(count);
    device_->TextureMade(this);
}

Texture::~Texture()
{
    device_->TextureGone(this);
    // Takes back what HoldMemoryCopy added to the device's total. Levels whose copy was already
    // dropped count as zero.
    for (const Level& level : levels_)
        device_->CountTextureCopy(-static_cast<long long>(level.pixels.size()));
    // The level surfaces go first, while the texture and this object still exist: their
    // destructors call the device and delete framebuffers attached to the texture.
    surfaces_.clear();
    device_->MakeCurrent();
    if (texture_)
        gl.DeleteTextures(1, &texture_);
    device_->ForgetGlState();
}

HRESULT Texture::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (!desc || level >= levels_.size())
        return D3DERR_INVALIDCALL;
    desc->Format = format_->format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = levels_[level].width;
    desc->Height = levels_[level].height;
    return D3D_OK;
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (!surface || level >= levels_.size())
        return D3DERR_INVALIDCALL;
    // Made on first request and owned by the texture, so later calls return the same pointer. The
    // reference is taken on the texture because the surface's Release forwards there.
    if (!surfaces_[level])
        surfaces_[level].reset(new Surface(device_, this, level));
    AddRef();
    *surface = surfaces_[level].get();
    return D3D_OK;
}

// Makes the memory side of all levels present, since Filter reads one level and writes the next.
// While zeros_ is set nothing has been uploaded and zero-filled memory already matches GL;
// otherwise each level is read back, which can be slow.
void Texture::HoldMemoryCopy()
{
    if (memoryHeld_)
        return;
    if (!zeros_) {
        device_->MakeCurrent();
        gl.BindTexture(GL_TEXTURE_2D, texture_);
        device_->ForgetGlState();
        gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    }
    for (UINT i = 0; i < levels_.size(); ++i) {
        Level& level = levels_[i];
        // One row of slack: a copy of whole pitches from a locked rectangle's
        // first pixel may run past the level's last row by less than a row.
        level.pixels.assign(static_cast<std::size_t>(level.pitch) * (level.height + 1), 0);
        device_->CountTextureCopy(static_cast<long long>(level.pixels.size()));
        if (!zeros_) {
            gl.PixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(level.width));
            gl.GetTexImage(GL_TEXTURE_2D, static_cast<GLint>(i), format_->uploadFormat, GL_UNSIGNED_BYTE,
                           level.pixels.data());
        }
    }
    if (!zeros_)
        gl.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    memoryHeld_ = true;
}

// Gives the memory back for managed textures, whose content can be read again from GL. Other pools
// keep their copy once it is made.
void Texture::ReleaseMemoryCopy()
{
    if (!memoryHeld_ || pool_ != D3DPOOL_MANAGED)
        return;
    // A lock on any level blocks this, because the application still holds a pointer into that
    // level's pixels.
    for (const Level& level : levels_)
        if (level.locked)
            return;
    for (Level& level : levels_) {
        device_->CountTextureCopy(-static_cast<long long>(level.pixels.size()));
        // Swapping with an empty vector frees the storage; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap(level.pixels);
    }
    memoryHeld_ = false;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || level >= levels_.size() || !hasMemory_)
        return D3DERR_INVALIDCALL;
    Level& data = levels_[level];
    // Locks are tracked per level: a second lock on the same level fails, while different levels
    // may be locked together.
    if (data.locked)
        return D3DERR_INVALIDCALL;
    RECT area;
    if (!ClipLockRect(rect, data.width, data.height, area))
        return D3DERR_INVALIDCALL;
    // Comes after all checks, so a refused lock neither allocates nor reads back.
    HoldMemoryCopy();
    data.locked = true;
    data.lockRect = area;
    data.whole = IsWhole(area, data.width, data.height);
    data.lockFlags = flags;
    locked->Pitch = data.pitch;
    locked->pBits = data.pixels.data() + area.top * data.pitch + area.left * format_->bytesPerPixel;
    return D3D_OK;
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= levels_.size() || !levels_[level].locked)
        return D3DERR_INVALIDCALL;
    Level& data = levels_[level];
    // Cleared before ReleaseMemoryCopy runs, which would otherwise take this level for locked and
    // keep the copy.
    data.locked = false;
    if (data.lockFlags & D3DLOCK_READONLY) {
        ReleaseMemoryCopy();
        return D3D_OK;
    }
    Upload(level, data.lockRect);
    HRESULT result = D3D_OK;
    // A write to the whole level goes on to Filter for the smaller ones. A partial write leaves
    // them as they are and sets derivedFrom_ to -1, so that a later box filter call is not skipped
    // as already done.
    if (data.whole)
        result = Filter(level, false);
    else
        derivedFrom_ = -1;
    ReleaseMemoryCopy();
    return result;
}

// Sends one rectangle of a level from memory to GL. The memory copy must be held, since the source
// pointer is taken from it.
void Texture::Upload(UINT level, const RECT& rect)
{
    const Level& data = levels_[level];
    ContentChanged();
    // From now on GL's content may differ from zero, so HoldMemoryCopy has to read it back.
    zeros_ = false;
    device_->MakeCurrent();
    gl.BindTexture(GL_TEXTURE_2D, texture_);
    device_->ForgetGlState();
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(data.width));
    gl.TexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, format_->uploadFormat, GL_UNSIGNED_BYTE,
                     data.pixels.data() + rect.top * data.pitch + rect.left * format_->bytesPerPixel);
    gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Derives every level below source, each from the one just made: from 8 x 8 come 4 x 4, then 2 x
// 2, then 1 x 1. With source as the last level the loop does nothing and the call succeeds.
HRESULT Texture::Filter(UINT source, bool point)
{
    if (source >= levels_.size() || !hasMemory_)
        return D3DERR_INVALIDCALL;
    // derivedFrom_ names the level whose averaged chain is already in place, so a repeated request
    // costs nothing. Point filtering is not remembered and stores -1 below.
    if (!point && derivedFrom_ == static_cast<int>(source))
        return D3D_OK;
    // Only a copy made here is dropped at the end; one that was already held is left to the
    // caller, as in UnlockRect.
    const bool held = memoryHeld_;
    HoldMemoryCopy();
    for (UINT i = source + 1; i < levels_.size(); ++i) {
        const Level& from = levels_[i - 1];
        Level& to = levels_[i];
        Downsample(from.pixels.data(), from.width, from.height, from.pitch, to.pixels.data(), to.width, to.height,
                   to.pitch, format_->bytesPerPixel, point);
        Upload(i, RECT{0, 0, static_cast<LONG>(to.width), static_cast<LONG>(to.height)});
    }
    derivedFrom_ = point ? -1 : static_cast<int>(source);
    if (!held)
        ReleaseMemoryCopy();
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Buffers

Buffer::Buffer(UINT length, GLenum target) : target_(target), memory_(length, 0)
{
    // Needs a current GL context. The copy-write target is used because binding an index buffer to
    // its usual target would change the bound vertex array.
    gl.GenBuffers(1, &buffer_);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(length), memory_.data(), GL_DYNAMIC_DRAW);
}

// Separate from destruction because a Buffer knows no device: its owner must make the context
// current first.
void Buffer::FreeGl()
{
    if (buffer_)
        gl.DeleteBuffers(1, &buffer_);
    buffer_ = 0;
}

HRESULT Buffer::LockRange(UINT offset, UINT size, void** data, DWORD flags)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    UINT length = Length();
    // Size 0 means everything from offset to the end; an offset equal to the length gives a valid
    // empty range.
    if (size == 0 && offset <= length)
        size = length - offset;
    // Subtracting avoids a wrapping sum: offset 16 plus size 0xFFFFFFF8 would come out as 8 and
    // seem to fit.
    if (offset > length || size > length - offset)
        return D3DERR_INVALIDCALL;
    // Writable locks are merged into one range: 0..16 and 64..80 become 0..80. The gap is uploaded
    // too, which changes nothing because memory_ holds the full content.
    if (!(flags & D3DLOCK_READONLY) && size > 0) {
        if (!dirty_) {
            dirtyBegin_ = offset;
            dirtyEnd_ = offset + size;
        } else {
            dirtyBegin_ = std::min(dirtyBegin_, offset);
            dirtyEnd_ = std::max(dirtyEnd_, offset + size);
        }
        dirty_ = true;
    }
    ++locks_;
    *data = memory_.data() + offset;
    return D3D_OK;
}

HRESULT Buffer::UnlockRange(unsigned long long* uploaded)
{
    if (locks_ == 0)
        return D3DERR_INVALIDCALL;
    // Locks may overlap, so the upload waits for the last unlock; until then GL keeps the old
    // bytes. The byte count is added to the caller's total.
    if (--locks_ == 0 && dirty_) {
        if (uploaded)
            *uploaded += dirtyEnd_ - dirtyBegin_;
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
        gl.BufferSubData(GL_COPY_WRITE_BUFFER, dirtyBegin_, dirtyEnd_ - dirtyBegin_, memory_.data() + dirtyBegin_);
        dirty_ = false;
    }
    (void)target_;
    return D3D_OK;
}

// The comma expression makes the context current before buffer_ is constructed, as that
// constructor already calls GL. A call in the body would come too late.
template <class I, class D>
BufferResource<I, D>::BufferResource(Device* device, UINT length, DWORD usage, D3DPOOL pool, GLenum target)
    : Child(device, pool == D3DPOOL_DEFAULT), buffer_((device->MakeCurrent(), length), target), usage_(usage),
      pool_(pool)
{
}

template <class I, class D>
BufferResource<I, D>::~BufferResource()
{
    device_->MakeCurrent();
    buffer_.FreeGl();
    device_->ForgetGlState();
}

template <class I, class D>
HRESULT BufferResource<I, D>::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

// Touches only memory, so it needs no GL context; the work is left to Unlock.
template <class I, class D>
HRESULT BufferResource<I, D>::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    return buffer_.LockRange(offset, size, data, flags);
}

template <class I, class D>
HRESULT BufferResource<I, D>::Unlock()
{
    device_->MakeCurrent();
    unsigned long long uploaded = 0;
    const HRESULT result = buffer_.UnlockRange(&uploaded);
    device_->CountUpload(uploaded);
    // Skipped for read-only locks, failed unlocks and locks that are still nested, since no bytes
    // reached GL.
    if (uploaded > 0)
        Uploaded();
    return result;
}

template <class I, class D>
HRESULT BufferResource<I, D>::GetDesc(D* desc)
{
    if (!desc)
        return D3DERR_INVALIDCALL;
    // The derived class fills in the type and format fields; the ones common to both buffer kinds
    // follow here.
    Describe(*desc);
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Size = buffer_.Length();
    return D3D_OK;
}

// The template's members are defined in this source file, so both uses are instantiated here;
// other sources could not link to them otherwise.
template class BufferResource<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
template class BufferResource<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : BufferResource(device, length, usage, pool, GL_ARRAY_BUFFER), fvf_(fvf)
{
}

void VertexBuffer::Describe(D3DVERTEXBUFFER_DESC& desc) const
{
    desc.Format = D3DFMT_VERTEXDATA;
    desc.Type = D3DRTYPE_VERTEXBUFFER;
    desc.FVF = fvf_;
}

IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : BufferResource(device, length, usage, pool, GL_ELEMENT_ARRAY_BUFFER), format_(format)
{
}

void IndexBuffer::Describe(D3DINDEXBUFFER_DESC& desc) const
{
    desc.Format = format_;
    desc.Type = D3DRTYPE_INDEXBUFFER;
}

// Finds the smallest and largest index in a run, reading the memory copy rather than GL. Start and
// count are in indices, size is bytes per index: start 6 with size 2 begins at byte 12. The run
// must lie inside the buffer, as it is not checked here. A count of 0 gives low above high, with
// high at -1.
void IndexBuffer::IndexRange(UINT start, UINT count, UINT size, long long& low, long long& high)
{
    // Only the last run is remembered, which serves repeated draws of the same run.
    if (range_.valid && range_.start == start && range_.count == count && range_.size == size) {
        low = range_.low;
        high = range_.high;
        return;
    }
    const std::uint8_t* data = Data() + static_cast<std::size_t>(start) * size;
    low = std::numeric_limits<long long>::max();
    high = -1;
    for (UINT i = 0; i < count; ++i) {
        // A long long holds any 32-bit index, 0xFFFFFFFF included, and still leaves -1 free for
        // "none".
        long long index;
        if (size == 2) {
            std::uint16_t v;
            std::memcpy(&v, data + i * 2, 2);
            index = v;
        } else {
            std::uint32_t v;
            std::memcpy(&v, data + i * 4, 4);
            index = v;
        }
        low = std::min(low, index);
        high = std::max(high, index);
    }
    range_ = Range{true, start, count, size, low, high};
}

// ---------------------------------------------------------------------------
// Vertex declarations

VertexDeclaration::VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, bool holdsDevice)
    : Child(device, false, holdsDevice), elements_(std::move(elements))
{
}

HRESULT VertexDeclaration::GetDevice(IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

// Lists the element types that are supported; others, such as the half-float and packed 10-bit
// ones, are refused.
bool ValidElementType(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_SHORT4N:
        return true;
    default:
        return false;
    }
}

// Turns an FVF code into elements of stream 0 by adding them in the order FVF fixes for the data,
// each at the running offset. Position, normal and one two-float texture set land at 0, 12 and 24,
// 32 bytes in all. No end marker is added, and after a false return the list may be partly filled.
bool ElementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements)
{
    elements.clear();
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index, WORD size) {
        elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = static_cast<WORD>(offset + size);
    };
    // A code with no position bits passes and simply yields no position element.
    DWORD position = fvf & 0x400E;
    if (position == D3DFVF_XYZ)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0, 12);
    else if (position != 0)
        return false; // pre-transformed or blended positions
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0, 12);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0, 4);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0, 4);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1, 4);
    DWORD count = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but Direct3D has 8 sets.
    if (count > 8)
        return false;
    for (DWORD i = 0; i < count; ++i) {
        // Per set, two bits from bit 16: 0 two floats, 1 three, 2 four, 3 one.
        static const BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                       D3DDECLTYPE_FLOAT1};
        static const WORD kSizes[4] = {8, 12, 16, 4};
        // Set 0 uses bits 16 and 17, set 1 bits 18 and 19. With 1 in set 0's bits, the set takes
        // three floats and 12 bytes.
        DWORD code = (fvf >> (16 + 2 * i)) & 3;
        add(kTypes[code], D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i), kSizes[code]);
    }
    return true;
}

} // namespace platform::d3d9

// ---------------------------------------------------------------------------

HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY*, UINT sourceLevel, DWORD filter)
{
    using platform::d3d9::Texture;
    if (!texture || texture->GetType() != D3DRTYPE_TEXTURE)
        return D3DERR_INVALIDCALL;
    // The downcast relies on the type check above, and goes through IDirect3DTexture9, the
    // interface Texture implements.
    auto* impl = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(texture));
    if (sourceLevel == D3DX_DEFAULT)
        sourceLevel = 0;
    // D3DX_DEFAULT has all bits set, so it is tested before masking. The mask keeps the filter
    // kind and drops the option flags above it.
    DWORD kind = filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : (filter & 0xFF);
    switch (kind) {
    case D3DX_FILTER_NONE:
        // Nothing is filtered, but the level is still checked.
        return sourceLevel < impl->GetLevelCount() ? D3D_OK : D3DERR_INVALIDCALL;
    case D3DX_FILTER_POINT:
        return impl->Filter(sourceLevel, true);
    // These three share the 2 x 2 average.
    case D3DX_FILTER_LINEAR:
    case D3DX_FILTER_TRIANGLE:
    case D3DX_FILTER_BOX:
        return impl->Filter(sourceLevel, false);
    default:
        return D3DERR_INVALIDCALL;
    }
}
