// Drawing through the Direct3D 9 layer under Xvfb, checked on read-back
// pixels against values worked out from Direct3D's rules.
#include "tests/support/d3d9_support.h"
#include "platform/d3d9/frame_check.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32/user_test_hooks.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using d3d9_support::BuiltinEffect;
using d3d9_support::DeviceWindow;
using d3d9_support::Identity;
using d3d9_support::Near;
using d3d9_support::Pixels;
using d3d9_support::PixelSpace;
using d3d9_support::ReadBackBuffer;
using d3d9_support::ReadTarget;

namespace {

constexpr int kSize = 64;

// The engine's "PosTexDecC" layout: position, one coordinate pair, colour.
struct Vertex {
    float x, y, z;
    float u, v;
    D3DCOLOR color;
};

const D3DVERTEXELEMENT9 kPosTexDecC[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 20, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};

// Texel colours as floats 0..1 in the order r, g, b, a.
struct Rgba {
    float r, g, b, a;
};

Rgba Unpack(std::uint32_t argb)
{
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
            ((argb >> 24) & 0xFF) / 255.0f};
}

std::uint32_t Pack(Rgba c)
{
    auto channel = [](float f) { return static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
    return (channel(c.a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

Rgba operator*(Rgba a, Rgba b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
Rgba operator+(Rgba a, Rgba b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }

D3DXVECTOR4 Vector(Rgba c) { return {c.r, c.g, c.b, c.a}; }

class D3d9Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(win_.device, nullptr);
        device_ = win_.device;
        ASSERT_EQ(device_->CreateVertexDeclaration(kPosTexDecC, &declaration_), D3D_OK);
        device_->SetVertexDeclaration(declaration_);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    void TearDown() override
    {
        device_->SetVertexDeclaration(nullptr);
        for (int i = 0; i < 4; ++i)
            device_->SetTexture(i, nullptr);
        if (declaration_)
            declaration_->Release();
    }

    // A texture of one level filled row by row (top row first) from argb values.
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DFORMAT format, const std::vector<std::uint32_t>& argb)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x) {
                auto* row = static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch;
                std::uint32_t value = argb[y * width + x];
                if (format == D3DFMT_A8)
                    row[x] = static_cast<std::uint8_t>(value >> 24);
                else
                    std::memcpy(row + x * 4, &value, 4); // bytes B, G, R, A
            }
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    void PointSampling(DWORD sampler)
    {
        device_->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        device_->SetSamplerState(sampler, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(sampler, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }

    // Draws the rectangle x0..x1, y0..y1 (pixel-space edges, y down) with
    // texture coordinates (0, 0) at the top left and (1, 1) at the bottom right.
    void DrawQuad(ID3DXEffect* effect, float x0, float y0, float x1, float y1, D3DCOLOR color = 0xFFFFFFFF)
    {
        const Vertex v[6] = {
            {x0, y1, 0, 0, 1, color}, {x0, y0, 0, 0, 0, color}, {x1, y0, 0, 1, 0, color},
            {x1, y0, 0, 1, 0, color}, {x1, y1, 0, 1, 1, color}, {x0, y1, 0, 0, 1, color},
        };
        D3DXMATRIX matrix = PixelSpace(kSize, kSize);
        effect->SetMatrix("Matr", &matrix);
        UINT passes = 0;
        ASSERT_EQ(effect->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
        ASSERT_EQ(passes, 1u);
        ASSERT_EQ(effect->BeginPass(0), D3D_OK);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(Vertex)), D3D_OK);
        effect->EndPass();
        effect->End();
    }

    DeviceWindow win_{kSize, kSize};
    IDirect3DDevice9* device_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
};

// ---------------------------------------------------------------------------

// Each built-in effect on a quad of 2 x 2 point-sampled texels (16 x 16 pixels
// each) with an alpha companion and a vertex colour, against its formula.
TEST_F(D3d9Test, BuiltinEffectsComputeTheirFormulas)
{
    const std::vector<std::uint32_t> texels = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xC0806040};
    const std::vector<std::uint32_t> alphas = {0x10000000, 0x80000000, 0xF0000000, 0xFF000000};
    IDirect3DTexture9* tex = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
    IDirect3DTexture9* texA = MakeTexture(2, 2, D3DFMT_A8, alphas);
    PointSampling(0);
    PointSampling(1);
    const Rgba col = {0.5f, 1.0f, 0.25f, 0.75f};
    const Rgba specular = {0.2f, 0.4f, 0.0f, 0.2f};
    const D3DCOLOR vertexColor = 0x80FF8040;
    const Rgba vc = Unpack(vertexColor);

    struct Case {
        const char* name;
        bool setsSpecular;
        Rgba (*expected)(Rgba texel, Rgba alpha, Rgba col, Rgba specular, Rgba vc);
    };
    const Case cases[] = {
        {"col", false, [](Rgba, Rgba, Rgba c, Rgba, Rgba) { return c; }},
        {"texcol", true, [](Rgba t, Rgba, Rgba c, Rgba s, Rgba) { return t * c + c * s; }},
        {"texcolspecular", true, [](Rgba t, Rgba, Rgba c, Rgba s, Rgba) { return t * c + c * s; }},
        {"texcolalpha", false, [](Rgba t, Rgba a, Rgba c, Rgba, Rgba) { return Rgba{t.r, t.g, t.b, a.a} * c; }},
        {"texcolvertex", false, [](Rgba t, Rgba, Rgba c, Rgba, Rgba v) { return t * v * c; }},
        {"texcolalphavertex", false, [](Rgba t, Rgba a, Rgba, Rgba, Rgba v) { return Rgba{t.r, t.g, t.b, a.a} * v; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ID3DXEffect* effect = BuiltinEffect(device_, c.name);
        ASSERT_NE(effect, nullptr);
        effect->SetTexture("Tex", tex);
        effect->SetTexture("TexA", texA);
        D3DXVECTOR4 colVector = Vector(col);
        effect->SetVector("Col", &colVector);
        D3DXVECTOR4 specularVector = Vector(specular);
        // A name the source does not declare fails quietly.
        EXPECT_EQ(effect->SetVector("Spec", &specularVector) == D3D_OK, c.setsSpecular);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawQuad(effect, -0.5f, -0.5f, 31.5f, 31.5f, vertexColor);
        Pixels pixels = ReadBackBuffer(device_);
        ASSERT_EQ(pixels.width, static_cast<UINT>(kSize));
        for (int i = 0; i < 4; ++i) {
            UINT x = 8 + 16 * (i % 2);
            UINT y = 8 + 16 * (i / 2);
            std::uint32_t expected = Pack(c.expected(Unpack(texels[i]), Unpack(alphas[i]), col, specular, vc));
            EXPECT_TRUE(Near(pixels.At(x, y), expected, 2))
                << "texel " << i << ": got " << std::hex << pixels.At(x, y) << ", expected " << expected;
        }
        EXPECT_EQ(pixels.At(40, 40), 0u) << "outside the quad";
        effect->Release();
    }
    const char* description = nullptr;
    ID3DXEffect* effect = BuiltinEffect(device_, "texcolalphavertex");
    ASSERT_EQ(effect->GetString("description", &description), D3D_OK);
    EXPECT_STREQ(description, "texcolvertex");
    effect->Release();
    tex->Release();
    texA->Release();
}

// Blend modes 0 to 3 of the engine over a cleared background.
TEST_F(D3d9Test, BlendModes)
{
    const D3DCOLOR background = 0x80402010;
    const Rgba d = Unpack(background);
    const Rgba s = {0.8f, 0.6f, 0.4f, 0.5f};
    struct Mode {
        DWORD source, destination;
        bool separate;
        Rgba expected;
    };
    const float a = s.a;
    const Mode modes[] = {
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, false,
         {s.r * a + d.r * (1 - a), s.g * a + d.g * (1 - a), s.b * a + d.b * (1 - a), a * a + d.a * (1 - a)}},
        {D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, true,
         {s.r * (1 - a) + d.r * a, s.g * (1 - a) + d.g * a, s.b * (1 - a) + d.b * a, d.a}},
        {D3DBLEND_ONE, D3DBLEND_ONE, false, {s.r + d.r, s.g + d.g, s.b + d.b, s.a + d.a}},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, false, {s.r * a + d.r, s.g * a + d.g, s.b * a + d.b, a * a + d.a}},
    };
    ID3DXEffect* effect = BuiltinEffect(device_, "col");
    ASSERT_NE(effect, nullptr);
    D3DXVECTOR4 color = Vector(s);
    effect->SetVector("Col", &color);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("mode " + std::to_string(i));
        const Mode& mode = modes[i];
        device_->SetRenderState(D3DRS_SRCBLEND, mode.source);
        device_->SetRenderState(D3DRS_DESTBLEND, mode.destination);
        device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, mode.separate);
        device_->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
        device_->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        DrawQuad(effect, -0.5f, -0.5f, 15.5f, 15.5f);
        Pixels pixels = ReadBackBuffer(device_);
        ASSERT_EQ(pixels.width, static_cast<UINT>(kSize));
        EXPECT_TRUE(Near(pixels.At(4, 4), Pack(mode.expected), 2))
            << std::hex << pixels.At(4, 4) << " expected " << Pack(mode.expected);
        EXPECT_EQ(pixels.At(20, 20), background);
    }
    effect->Release();
}

// The alpha test on the alpha quantised to 0..255, switched on and off
// between draws of one effect: fragments it refuses leave the target as it
// was; with the test off every fragment is drawn, with the effect's current
// parameters.
TEST_F(D3d9Test, AlphaTestKeepsOnlyPassingFragmentsAndCanBeSwitchedBetweenDraws)
{
    const D3DCOLOR background = 0xFF102030;
    ID3DXEffect* effect = BuiltinEffect(device_, "col");
    ASSERT_NE(effect, nullptr);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHAREF, 128);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    struct Case {
        bool test;
        Rgba col;
        bool drawn;
    };
    const Case cases[] = {
        {true, {1, 0, 0, 0.25f}, false},                                            // 64 is not above 128
        {false, {0, 1, 0, 0.25f}, true}, {true, {0, 0, 1, 0.75f}, true},            // 191
        {false, {1, 1, 0, 0.5f}, true},  {true, {1, 0, 1, 128.0f / 255.0f}, false}, // equal is not above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.test) + " " + std::to_string(c.col.a));
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.test);
        D3DXVECTOR4 color = Vector(c.col);
        effect->SetVector("Col", &color);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        DrawQuad(effect, -0.5f, -0.5f, 15.5f, 15.5f);
        Pixels pixels = ReadBackBuffer(device_);
        ASSERT_EQ(pixels.width, static_cast<UINT>(kSize));
        const std::uint32_t expected = c.drawn ? Pack(c.col) : background;
        EXPECT_TRUE(Near(pixels.At(4, 4), expected, 2)) << std::hex << pixels.At(4, 4) << " expected " << expected;
        EXPECT_EQ(pixels.At(20, 20), background);
    }
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    effect->Release();
}

// An effect with a zero parameter draws with the variant compiled with its
// macro exactly while every component is 0, with the alpha test on or off,
// switched between draws; "texcol" keeps its formula through the switches.
TEST_F(D3d9Test, ZeroParameterVariantDrawsExactlyWhileItIsZero)
{
    const char source[] = "param float4 K\nparam float4x4 Matr = identity\nzero K\ntechnique t\npass p0\n@vertex\n"
                          "void main() { gl_Position = Matr * vec4(d3d_Position.xyz, 1.0); }\n@fragment\n"
                          "void main()\n{\n#ifdef VEXO_ZERO_K\n    d3d_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
                          "#else\n    d3d_FragColor = vec4(1.0, 0.0, 0.0, 1.0) + K * 0.0;\n#endif\n}\n";
    ID3DXEffect* marked = nullptr;
    ASSERT_EQ(D3DXCreateEffect(device_, source, sizeof source - 1, nullptr, nullptr, 0, nullptr, &marked, nullptr),
              D3D_OK);
    const std::vector<std::uint32_t> texels = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xC0806040};
    IDirect3DTexture9* tex = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
    PointSampling(0);
    ID3DXEffect* texcol = BuiltinEffect(device_, "texcol");
    ASSERT_NE(texcol, nullptr);
    texcol->SetTexture("Tex", tex);
    const Rgba col = {0.5f, 1.0f, 0.25f, 0.75f};
    D3DXVECTOR4 colVector = Vector(col);
    texcol->SetVector("Col", &colVector);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
    struct Case {
        bool alphaTest;
        Rgba k;
        bool zero;
    };
    const Case cases[] = {
        {false, {0, 0, 0, 0}, true},        {false, {0, 0, 0.5f, 0}, false}, {true, {0, 0, 0, 0}, true},
        {true, {0.25f, 0, 0, 0.5f}, false}, {false, {0, 0, 0, 0}, true},     {false, {0, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alphaTest) + " " + std::to_string(c.k.r) + " " + std::to_string(c.k.b) + " " +
                     std::to_string(c.k.a));
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
        D3DXVECTOR4 k = Vector(c.k);
        ASSERT_EQ(marked->SetVector("K", &k), D3D_OK);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawQuad(marked, -0.5f, -0.5f, 7.5f, 7.5f);
        EXPECT_EQ(ReadBackBuffer(device_).At(4, 4), c.zero ? 0xFF00FF00u : 0xFFFF0000u);

        ASSERT_EQ(texcol->SetVector("Spec", &k), D3D_OK);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawQuad(texcol, -0.5f, -0.5f, 31.5f, 31.5f);
        Pixels pixels = ReadBackBuffer(device_);
        for (int i = 0; i < 4; ++i) {
            UINT x = 8 + 16 * (i % 2);
            UINT y = 8 + 16 * (i / 2);
            std::uint32_t expected = Pack(Unpack(texels[i]) * col + col * c.k);
            EXPECT_TRUE(Near(pixels.At(x, y), expected, 2))
                << "texel " << i << ": got " << std::hex << pixels.At(x, y) << ", expected " << expected;
        }
    }
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    texcol->Release();
    marked->Release();
    tex->Release();
}

// An effect with a one parameter draws with the variant compiled with its
// macro exactly while every component is 1. The built-in effects that
// multiply by "Col" sample the texel alone while it is white: their pixels
// are the texels, as the full formula's; a colour a hair below white keeps
// the formula.
TEST_F(D3d9Test, OneParameterVariantDrawsExactlyWhileItIsOne)
{
    const char source[] = "param float4 K\nparam float4x4 Matr = identity\none K\ntechnique t\npass p0\n@vertex\n"
                          "void main() { gl_Position = Matr * vec4(d3d_Position.xyz, 1.0); }\n@fragment\n"
                          "void main()\n{\n#ifdef VEXO_ONE_K\n    d3d_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n"
                          "#else\n    d3d_FragColor = vec4(1.0, 0.0, 0.0, 1.0) + K * 0.0;\n#endif\n}\n";
    ID3DXEffect* marked = nullptr;
    ASSERT_EQ(D3DXCreateEffect(device_, source, sizeof source - 1, nullptr, nullptr, 0, nullptr, &marked, nullptr),
              D3D_OK);
    const std::vector<std::uint32_t> texels = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xC0806040};
    IDirect3DTexture9* tex = MakeTexture(2, 2, D3DFMT_A8R8G8B8, texels);
    PointSampling(0);
    ID3DXEffect* texcol = BuiltinEffect(device_, "texcol");
    ID3DXEffect* texcolvertex = BuiltinEffect(device_, "texcolvertex");
    ASSERT_NE(texcol, nullptr);
    ASSERT_NE(texcolvertex, nullptr);
    texcol->SetTexture("Tex", tex);
    texcolvertex->SetTexture("Tex", tex);
    const float belowOne = 0.99999994f; // the float just below 1
    struct Case {
        bool alphaTest;
        Rgba k;
        bool one;
    };
    const Case cases[] = {
        {false, {1, 1, 1, 1}, true},         {false, {1, 1, 1, 0.5f}, false}, {true, {1, 1, 1, 1}, true},
        {false, {1, belowOne, 1, 1}, false}, {false, {1, 1, 1, 1}, true},     {false, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.alphaTest) + " " + std::to_string(c.k.g) + " " + std::to_string(c.k.a));
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, c.alphaTest);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
        D3DXVECTOR4 k = Vector(c.k);
        ASSERT_EQ(marked->SetVector("K", &k), D3D_OK);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        DrawQuad(marked, -0.5f, -0.5f, 7.5f, 7.5f);
        EXPECT_EQ(ReadBackBuffer(device_).At(4, 4), c.one ? 0xFF00FF00u : 0xFFFF0000u);

        for (ID3DXEffect* effect : {texcol, texcolvertex}) {
            ASSERT_EQ(effect->SetVector("Col", &k), D3D_OK);
            device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
            DrawQuad(effect, -0.5f, -0.5f, 31.5f, 31.5f);
            const Pixels pixels = ReadBackBuffer(device_);
            for (int i = 0; i < 4; ++i) {
                const std::uint32_t expected = Pack(Unpack(texels[i]) * c.k);
                const std::uint32_t got = pixels.At(8 + 16 * (i % 2), 8 + 16 * (i / 2));
                EXPECT_TRUE(Near(got, expected, c.one ? 0 : 1))
                    << "texel " << i << ": got " << std::hex << got << ", expected " << expected;
            }
        }
    }
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    texcolvertex->Release();
    texcol->Release();
    marked->Release();
    tex->Release();
}

// A 1:1 sprite drawn the engine's way (y up, corners moved by -0.5, +0.5)
// with point sampling shows every texel exactly once, on exactly its pixel.
// Drawn from an index buffer with a base vertex.
TEST_F(D3d9Test, HalfPixelRuleLandsSpritesTexelExact)
{
    constexpr UINT n = 16;
    std::vector<std::uint32_t> texels(n * n);
    for (UINT y = 0; y < n; ++y)
        for (UINT x = 0; x < n; ++x)
            texels[y * n + x] = 0xFF000000u | (x * 16 + 8) << 16 | (y * 16 + 8) << 8 | ((x + y * n) & 0xFF);
    IDirect3DTexture9* texture = MakeTexture(n, n, D3DFMT_A8R8G8B8, texels);
    PointSampling(0);

    // Camera: world (-32..32, -32..32), y up, onto the 64 x 64 target.
    D3DXMATRIX camera = Identity();
    camera._11 = camera._22 = 1.0f / 32.0f;
    const float left = -5.0f;
    const float bottom = 3.0f;
    const float offsetX = -0.5f;
    const float offsetY = 0.5f;
    Vertex vertices[8] = {};
    // Four unused vertices first, then bottom-left, top-left, top-right, bottom-right.
    vertices[4] = {left + offsetX, bottom + offsetY, 0, 0, 1, 0};
    vertices[5] = {left + offsetX, bottom + n + offsetY, 0, 0, 0, 0};
    vertices[6] = {left + n + offsetX, bottom + n + offsetY, 0, 1, 0, 0};
    vertices[7] = {left + n + offsetX, bottom + offsetY, 0, 1, 1, 0};
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof vertices, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices, sizeof vertices);
    buffer->Unlock();
    IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(12, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr),
              D3D_OK);
    ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
    const std::uint16_t list[6] = {0, 1, 2, 3, 0, 2};
    std::memcpy(data, list, sizeof list);
    indices->Unlock();

    ID3DXEffect* effect = BuiltinEffect(device_, "texcol");
    ASSERT_NE(effect, nullptr);
    D3DXVECTOR4 white = {1, 1, 1, 1};
    effect->SetVector("Col", &white);
    effect->SetTexture("Tex", texture);
    effect->SetMatrix("Matr", &camera);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    device_->SetIndices(indices);
    UINT passes = 0;
    effect->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    effect->BeginPass(0);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    effect->EndPass();
    effect->End();
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);

    Pixels pixels = ReadBackBuffer(device_);
    ASSERT_EQ(pixels.width, static_cast<UINT>(kSize));
    const UINT x0 = static_cast<UINT>(32 + left);
    const UINT y0 = static_cast<UINT>(32 - (bottom + n));
    int wrong = 0;
    for (UINT y = y0 - 1; y <= y0 + n; ++y)
        for (UINT x = x0 - 1; x <= x0 + n; ++x) {
            bool inside = x >= x0 && x < x0 + n && y >= y0 && y < y0 + n;
            std::uint32_t expected = inside ? texels[(y - y0) * n + (x - x0)] : 0xFF000000u;
            if (pixels.At(x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << pixels.At(x, y) << " expected "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
    effect->Release();
    indices->Release();
    buffer->Release();
    texture->Release();
}

// The scissor rectangle counts rows from the top and excludes its right and bottom edges.
TEST_F(D3d9Test, ScissoredDraw)
{
    ID3DXEffect* effect = BuiltinEffect(device_, "col");
    ASSERT_NE(effect, nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const RECT scissor = {10, 5, 30, 20};
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    DrawQuad(effect, -0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    Pixels pixels = ReadBackBuffer(device_);
    ASSERT_EQ(pixels.width, static_cast<UINT>(kSize));
    const std::uint32_t red = 0xFFFF0000; // the default of "Col"
    struct Probe {
        UINT x, y;
        bool drawn;
    };
    for (const Probe& p : {Probe{10, 5, true}, Probe{29, 19, true}, Probe{9, 5, false}, Probe{10, 4, false},
                           Probe{30, 19, false}, Probe{29, 20, false}})
        EXPECT_EQ(pixels.At(p.x, p.y), p.drawn ? red : 0xFF000000u) << p.x << "," << p.y;
    effect->Release();
}

// Locking a sub-rectangle changes only it; mip levels follow whole-level
// unlocks and D3DXFilterTexture with a 2 x 2 box filter.
TEST_F(D3d9Test, SubRectangleLockAndMipLevels)
{
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    const std::uint32_t a = 0xFF204060;
    const std::uint32_t b = 0xFFE0C0A0;
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::memcpy(static_cast<char*>(locked.pBits) + y * locked.Pitch + x * 4, &a, 4);
    texture->UnlockRect(0);

    const RECT area = {2, 3, 5, 6};
    ASSERT_EQ(texture->LockRect(0, &locked, &area, 0), D3D_OK);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            std::memcpy(static_cast<char*>(locked.pBits) + y * locked.Pitch + x * 4, &b, 4);
    texture->UnlockRect(0);

    auto level1 = [&](UINT x, UINT y) {
        D3DLOCKED_RECT l;
        std::uint32_t value = 0;
        if (texture->LockRect(1, &l, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            std::memcpy(&value, static_cast<char*>(l.pBits) + y * l.Pitch + x * 4, 4);
            texture->UnlockRect(1);
        }
        return value;
    };
    EXPECT_EQ(level1(1, 1), a) << "a sub-rectangle unlock leaves the smaller levels";
    ASSERT_EQ(D3DXFilterTexture(texture, nullptr, 0, D3DX_DEFAULT), D3D_OK);
    // Level-1 texel (1, 1) averages level-0 texels (2..3, 2..3): one row a, one row b.
    EXPECT_TRUE(Near(level1(1, 1), 0xFF808080, 1)) << std::hex << level1(1, 1);
    // Level-1 texel (1, 2) averages level-0 texels (2..3, 4..5), all inside the rectangle.
    EXPECT_EQ(level1(1, 2), b);

    ID3DXEffect* effect = BuiltinEffect(device_, "texcol");
    ASSERT_NE(effect, nullptr);
    D3DXVECTOR4 white = {1, 1, 1, 1};
    effect->SetVector("Col", &white);
    effect->SetTexture("Tex", texture);
    PointSampling(0);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawQuad(effect, -0.5f, -0.5f, 7.5f, 7.5f);
    Pixels pixels = ReadBackBuffer(device_);
    ASSERT_EQ(pixels.width, static_cast<UINT>(kSize));
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) {
            bool inside = static_cast<LONG>(x) >= area.left && static_cast<LONG>(x) < area.right &&
                          static_cast<LONG>(y) >= area.top && static_cast<LONG>(y) < area.bottom;
            EXPECT_EQ(pixels.At(x, y), inside ? b : a) << x << "," << y;
        }
    effect->Release();
    texture->Release();
}

// A managed texture holds its levels in memory only while it is written:
// made, it is zeros on the device alone; once a lock's rectangle is uploaded
// (and the smaller levels filtered) the device's copy is the only one, and a
// later lock, read-only or not, reads the levels back from the device,
// byte for byte, in every format.
TEST_F(D3d9Test, ManagedTexturesKeepNoCopyOfTheirPixelsOnceUploaded)
{
    namespace hooks = platform::d3d9_test;
    const unsigned long long before = hooks::GetTextureCopyBytes(device_);
    const struct {
        D3DFORMAT format;
        int bytes;
    } cases[] = {{D3DFMT_A8R8G8B8, 4}, {D3DFMT_X8R8G8B8, 4}, {D3DFMT_A8, 1}};
    constexpr int kWidth = 16;
    constexpr int kHeight = 8;
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.format));
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 0, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        EXPECT_EQ(hooks::GetTextureCopyBytes(device_), before);
        // Level 0 as written, and level 1 as the 2 x 2 box filter makes it.
        std::vector<std::uint8_t> level0(static_cast<std::size_t>(kWidth * kHeight * c.bytes));
        for (std::size_t i = 0; i < level0.size(); ++i)
            level0[i] = static_cast<std::uint8_t>(i * 37 + 11);
        const auto read = [&](UINT level, int width, int height) {
            std::vector<std::uint8_t> bytes;
            D3DLOCKED_RECT locked;
            if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
                return bytes;
            EXPECT_GT(hooks::GetTextureCopyBytes(device_), before) << "locked: held";
            for (int y = 0; y < height; ++y) {
                const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + y * locked.Pitch;
                bytes.insert(bytes.end(), row, row + width * c.bytes);
            }
            texture->UnlockRect(level);
            return bytes;
        };
        EXPECT_EQ(read(0, kWidth, kHeight), std::vector<std::uint8_t>(level0.size(), 0));
        EXPECT_EQ(hooks::GetTextureCopyBytes(device_), before);

        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch,
                        level0.data() + y * kWidth * c.bytes, static_cast<std::size_t>(kWidth * c.bytes));
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        EXPECT_EQ(hooks::GetTextureCopyBytes(device_), before) << "uploaded: only the device holds the pixels";

        std::vector<std::uint8_t> level1;
        for (int y = 0; y < kHeight / 2; ++y)
            for (int x = 0; x < kWidth / 2; ++x)
                for (int i = 0; i < c.bytes; ++i) {
                    const auto at = [&](int sx, int sy) { return level0[(sy * kWidth + sx) * c.bytes + i]; };
                    level1.push_back(static_cast<std::uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) +
                                                                at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) /
                                                               4));
                }
        EXPECT_EQ(read(0, kWidth, kHeight), level0);
        EXPECT_EQ(read(1, kWidth / 2, kHeight / 2), level1);
        EXPECT_EQ(hooks::GetTextureCopyBytes(device_), before);

        // A rectangle written later keeps the rest of the level.
        const RECT area = {3, 2, 6, 5};
        ASSERT_EQ(texture->LockRect(0, &locked, &area, 0), D3D_OK);
        for (int y = 0; y < 3; ++y)
            std::memset(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, 0xAB,
                        static_cast<std::size_t>(3 * c.bytes));
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        for (int y = area.top; y < area.bottom; ++y)
            std::memset(level0.data() + (y * kWidth + area.left) * c.bytes, 0xAB,
                        static_cast<std::size_t>(3 * c.bytes));
        EXPECT_EQ(read(0, kWidth, kHeight), level0);
        EXPECT_EQ(hooks::GetTextureCopyBytes(device_), before);
        texture->Release();
    }
}

// What is drawn at the top of a render-target texture is stored in its first
// rows and shows at the top when the texture is drawn with v = 0 at the top.
TEST_F(D3d9Test, RenderTargetIsSampledRightSideUp)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), D3D_OK);

    ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
    D3DVIEWPORT9 viewport;
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    ID3DXEffect* col = BuiltinEffect(device_, "col");
    ASSERT_NE(col, nullptr);
    // The upper half of clip space (y from 0 to 1) in red.
    const Vertex upper[6] = {
        {-1, 0, 0, 0, 0, 0}, {-1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0},
        {1, 1, 0, 0, 0, 0},  {1, 0, 0, 0, 0, 0},  {-1, 0, 0, 0, 0, 0},
    };
    D3DXMATRIX identity = Identity();
    col->SetMatrix("Matr", &identity);
    UINT passes = 0;
    col->Begin(&passes, D3DXFX_DONOTSAVESTATE);
    col->BeginPass(0);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, upper, sizeof(Vertex));
    col->EndPass();
    col->End();

    Pixels stored = ReadTarget(device_, surface);
    ASSERT_EQ(stored.width, 16u);
    EXPECT_EQ(stored.At(8, 0), 0xFFFF0000u) << "first row";
    EXPECT_EQ(stored.At(8, 7), 0xFFFF0000u);
    EXPECT_EQ(stored.At(8, 8), 0xFF0000FFu);
    EXPECT_EQ(stored.At(8, 15), 0xFF0000FFu) << "last row";

    ASSERT_EQ(device_->SetRenderTarget(0, backBuffer), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ID3DXEffect* texcol = BuiltinEffect(device_, "texcol");
    ASSERT_NE(texcol, nullptr);
    D3DXVECTOR4 white = {1, 1, 1, 1};
    texcol->SetVector("Col", &white);
    texcol->SetTexture("Tex", target);
    PointSampling(0);
    DrawQuad(texcol, -0.5f, -0.5f, 15.5f, 15.5f);
    Pixels shown = ReadBackBuffer(device_);
    ASSERT_EQ(shown.width, static_cast<UINT>(kSize));
    EXPECT_EQ(shown.At(8, 2), 0xFFFF0000u) << "top";
    EXPECT_EQ(shown.At(8, 13), 0xFF0000FFu) << "bottom";

    texcol->Release();
    col->Release();
    backBuffer->Release();
    surface->Release();
    target->Release();
}

// Lost, then not reset, then restored; the draw counter counts only draws that reached the renderer.
TEST_F(D3d9Test, LostThenNotResetThenRestored)
{
    ID3DXEffect* effect = BuiltinEffect(device_, "col");
    ASSERT_NE(effect, nullptr);
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), D3D_OK);
    // A render-target texture still set in an effect but released by its owner.
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                     nullptr),
              D3D_OK);
    ID3DXEffect* texcol = BuiltinEffect(device_, "texcol");
    ASSERT_NE(texcol, nullptr);
    texcol->SetTexture("Tex", target);
    target->Release();
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

    platform::d3d9_test::ResetDrawCallCount(device_);
    platform::d3d9_test::LoseDevice(device_, 1);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    DrawQuad(effect, -0.5f, -0.5f, 7.5f, 7.5f);
    EXPECT_EQ(platform::d3d9_test::GetDrawCallCount(device_), 0ul);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    // As in Direct3D, a reset needs every default-pool object and back-buffer reference released.
    D3DPRESENT_PARAMETERS parameters = win_.parameters;
    EXPECT_EQ(device_->Reset(&parameters), D3DERR_INVALIDCALL);
    buffer->Release();
    EXPECT_EQ(device_->Reset(&parameters), D3DERR_INVALIDCALL);
    backBuffer->Release();
    EXPECT_EQ(platform::d3d9_test::GetDefaultPoolResourceCount(device_), 0u);
    ASSERT_EQ(device_->Reset(&parameters), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);

    // Reset restored the default states; set again what the test relies on.
    device_->SetVertexDeclaration(declaration_);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawQuad(effect, -0.5f, -0.5f, 7.5f, 7.5f);
    EXPECT_EQ(platform::d3d9_test::GetDrawCallCount(device_), 1ul);
    Pixels pixels = ReadBackBuffer(device_);
    ASSERT_EQ(pixels.width, static_cast<UINT>(kSize));
    EXPECT_EQ(pixels.At(3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixels.At(9, 9), 0xFF000000u);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    texcol->Release();
    effect->Release();
}

// While drawing is skipped, clears, draws and presents succeed and change no
// pixel and no draw count; state set meanwhile holds once drawing is back.
TEST_F(D3d9Test, SkippedDrawingLeavesThePixelsAndKeepsTheState)
{
    ID3DXEffect* effect = BuiltinEffect(device_, "col");
    ASSERT_NE(effect, nullptr);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    platform::d3d9_test::ResetDrawCallCount(device_);

    platform::d3d9_test::SetDrawingSkipped(device_, true);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    // The scissor rectangle set while skipped bounds the next real draw.
    const RECT scissor{0, 0, 4, 4};
    device_->SetScissorRect(&scissor);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    DrawQuad(effect, -0.5f, -0.5f, 7.5f, 7.5f);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(platform::d3d9_test::GetDrawCallCount(device_), 0ul);
    Pixels skipped = ReadBackBuffer(device_);
    ASSERT_EQ(skipped.width, static_cast<UINT>(kSize));
    EXPECT_EQ(skipped.At(3, 3), 0xFF000000u);
    EXPECT_EQ(skipped.At(9, 9), 0xFF000000u);

    platform::d3d9_test::SetDrawingSkipped(device_, false);
    DrawQuad(effect, -0.5f, -0.5f, 7.5f, 7.5f);
    EXPECT_EQ(platform::d3d9_test::GetDrawCallCount(device_), 1ul);
    Pixels drawn = ReadBackBuffer(device_);
    EXPECT_EQ(drawn.At(3, 3), 0xFFFF0000u);
    EXPECT_EQ(drawn.At(5, 5), 0xFF000000u);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    effect->Release();
}

// Frames that change nothing. Once the last two presented frames were alike
// a frame is checked: drawn so that nothing reaches the renderer (no draw,
// no present, no pixel), and found unchanged only when it equals the last
// frame presented. Each change of what its clear and draw read makes it a
// changed frame, and so does the window uncovered since; a changed frame
// presented, the next check is due only after two alike presents again.
TEST_F(D3d9Test, AFrameThatChangesNothingIsFoundUnchangedWithoutReachingTheRenderer)
{
    ID3DXEffect* effect = BuiltinEffect(device_, "texcolvertex");
    ASSERT_NE(effect, nullptr);
    IDirect3DTexture9* texture = MakeTexture(2, 2, D3DFMT_A8R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    PointSampling(0);
    D3DCOLOR clear = 0xFF000000;
    D3DCOLOR vertexColor = 0xFFFFFFFF;
    float right = 31.5f;
    D3DXVECTOR4 tint{1.0f, 1.0f, 1.0f, 1.0f};
    const auto drawFrame = [&] {
        ASSERT_EQ(device_->BeginScene(), D3D_OK);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0);
        effect->SetTexture("Tex", texture);
        effect->SetVector("Col", &tint);
        DrawQuad(effect, -0.5f, -0.5f, right, 31.5f, vertexColor);
        device_->EndScene();
    };
    const auto present = [&] {
        drawFrame();
        ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    // Checks the frame: whether it was found unchanged. Nothing of it may
    // reach the renderer or the back buffer.
    const auto checkedUnchanged = [&] {
        const Pixels before = ReadBackBuffer(device_);
        platform::d3d9_test::ResetCounters(device_);
        platform::d3d9::BeginFrameCheck(device_);
        drawFrame();
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        const bool unchanged = platform::d3d9::EndFrameCheck(device_);
        const platform::d3d9_test::DeviceCounters counters = platform::d3d9_test::GetCounters(device_);
        EXPECT_EQ(counters.draws, 0ul) << "a checked frame drew";
        EXPECT_EQ(counters.backBufferDraws, 0ul) << "a checked frame cleared";
        EXPECT_EQ(counters.presents, 0ul) << "a checked frame was presented";
        EXPECT_EQ(ReadBackBuffer(device_).values, before.values) << "a checked frame changed the back buffer";
        return unchanged;
    };
    // Reads the window system's news (an uncovered window) as a main loop does.
    const auto readMessages = [] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    };

    present();
    EXPECT_FALSE(platform::d3d9::IsFrameCheckDue(device_)) << "one frame says nothing of a still screen";
    present();
    ASSERT_TRUE(platform::d3d9::IsFrameCheckDue(device_)) << "two alike frames presented";
    EXPECT_TRUE(checkedUnchanged());
    EXPECT_TRUE(checkedUnchanged()) << "unchanged again: the window still shows it";
    EXPECT_TRUE(platform::d3d9::IsFrameCheckDue(device_));

    const Pixels shown = ReadBackBuffer(device_);
    struct Case {
        const char* change;
        std::function<void()> make;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the clear colour", [&] { clear = 0xFF102030; }, [&] { clear = 0xFF000000; }},
        {"a vertex position", [&] { right = 30.5f; }, [&] { right = 31.5f; }},
        {"a vertex colour", [&] { vertexColor = 0xFFFFFF00; }, [&] { vertexColor = 0xFFFFFFFF; }},
        {"an effect parameter", [&] { tint.y = 0.5f; }, [&] { tint.y = 1.0f; }},
        {"a render state",
         [&] { device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED); },
         [&] { device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF); }},
        {"a sampler state", [&] { device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR); },
         [&] { device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT); }},
        {"a texel of the texture",
         [&] {
             D3DLOCKED_RECT locked;
             ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
             static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFF808080;
             texture->UnlockRect(0);
         },
         [&] {
             D3DLOCKED_RECT locked;
             ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
             static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFFFF0000;
             texture->UnlockRect(0);
         }},
        {"the window uncovered",
         [&] {
             platform::win32_test::InjectExposed(win_.window);
             readMessages();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        EXPECT_FALSE(checkedUnchanged()) << "the frame with a change was found unchanged";
        EXPECT_EQ(ReadBackBuffer(device_).values, shown.values);
        // Drawn and shown as the main loop then does; a changed frame is
        // not alike the one shown before it, so no check is due after it.
        present();
        const bool sameFrame = c.undo == nullptr;
        EXPECT_EQ(platform::d3d9::IsFrameCheckDue(device_), sameFrame);
        if (!sameFrame) {
            c.undo();
            present();
            EXPECT_FALSE(platform::d3d9::IsFrameCheckDue(device_));
            present();
        }
        ASSERT_TRUE(platform::d3d9::IsFrameCheckDue(device_));
        EXPECT_TRUE(checkedUnchanged()) << "unchanged once the window shows it";
        EXPECT_EQ(ReadBackBuffer(device_).values, shown.values);
    }

    // A frame presented that differs from the one before: no check is due.
    clear = 0xFF0000FF;
    present();
    EXPECT_FALSE(platform::d3d9::IsFrameCheckDue(device_));
    clear = 0xFF000000;
    effect->SetTexture("Tex", nullptr);
    texture->Release();
    effect->Release();
}

// Two 2 x 2 lockable targets, drawn and read back in turn: one gets a
// triangle drawn without an effect (white, the default diffuse colour) over
// the centre of the top right pixel only, the other is locked, which reads it back.
TEST_F(D3d9Test, LockableTargetsDrawWithoutAnEffect)
{
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), D3D_OK);
    IDirect3DSurface9* targets[2] = {};
    for (auto& target : targets)
        ASSERT_EQ(device_->CreateRenderTarget(2, 2, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr),
                  D3D_OK);
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(device_->SetRenderTarget(0, targets[frame]), D3D_OK);
        EXPECT_EQ(device_->SetDepthStencilSurface(nullptr), D3D_OK);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0);
        device_->BeginScene();
        ASSERT_EQ(device_->SetFVF(D3DFVF_XYZ), D3D_OK);
        const float triangle[9] = {-0.5f, 0.5f, 0.5f, 0.5f, 1.8f, 0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), D3D_OK);
        device_->EndScene();
        D3DLOCKED_RECT locked;
        ASSERT_EQ(targets[1 - frame]->LockRect(&locked, nullptr, D3DLOCK_NOSYSLOCK), D3D_OK);
        targets[1 - frame]->UnlockRect();
    }
    D3DLOCKED_RECT locked;
    ASSERT_EQ(targets[0]->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::uint32_t top[2];
    std::uint32_t bottom[2];
    std::memcpy(top, locked.pBits, 8);
    std::memcpy(bottom, static_cast<char*>(locked.pBits) + locked.Pitch, 8);
    targets[0]->UnlockRect();
    EXPECT_EQ(top[1], 0xFFFFFFFFu) << "the top right pixel is drawn";
    EXPECT_EQ(top[0], 0xFF000080u);
    EXPECT_EQ(bottom[0], 0xFF000080u);
    EXPECT_EQ(bottom[1], 0xFF000080u);
    device_->SetRenderTarget(0, backBuffer);
    device_->SetVertexDeclaration(declaration_);
    backBuffer->Release();
    for (auto& target : targets)
        target->Release();
}

// Every scene that drew ends with a fence; a read-back of a surface waits
// for the fence of the scene that last drew it, and only for that one, and
// always returns the surface's latest pixels: also when it was drawn again
// in a scene not yet ended, or after its fence was passed.
TEST_F(D3d9Test, ReadBacksWaitForTheFenceOfTheSceneThatDrewTheirSurface)
{
    namespace hooks = platform::d3d9_test;
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), D3D_OK);
    IDirect3DSurface9* targets[2] = {};
    for (auto& target : targets)
        ASSERT_EQ(device_->CreateRenderTarget(2, 2, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &target, nullptr),
                  D3D_OK);
    const auto pixel = [](IDirect3DSurface9* surface) {
        D3DLOCKED_RECT locked;
        std::uint32_t value = 0;
        if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            std::memcpy(&value, locked.pBits, 4);
            surface->UnlockRect();
        }
        return value;
    };
    const auto scene = [&](IDirect3DSurface9* target, D3DCOLOR colour, bool end) {
        device_->SetRenderTarget(0, target);
        device_->BeginScene();
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0);
        if (end)
            device_->EndScene();
    };
    const unsigned long ended = hooks::GetEndedSceneCount(device_);
    scene(targets[0], 0xFFFF0000, true);
    scene(targets[1], 0xFF00FF00, true);
    EXPECT_EQ(hooks::GetEndedSceneCount(device_), ended + 2);
    EXPECT_LE(hooks::GetUnfinishedSceneCount(device_), 2u);

    hooks::ResetCounters(device_);
    EXPECT_EQ(pixel(targets[0]), 0xFFFF0000u);
    EXPECT_EQ(hooks::GetCounters(device_).fenceWaits, 1ul);
    EXPECT_EQ(hooks::GetCounters(device_).readBacks, 1ul);
    // Its scene's fence is passed: only the second scene may still run.
    EXPECT_LE(hooks::GetUnfinishedSceneCount(device_), 1u);
    EXPECT_EQ(pixel(targets[0]), 0xFFFF0000u);
    EXPECT_EQ(hooks::GetCounters(device_).fenceWaits, 1ul) << "a passed fence is not waited for again";

    // Drawn again in a scene not yet ended: no fence yet, the new pixels.
    scene(targets[0], 0xFF0000FF, false);
    EXPECT_EQ(pixel(targets[0]), 0xFF0000FFu);
    EXPECT_EQ(hooks::GetCounters(device_).fenceWaits, 1ul);
    device_->EndScene();

    EXPECT_EQ(pixel(targets[1]), 0xFF00FF00u);
    EXPECT_EQ(hooks::GetCounters(device_).fenceWaits, 2ul);
    EXPECT_EQ(pixel(targets[0]), 0xFF0000FFu);
    EXPECT_EQ(hooks::GetCounters(device_).fenceWaits, 3ul);
    EXPECT_EQ(hooks::GetUnfinishedSceneCount(device_), 0u);
    EXPECT_EQ(hooks::GetCounters(device_).readBacks, 5ul);

    device_->SetRenderTarget(0, backBuffer);
    backBuffer->Release();
    for (auto& target : targets)
        target->Release();
}

// The back buffer of the window's size is the window's own framebuffer,
// whose rows run bottom up; one of another size is a texture of its own.
// Both show a clear rectangle, a viewport, a scissor rectangle and a
// written lock at the same places, counted from the top row, and keep
// what a blend stored in the alpha channel. Presenting copies only the
// back buffer of its own to the window.
// Present ends each frame with a fence and waits, oldest first, for the
// fences of the frames beyond the maximum frame latency: in steady running
// one wait a present, and once Present returns, at most that many frames may
// still be drawn. Raising the latency lets the next presents go without a
// wait until as many frames are out; lowering it makes the next present wait
// for every frame beyond.
TEST_F(D3d9Test, PresentWaitsForTheFramesBeyondTheMaximumFrameLatency)
{
    namespace hooks = platform::d3d9_test;
    UINT latency = 0;
    ASSERT_EQ(device_->GetMaximumFrameLatency(&latency), D3D_OK);
    EXPECT_EQ(latency, 3u) << "Direct3D's default";
    EXPECT_EQ(device_->SetMaximumFrameLatency(17), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetMaximumFrameLatency(nullptr), D3DERR_INVALIDCALL);
    const auto present = [&] {
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    ASSERT_EQ(device_->SetMaximumFrameLatency(1), D3D_OK);
    for (int frame = 0; frame < 4; ++frame)
        present();

    const struct {
        UINT set;
        UINT latency;
        // The count of frame waits after each of five presents.
        std::vector<unsigned long> waits;
    } cases[] = {
        {0, 3, {0, 0, 1, 2, 3}}, // from one frame out to three
        {16, 16, {0, 0, 0, 0, 0}},
        {1, 1, {16, 17, 18, 19, 20}}, // sixteen frames out: the next present waits for them all
        {2, 2, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("latency set to " + std::to_string(c.set));
        ASSERT_EQ(device_->SetMaximumFrameLatency(c.set), D3D_OK);
        ASSERT_EQ(device_->GetMaximumFrameLatency(&latency), D3D_OK);
        EXPECT_EQ(latency, c.latency);
        if (c.set == 16)
            for (int frame = 0; frame < 8; ++frame) // sixteen frames out after the five below
                present();
        hooks::ResetCounters(device_);
        std::vector<unsigned long> waits;
        for (int frame = 0; frame < 5; ++frame) {
            present();
            waits.push_back(hooks::GetCounters(device_).frameWaits);
            EXPECT_LE(hooks::GetUnfinishedFrameCount(device_), c.latency);
        }
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(hooks::GetCounters(device_).readBacks, 0ul);
    }
    EXPECT_EQ(device_->SetMaximumFrameLatency(0), D3D_OK);
}

TEST_F(D3d9Test, BackBufferPlacesMatchWhetherOrNotItIsTheWindow)
{
    constexpr std::uint32_t kBlack = 0x00000000;
    constexpr std::uint32_t kRed = 0xFFFF0000;
    constexpr std::uint32_t kGreen = 0x8000FF00;
    constexpr std::uint32_t kBlue = 0xFF0000FF;
    for (const UINT height : {static_cast<UINT>(kSize), 48u}) {
        SCOPED_TRACE(height == kSize ? "the window's framebuffer" : "a back buffer of its own");
        if (height != kSize) {
            D3DPRESENT_PARAMETERS parameters = win_.parameters;
            parameters.BackBufferWidth = kSize;
            parameters.BackBufferHeight = height;
            ASSERT_EQ(device_->Reset(&parameters), D3D_OK);
            device_->SetVertexDeclaration(declaration_);
            device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        }
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        const D3DRECT cleared = {2, 3, 10, 7};
        device_->Clear(1, &cleared, D3DCLEAR_TARGET, kRed, 1.0f, 0);

        // The whole viewport 20, 4, 16 x 8 in green, half transparent, the
        // back faces culled (the quad is clockwise as seen).
        ID3DXEffect* col = BuiltinEffect(device_, "col");
        ASSERT_NE(col, nullptr);
        const D3DXVECTOR4 green = {0, 1, 0, 0.5f};
        col->SetVector("Col", &green);
        D3DXMATRIX identity = Identity();
        col->SetMatrix("Matr", &identity);
        const D3DVIEWPORT9 viewport = {20, 4, 16, 8, 0.0f, 1.0f};
        device_->SetViewport(&viewport);
        const RECT scissor = {20, 4, 30, 10};
        device_->SetScissorRect(&scissor);
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        const Vertex quad[6] = {
            {-1, -1, 0, 0, 0, 0}, {-1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0},
            {1, 1, 0, 0, 0, 0},   {1, -1, 0, 0, 0, 0}, {-1, -1, 0, 0, 0, 0},
        };
        UINT passes = 0;
        col->Begin(&passes, D3DXFX_DONOTSAVESTATE);
        col->BeginPass(0);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(Vertex)), D3D_OK);
        col->EndPass();
        col->End();
        col->Release();
        device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);

        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        const RECT written = {40, 30, 44, 32};
        D3DLOCKED_RECT locked;
        ASSERT_EQ(backBuffer->LockRect(&locked, &written, 0), D3D_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<char*>(locked.pBits) + y * locked.Pitch + x * 4, &kBlue, 4);
        EXPECT_EQ(backBuffer->UnlockRect(), D3D_OK);
        backBuffer->Release();

        const Pixels pixels = ReadBackBuffer(device_);
        ASSERT_EQ(pixels.height, height);
        struct Probe {
            UINT x, y;
            std::uint32_t colour;
        };
        for (const Probe& p : {Probe{2, 3, kRed}, Probe{9, 6, kRed}, Probe{1, 3, kBlack}, Probe{2, 2, kBlack},
                               Probe{10, 6, kBlack}, Probe{9, 7, kBlack}, Probe{20, 4, kGreen}, Probe{29, 9, kGreen},
                               Probe{19, 4, kBlack}, Probe{20, 3, kBlack}, Probe{30, 9, kBlack}, Probe{29, 10, kBlack},
                               Probe{40, 30, kBlue}, Probe{43, 31, kBlue}, Probe{39, 30, kBlack}, Probe{40, 29, kBlack},
                               Probe{44, 31, kBlack}, Probe{43, 32, kBlack}})
            EXPECT_TRUE(Near(pixels.At(p.x, p.y), p.colour, 1))
                << p.x << "," << p.y << ": " << std::hex << pixels.At(p.x, p.y);

        // Only a back buffer of its own is copied to the window.
        platform::d3d9_test::ResetCounters(device_);
        EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(platform::d3d9_test::GetCounters(device_).presentCopies, height == kSize ? 0ul : 1ul);
    }
}

// A source that does not compile fails with messages naming its line.
TEST_F(D3d9Test, EffectSourceErrorsNameTheLine)
{
    struct Case {
        const char* source;
        const char* message;
    };
    const Case cases[] = {
        {"param float4 Col = 1 0 0\ntechnique t\npass p0\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n",
         "(line 1) bad value of \"Col\""},
        {"technique t\npass p0\nstate Blend = true\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n",
         "(line 3) unknown state"},
        {"technique t\npass p0\n@vertex\nvoid main()\n{\n    gl_Position = undefined_name;\n}\n@fragment\n"
         "void main() { d3d_FragColor = vec4(1.0); }\n",
         "(line 6) vertex:"},
        {"param float4x4 M\nzero M\ntechnique t\npass p0\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n",
         "(line 2) the zero parameter \"M\" is no float parameter"},
        {"technique t\nzero Z\npass p0\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n",
         "(line 2) the zero parameter \"Z\" is no float parameter"},
        {"param float4x4 M\none M\ntechnique t\npass p0\n@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n",
         "(line 2) the one parameter \"M\" is no float parameter"},
        {"param float4 A\nparam float4 B\none A\none B\ntechnique t\npass p0\n@vertex\nvoid main() {}\n"
         "@fragment\nvoid main() {}\n",
         "(line 4) only one one parameter is supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* errors = nullptr;
        EXPECT_TRUE(FAILED(D3DXCreateEffect(device_, c.source, static_cast<UINT>(std::strlen(c.source)), nullptr,
                                            nullptr, 0, nullptr, &effect, &errors)));
        EXPECT_EQ(effect, nullptr);
        ASSERT_NE(errors, nullptr);
        std::string text = static_cast<const char*>(errors->GetBufferPointer());
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        errors->Release();
    }
}

// A window made larger (an application's window made small, sized for the
// game, then made fullscreen) shows, after the device's Reset to its new
// size, whole frames: never a cut piece of one in a corner, as when a frame
// went into the driver's buffer of the old size.
//   - Made larger before the device showed a frame, the window has the size
//     on the display at once: the next frame fills it.
//   - Under a window manager the window gets its size on the display only
//     when the manager has got round to it, after the window layer has taken
//     it: a frame is not shown before the window has it; then frames show.
TEST(D3d9Device, AFrameAfterTheWindowGrewFillsItWhole)
{
    constexpr std::uint32_t kGreen = 0xFF00FF00;
    namespace hooks = platform::d3d9_test;
    for (const bool managerLate : {false, true}) {
        SCOPED_TRACE(managerLate ? "the window manager late" : "no window manager");
        DeviceWindow win(64, 48);
        ASSERT_NE(win.device, nullptr);
        IDirect3DDevice9* device = win.device;
        RECT outer{};
        GetWindowRect(win.window, &outer);
        MoveWindow(win.window, outer.left, outer.top, (outer.right - outer.left) + 96, (outer.bottom - outer.top) + 72,
                   TRUE);
        if (managerLate) {
            ASSERT_TRUE(platform::win32_test::ResizeWindowFromOutside(win.window, 64, 48)) << "the display is not X";
        }
        D3DPRESENT_PARAMETERS parameters = win.parameters;
        parameters.BackBufferWidth = 0;
        parameters.BackBufferHeight = 0;
        ASSERT_EQ(device->Reset(&parameters), D3D_OK);
        ASSERT_EQ(parameters.BackBufferWidth, 160u);
        ASSERT_EQ(parameters.BackBufferHeight, 120u);
        const unsigned long presents = hooks::GetCounters(device).presents;
        if (managerLate) {
            for (int frame = 0; frame < 3; ++frame) {
                EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
                EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
            }
            EXPECT_EQ(hooks::GetCounters(device).presents, presents)
                << "a frame was shown in a window that had not its size";
            ASSERT_TRUE(platform::win32_test::ResizeWindowFromOutside(win.window, 160, 120));
            // The frame drawn meanwhile, into the old buffer, is not shown either.
            EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0), D3D_OK);
        const Pixels pixels = ReadBackBuffer(device);
        ASSERT_EQ(pixels.width, 160u);
        ASSERT_EQ(pixels.height, 120u);
        for (const auto& [x, y] :
             {std::pair{0u, 0u}, std::pair{159u, 0u}, std::pair{0u, 119u}, std::pair{159u, 119u}, std::pair{100u, 80u}})
            EXPECT_TRUE(Near(pixels.At(x, y), kGreen, 1)) << x << "," << y << ": " << std::hex << pixels.At(x, y);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        EXPECT_EQ(hooks::GetCounters(device).presents, presents + 1) << "the whole frame was not shown";
    }
}

// An application destroys its main window when it closes, and lets go of
// its textures and its device only after that. The device stays whole until
// its last object goes: its objects still draw and read back with the
// window gone, and releasing them ends cleanly, also on a driver whose
// OpenGL library would go with its last window (run on the offscreen driver
// too, by CTest).
TEST(D3d9Device, OutlivesItsWindowUntilItsLastObjectGoes)
{
    // As an application makes them: Direct3D first, then the window (on
    // EGL, as under the offscreen driver, a window made before Direct3D
    // gets no context of the version Direct3D asks for).
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    HWND window = test_support::MakeTestWindow(32, 32, "d3d9 device outliving its window");
    ASSERT_NE(window, nullptr);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(
        device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
        D3D_OK);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(device->GetRenderTarget(0, &backBuffer), D3D_OK);

    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));

    ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    const Pixels pixels = ReadTarget(device, level);
    ASSERT_EQ(pixels.width, 8u);
    EXPECT_EQ(pixels.At(0, 0), 0xFF336699u);
    EXPECT_EQ(pixels.At(7, 7), 0xFF336699u);
    ASSERT_EQ(device->SetRenderTarget(0, backBuffer), D3D_OK);
    backBuffer->Release();
    level->Release();
    EXPECT_EQ(texture->Release(), 0ul);
    EXPECT_EQ(device->Release(), 0ul);
    direct3d->Release();
}

} // namespace
