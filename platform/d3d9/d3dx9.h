#pragma once
// The subset of D3DX 9 the engine is written against: effects and mipmap
// filtering.
//
// HLSL cannot be compiled here, so an effect source is written in a small
// format of our own, described in platform/d3d9/builtin_effects.h: parameter
// declarations with defaults, one technique with one pass and its render
// states, and a GLSL vertex and fragment stage. That header also holds the
// engine's six built-in sources in that format.
#include "platform/d3d9/d3d9.h"

using D3DXHANDLE = const char*;

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() = default;
    D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}
};

struct D3DXVECTOR4 {
    float x;
    float y;
    float z;
    float w;
};

struct D3DXMACRO {
    const char* Name;
    const char* Definition;
};

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Include handlers and effect pools are not supported; callers pass null.
struct ID3DXInclude;
struct ID3DXEffectPool;

constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

// Flags of ID3DXEffect::Begin.
constexpr DWORD D3DXFX_DONOTSAVESTATE = 0x1;
constexpr DWORD D3DXFX_DONOTSAVESHADERSTATE = 0x2;
constexpr DWORD D3DXFX_DONOTSAVESAMPLERSTATE = 0x4;

struct ID3DXBuffer : platform::d3d9::RefCounted {
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

struct ID3DXEffect : platform::d3d9::RefCounted {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // A handle is a parameter name; GetParameterByName answers the stored name
    // (or null for a name the source does not declare). The parent must be null.
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;

    // Setting a parameter the source does not declare, or of another type,
    // fails with D3DERR_INVALIDCALL and changes nothing. Values are kept
    // between draws and take effect at the next draw. A texture set here stays
    // alive while set, but (unlike D3DX) does not keep a released
    // D3DPOOL_DEFAULT texture counted against Reset.
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetString(D3DXHANDLE parameter, const char** text) = 0;

    // Begin answers the pass count (1). Without D3DXFX_DONOTSAVESTATE the
    // render states are restored at End. BeginPass(0) applies the pass's
    // states and makes the effect's program the one that draws.
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    // Accepted; nothing of an effect is lost with the device here.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

using LPD3DXBUFFER = ID3DXBuffer*;
using LPD3DXEFFECT = ID3DXEffect*;
using LPD3DXINCLUDE = ID3DXInclude*;
using LPD3DXEFFECTPOOL = ID3DXEffectPool*;

// Compiles an effect source (sourceLength bytes; a terminating zero byte
// within them ends the text). On failure *compilationErrors (when asked for)
// holds the messages as a zero-terminated text, each line starting with
// "(line N)" of the source. Macros become #define lines of both stages;
// include handlers and pools must be null.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* source, UINT sourceLength,
                         const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                         ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** compilationErrors);

// Regenerates the levels below sourceLevel (D3DX_DEFAULT: 0) of a texture from
// that level. D3DX_DEFAULT, BOX, LINEAR and TRIANGLE average 2 x 2 texels;
// POINT takes the top-left one; NONE does nothing. The palette is ignored.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const PALETTEENTRY* palette, UINT sourceLevel,
                          DWORD filter);
