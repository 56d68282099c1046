/*
 * Declares the values, records and abstract interfaces through which a renderer talks to the
 * device. Control starts at Direct3DCreate9, whose IDirect3D9 lists adapters and makes an
 * IDirect3DDevice9; the device then creates the textures, buffers, surfaces and declarations that
 * are bound to it. State set on the device is stored and takes effect at the next Clear or draw,
 * and Present shows the finished back buffer. When TestCooperativeLevel reports a device that
 * needs a reset, the caller releases its default-pool resources and calls Reset before drawing can
 * show again.
 */
#pragma once
// The subset of the Direct3D 9 interface the engine is written against,
// implemented over OpenGL 3.3 core.
//
// Direct3D's conventions are kept: pixel centres lie on integer coordinates,
// viewports and scissor rectangles count rows from the top, surfaces are stored
// top row first, clip-space depth runs 0..1, A8R8G8B8 texels and D3DCOLOR
// vertex colours are stored as the bytes B, G, R, A, and matrices are row-vector
// matrices (a point is transformed as v x M).
//
// Objects are reference counted as in COM: every creation answers an object
// with one reference; Release drops it. Resources keep their device alive and
// the device keeps its Direct3D object alive.
#include "platform/win32/kernel.h"
#include "platform/win32/user.h"

#include <cstddef>
#include <cstdint>

#ifndef SUCCEEDED
// Tests the sign only. The error codes below have their top bit set, so 0x8876086C becomes a
// negative HRESULT and fails, while 0 and every positive code count as success.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// Results.
constexpr HRESULT D3D_OK = 0;
// The cast is needed because 0x88760818 is larger than a signed 32-bit value can hold; the
// conversion keeps the bits and yields the negative number that FAILED looks for.
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818u);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827u);
constexpr HRESULT D3DERR_NOTFOUND = static_cast<HRESULT>(0x88760866u);
constexpr HRESULT D3DERR_MOREDATA = static_cast<HRESULT>(0x88760867u);
// The device cannot be reset yet. TestCooperativeLevel answers this first and
// D3DERR_DEVICENOTRESET afterwards, and only in that second state does Reset get past its lost
// check.
constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
constexpr HRESULT D3DERR_WASSTILLDRAWING = static_cast<HRESULT>(0x8876021Cu);

using D3DCOLOR = DWORD;
// Each channel is masked to eight bits, so 256 wraps to 0 instead of spilling into its neighbour.
// D3DCOLOR_ARGB(255, 16, 32, 64) gives 0xFF102040, which a little-endian machine stores as the
// bytes 40 20 10 FF: B, G, R, A.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// ---------------------------------------------------------------------------
// Enumerations (plain DWORD-sized values, as in Direct3D).

enum D3DFORMAT : DWORD {
    // In the present parameters this asks for a default: Reset replaces it with D3DFMT_X8R8G8B8.
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_D24S8 = 75,
    D3DFMT_D16 = 80,
    D3DFMT_VERTEXDATA = 100,
    // Two bytes per index, against four for D3DFMT_INDEX32. These two are the only formats
    // CreateIndexBuffer accepts, and the draw call derives its byte offsets from the choice.
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
};

enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3, D3DDEVTYPE_NULLREF = 4 };

// The pool decides what a caller may do later. Default-pool resources must be gone before Reset
// succeeds, a render-target texture must be in the default pool, textures and buffers refuse
// SCRATCH, and offscreen plain surfaces refuse MANAGED.
enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// Reset and CreateRenderTarget accept D3DMULTISAMPLE_NONE and answer D3DERR_INVALIDCALL for the
// other values.
enum D3DMULTISAMPLE_TYPE : DWORD {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_4_SAMPLES = 4,
};

enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

// Draw calls count primitives, not vertices. Ten primitives read 10 vertices as points, 20 as a
// line list, 11 as a line strip, 30 as a triangle list and 12 as a strip or fan.
enum D3DPRIMITIVETYPE : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

// The values are keys of the device's transform table. Keys above 511 are refused, which leaves
// 256 to 511 for world matrices.
enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
};
// Index 0 gives 256, the same key as D3DTS_WORLD; index 255 gives 511, the last one SetTransform
// takes. The fixed-function program multiplies by the matrix of index 0.
#define D3DTS_WORLDMATRIX(index) static_cast<D3DTRANSFORMSTATETYPE>((index) + 256)

// Each value is an index into the device's array of render states, so a new enumerator must stay
// below that array's size or SetRenderState refuses it.
enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_STENCILENABLE = 52,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_COLORVERTEX = 141,
    D3DRS_NORMALIZENORMALS = 143,
    // The DWORD carries the bit pattern of a float, not a whole number: a size of 1.0 is passed as
    // 0x3F800000. Passing the integer 1 would be read as a tiny fraction.
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
};

enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    // Meaningful as a source factor: it fixes the destination factor as well, so whatever
    // D3DRS_DESTBLEND holds is ignored while it is set. D3DBLEND_BOTHINVSRCALPHA works the same
    // way with the two factors swapped.
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};

enum D3DBLENDOP : DWORD {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

// The name tells which faces are removed, not which are kept: D3DCULL_CCW drops the triangles that
// appear counter-clockwise on screen and is the state after creation and Reset.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };

// The functions are numbered from 1, and D3DPCMPCAPS_ flags use bit number minus one: LESSEQUAL is
// 4 here and 1 << 3 = 0x08 there.
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };

// The four bits combine with OR; 0xF, all channels, is the default. They limit Clear as well as
// draws.
constexpr DWORD D3DCOLORWRITEENABLE_RED = 1;
constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 2;
constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 4;
constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 8;

enum D3DSAMPLERSTATETYPE : DWORD {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    // Holds the bits of a float, like the point size states.
    D3DSAMP_MIPMAPLODBIAS = 8,
    // Despite its name this bounds the sharpest level used, since level 0 is the largest: a value
    // of 2 keeps levels 0 and 1 from being sampled. The device passes it on as the sampler's
    // minimum level of detail.
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
};

// The capability bits D3DPTADDRESSCAPS_ follow these numbers up to BORDER (4 gives 0x08) but not
// for MIRRORONCE, whose bit is 0x20 because 0x10 means independent U and V modes.
enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

// The order matters: the device tests for D3DTEXF_LINEAR or above, so ANISOTROPIC as a magnifying
// or minifying filter selects linear filtering.
enum D3DTEXTUREFILTERTYPE : DWORD {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
};

enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
    D3DTSS_CONSTANT = 32,
};

// D3DTOP_DISABLE as the colour operation of stage 0 also switches off its alpha operation, leaving
// the diffuse colour and alpha untouched.
enum D3DTEXTUREOP : DWORD {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_MULTIPLYADD = 25,
};

// Texture-stage arguments.
constexpr DWORD D3DTA_SELECTMASK = 0x0F;
constexpr DWORD D3DTA_DIFFUSE = 0x00;
// The result of the stage before. Stage 0 has none, so there it reads as the diffuse colour.
constexpr DWORD D3DTA_CURRENT = 0x01;
constexpr DWORD D3DTA_TEXTURE = 0x02;
constexpr DWORD D3DTA_TFACTOR = 0x03;
constexpr DWORD D3DTA_SPECULAR = 0x04;
constexpr DWORD D3DTA_TEMP = 0x05;
constexpr DWORD D3DTA_CONSTANT = 0x06;
// A modifier, combined with one of the sources above by OR. D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE |
// D3DTA_COMPLEMENT is 0x32: the texture's alpha is first copied to all channels and then
// subtracted from 1.
constexpr DWORD D3DTA_COMPLEMENT = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

// Clear flags.
constexpr DWORD D3DCLEAR_TARGET = 0x1;
// Clear fails with D3DERR_INVALIDCALL when this or D3DCLEAR_STENCIL is among the flags, even
// beside D3DCLEAR_TARGET, because no depth or stencil buffer can be attached.
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Lock flags.
constexpr DWORD D3DLOCK_READONLY = 0x10;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;
constexpr DWORD D3DLOCK_DONOTWAIT = 0x4000;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x8000;

// Usage flags.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;
constexpr DWORD D3DUSAGE_DONOTCLIP = 0x20;
constexpr DWORD D3DUSAGE_POINTS = 0x40;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x200;
constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x400;

// Device creation flags.
constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x2;
constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
constexpr DWORD D3DCREATE_PUREDEVICE = 0x10;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// Presentation intervals.
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_ONE = 1;
// The only interval that turns off waiting for the retrace; other values give a swap interval of
// one.
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;

// Flexible vertex format bits (positions, colours and 2D texture coordinates).
constexpr DWORD D3DFVF_XYZ = 0x002;
// The bits add up to a vertex layout in fixed order. D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 is
// 0x142: 12 bytes of position, 4 of colour and 8 of texture coordinates, so 24 bytes a vertex.
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
// The number of coordinate sets is a count, not one bit per set: (0x142 & 0xF00) >> 8 gives 1 and
// (0x242 & 0xF00) >> 8 gives 2.
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;

// Vertex declarations.
enum D3DDECLTYPE : BYTE {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    // Four bytes stored B, G, R, A that reach the shader as r, g, b, a in 0..1, whereas UBYTE4N
    // keeps the byte order and UBYTE4 also keeps the range 0..255.
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : BYTE { D3DDECLMETHOD_DEFAULT = 0 };
enum D3DDECLUSAGE : BYTE {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_COLOR = 10,
};

// Eight bytes without padding (two WORDs and four BYTEs). The device hashes whole elements as raw
// bytes to compare frames, so a padding byte added here would put undefined values into that hash.
// Offset counts bytes from the start of a vertex within its stream.
struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};
// The end entry of a declaration list.
#define D3DDECL_END() { 0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0 }

// ---------------------------------------------------------------------------
// Capabilities (the fields the engine reads) and their flags.

constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) { return 0xFFFE0000u | (major << 8) | minor; }
// The top half tells pixel shaders (0xFFFF) from vertex shaders (0xFFFE), so versions compare with
// < only within one kind. Version 3.0 gives 0xFFFF0300.
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | (major << 8) | minor; }

constexpr DWORD D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x00080000;

constexpr DWORD D3DPMISCCAPS_MASKZ = 0x02;
constexpr DWORD D3DPMISCCAPS_CULLNONE = 0x10;
constexpr DWORD D3DPMISCCAPS_CULLCW = 0x20;
constexpr DWORD D3DPMISCCAPS_CULLCCW = 0x40;
constexpr DWORD D3DPMISCCAPS_COLORWRITEENABLE = 0x80;
constexpr DWORD D3DPMISCCAPS_SEPARATEALPHABLEND = 0x20000;

constexpr DWORD D3DPCMPCAPS_NEVER = 0x01;
constexpr DWORD D3DPCMPCAPS_LESS = 0x02;
constexpr DWORD D3DPCMPCAPS_EQUAL = 0x04;
constexpr DWORD D3DPCMPCAPS_LESSEQUAL = 0x08;
constexpr DWORD D3DPCMPCAPS_GREATER = 0x10;
constexpr DWORD D3DPCMPCAPS_NOTEQUAL = 0x20;
constexpr DWORD D3DPCMPCAPS_GREATEREQUAL = 0x40;
constexpr DWORD D3DPCMPCAPS_ALWAYS = 0x80;

// Bit number is the D3DBLEND value minus one: D3DBLEND_INVDESTCOLOR is 10 and its flag is 1 << 9 =
// 0x0200.
constexpr DWORD D3DPBLENDCAPS_ZERO = 0x0001;
constexpr DWORD D3DPBLENDCAPS_ONE = 0x0002;
constexpr DWORD D3DPBLENDCAPS_SRCCOLOR = 0x0004;
constexpr DWORD D3DPBLENDCAPS_INVSRCCOLOR = 0x0008;
constexpr DWORD D3DPBLENDCAPS_SRCALPHA = 0x0010;
constexpr DWORD D3DPBLENDCAPS_INVSRCALPHA = 0x0020;
constexpr DWORD D3DPBLENDCAPS_DESTALPHA = 0x0040;
constexpr DWORD D3DPBLENDCAPS_INVDESTALPHA = 0x0080;
constexpr DWORD D3DPBLENDCAPS_DESTCOLOR = 0x0100;
constexpr DWORD D3DPBLENDCAPS_INVDESTCOLOR = 0x0200;
constexpr DWORD D3DPBLENDCAPS_SRCALPHASAT = 0x0400;
constexpr DWORD D3DPBLENDCAPS_BOTHSRCALPHA = 0x0800;
constexpr DWORD D3DPBLENDCAPS_BOTHINVSRCALPHA = 0x1000;
constexpr DWORD D3DPBLENDCAPS_BLENDFACTOR = 0x2000;

constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x00001;
constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00002;
constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x00004;
constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00020;
constexpr DWORD D3DPTEXTURECAPS_CUBEMAP = 0x00800;
constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP = 0x02000;
constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x04000;
constexpr DWORD D3DPTEXTURECAPS_MIPVOLUMEMAP = 0x08000;
constexpr DWORD D3DPTEXTURECAPS_MIPCUBEMAP = 0x10000;
constexpr DWORD D3DPTEXTURECAPS_CUBEMAP_POW2 = 0x20000;
constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP_POW2 = 0x40000;

constexpr DWORD D3DPTADDRESSCAPS_WRAP = 0x01;
constexpr DWORD D3DPTADDRESSCAPS_MIRROR = 0x02;
constexpr DWORD D3DPTADDRESSCAPS_CLAMP = 0x04;
constexpr DWORD D3DPTADDRESSCAPS_BORDER = 0x08;
constexpr DWORD D3DPTADDRESSCAPS_INDEPENDENTUV = 0x10;
constexpr DWORD D3DPTADDRESSCAPS_MIRRORONCE = 0x20;

constexpr DWORD D3DSTENCILCAPS_KEEP = 0x01;
constexpr DWORD D3DSTENCILCAPS_ZERO = 0x02;
constexpr DWORD D3DSTENCILCAPS_REPLACE = 0x04;
constexpr DWORD D3DSTENCILCAPS_INCRSAT = 0x08;
constexpr DWORD D3DSTENCILCAPS_DECRSAT = 0x10;
constexpr DWORD D3DSTENCILCAPS_INVERT = 0x20;
constexpr DWORD D3DSTENCILCAPS_INCR = 0x40;
constexpr DWORD D3DSTENCILCAPS_DECR = 0x80;

// Bit number is the D3DTEXTUREOP value minus one: ADD is 7 and its flag 0x40, MULTIPLYADD is 25
// and its flag 1 << 24 = 0x1000000.
constexpr DWORD D3DTEXOPCAPS_DISABLE = 0x0000001;
constexpr DWORD D3DTEXOPCAPS_SELECTARG1 = 0x0000002;
constexpr DWORD D3DTEXOPCAPS_SELECTARG2 = 0x0000004;
constexpr DWORD D3DTEXOPCAPS_MODULATE = 0x0000008;
constexpr DWORD D3DTEXOPCAPS_MODULATE2X = 0x0000010;
constexpr DWORD D3DTEXOPCAPS_MODULATE4X = 0x0000020;
constexpr DWORD D3DTEXOPCAPS_ADD = 0x0000040;
constexpr DWORD D3DTEXOPCAPS_BLENDTEXTUREALPHA = 0x0001000;
constexpr DWORD D3DTEXOPCAPS_MULTIPLYADD = 0x1000000;

// This is a subset of Direct3D's own record, so its layout and size differ from the real one and
// it must not be exchanged with code built against the system header.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD VolumeTextureAddressCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureRepeat;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    DWORD StencilCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    DWORD NumSimultaneousRTs;
};

// ---------------------------------------------------------------------------
// Records.

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DPRESENT_PARAMETERS {
    // Zero asks Reset for the window's current width, and the same holds for the height. Reset
    // writes the values it settled on back into the caller's record when it succeeds.
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    // Reset turns 0 into 1 and refuses more than 3.
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

// Must have a non-zero width and height and lie inside the current render target, or SetViewport
// refuses it. Its size also enters the half-pixel shift given to every shader program.
struct D3DVIEWPORT9 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

struct D3DMATRIX {
    // Both views name the same sixteen floats, row by row: _41, _42, _43 are m[3][0], m[3][1],
    // m[3][2] and hold the translation of a row-vector matrix.
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DLOCKED_RECT {
    // Bytes from one row to the next, so row y starts at pBits + y * Pitch. It need not equal the
    // width times the texel size.
    int Pitch;
    void* pBits;
};

// The right and bottom edges are exclusive: x1 = 0, y1 = 0, x2 = 10, y2 = 5 covers 50 pixels.
struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

// ---------------------------------------------------------------------------
// Interfaces.

struct IDirect3D9;
struct IDirect3DDevice9;

namespace platform::d3d9 {
// The reference counting of every Direct3D object (COM's AddRef and Release).
struct RefCounted {
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;

protected:
    // Protected, so that a caller cannot delete an object through its interface; an object ends
    // through its reference count.
    virtual ~RefCounted() = default;
};
} // namespace platform::d3d9

struct IDirect3DResource9 : platform::d3d9::RefCounted {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DRESOURCETYPE GetType() = 0;
};

// SetTexture takes this type but accepts only objects whose GetType answers D3DRTYPE_TEXTURE.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
    virtual DWORD GetLevelCount() = 0;
};

struct IDirect3DSurface9 : IDirect3DResource9 {
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // rect null locks the whole surface. Locking a render target reads its
    // pixels back (waiting for the drawing that produced them).
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    // Each level has a copy in memory; unlocking uploads the locked rectangle.
    // Unlocking a whole level (rect null) also regenerates the smaller levels
    // from it with a box filter.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
    // offset and size in bytes; size 0 means up to the end.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

// Nothing can change it after creation, so one declaration can serve many draws. It is not a
// resource and has no type or pool.
struct IDirect3DVertexDeclaration9 : platform::d3d9::RefCounted {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

struct IDirect3DDevice9 : platform::d3d9::RefCounted {
    // Tells a caller which step is due: D3DERR_DEVICELOST means wait and ask again,
    // D3DERR_DEVICENOTRESET means release default-pool resources and call Reset, D3D_OK means
    // draw.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual UINT GetAvailableTextureMem() = 0;
    // The object answered carries an added reference that the caller must release. GetBackBuffer,
    // GetRenderTarget and GetTexture follow the same rule.
    virtual HRESULT GetDirect3D(IDirect3D9** direct3d) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    // Fails while any default-pool resource is alive, and leaves the device needing another Reset
    // when it does. On success every state, transform and binding is back at its default, so the
    // caller must set them all again.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    // The rectangles, the window override and the dirty region are ignored: the whole back buffer
    // goes to the device's own window.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const void* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, IDirect3DSurface9** surface) = 0;

    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared) = 0;
    virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                       D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality,
                                       BOOL lockable, IDirect3DSurface9** surface, HANDLE* shared) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;

    // Copies a render target into a system-memory surface of the same size and format.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;
    // Only index 0 exists and null is refused. The viewport and scissor rectangle are replaced by
    // the whole target, so set them after this call, not before.
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;

    virtual HRESULT BeginScene() = 0;
    // Places the fence that a later read of the drawn surfaces waits for, and hands the scene's
    // commands to the GL.
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    // The new transform is matrix x the current one.
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
    // Stream 0 is left without a buffer afterwards, so a caller that mixes this with DrawPrimitive
    // must set its stream source again.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT vertexStride) = 0;

    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    // Replaces the declaration in use with one derived from the bits, as SetVertexDeclaration
    // replaces it with a given one; the last call wins. A value of 0 changes nothing.
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indices) = 0;

    // As Direct3D 9Ex's: how many presented frames the renderer may still be
    // drawing when Present returns. Present ends each frame with a fence and
    // waits for the fences of the frames beyond that many, oldest first (so
    // with 1, for the frame presented before). 1 to 16; 0 gives the default,
    // 3.
    virtual HRESULT SetMaximumFrameLatency(UINT maxLatency) = 0;
    virtual HRESULT GetMaximumFrameLatency(UINT* maxLatency) = 0;
};

struct IDirect3D9 : platform::d3d9::RefCounted {
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    // Display modes are listed for D3DFMT_UNKNOWN and D3DFMT_X8R8G8B8 (the
    // desktop's 32-bit modes); other formats have none.
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                               BOOL windowed, D3DMULTISAMPLE_TYPE multiSample,
                                               DWORD* qualityLevels) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
};

using LPDIRECT3D9 = IDirect3D9*;
using LPDIRECT3DDEVICE9 = IDirect3DDevice9*;
using LPDIRECT3DTEXTURE9 = IDirect3DTexture9*;
using LPDIRECT3DBASETEXTURE9 = IDirect3DBaseTexture9*;
using LPDIRECT3DSURFACE9 = IDirect3DSurface9*;
using LPDIRECT3DVERTEXBUFFER9 = IDirect3DVertexBuffer9*;
using LPDIRECT3DINDEXBUFFER9 = IDirect3DIndexBuffer9*;
using LPDIRECT3DVERTEXDECLARATION9 = IDirect3DVertexDeclaration9*;

constexpr DWORD D3DBACKBUFFER_TYPE_MONO = 0;

// The entry point. Answers null when no OpenGL 3.3 core context can be made
// (no display, or a driver below 3.3).
IDirect3D9* Direct3DCreate9(UINT sdkVersion);
// Ours: why the last Direct3DCreate9 answered null or the last CreateDevice
// failed, as one line without a line break ("" when the last of them
// succeeded): no display, no OpenGL context on it (with the window system's
// reason: no visual of the screen's depth, no GLX), or the OpenGL version
// found against the version needed ("OpenGL 2.1 Mesa 22.3.6 found, OpenGL
// 3.3 core needed").
const char* Direct3DFailureText();
