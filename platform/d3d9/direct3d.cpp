// The Direct3D object: adapters (SDL's displays), their modes, capabilities
// and format checks, and device creation on a window.
#include "platform/d3d9/private/impl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/dump/dump.h"
#include "platform/win32/display.h"
#include "platform/win32/start_watch.h"
#include "platform/win32/private/user_x11.h"

namespace platform::d3d9 {

namespace {

void RequestCoreContext()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

constexpr const char* kNeeded = "OpenGL 3.3 core needed";

bool VersionAtLeast33()
{
    GLint major = 0;
    GLint minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    return major > 3 || (major == 3 && minor >= 3);
}

std::string& Failure()
{
    static std::string failure;
    return failure;
}

// The version string of the current context, through the one function that
// every version has.
std::string CurrentVersion()
{
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const GLubyte* version = getString ? getString(GL_VERSION) : nullptr;
    return version ? reinterpret_cast<const char*>(version) : "";
}

// The variables of the environment that choose the OpenGL library's driver,
// as "NAME=VALUE" joined by ", " (empty when none is set).
std::string DriverChoice()
{
    static constexpr const char* kChoosers[] = {"__GLX_VENDOR_LIBRARY_NAME", "LIBGL_ALWAYS_INDIRECT",
                                                "LIBGL_DRIVERS_PATH", "MESA_LOADER_DRIVER_OVERRIDE",
                                                "GALLIUM_DRIVER"};
    std::string chosen;
    for (const char* name : kChoosers)
        if (const char* value = std::getenv(name))
            chosen += (chosen.empty() ? "" : ", ") + std::string(name) + "=" + value;
    return chosen;
}

// X's BadValue (X11/X.h), with which a server refuses a context it is asked
// to draw itself (indirect GLX) where it does not draw OpenGL for clients.
constexpr int kXBadValue = 2;

// Why no OpenGL window or context could be made at all: what the X server
// answered the OpenGL library, the window system's own words and the
// environment's choice of driver.
std::string NoOpenGlText(const char* what, const std::string& sdlError)
{
    const int refused = platform::win32::detail::TakeRefusedGlContextError();
    std::string text;
    if (refused == kXBadValue)
        text = "the OpenGL driver did not start: the OpenGL library started no driver of its own and asked the X "
               "server to draw instead, which it refused";
    else if (refused != 0)
        text = "the X server refused the OpenGL context (X error " + std::to_string(refused) + ")";
    else
        text = std::string("no OpenGL ") + what + " on the display";
    text += " (" + sdlError;
    const std::string chosen = DriverChoice();
    if (!chosen.empty())
        text += "; the environment chooses the driver: " + chosen;
    return text + "), " + kNeeded;
}

// What the display offers where a 3.3 core context was refused: the version
// of a context of the driver's own choice, "OpenGL 2.1 Mesa ... found, OpenGL
// 3.3 core needed"; or, when there is no OpenGL context at all, why.
std::string RefusedContext(SDL_Window* window, const std::string& coreError)
{
    SDL_GL_ResetAttributes();
    SDL_GLContext plain = SDL_GL_CreateContext(window);
    std::string text;
    if (plain && SDL_GL_MakeCurrent(window, plain) == 0) {
        const std::string version = CurrentVersion();
        text = "OpenGL " + (version.empty() ? std::string("of unknown version") : version) + " found, " + kNeeded;
    } else {
        text = NoOpenGlText("context", coreError.empty() ? std::string(SDL_GetError()) : coreError);
    }
    if (plain) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(plain);
    }
    RequestCoreContext();
    return text;
}

// What the renderer is doing, named when memory runs out meanwhile.
constexpr const char* kRendererTask = "start the renderer";

// The address space the first OpenGL context takes at least beyond what the
// process holds (the software renderer's libraries and threads), and a
// device beyond that (its context and first programs): with less the driver
// fails in ways it does not survive, so the start ends first, with the line
// that names memory.
constexpr std::size_t kFirstContextRoom = std::size_t{400} << 20;
constexpr std::size_t kDeviceRoom = std::size_t{128} << 20;

void EnsureRendererRoom(std::size_t room)
{
    if (!platform::dump::HasMemoryFor(room)) {
        std::fflush(stdout);
        std::fflush(stderr);
        platform::dump::EndForMemory(kRendererTask);
    }
}

// After a context or window that could not be made: when memory is what ran
// out (less room than the step takes: the driver may not even have loaded),
// the process ends with the line that names it.
void EndWhenMemoryShort(std::size_t room)
{
    if (!platform::dump::HasMemoryFor(room)) {
        std::fflush(stdout);
        std::fflush(stderr);
        platform::dump::EndForMemory(kRendererTask);
    }
}

// How many hidden windows the probe makes at most, each one destroyed by
// another client before the probe was done with it.
constexpr int kProbeWindows = 3;

// One probe in a hidden window of its own; `lost` when another client
// destroyed that window meanwhile (what was learnt then is not trusted).
AdapterInfo ProbeOnce(bool& lost)
{
    AdapterInfo info;
    // What the server refused before is no news of this probe.
    platform::win32::detail::TakeRefusedGlContextError();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    RequestCoreContext();
    // A window closer may destroy the window as soon as the server has made it.
    platform::win32::detail::HelperWindowWatch watch;
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) {
        EndWhenMemoryShort(kFirstContextRoom);
        lost = watch.Lost();
        // SDL loads OpenGL (GLX on X) for its first OpenGL window.
        info.failure = NoOpenGlText("window", SDL_GetError());
        return info;
    }
    watch.Watch(window);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        EndWhenMemoryShort(kFirstContextRoom);
        info.failure = RefusedContext(window, SDL_GetError());
    }
    if (context) {
        SDL_GL_MakeCurrent(window, context);
        if (!LoadGl() || !VersionAtLeast33())
            info.failure = "OpenGL " + CurrentVersion() + " found, " + kNeeded;
        else {
            info.usable = true;
            const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
            const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
            info.renderer = renderer ? renderer : "";
            info.version = version ? version : "";
            GLint size = 0;
            gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
            info.maxTextureSize = size;
            float range[2] = {1.0f, 1.0f};
            gl.GetFloatv(GL_POINT_SIZE_RANGE, range);
            info.maxPointSize = range[1];
        }
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
    }
    lost = watch.Lost();
    SDL_DestroyWindow(window);
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    return info;
}

AdapterInfo Probe()
{
    const platform::dump::MemoryTask task(kRendererTask);
    const platform::win32::detail::MakingGlContext making;
    // Mesa reads its configuration files (~/.drirc) as the first context is made.
    const platform::win32::StartStep step("starting OpenGL");
    EnsureRendererRoom(kFirstContextRoom);
    AdapterInfo info;
    for (int attempt = 1; attempt <= kProbeWindows; ++attempt) {
        bool lost = false;
        info = ProbeOnce(lost);
        if (!lost)
            return info;
        info = AdapterInfo{};
        info.failure = "every window the renderer was tried in was destroyed by another program";
    }
    return info;
}

} // namespace

const AdapterInfo& GetAdapterInfo()
{
    static const AdapterInfo info = Probe();
    return info;
}

void SetFailure(std::string text)
{
    Failure() = std::move(text);
}

void FillCaps(UINT adapter, D3DCAPS9* caps)
{
    const AdapterInfo& info = GetAdapterInfo();
    std::memset(caps, 0, sizeof *caps);
    caps->DeviceType = D3DDEVTYPE_HAL;
    caps->AdapterOrdinal = adapter;
    caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                              D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE |
                              D3DPMISCCAPS_SEPARATEALPHABLEND;
    DWORD allCompares = 0xFF;
    caps->ZCmpCaps = allCompares;
    caps->AlphaCmpCaps = allCompares;
    caps->SrcBlendCaps = caps->DestBlendCaps = 0x3FFF;
    caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps->TextureFilterCaps = 0;
    caps->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                               D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV;
    caps->VolumeTextureAddressCaps = 0;
    caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(info.maxTextureSize);
    caps->MaxVolumeExtent = 0;
    caps->MaxTextureRepeat = 8192;
    caps->MaxTextureAspectRatio = static_cast<DWORD>(info.maxTextureSize);
    caps->MaxAnisotropy = 1;
    caps->StencilCaps = 0;
    caps->TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                          D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X |
                          D3DTEXOPCAPS_ADD;
    caps->MaxTextureBlendStages = 8;
    caps->MaxSimultaneousTextures = 8;
    caps->MaxPointSize = info.maxPointSize;
    caps->MaxPrimitiveCount = 0xFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 4;
    caps->VertexShaderVersion = D3DVS_VERSION(2, 0);
    caps->MaxVertexShaderConst = 256;
    caps->PixelShaderVersion = D3DPS_VERSION(2, 0);
    caps->NumSimultaneousRTs = 1;
}

// ---------------------------------------------------------------------------

Direct3D::~Direct3D() = default;

unsigned long Direct3D::Release()
{
    return ReleaseReference(this, refs_);
}

UINT Direct3D::GetAdapterCount()
{
    int displays = SDL_GetNumVideoDisplays();
    return displays > 0 ? static_cast<UINT>(displays) : 0;
}

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier)
{
    if (!identifier || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    std::memset(identifier, 0, sizeof *identifier);
    const AdapterInfo& info = GetAdapterInfo();
    std::snprintf(identifier->Description, sizeof identifier->Description, "OpenGL %s", info.renderer.c_str());
    std::snprintf(identifier->Driver, sizeof identifier->Driver, "%s", info.version.c_str());
    std::snprintf(identifier->DeviceName, sizeof identifier->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
    return D3D_OK;
}

std::vector<D3DDISPLAYMODE> Direct3D::Modes(UINT adapter)
{
    std::vector<D3DDISPLAYMODE> modes;
    int display = static_cast<int>(adapter);
    int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) >= 24)
            modes.push_back(D3DDISPLAYMODE{static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                                           static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8});
    }
    if (modes.empty()) {
        D3DDISPLAYMODE desktop;
        if (GetAdapterDisplayMode(adapter, &desktop) == D3D_OK)
            modes.push_back(desktop);
    }
    return modes;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
    if (adapter >= GetAdapterCount() || (format != D3DFMT_UNKNOWN && format != D3DFMT_X8R8G8B8))
        return 0;
    return static_cast<UINT>(Modes(adapter).size());
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode)
{
    if (!displayMode || adapter >= GetAdapterCount() || (format != D3DFMT_UNKNOWN && format != D3DFMT_X8R8G8B8))
        return D3DERR_INVALIDCALL;
    std::vector<D3DDISPLAYMODE> modes = Modes(adapter);
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *displayMode = modes[mode];
    return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (!mode || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &desktop) != 0)
        return D3DERR_NOTAVAILABLE;
    *mode = D3DDISPLAYMODE{static_cast<UINT>(desktop.w), static_cast<UINT>(desktop.h),
                           static_cast<UINT>(desktop.refresh_rate), D3DFMT_X8R8G8B8};
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, BOOL)
{
    if (adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || displayFormat != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    return backBufferFormat == D3DFMT_A8R8G8B8 || backBufferFormat == D3DFMT_X8R8G8B8 ? D3D_OK
                                                                                     : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                    D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat)
{
    if (adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE))
        return D3DERR_NOTAVAILABLE;
    const FormatInfo* info = FindFormat(checkFormat);
    if (!info || (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_DYNAMIC)) != 0)
        return D3DERR_NOTAVAILABLE;
    if ((usage & D3DUSAGE_RENDERTARGET) && !info->renderTarget)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                             D3DMULTISAMPLE_TYPE multiSample, DWORD* qualityLevels)
{
    if (adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL || multiSample != D3DMULTISAMPLE_NONE)
        return D3DERR_NOTAVAILABLE;
    if (qualityLevels)
        *qualityLevels = 1;
    return D3D_OK;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps)
{
    if (!caps || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    FillCaps(adapter, caps);
    return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (!parameters || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    D3DPRESENT_PARAMETERS resolved = *parameters;
    if (!resolved.hDeviceWindow)
        resolved.hDeviceWindow = focusWindow;
    // Held until the device goes; let go here on every failure.
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> held(HoldDeviceWindow(resolved.hDeviceWindow),
                                                            ReleaseDeviceWindow);
    SDL_Window* window = held.get();
    if (!window)
        return D3DERR_INVALIDCALL;
    // Presentation is always into the window (full screen is the window's own business).
    if (resolved.BackBufferFormat == D3DFMT_UNKNOWN)
        resolved.BackBufferFormat = D3DFMT_X8R8G8B8;
    if ((resolved.BackBufferFormat != D3DFMT_A8R8G8B8 && resolved.BackBufferFormat != D3DFMT_X8R8G8B8) ||
        resolved.MultiSampleType != D3DMULTISAMPLE_NONE || resolved.BackBufferCount > 3)
        return D3DERR_INVALIDCALL;
    if (resolved.BackBufferCount == 0)
        resolved.BackBufferCount = 1;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (resolved.BackBufferWidth == 0)
        resolved.BackBufferWidth = static_cast<UINT>(std::max(width, 1));
    if (resolved.BackBufferHeight == 0)
        resolved.BackBufferHeight = static_cast<UINT>(std::max(height, 1));
    if (static_cast<int>(std::max(resolved.BackBufferWidth, resolved.BackBufferHeight)) >
        GetAdapterInfo().maxTextureSize)
        return D3DERR_INVALIDCALL;

    const platform::dump::MemoryTask task(kRendererTask);
    const platform::win32::detail::MakingGlContext making;
    EnsureRendererRoom(kDeviceRoom);
    RequestCoreContext();
    // First with an alpha channel, as windows are made: then the window's own
    // framebuffer can serve as the back buffer. A window without one takes a
    // context without one.
    int alphaBits = 0;
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &alphaBits);
    SDL_GLContext context = nullptr;
    for (const int alpha : {8, alphaBits}) {
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
        context = SDL_GL_CreateContext(window);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alphaBits);
        if (context && SDL_GL_MakeCurrent(window, context) == 0)
            break;
        if (context) {
            SDL_GL_MakeCurrent(nullptr, nullptr);
            SDL_GL_DeleteContext(context);
            context = nullptr;
        }
    }
    if (!context) {
        EndWhenMemoryShort(kDeviceRoom);
        SetFailure(RefusedContext(window, SDL_GetError()));
        std::fprintf(stderr, "d3d9: %s\n", Failure().c_str());
        return D3DERR_NOTAVAILABLE;
    }
    if (!LoadGl() || !VersionAtLeast33()) {
        SetFailure("OpenGL " + CurrentVersion() + " found, " + kNeeded);
        std::fprintf(stderr, "d3d9: %s\n", Failure().c_str());
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
        return D3DERR_NOTAVAILABLE;
    }
    *parameters = resolved;
    *device = new Device(this, window, context, resolved);
    held.release(); // the device's now
    SetFailure("");
    return D3D_OK;
}

} // namespace platform::d3d9

IDirect3D9* Direct3DCreate9(UINT sdkVersion)
{
    using platform::d3d9::SetFailure;
    if (sdkVersion != D3D_SDK_VERSION) {
        SetFailure("not the SDK version of this Direct3D");
        return nullptr;
    }
    if (!platform::d3d9::EnsureVideo()) {
        const std::string display = platform::win32::DisplayFailureText();
        SetFailure(display.empty() ? std::string("no display") : display);
        return nullptr;
    }
    auto* direct3d = new platform::d3d9::Direct3D();
    const platform::d3d9::AdapterInfo& info = platform::d3d9::GetAdapterInfo();
    if (!info.usable || direct3d->GetAdapterCount() == 0) {
        SetFailure(!info.usable ? info.failure : std::string("no display adapter"));
        direct3d->Release();
        return nullptr;
    }
    SetFailure("");
    return direct3d;
}

const char* Direct3DFailureText()
{
    return platform::d3d9::Failure().c_str();
}
