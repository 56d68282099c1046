/*
 * Brings the Direct3D 9 back end up and down: it asks each display adapter for its capabilities,
 * builds a hardware for each adapter that answers, and registers it with the manager. The
 * constructors set up the shared list and pass a Direct3D object to make_hardwares, which reads
 * the capabilities and fills the list. The list and the Direct3D handle belong to the process, not
 * to the object, so only one creator can live at a time. Teardown goes through DestroyHardwares,
 * from the destructor and from a failed start alike, and releases Direct3D after the hardwares
 * built on it.
 */
#include "vexo/lib3d/hard/directx8/creator.h"

#include <cmath>

#include "vexo/gluck.h"
#include "vexo/service_trace.h"

namespace vexo::lib3d::hard::directx8 {

namespace {

// Null while no creator lives. A list that exists but is empty means the service runs without
// hardware, so test the pointer, not the size, to learn whether a creator exists.
std::vector<Hardware*>* g_hardwares = nullptr;
// Direct3D while hardwares exist. Never destroyed: a creator alive at exit
// leaves it to the process's end, not to a static destructor.
ComHandle<IDirect3D9>& Direct3D()
{
    static auto* held = new ComHandle<IDirect3D9>;
    return *held;
}

// Removes every hardware from the manager before deleting it, last first.
void DestroyHardwares()
{
    // A second call finds null here and only resets an already empty handle, so a failed start may
    // be followed by the destructor.
    if (g_hardwares) {
        while (!g_hardwares->empty()) {
            Hardware* hardware = g_hardwares->back();
            Manager::remove_hardware(hardware);
            delete hardware;
            g_hardwares->pop_back();
        }
        delete g_hardwares;
        g_hardwares = nullptr;
    }
    // Comes last because every hardware was constructed with this interface.
    Direct3D().Reset();
}

} // namespace

// Flattens D3DCAPS9 into named integers: limits as "device_caps.MaxTextureWidth", single bits as
// "device_caps.ZCmpCaps.D3DPCMPCAPS_LESS" with 1 or 0. An empty map is the failure answer, and
// make_hardwares skips the adapter on it.
CapsMap Creator::read_device_caps(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type)
{
    CapsMap caps;
    D3DCAPS9 c{};
    if (!direct3d || FAILED(direct3d->GetDeviceCaps(adapter, type, &c)))
        return caps;
    // The value is cut to a signed 32-bit integer, so a limit reported as 0xFFFFFFFF becomes -1.
    auto value = [&](const char* name, std::int64_t v) {
        caps[std::string("device_caps.") + name] = static_cast<std::int32_t>(v);
    };
    auto flag = [&](const char* field, DWORD bits, const char* flagName, DWORD mask) {
        caps[std::string("device_caps.") + field + "." + flagName] = (bits & mask) ? 1 : 0;
    };
    // The one floating-point limit here; its fraction is dropped, so 64.5 is stored as 64.
    value("MaxPointSize", static_cast<std::int64_t>(std::trunc(c.MaxPointSize)));
    // Direct3D puts a shader-type tag in the upper half of the version. The mask leaves major and
    // minor: 0xFFFE0300 for vertex shader 3.0 becomes 0x0300, which is 768.
    value("VertexShaderVersion", c.VertexShaderVersion & 0xFFFF);
    value("PixelShaderVersion", c.PixelShaderVersion & 0xFFFF);
    value("MaxVertexShaderConst", c.MaxVertexShaderConst);
    value("MaxAnisotropy", c.MaxAnisotropy);
    value("MaxSimultaneousTextures", c.MaxSimultaneousTextures);
    value("MaxTextureBlendStages", c.MaxTextureBlendStages);
    value("MaxVertexIndex", c.MaxVertexIndex);
    value("MaxPrimitiveCount", c.MaxPrimitiveCount);
    value("MaxTextureWidth", c.MaxTextureWidth);
    value("MaxTextureHeight", c.MaxTextureHeight);
    value("MaxVolumeExtent", c.MaxVolumeExtent);
    value("MaxTextureRepeat", c.MaxTextureRepeat);
    value("MaxTextureAspectRatio", c.MaxTextureAspectRatio);
// Both parameters are stringized, so the key holds the spelling of the flag while the last
// argument supplies its bits. Renaming a field or flag here therefore changes the key that readers
// look up.
#define VEXO_CAP_FLAG(field, name) flag(#field, c.field, #name, name)
    VEXO_CAP_FLAG(DevCaps, D3DDEVCAPS_HWRASTERIZATION);
    VEXO_CAP_FLAG(DevCaps, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    VEXO_CAP_FLAG(PrimitiveMiscCaps, D3DPMISCCAPS_MASKZ);
    VEXO_CAP_FLAG(PrimitiveMiscCaps, D3DPMISCCAPS_CULLNONE);
    VEXO_CAP_FLAG(PrimitiveMiscCaps, D3DPMISCCAPS_CULLCW);
    VEXO_CAP_FLAG(PrimitiveMiscCaps, D3DPMISCCAPS_CULLCCW);
    VEXO_CAP_FLAG(PrimitiveMiscCaps, D3DPMISCCAPS_COLORWRITEENABLE);
    VEXO_CAP_FLAG(ZCmpCaps, D3DPCMPCAPS_ALWAYS);
    VEXO_CAP_FLAG(ZCmpCaps, D3DPCMPCAPS_LESS);
    VEXO_CAP_FLAG(ZCmpCaps, D3DPCMPCAPS_LESSEQUAL);
    VEXO_CAP_FLAG(SrcBlendCaps, D3DPBLENDCAPS_ONE);
    VEXO_CAP_FLAG(SrcBlendCaps, D3DPBLENDCAPS_SRCALPHA);
    VEXO_CAP_FLAG(DestBlendCaps, D3DPBLENDCAPS_ONE);
    VEXO_CAP_FLAG(DestBlendCaps, D3DPBLENDCAPS_INVSRCALPHA);
    VEXO_CAP_FLAG(AlphaCmpCaps, D3DPCMPCAPS_EQUAL);
    VEXO_CAP_FLAG(AlphaCmpCaps, D3DPCMPCAPS_NOTEQUAL);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_ALPHA);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_CUBEMAP);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_CUBEMAP_POW2);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_MIPCUBEMAP);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_MIPMAP);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_MIPVOLUMEMAP);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_SQUAREONLY);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_POW2);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_VOLUMEMAP);
    VEXO_CAP_FLAG(TextureCaps, D3DPTEXTURECAPS_VOLUMEMAP_POW2);
    VEXO_CAP_FLAG(TextureAddressCaps, D3DPTADDRESSCAPS_CLAMP);
    VEXO_CAP_FLAG(TextureAddressCaps, D3DPTADDRESSCAPS_WRAP);
    VEXO_CAP_FLAG(TextureAddressCaps, D3DPTADDRESSCAPS_MIRROR);
    VEXO_CAP_FLAG(TextureAddressCaps, D3DPTADDRESSCAPS_MIRRORONCE);
    VEXO_CAP_FLAG(VolumeTextureAddressCaps, D3DPTADDRESSCAPS_CLAMP);
    VEXO_CAP_FLAG(VolumeTextureAddressCaps, D3DPTADDRESSCAPS_WRAP);
    VEXO_CAP_FLAG(VolumeTextureAddressCaps, D3DPTADDRESSCAPS_MIRROR);
    VEXO_CAP_FLAG(VolumeTextureAddressCaps, D3DPTADDRESSCAPS_MIRRORONCE);
    VEXO_CAP_FLAG(StencilCaps, D3DSTENCILCAPS_DECRSAT);
    VEXO_CAP_FLAG(StencilCaps, D3DSTENCILCAPS_DECR);
    VEXO_CAP_FLAG(StencilCaps, D3DSTENCILCAPS_INCRSAT);
    VEXO_CAP_FLAG(StencilCaps, D3DSTENCILCAPS_INCR);
    VEXO_CAP_FLAG(StencilCaps, D3DSTENCILCAPS_KEEP);
    VEXO_CAP_FLAG(TextureOpCaps, D3DTEXOPCAPS_MODULATE);
    VEXO_CAP_FLAG(TextureOpCaps, D3DTEXOPCAPS_MODULATE2X);
    VEXO_CAP_FLAG(TextureOpCaps, D3DTEXOPCAPS_MULTIPLYADD);
    VEXO_CAP_FLAG(TextureOpCaps, D3DTEXOPCAPS_BLENDTEXTUREALPHA);
#undef VEXO_CAP_FLAG
    return caps;
}

// The delegated constructor first claims the service with no Direct3D. Once it returns, the object
// counts as constructed, so if the body throws, the destructor runs too, after make_hardwares has
// already cleaned up.
Creator::Creator() : Creator(ComHandle<IDirect3D9>())
{
    // Direct3D is linked in; a missing or refusing driver answers null.
    if (!Direct3D())
        make_hardwares(ComHandle<IDirect3D9>(Direct3DCreate9(D3D_SDK_VERSION)));
}

Creator::Creator(ComHandle<IDirect3D9> direct3d)
{
    // Throwing before anything is touched leaves the living creator's hardwares alone, since the
    // destructor does not run for an object whose constructor failed here.
    if (g_hardwares)
        throw Gluck("vexo::lib3d::hard::directx8::Creator::Creator", "Hardwares already exists");
    // Must exist before make_hardwares, which appends to it. It stays in place even when the
    // handle is empty.
    g_hardwares = new std::vector<Hardware*>;
    make_hardwares(std::move(direct3d));
    TraceService("vexo::lib3d::hard::directx8::Creator", true);
}

void Creator::make_hardwares(ComHandle<IDirect3D9> held)
{
    if (!held)
        return;
    // Taken before the move, which hands ownership to the shared handle; that handle keeps the raw
    // pointer alive through the loop.
    IDirect3D9* direct3d = held.Get();
    Direct3D() = std::move(held);
    try {
        const UINT adapters = direct3d->GetAdapterCount();
        for (UINT adapter = 0; adapter < adapters; ++adapter) {
            const CapsMap caps = read_device_caps(direct3d, adapter, D3DDEVTYPE_HAL);
            // A skipped adapter leaves no gap, so a list index is not an adapter number: with
            // adapters 0 and 2 readable, index 1 is adapter 2.
            if (caps.empty())
                continue;
            auto* hardware = new Hardware(direct3d, adapter, D3DDEVTYPE_HAL, caps);
            // Listed before it is registered, so that DestroyHardwares finds and deletes it if
            // registration throws.
            g_hardwares->push_back(hardware);
            Manager::add_hardware(hardware);
        }
    } catch (...) {
        // Needed here because the destructor does not run when the explicit constructor fails;
        // otherwise the list would survive and block the next creator.
        DestroyHardwares();
        throw;
    }
}

Creator::~Creator()
{
    DestroyHardwares();
    TraceService("vexo::lib3d::hard::directx8::Creator", false);
}

const std::vector<Hardware*>& Creator::get_hardwares()
{
    // A static list, so the reference returned without a service stays valid. A reference to the
    // real list must not be kept beyond the creator, which deletes it.
    static const std::vector<Hardware*> empty;
    return g_hardwares ? *g_hardwares : empty;
}

} // namespace vexo::lib3d::hard::directx8
