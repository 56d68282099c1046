#pragma once
// Implementation classes of the Direct3D 9 layer. Internal to platform/d3d9:
// includes SDL and OpenGL.
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3dx9.h"
#include "platform/d3d9/private/effect_source.h"
#include "platform/d3d9/private/frame_hash.h"
#include "platform/d3d9/private/gl_api.h"
#include "platform/d3d9/test_hooks.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform::d3d9 {

// Drops one reference of a counted object; the object deletes itself with its
// last one. Classes with private destructors befriend it.
template <class T>
unsigned long ReleaseReference(T* self, unsigned long& refs)
{
    if (refs == 0)
        return 0;
    const unsigned long left = --refs;
    if (left == 0)
        delete self;
    return left;
}

class Device;
class Effect;

// ---------------------------------------------------------------------------
// Formats.

struct FormatInfo {
    D3DFORMAT format;
    int bytesPerPixel;
    GLenum internalFormat;
    GLenum uploadFormat;
    GLint swizzle[4];
    bool renderTarget;
};

// Null for a format this layer does not store.
const FormatInfo* FindFormat(D3DFORMAT format);

// What the OpenGL driver offers; found once per process with a hidden window.
struct AdapterInfo {
    bool usable = false;
    // Why not usable: one line (Direct3DFailureText).
    std::string failure;
    std::string renderer;
    std::string version;
    int maxTextureSize = 0;
    float maxPointSize = 1.0f;
};
const AdapterInfo& GetAdapterInfo();
// Keeps why the last Direct3DCreate9 or CreateDevice failed (empty: it did not).
void SetFailure(std::string text);
void FillCaps(UINT adapter, D3DCAPS9* caps);

// SDL's video subsystem, started once by the window layer.
bool EnsureVideo();
// The SDL window of a live window made with OpenGL, held for a device's
// OpenGL context until ReleaseDeviceWindow: the window layer keeps it while
// held, also after DestroyWindow, so that the context can be made current
// until the device's last object is released. Null (no hold) for any other
// window.
SDL_Window* HoldDeviceWindow(HWND window);
void ReleaseDeviceWindow(SDL_Window* window);
// How many times the window system has lost what a window showed (uncovered,
// shown again, resized, moved): a frame presented before the count last
// changed may no longer be on the screen.
unsigned long WindowContentsLost();
// Whether the window has that size on the display now (what the OpenGL
// driver draws into): a size asked for is the window's at once for the
// window layer, while the window manager may not have given it yet (a
// window made fullscreen). True where the display cannot tell.
bool WindowHasSize(SDL_Window* window, int width, int height);

// ---------------------------------------------------------------------------
// Reference counting of device children: the public (COM) count, plus the
// references the device holds while the object is bound. The object lives
// while either count is above zero; while the public count is, it keeps its
// device alive.
class Child {
public:
    // holdsDevice false: an object of the device's own (a texture's level,
    // the back buffer, a declaration made for SetFVF) that does not keep it alive.
    Child(Device* device, bool defaultPool, bool holdsDevice = true);
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    unsigned long PublicAddRef();
    unsigned long PublicRelease();
    void BindAddRef() { ++bindRefs_; }
    void BindRelease();
    Device* GetDeviceImpl() const { return device_; }

protected:
    virtual ~Child();
    // Deletes the object (the most derived destructor frees GL objects).
    void Destroy() { delete this; }

    Device* device_;

private:
    unsigned long publicRefs_ = 1;
    unsigned long bindRefs_ = 0;
    bool holdsDevice_ = true;
    bool defaultPool_ = false;
};

// ---------------------------------------------------------------------------
// Surfaces.

class Texture;

class Surface final : public IDirect3DSurface9, public Child {
public:
    enum class Kind { TextureLevel, RenderTarget, OffscreenPlain, BackBuffer };

    // A level of a texture: shares the texture's reference count.
    Surface(Device* device, Texture* parent, UINT level);
    // A stand-alone surface (render target, off-screen plain, back buffer;
    // a back buffer with `window` set has no texture of its own: it is the
    // window's framebuffer).
    Surface(Device* device, Kind kind, UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
            bool window = false);

    unsigned long AddRef() override;
    unsigned long Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    Kind GetKind() const { return kind_; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }
    D3DFORMAT Format() const { return format_; }
    bool IsRenderTarget() const { return (usage_ & D3DUSAGE_RENDERTARGET) != 0; }
    // The framebuffer that draws into this surface (render targets only); 0
    // for a back buffer that is the window's own framebuffer.
    GLuint Framebuffer();
    // A back buffer drawn straight into the window's framebuffer, whose
    // first row is its bottom one (every other surface stores its top row
    // first).
    bool IsWindow() const { return window_; }
    // Reads the surface's pixels (top row first, Direct3D byte order) into
    // target with the given pitch.
    void ReadPixels(std::uint8_t* target, int pitch);
    // The object whose counts a binding of this surface holds.
    Child* Owner();
    // Releases a stand-alone surface's GL objects (device teardown).
    void FreeGl();
    // The texture this surface is a level of, or null.
    Texture* ParentTexture() const { return kind_ == Kind::TextureLevel ? parent_ : nullptr; }
    // The scene that last drew into the surface (0: none ended since).
    unsigned long drawnScene_ = 0;
    // Drawn into since the current scene began.
    bool drawnInScene_ = false;

    ~Surface() override;

private:
    void WriteWindowRect();

    Kind kind_;
    Texture* parent_ = nullptr;
    UINT level_ = 0;
    UINT width_ = 0;
    UINT height_ = 0;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
    D3DPOOL pool_ = D3DPOOL_DEFAULT;
    DWORD usage_ = 0;
    GLuint texture_ = 0;   // own texture of a stand-alone render target
    GLuint framebuffer_ = 0;
    bool window_ = false;
    std::vector<std::uint8_t> memory_; // pixels of a plain surface, or a lock's copy
    bool locked_ = false;
    RECT lockRect_{};
    DWORD lockFlags_ = 0;

    friend class Texture;
    friend class Device;
};

// ---------------------------------------------------------------------------
// Textures.

class Texture final : public IDirect3DTexture9, public Child {
public:
    Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo* format,
            D3DPOOL pool);

    unsigned long AddRef() override { return PublicAddRef(); }
    unsigned long Release() override { return PublicRelease(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    GLuint GlTexture() const { return texture_; }
    const FormatInfo* Info() const { return format_; }
    DWORD Usage() const { return usage_; }
    // Whether the texture is locked through a copy of its levels in memory
    // (every texture but render targets and those of the default pool that
    // are not dynamic).
    bool HasMemoryCopy() const { return hasMemory_; }
    // Whether that copy is held now: a managed texture lets it go once what
    // was written is uploaded (the device holds the pixels; there is no
    // device memory to restore here), and reads it back from the device at
    // its next lock.
    bool HoldsMemoryCopy() const { return memoryHeld_; }
    UINT LevelWidth(UINT level) const { return levels_[level].width; }
    UINT LevelHeight(UINT level) const { return levels_[level].height; }
    // Rebuilds the levels below source from it (box or point filter) and uploads them.
    HRESULT Filter(UINT source, bool point);
    // The serial of the pixels the texture holds (NextContentSerial), new
    // with each upload and each draw into one of its levels.
    std::uint64_t ContentSerial() const { return contentSerial_; }
    void ContentChanged() { contentSerial_ = NextContentSerial(); }

    ~Texture() override;

private:
    struct Level {
        UINT width = 0;
        UINT height = 0;
        int pitch = 0;
        std::vector<std::uint8_t> pixels;
        bool locked = false;
        RECT lockRect{};
        bool whole = false;
        DWORD lockFlags = 0;
    };
    void Upload(UINT level, const RECT& rect);
    // The copy of every level in memory: read back from the device, or
    // zeros while nothing was uploaded since the texture was made.
    void HoldMemoryCopy();
    // Lets the copy go (managed textures with no level locked).
    void ReleaseMemoryCopy();

    const FormatInfo* format_;
    D3DPOOL pool_;
    DWORD usage_;
    bool hasMemory_;
    bool memoryHeld_ = false;
    // Nothing uploaded since the texture was made: its levels are zeros.
    bool zeros_ = true;
    GLuint texture_ = 0;
    std::vector<Level> levels_;
    std::vector<std::unique_ptr<Surface>> surfaces_;
    int derivedFrom_ = -1; // the levels below this one were filtered from it, unchanged since
    std::uint64_t contentSerial_ = NextContentSerial();

    friend class Surface;
};

// ---------------------------------------------------------------------------
// Buffers and declarations.

class Buffer {
public:
    Buffer(UINT length, GLenum target);
    HRESULT LockRange(UINT offset, UINT size, void** data, DWORD flags);
    // uploaded (when set) receives the bytes handed to GL.
    HRESULT UnlockRange(unsigned long long* uploaded = nullptr);
    GLuint GlBuffer() const { return buffer_; }
    UINT Length() const { return static_cast<UINT>(memory_.size()); }
    const std::uint8_t* Data() const { return memory_.data(); }
    void FreeGl();

private:
    GLenum target_;
    GLuint buffer_ = 0;
    std::vector<std::uint8_t> memory_;
    int locks_ = 0;
    UINT dirtyBegin_ = 0;
    UINT dirtyEnd_ = 0;
    bool dirty_ = false;
};

// The part the vertex and index buffers share: GL memory behind the
// interface I, described in a D (the fields both descriptions have; the
// buffer fills in its own with Describe).
template <class I, class D>
class BufferResource : public I, public Child {
public:
    unsigned long AddRef() override { return PublicAddRef(); }
    unsigned long Release() override { return PublicRelease(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D* desc) override;
    GLuint GlBuffer() const { return buffer_.GlBuffer(); }
    UINT Length() const { return buffer_.Length(); }
    // The buffer's bytes as the draws read them.
    const std::uint8_t* Bytes() const { return buffer_.Data(); }

protected:
    BufferResource(Device* device, UINT length, DWORD usage, D3DPOOL pool, GLenum target);
    ~BufferResource() override;
    // Format, Type and the fields of this kind of buffer.
    virtual void Describe(D& desc) const = 0;
    // After an unlock that handed bytes to GL.
    virtual void Uploaded() {}

    Buffer buffer_;

private:
    DWORD usage_;
    D3DPOOL pool_;
};

class VertexBuffer final : public BufferResource<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC> {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }

private:
    void Describe(D3DVERTEXBUFFER_DESC& desc) const override;

    DWORD fvf_;
};

class IndexBuffer final : public BufferResource<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC> {
public:
    IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    const std::uint8_t* Data() const { return buffer_.Data(); }
    D3DFORMAT Format() const { return format_; }
    // The lowest and highest of count indices from start (of size bytes each);
    // the last range asked for is kept until the buffer is written again.
    void IndexRange(UINT start, UINT count, UINT size, long long& low, long long& high);

private:
    void Describe(D3DINDEXBUFFER_DESC& desc) const override;
    void Uploaded() override { range_.valid = false; }

    struct Range {
        bool valid = false;
        UINT start = 0;
        UINT count = 0;
        UINT size = 0;
        long long low = 0;
        long long high = 0;
    };
    Range range_;
    D3DFORMAT format_;
};

class VertexDeclaration final : public IDirect3DVertexDeclaration9, public Child {
public:
    // holdsDevice false for the declarations the device makes for SetFVF.
    VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements, bool holdsDevice = true);
    unsigned long AddRef() override { return PublicAddRef(); }
    unsigned long Release() override { return PublicRelease(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    const std::vector<D3DVERTEXELEMENT9>& Elements() const { return elements_; }

private:
    std::vector<D3DVERTEXELEMENT9> elements_;
};

// Declaration elements of a flexible vertex format; false for formats this
// layer does not read (pre-transformed positions, blend weights).
bool ElementsFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements);
bool ValidElementType(BYTE type);

// ---------------------------------------------------------------------------
// A linked GL program with the uniforms every program of this layer has.

struct Program {
    GLuint id = 0;
    GLint posFixup = -1;   // vec4: pixel-centre offset (x, y), y sign, depth remap flag
    GLint alphaFunc = -1;  // int: D3DCMPFUNC of the alpha test (ALWAYS when off)
    GLint alphaRef = -1;   // float: reference 0..255
    // The values those uniforms hold (a program keeps its uniforms), so
    // that unchanged ones are not set again.
    bool uniformsKnown = false;
    std::array<float, 4> fixupValue{};
    GLint alphaFuncValue = 0;
    float alphaRefValue = 0.0f;
};

// Compiles and links the two stages; on failure messages receives the log.
bool BuildProgram(const std::string& vertex, const std::string& fragment, Program& program,
                  std::string& messages);

// The fixed prelude and closing code of the two stages: effect_source.h.

// ---------------------------------------------------------------------------
// The Direct3D object.

class Direct3D final : public IDirect3D9 {
public:
    Direct3D() = default;
    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;

private:
    ~Direct3D() override;
    template <class T>
    friend unsigned long ReleaseReference(T* self, unsigned long& refs);
    std::vector<D3DDISPLAYMODE> Modes(UINT adapter);
    unsigned long refs_ = 1;
};

// ---------------------------------------------------------------------------
// The device.

class Device final : public IDirect3DDevice9 {
public:
    // Takes over the hold on the window (HoldDeviceWindow) and the context
    // made on it; both go with the device, the context first.
    Device(Direct3D* direct3d, SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& parameters);

    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT GetDirect3D(IDirect3D9** direct3d) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                    const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, IDirect3DSurface9** surface) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                               HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                               HANDLE* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;

    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT vertexStride) override;

    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;

    HRESULT SetMaximumFrameLatency(UINT maxLatency) override;
    HRESULT GetMaximumFrameLatency(UINT* maxLatency) override;

    // Internal.
    void MakeCurrent();
    void ChildCreated(bool defaultPool);
    void DefaultPoolReleased() { --defaultPoolCount_; }
    void BackBufferAddRef() { ++backBufferRefs_; }
    void BackBufferRelease() { --backBufferRefs_; }
    int MaxTextureSize() const;
    bool IsLost() const { return lost_ != LostState::None; }
    // Test hook: clearing, drawing and presenting do nothing.
    void SetDrawingSkipped(bool skipped) { drawingSkipped_ = skipped; }

    // Frames that change nothing (platform/d3d9/frame_check.h).
    bool FrameCheckDue() const { return presentsAlike_; }
    void BeginFrameCheck();
    bool EndFrameCheck();
    // The back buffer's pixels were written other than by a clear or a
    // draw: the frame's fingerprint does not tell what the window shows.
    void BackBufferWritten() { frameUncertain_ = true; }

    // Effects: the pass whose program draws, and the sampler objects that
    // carry the device's sampler states.
    void SetActivePass(Effect* effect) { activePass_ = effect; }
    Effect* ActivePass() const { return activePass_; }
    GLuint Sampler(DWORD index) { return UpdatedSampler(index); }
    std::array<float, 4> PositionFixup() const;
    bool ClipControl() const { return gl.ClipControl != nullptr; }

    // GL bindings made through the device: counted, and skipped when they
    // change nothing.
    void UseProgram(GLuint program);
    void BindTexture(GLuint unit, GLuint texture);
    void BindSampler(GLuint unit, GLuint sampler);
    // After GL calls made around the device's record of GL's state
    // (uploads, blits, object deletion): the record is dropped and the next
    // draw sets everything again.
    void ForgetGlState();
    // False while the record is switched off: uniforms are set every draw.
    static bool CacheUniforms();
    void CountUpload(unsigned long long bytes) { counters_.bufferBytes += bytes; }
    // Bytes of textures' levels held in memory for locking, beside the device's.
    void CountTextureCopy(long long bytes) { textureCopyBytes_ += bytes; }
    unsigned long long TextureCopyBytes() const { return static_cast<unsigned long long>(textureCopyBytes_); }
    // The live textures (for the test hooks).
    void TextureMade(Texture* texture) { liveTextures_.insert(texture); }
    void TextureGone(Texture* texture) { liveTextures_.erase(texture); }
    const std::set<Texture*>& LiveTextures() const { return liveTextures_; }
    // Scene fences: a surface drawn into is ended with the scene's fence; a
    // read-back first waits for that fence (only for it: later work goes on).
    void SurfaceDrawn(Surface* surface);
    void WaitForSurface(Surface* surface);
    void SurfaceGone(Surface* surface);
    unsigned UnfinishedScenes();
    unsigned long EndedScenes() const { return sceneSerial_; }
    // Presented frames whose fence has not signalled yet.
    unsigned UnfinishedFrames();
    void CountReadBack() { ++counters_.readBacks; }

    // Test hooks.
    void Lose(unsigned lostAnswers);
    unsigned long DrawCalls() const { return counters_.draws; }
    void ResetDrawCalls() { counters_.draws = 0; }
    const platform::d3d9_test::DeviceCounters& Counters() const { return counters_; }
    void ResetCounters() { counters_ = {}; }
    unsigned DefaultPoolCount() const { return defaultPoolCount_; }

private:
    enum class LostState { None, Lost, NotReset };
    static constexpr DWORD kSamplers = 16;
    static constexpr DWORD kStages = 8;
    static constexpr DWORD kStreams = 4;

    struct Stream {
        VertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };

    ~Device() override;
    template <class T>
    friend unsigned long ReleaseReference(T* self, unsigned long& refs);
    void SetDefaultStates();
    void UnbindAll();
    void CreateBackBuffer();
    bool WindowCanBeBackBuffer();
    void ApplyPresentInterval();
    void BindTarget();
    // The GL rectangle (x, y from the framebuffer's first row) of a
    // Direct3D one (top, bottom from the target's top row).
    void TargetRect(LONG left, LONG top, LONG right, LONG bottom, GLint out[4]) const;
    void ApplyRenderStates();
    GLuint UpdatedSampler(DWORD index);
    bool PrepareProgram();
    bool BindAttributes(GLuint upBuffer, UINT upStride, long long first, long long last);
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* upData, UINT upStride, bool indexed,
                 int baseVertex, UINT start);
    const D3DMATRIX& TransformRef(D3DTRANSFORMSTATETYPE state);
    // What a clear or a draw adds to the frame's fingerprint; into another
    // target than the back buffer, only that the target's pixels change.
    void NoteClear(DWORD count, const D3DRECT* rects, D3DCOLOR color);
    void NoteDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* upData, UINT upStride, bool indexed,
                  int baseVertex, UINT start, UINT count, UINT indexSize, long long first, long long last);
    // Whether the current target is the back buffer; when not, notes that
    // the target's pixels change.
    bool TargetIsBackBuffer();
    // A frame begins: its fingerprint starts afresh.
    void StartFrameFingerprint();
    // The frame went to the window (shown false: it did not, as when drawing is skipped).
    void FramePresented(bool shown);
    // After a present: the frame's fence, and the wait for the frames beyond
    // the latency.
    void PaceFrames();
    // Makes the driver's buffer of the window take the window's size, once
    // the window has it on the display; false while it has not (device.cpp).
    bool TakeWindowSize();

    unsigned long refs_ = 1;
    Direct3D* direct3d_;
    SDL_Window* window_;
    Uint32 windowId_;
    SDL_GLContext context_;
    D3DPRESENT_PARAMETERS parameters_;

    LostState lost_ = LostState::None;
    unsigned lostAnswers_ = 0;
    bool drawingSkipped_ = false;
    platform::d3d9_test::DeviceCounters counters_;
    // The fingerprint of the frame since the last present (or since a check
    // began), whether it drew into the back buffer, and whether anything
    // changed the back buffer that the fingerprint does not cover.
    FrameHash frameHash_;
    bool frameDrawn_ = false;
    bool frameUncertain_ = false;
    // The render and sampler states the frame's last draw added.
    bool frameStatesKnown_ = false;
    std::array<DWORD, 256> frameRenderStates_{};
    std::array<std::array<DWORD, 14>, 16> frameSamplerStates_{};
    // A frame is being checked: clears, draws and presents reach nothing.
    bool checking_ = false;
    // What the window shows: the fingerprint of the last frame presented
    // (known false: none that tells), the window system's count of lost
    // window contents then, and whether that frame equalled the one before.
    bool shownKnown_ = false;
    std::uint64_t shownHash_ = 0;
    unsigned long shownExposures_ = 0;
    bool presentsAlike_ = false;
    // The window had not its size on the display when the back buffer was
    // made: frames are held back until it has.
    bool sizePending_ = false;
    // The window's size when the driver's buffer of the window last took it.
    int bufferWidth_ = 0;
    int bufferHeight_ = 0;
    // What GL holds, so that calls that change nothing are skipped; ~0u
    // (and a false flag) is unknown.
    static constexpr GLuint kUnknown = ~0u;
    struct Attribute {
        GLuint buffer = kUnknown;
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        std::uintptr_t offset = 0;
        bool operator==(const Attribute&) const = default;
    };
    struct GlCache {
        GLuint program = kUnknown;
        GLuint activeUnit = kUnknown;
        std::array<GLuint, kSamplers> textures;
        std::array<GLuint, kSamplers> samplers;
        GLuint framebuffer = kUnknown;
        GLuint arrayBuffer = kUnknown;
        GLuint elementBuffer = kUnknown;
        bool vertexArray = false;
        std::array<Attribute, 16> attributes{};
        bool viewportKnown = false;
        std::array<GLint, 4> viewport{};
        float depthMin = 0.0f;
        float depthMax = 0.0f;
        int blend = -1;
        std::array<GLenum, 4> blendFunc{};
        std::array<GLenum, 2> blendEquation{};
        std::array<float, 4> blendColor{};
        bool blendKnown = false;
        int cull = -1;
        GLenum frontFace = 0;
        int colorMask = -1;
        int scissor = -1;
        bool scissorRectKnown = false;
        std::array<GLint, 4> scissorRect{};
        GLenum polygonMode = 0;
        float pointSize = -1.0f;
        bool clearColorKnown = false;
        std::array<float, 4> clearColor{};
        // The fixed-function program's own uniforms.
        bool ffKnown = false;
        D3DMATRIX ffWorldViewProj{};
        std::array<GLint, 6> ffStage{};
        std::array<float, 4> ffTextureFactor{};
        GLint ffUseTexture = 0;
        GlCache()
        {
            textures.fill(kUnknown);
            samplers.fill(kUnknown);
        }
    };
    GlCache cache_;
    bool attributesKnown_ = false;
    void SetEnabled(GLenum capability, int& known, bool on);
    void SetColorMask(DWORD mask);
    void SetScissorRect(const GLint area[4]);
    void BindArrayBuffer(GLuint buffer);
    // The program, textures and framebuffer last made current (for the
    // counters, which count changes whether or not the cache knew them).
    GLuint lastProgram_ = 0;
    std::array<GLuint, kSamplers> lastTextures_{};
    GLuint lastFramebuffer_ = 0;
    // Fences of ended scenes, oldest first, by scene number.
    std::vector<std::pair<unsigned long, GLsync>> sceneFences_;
    unsigned long sceneSerial_ = 0;
    std::vector<Surface*> drawnSurfaces_;
    void RetireFences(unsigned long upTo, bool wait);
    // Fences of the presented frames the renderer may still be drawing,
    // oldest first, and how many it may be.
    static constexpr UINT kDefaultFrameLatency = 3;
    static constexpr UINT kMaxFrameLatency = 16;
    std::deque<GLsync> frameFences_;
    UINT frameLatency_ = kDefaultFrameLatency;
    unsigned defaultPoolCount_ = 0;
    long long textureCopyBytes_ = 0;
    std::set<Texture*> liveTextures_;
    unsigned backBufferRefs_ = 0;
    bool inScene_ = false;

    // Direct3D state.
    std::array<DWORD, 256> renderStates_{};
    std::array<std::array<DWORD, 14>, kSamplers> samplerStates_{};
    std::array<bool, kSamplers> samplerDirty_{};
    std::array<std::array<DWORD, 33>, kStages> stageStates_{};
    std::map<DWORD, D3DMATRIX> transforms_;
    std::array<IDirect3DBaseTexture9*, kSamplers> textures_{};
    std::array<Stream, kStreams> streams_{};
    IndexBuffer* indices_ = nullptr;
    VertexDeclaration* declaration_ = nullptr;
    DWORD fvf_ = 0;
    std::map<DWORD, VertexDeclaration*> fvfDeclarations_;
    Surface* renderTarget_ = nullptr;
    // Whether the clip origin is set for the window's framebuffer (bottom
    // row first) rather than a texture's (top row first).
    bool windowOrigin_ = false;
    D3DVIEWPORT9 viewport_{};
    RECT scissor_{};
    Effect* activePass_ = nullptr;

    // GL objects.
    Surface* backBuffer_ = nullptr;
    GLuint vertexArray_ = 0;
    GLuint upBuffer_ = 0;
    std::array<GLuint, kSamplers> samplers_{};
    Program fixedFunction_;
    GLint ffWorldViewProj_ = -1;
    GLint ffStage_ = -1;
    GLint ffTextureFactor_ = -1;
    GLint ffUseTexture_ = -1;
    unsigned enabledAttributes_ = 0;
};

// ---------------------------------------------------------------------------
// Effects.

class Effect final : public ID3DXEffect {
public:
    using Type = EffectType;
    using Parameter = EffectParameter;
    using State = EffectState;

    // A good parsed source and its full program. The program's variants are
    // linked from the parsed stages when first needed: the fragment stage is
    // fragmentHead, the macros of the zero and the one parameter (those the
    // variant has), fragmentBody and the closing code.
    Effect(Device* device, ParsedEffect parsed, Program program);

    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
    HRESULT SetFloat(D3DXHANDLE parameter, float value) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT GetString(D3DXHANDLE parameter, const char** text) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override { return D3D_OK; }
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

    // Makes the program current with the parameters and the position fix-up;
    // binds the textures to their samplers. While the device's alpha test
    // is off a variant without it draws, and while every component of the
    // zero parameter is 0, or of the one parameter 1, a variant compiled
    // with its macro draws (the same pixels, less code per fragment); a
    // variant that fails to link leaves the full program drawing.
    void Prepare(bool alphaTest);
    // The program the last Prepare made current.
    Program& GetProgram() const { return *current_; }
    // Adds what a draw with this effect reads of it to a frame's fingerprint:
    // the effect, its parameters' values, and each texture with the serial
    // of its content.
    void AddToFingerprint(FrameHash& hash) const;

private:
    ~Effect() override;
    template <class T>
    friend unsigned long ReleaseReference(T* self, unsigned long& refs);
    Parameter* Find(D3DXHANDLE name);

    unsigned long refs_ = 1;
    Device* device_;
    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    // A program variant: its parameters' locations by parameter index.
    struct Variant {
        Program program;
        std::vector<GLint> locations;
        bool tried = false;
    };
    // The values each variant's uniforms hold, by parameter (known false
    // until first set).
    struct Uploaded {
        std::vector<std::array<float, 16>> values;
        std::vector<char> known;
    };
    std::array<Uploaded, 8> uploaded_;
    // Variant index bits: 1 without the alpha test, 2 with the zero
    // parameter's macro, 4 with the one parameter's. Index 0 is program_
    // with the parameters' own locations.
    static constexpr unsigned kWithoutAlphaTest = 1;
    static constexpr unsigned kZero = 2;
    static constexpr unsigned kOne = 4;
    Variant& BuildVariant(unsigned index);

    Program program_;
    std::string vertexSource_;
    std::string fragmentHead_;
    std::string fragmentBody_;
    int zeroParameter_ = -1;
    int oneParameter_ = -1;
    std::array<Variant, 8> variants_;
    Program* current_ = &program_;
    bool begun_ = false;
    bool inPass_ = false;
    bool restore_ = false;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> saved_;
};

// A D3DX buffer holding a text.
ID3DXBuffer* NewMessageBuffer(const std::string& text);

// Converts a D3DCOLOR to four floats r, g, b, a.
std::array<float, 4> ColorToFloats(D3DCOLOR color);

} // namespace platform::d3d9
