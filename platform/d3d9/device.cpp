// The device: Direct3D state kept as Direct3D defines it, applied to GL at
// every clear and draw.
#include "platform/d3d9/private/impl.h"
#include "platform/d3d9/frame_check.h"
#include "platform/d3d9/test_hooks.h"
#include "platform/win32/start_watch.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform::d3d9 {

namespace {

// Shared by all devices. While false, every clear and draw first forgets what the GL is known to
// hold, and PrepareProgram sends its uniforms again even when their values are unchanged.
bool g_stateCache = true;

// The value a transform has until it is set; TransformRef stores it on first use.
D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// With row vectors the left matrix applies first: Multiply(world, view) moves a point by world and
// then by view. The result is built in a separate matrix, so either argument may be the one the
// caller overwrites.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

// Some states carry floats inside a DWORD. memcpy keeps the bits without breaking the aliasing
// rules: 1.0f becomes 0x3F800000, and BitsFloat turns it back.
DWORD FloatBits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float BitsFloat(DWORD bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Steps down through IDirect3DTexture9 to reach the counting base of the implementation. The casts
// are unchecked, so the pointer must be a 2D texture of this layer; SetTexture keeps that rule by
// testing GetType before storing anything. Null stays null.
Child* TextureChild(IDirect3DBaseTexture9* texture)
{
    return texture ? static_cast<Texture*>(static_cast<IDirect3DTexture9*>(texture)) : nullptr;
}

// Strips share vertices: 4 triangles need 12 vertices as a list but 6 as a strip or fan. An
// unknown type gives 0, which Draw takes as an invalid call when primitives were asked for.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

// The default stands for D3DPT_TRIANGLELIST. Unknown types do not get this far, because
// VertexCount has already given 0 for them.
GLenum GlPrimitive(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST:
        return GL_POINTS;
    case D3DPT_LINELIST:
        return GL_LINES;
    case D3DPT_LINESTRIP:
        return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

// BLENDFACTOR maps to the constant colour, which ApplyRenderStates loads from D3DRS_BLENDFACTOR.
// The two BOTH values are resolved in BlendPair before this is asked.
GLenum GlBlend(DWORD blend)
{
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source one.
void BlendPair(DWORD source, DWORD destination, GLenum& glSource, GLenum& glDestination)
{
    if (source == D3DBLEND_BOTHSRCALPHA) {
        glSource = GL_SRC_ALPHA;
        glDestination = GL_ONE_MINUS_SRC_ALPHA;
    } else if (source == D3DBLEND_BOTHINVSRCALPHA) {
        glSource = GL_ONE_MINUS_SRC_ALPHA;
        glDestination = GL_SRC_ALPHA;
    } else {
        glSource = GlBlend(source);
        glDestination = GlBlend(destination);
    }
}

GLenum GlBlendOp(DWORD op)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// MIRRORONCE shares the repeating mirror, so the two modes give the same picture here.
GLint GlAddress(DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Gives each usage a fixed shader input: 0 position, 1 to 8 texture coordinates, 9 and 10 colours,
// 11 normal, 12 point size, 13 and 14 blend weights and indices, 15 tangent. TEXCOORD 2 lands on
// 3. -1 means no input, and BindAttributes then skips the element. The defaults loaded in the
// constructor rely on 9 and 10 being the colours, so the numbers must change together.
int AttributeLocation(BYTE usage, BYTE index)
{
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
        return index == 0 ? 0 : -1;
    case D3DDECLUSAGE_TEXCOORD:
        return index < 8 ? 1 + index : -1;
    case D3DDECLUSAGE_COLOR:
        return index < 2 ? 9 + index : -1;
    case D3DDECLUSAGE_NORMAL:
        return index == 0 ? 11 : -1;
    case D3DDECLUSAGE_PSIZE:
        return index == 0 ? 12 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT:
        return index == 0 ? 13 : -1;
    case D3DDECLUSAGE_BLENDINDICES:
        return index == 0 ? 14 : -1;
    case D3DDECLUSAGE_TANGENT:
        return index == 0 ? 15 : -1;
    default:
        return -1;
    }
}

// The arguments of glVertexAttribPointer for one element type, with the bytes one value occupies,
// which the bounds check in BindAttributes needs.
struct AttributeFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
    UINT bytes;
};

AttributeFormat FormatOf(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
        return {1, GL_FLOAT, GL_FALSE, 4};
    case D3DDECLTYPE_FLOAT2:
        return {2, GL_FLOAT, GL_FALSE, 8};
    case D3DDECLTYPE_FLOAT3:
        return {3, GL_FLOAT, GL_FALSE, 12};
    case D3DDECLTYPE_FLOAT4:
        return {4, GL_FLOAT, GL_FALSE, 16};
    case D3DDECLTYPE_D3DCOLOR:
        // GL_BGRA in place of a component count makes the GL swap the stored B, G, R, A bytes into
        // r, g, b, a. The GL allows it for unsigned bytes only when they are normalized, hence
        // GL_TRUE.
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4};
    case D3DDECLTYPE_UBYTE4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE, 4};
    case D3DDECLTYPE_UBYTE4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE, 4};
    case D3DDECLTYPE_SHORT2:
        return {2, GL_SHORT, GL_FALSE, 4};
    case D3DDECLTYPE_SHORT4:
        return {4, GL_SHORT, GL_FALSE, 8};
    case D3DDECLTYPE_SHORT2N:
        return {2, GL_SHORT, GL_TRUE, 4};
    // Stands for D3DDECLTYPE_SHORT4N, the one accepted type without a case of its own.
    default:
        return {4, GL_SHORT, GL_TRUE, 8};
    }
}

// The program of draws made without an effect: position x world x view x
// projection, and texture stage 0 (texture, diffuse, texture factor with the
// operations DISABLE, SELECTARG1/2, MODULATE/2X/4X and ADD).
const char* kFixedVertex = "uniform mat4 vexo_WorldViewProj;\n"
                           "out vec4 vexo_diffuse;\n"
                           "out vec2 vexo_tex;\n"
                           "void main()\n"
                           "{\n"
                           "    gl_Position = vexo_WorldViewProj * vec4(d3d_Position.xyz, 1.0);\n"
                           "    vexo_diffuse = d3d_Color0;\n"
                           "    vexo_tex = d3d_TexCoord0.xy;\n"
                           "}\n";

// vexo_Stage holds the colour operation and its two arguments, then the alpha operation and its
// two, in the order PrepareProgram fills them. An argument's low four bits choose the source: 2 is
// the texture, 3 the texture factor, anything else the diffuse colour. Bit 32 copies alpha to all
// channels before bit 16 takes the complement, so 0x32 means one minus the texture's alpha.
// Without a texture the sample counts as white, so MODULATE leaves the diffuse colour.
const char* kFixedFragment =
    "uniform sampler2D vexo_Texture0;\n"
    "uniform int vexo_UseTexture;\n"
    "uniform int vexo_Stage[6];\n"
    "uniform vec4 vexo_TextureFactor;\n"
    "in vec4 vexo_diffuse;\n"
    "in vec2 vexo_tex;\n"
    "vec4 vexo_arg(int a, vec4 tex)\n"
    "{\n"
    "    int select = a & 15;\n"
    "    vec4 v = select == 2 ? tex : (select == 3 ? vexo_TextureFactor : vexo_diffuse);\n"
    "    if ((a & 32) != 0) v = vec4(v.a);\n"
    "    if ((a & 16) != 0) v = vec4(1.0) - v;\n"
    "    return v;\n"
    "}\n"
    "vec4 vexo_op(int op, vec4 a, vec4 b)\n"
    "{\n"
    "    if (op == 2) return a;\n"
    "    if (op == 3) return b;\n"
    "    if (op == 5) return a * b * 2.0;\n"
    "    if (op == 6) return a * b * 4.0;\n"
    "    if (op == 7) return a + b;\n"
    "    return a * b;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    vec4 tex = vexo_UseTexture != 0 ? texture(vexo_Texture0, vexo_tex) : vec4(1.0);\n"
    "    vec4 color = vexo_diffuse;\n"
    "    if (vexo_Stage[0] != 1)\n"
    "        color.rgb = vexo_op(vexo_Stage[0], vexo_arg(vexo_Stage[1], tex), vexo_arg(vexo_Stage[2], tex)).rgb;\n"
    "    if (vexo_Stage[0] != 1 && vexo_Stage[3] != 1)\n"
    "        color.a = vexo_op(vexo_Stage[3], vexo_arg(vexo_Stage[4], tex), vexo_arg(vexo_Stage[5], tex)).a;\n"
    "    d3d_FragColor = clamp(color, 0.0, 1.0);\n"
    "}\n";

} // namespace

// ---------------------------------------------------------------------------
// Life cycle

Device::Device(Direct3D* direct3d, SDL_Window* window, SDL_GLContext context, const D3DPRESENT_PARAMETERS& parameters)
    : direct3d_(direct3d), window_(window), windowId_(SDL_GetWindowID(window)), context_(context),
      parameters_(parameters)
{
    // Held for the device's whole life and given back as the last act of the destructor.
    direct3d_->AddRef();
    // The context has just been bound to the window: the driver's buffer of
    // the window has the window's size now.
    SDL_GetWindowSize(window_, &bufferWidth_, &bufferHeight_);
    // Every GL call below acts on the current context, so this comes before them all.
    MakeCurrent();
    if (gl.ClipControl)
        gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // A core context cannot draw without a vertex array object. One serves all draws; attribute
    // pointers are changed in place.
    gl.GenVertexArrays(1, &vertexArray_);
    gl.BindVertexArray(vertexArray_);
    // Receives the vertices of DrawPrimitiveUP, which come from the caller's memory rather than
    // from a vertex buffer.
    gl.GenBuffers(1, &upBuffer_);
    gl.GenSamplers(static_cast<GLsizei>(kSamplers), samplers_.data());
    // Inputs a declaration does not supply: colour 0 white, everything else (0, 0, 0, 1).
    for (GLuint i = 0; i < 16; ++i)
        gl.VertexAttrib4f(i, 0.0f, 0.0f, 0.0f, 1.0f);
    // Location 9 is colour 0 in AttributeLocation. White means that vertices without a colour show
    // the texture unchanged under MODULATE.
    gl.VertexAttrib4f(9, 1.0f, 1.0f, 1.0f, 1.0f);
    // Location 10 is colour 1, which starts with an alpha of 0 as well, unlike the other inputs.
    gl.VertexAttrib4f(10, 0.0f, 0.0f, 0.0f, 0.0f);

    std::string messages;
    // The define turns the stage's own main into an ordinary function, so that the text appended
    // after it is free to use the name main. Undefining it before the epilogue is what makes that
    // work.
    if (BuildProgram(VertexPrelude() + "#define main vexo_user_main\n" + kFixedVertex + "#undef main\n" +
                         VertexEpilogue(),
                     FragmentPrelude() + "#define main vexo_user_main\n" + kFixedFragment + "#undef main\n" +
                         FragmentEpilogue(),
                     fixedFunction_, messages)) {
        ffWorldViewProj_ = gl.GetUniformLocation(fixedFunction_.id, "vexo_WorldViewProj");
        ffStage_ = gl.GetUniformLocation(fixedFunction_.id, "vexo_Stage");
        ffTextureFactor_ = gl.GetUniformLocation(fixedFunction_.id, "vexo_TextureFactor");
        ffUseTexture_ = gl.GetUniformLocation(fixedFunction_.id, "vexo_UseTexture");
        // A sampler uniform can only be set on the program in use. The call goes past the cache,
        // which holds no harm because CreateBackBuffer forgets all cached GL state further down.
        gl.UseProgram(fixedFunction_.id);
        gl.Uniform1i(gl.GetUniformLocation(fixedFunction_.id, "vexo_Texture0"), 0);
    } else {
        // The device is still created. PrepareProgram then finds no program id, and draws without
        // an active effect pass answer D3DERR_INVALIDCALL.
        SDL_Log("Direct3D layer: fixed-function program failed: %s", messages.c_str());
    }
    // The back buffer must exist before SetDefaultStates, which makes it the render target and
    // takes the viewport and scissor rectangle from its size.
    CreateBackBuffer();
    SetDefaultStates();
    ApplyPresentInterval();
}

Device::~Device()
{
    // The deletions below need this device's context; another device's may be current.
    MakeCurrent();
    // Bindings go first, while the back buffer still exists, because UnbindAll reads the current
    // target and falls back to the back buffer.
    UnbindAll();
    // The map owns one reference to each declaration SetFVF made.
    for (auto& entry : fvfDeclarations_)
        entry.second->Release();
    fvfDeclarations_.clear();
    delete backBuffer_;
    backBuffer_ = nullptr;
    for (auto& fence : sceneFences_)
        gl.DeleteSync(fence.second);
    sceneFences_.clear();
    for (GLsync fence : frameFences_)
        gl.DeleteSync(fence);
    frameFences_.clear();
    if (fixedFunction_.id)
        gl.DeleteProgram(fixedFunction_.id);
    gl.DeleteSamplers(static_cast<GLsizei>(kSamplers), samplers_.data());
    gl.DeleteBuffers(1, &upBuffer_);
    gl.DeleteVertexArrays(1, &vertexArray_);
    // The context is released from the thread before it is deleted, and both happen before the
    // window that it was bound to is given up.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context_);
    // Last: the window may go now (and with the last OpenGL window, SDL's
    // OpenGL library).
    ReleaseDeviceWindow(window_);
    direct3d_->Release();
}

unsigned long Device::Release()
{
    return ReleaseReference(this, refs_);
}

void Device::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() == context_)
        return;
    // The SDL window is held for the device's whole life, also after its
    // window was destroyed (the application destroys its main window before
    // its textures go), so the context can always become current. Should it
    // fail all the same, no context at all is current, so that GL calls do
    // nothing rather than touch another device's.
    if (SDL_GL_MakeCurrent(window_, context_) != 0)
        SDL_GL_MakeCurrent(nullptr, nullptr);
}

// Counts the default-pool resources alive; while the count is above zero Reset refuses to run.
void Device::ChildCreated(bool defaultPool)
{
    if (defaultPool)
        ++defaultPoolCount_;
}

int Device::MaxTextureSize() const
{
    return GetAdapterInfo().maxTextureSize;
}

// The window's own framebuffer serves as the back buffer when it has the
// back buffer's size and eight bits of each channel (alpha too: blending
// reads what was stored there). Drawing into it spares the copy of every
// frame to the window; its rows run the other way, which the clip origin,
// the viewport and scissor rectangles and the read-backs turn over.
bool Device::WindowCanBeBackBuffer()
{
    // Without clip control the rows of the window could not be turned over to match Direct3D's.
    // The id lookup shows whether SDL still knows the window as this object.
    if (!gl.ClipControl || SDL_GetWindowFromID(windowId_) != window_)
        return false;
    int width = 0;
    int height = 0;
    // The drawable size is measured in pixels and can differ from the window's size on a scaled
    // display. At 800 x 600 with a back buffer of 640 x 480 the answer is false, and Present then
    // stretches a separate surface.
    SDL_GL_GetDrawableSize(window_, &width, &height);
    if (width != static_cast<int>(parameters_.BackBufferWidth) ||
        height != static_cast<int>(parameters_.BackBufferHeight))
        return false;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    for (GLenum channel : {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                           GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE}) {
        GLint bits = 0;
        gl.GetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, channel, &bits);
        // Exactly eight: a window with ten-bit colour or no alpha would blend or read back
        // differently from an A8R8G8B8 surface.
        if (bits != 8)
            return false;
    }
    return true;
}

// Makes the surface and clears it to opaque black. The pointer is simply overwritten, so Reset
// deletes the old one first.
void Device::CreateBackBuffer()
{
    backBuffer_ =
        new Surface(this, Surface::Kind::BackBuffer, parameters_.BackBufferWidth, parameters_.BackBufferHeight,
                    parameters_.BackBufferFormat, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, WindowCanBeBackBuffer());
    gl.BindFramebuffer(GL_FRAMEBUFFER, backBuffer_->Framebuffer());
    // glClear obeys the scissor test and the colour mask, so leftovers of an earlier frame would
    // leave part of the new buffer uncleared.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The binds and clears above went straight to the GL, so the cache no longer matches it.
    ForgetGlState();
}

void Device::ApplyPresentInterval()
{
    MakeCurrent();
    // Direct3D's default interval waits for the retrace, as does ONE.
    SDL_GL_SetSwapInterval(parameters_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
}

// Runs at creation and at Reset. It needs backBuffer_ in place, and it drops every binding, so
// nothing the caller set before survives.
void Device::SetDefaultStates()
{
    renderStates_.fill(0);
    // There is no depth buffer here, so depth testing starts off.
    renderStates_[D3DRS_ZENABLE] = FALSE;
    renderStates_[D3DRS_FILLMODE] = D3DFILL_SOLID;
    renderStates_[D3DRS_SHADEMODE] = 2;
    renderStates_[D3DRS_ZWRITEENABLE] = TRUE;
    renderStates_[D3DRS_LASTPIXEL] = TRUE;
    renderStates_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    renderStates_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    renderStates_[D3DRS_CULLMODE] = D3DCULL_CCW;
    renderStates_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    renderStates_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    renderStates_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    renderStates_[D3DRS_CLIPPING] = TRUE;
    renderStates_[D3DRS_LIGHTING] = TRUE;
    renderStates_[D3DRS_COLORVERTEX] = TRUE;
    renderStates_[D3DRS_POINTSIZE] = FloatBits(1.0f);
    renderStates_[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
    renderStates_[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    renderStates_[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    renderStates_[D3DRS_COLORWRITEENABLE] = 0xF;
    renderStates_[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    renderStates_[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    renderStates_[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    renderStates_[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    renderStates_[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    for (DWORD i = 0; i < kSamplers; ++i) {
        auto& s = samplerStates_[i];
        s.fill(0);
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
        // The GL sampler objects still hold their old parameters; the mark makes UpdatedSampler
        // send the defaults before the next use.
        samplerDirty_[i] = true;
    }
    for (DWORD i = 0; i < kStages; ++i) {
        auto& s = stageStates_[i];
        s.fill(0);
        // Stage 0 gives texture times diffuse for colour and the texture's alpha alone. The later
        // stages start disabled.
        s[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        s[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        s[D3DTSS_TEXCOORDINDEX] = i;
    }
    // An empty table means identity everywhere, since TransformRef adds a missing entry as
    // identity.
    transforms_.clear();
    UnbindAll();
    renderTarget_ = backBuffer_;
    viewport_ = D3DVIEWPORT9{0, 0, backBuffer_->Width(), backBuffer_->Height(), 0.0f, 1.0f};
    scissor_ = RECT{0, 0, static_cast<LONG>(backBuffer_->Width()), static_cast<LONG>(backBuffer_->Height())};
}

// Each slot is emptied before its object is released, because the release may destroy the object
// and the device must not be left pointing at it.
void Device::UnbindAll()
{
    for (auto& texture : textures_) {
        Child* child = TextureChild(texture);
        texture = nullptr;
        if (child)
            child->BindRelease();
    }
    for (auto& stream : streams_) {
        VertexBuffer* buffer = stream.buffer;
        stream = Stream{};
        if (buffer)
            buffer->BindRelease();
    }
    if (IndexBuffer* indices = std::exchange(indices_, nullptr))
        indices->BindRelease();
    if (VertexDeclaration* declaration = std::exchange(declaration_, nullptr))
        declaration->BindRelease();
    fvf_ = 0;
    // The target falls back to the back buffer. An owner exists for surfaces that are counted
    // through another object; without one there is no binding to give back. In Reset and at
    // creation renderTarget_ is null here, which the test allows for.
    if (Surface* target = std::exchange(renderTarget_, backBuffer_))
        if (Child* owner = target->Owner())
            owner->BindRelease();
    activePass_ = nullptr;
}

// ---------------------------------------------------------------------------
// Device state and presentation

HRESULT Device::TestCooperativeLevel()
{
    switch (lost_) {
    case LostState::Lost:
        // Lose(3) gives D3DERR_DEVICELOST three times: the count goes 3, 2, 1, and the call that
        // finds 1 still answers lost but moves on to NotReset. The fourth call answers
        // D3DERR_DEVICENOTRESET, and so do the following ones until a Reset succeeds.
        if (lostAnswers_ <= 1)
            lost_ = LostState::NotReset;
        else
            --lostAnswers_;
        return D3DERR_DEVICELOST;
    case LostState::NotReset:
        return D3DERR_DEVICENOTRESET;
    default:
        return D3D_OK;
    }
}

// With 0 the device skips the lost state and can be reset at once. The fingerprint of the shown
// frame is dropped, since the window's contents can no longer be relied on.
void Device::Lose(unsigned lostAnswers)
{
    lost_ = lostAnswers > 0 ? LostState::Lost : LostState::NotReset;
    lostAnswers_ = lostAnswers;
    shownKnown_ = false;
    presentsAlike_ = false;
}

// ---------------------------------------------------------------------------
// Frames that change nothing

void Device::StartFrameFingerprint()
{
    frameHash_.Reset();
    frameStatesKnown_ = false;
    frameDrawn_ = false;
    frameUncertain_ = false;
}

// Closes the frame's fingerprint. A frame counts as known only if it was shown, drew something
// into the back buffer and was not marked uncertain. Two known frames in a row with equal hashes
// set presentsAlike_; a frame that was held back (shown false) clears it and the known mark.
void Device::FramePresented(bool shown)
{
    const bool known = shown && frameDrawn_ && !frameUncertain_;
    const std::uint64_t hash = frameHash_.Value();
    // Reads the previous frame's values, so it must come before they are overwritten below.
    presentsAlike_ = known && shownKnown_ && hash == shownHash_;
    shownKnown_ = known;
    shownHash_ = hash;
    shownExposures_ = WindowContentsLost();
    if (shown)
        ++counters_.presents;
    StartFrameFingerprint();
}

// Until EndFrameCheck, clears and draws are only added to the fingerprint and Present does
// nothing, so a whole frame can be run through to see whether it would differ from the one on the
// window.
void Device::BeginFrameCheck()
{
    checking_ = true;
    StartFrameFingerprint();
}

bool Device::EndFrameCheck()
{
    checking_ = false;
    // True needs the same hash as the shown frame and also a window that still shows it: the
    // device is not lost, the window still exists, and its contents have not been lost since that
    // frame. Any doubt gives false, which costs a redraw but not a wrong picture.
    const bool unchanged = !IsLost() && shownKnown_ && frameDrawn_ && !frameUncertain_ &&
                           frameHash_.Value() == shownHash_ && WindowContentsLost() == shownExposures_ &&
                           SDL_GetWindowFromID(windowId_) == window_;
    StartFrameFingerprint();
    if (unchanged)
        ++counters_.unchangedFrames;
    return unchanged;
}

// Not a plain question: when the target is a level of a texture, it also tells that texture that
// its contents changed. The change then reaches the back buffer's fingerprint through the
// texture's content serial once the texture is drawn.
bool Device::TargetIsBackBuffer()
{
    if (renderTarget_ == backBuffer_)
        return true;
    if (renderTarget_)
        if (Texture* texture = renderTarget_->ParentTexture())
            texture->ContentChanged();
    return false;
}

// Adds a clear of the back buffer to the fingerprint, with everything that bounds it: viewport,
// scissor test and rectangle, colour mask and the rectangles given. Clear calls it before it tests
// for a frame check, so drawn and checked frames are hashed alike.
void Device::NoteClear(DWORD count, const D3DRECT* rects, D3DCOLOR color)
{
    if (!TargetIsBackBuffer())
        return;
    frameDrawn_ = true;
    FrameHash& hash = frameHash_;
    // A tag in front of each entry keeps a clear from hashing like a draw, which starts with a
    // different one.
    hash.Add(0xC1EAull);
    hash.Add(color);
    hash.AddObject(viewport_);
    hash.Add(renderStates_[D3DRS_SCISSORTESTENABLE]);
    hash.AddObject(scissor_);
    hash.Add(renderStates_[D3DRS_COLORWRITEENABLE]);
    hash.Add(count);
    if (count > 0)
        hash.AddBytes(rects, sizeof(D3DRECT) * count);
}

// Adds all that decides what a draw puts on the back buffer: states, textures, vertex layout, and
// the very vertices and indices it reads. first and last are the vertex range after the base
// vertex; count is the number of vertices, or of indices when indexed. Any new input to drawing
// must be added here too, or a changed frame would be taken for an unchanged one.
void Device::NoteDraw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* upData, UINT upStride, bool indexed,
                      int baseVertex, UINT start, UINT count, UINT indexSize, long long first, long long last)
{
    if (!TargetIsBackBuffer())
        return;
    frameDrawn_ = true;
    FrameHash& hash = frameHash_;
    hash.Add(0xD4A3ull);
    hash.Add(static_cast<std::uint64_t>(type));
    hash.Add(primitiveCount);
    hash.Add(indexed ? 1u : 0u);
    hash.Add(static_cast<std::uint64_t>(static_cast<std::int64_t>(baseVertex)));
    hash.Add(start);
    hash.AddObject(viewport_);
    hash.AddObject(scissor_);
    // The render and sampler states, often the same from draw to draw:
    // compared (far cheaper than hashed) with those of the frame's last draw.
    if (!frameStatesKnown_ || frameRenderStates_ != renderStates_ || frameSamplerStates_ != samplerStates_) {
        hash.AddBytes(renderStates_.data(), sizeof renderStates_);
        hash.AddBytes(samplerStates_.data(), sizeof samplerStates_);
        frameRenderStates_ = renderStates_;
        frameSamplerStates_ = samplerStates_;
        frameStatesKnown_ = true;
    } else {
        // Stands for the same states as the draw before. The first draw of a frame always hashes
        // them in full, because StartFrameFingerprint clears frameStatesKnown_.
        hash.Add(0x5A3Eull);
    }
    if (activePass_) {
        activePass_->AddToFingerprint(hash);
    } else {
        auto* texture = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(textures_[0]));
        // The address tells textures apart and the serial tells changes of one texture apart;
        // either alone would miss one of the two cases.
        hash.Add(texture);
        hash.Add(texture ? texture->ContentSerial() : 0);
        hash.AddBytes(stageStates_[0].data(), sizeof stageStates_[0]);
        hash.AddObject(TransformRef(D3DTS_WORLD));
        hash.AddObject(TransformRef(D3DTS_VIEW));
        hash.AddObject(TransformRef(D3DTS_PROJECTION));
    }
    // Draw will refuse this call in BindAttributes, so there is no vertex data to hash.
    if (!declaration_) {
        hash.Add(std::uint64_t{0});
        return;
    }
    const std::vector<D3DVERTEXELEMENT9>& elements = declaration_->Elements();
    hash.AddBytes(elements.data(), sizeof(D3DVERTEXELEMENT9) * elements.size());
    // The vertices read, from each stream the declaration names.
    unsigned streams = 0;
    // One bit per stream, so that a stream named by several elements is hashed once. With position
    // and colour in stream 0 and coordinates in stream 1 the mask is 3.
    for (const D3DVERTEXELEMENT9& e : elements)
        if (e.Stream < kStreams)
            streams |= 1u << e.Stream;
    for (UINT index = 0; index < kStreams; ++index) {
        if (!(streams & (1u << index)))
            continue;
        if (upData && index == 0) {
            hash.AddBytes(upData, static_cast<std::size_t>(count) * upStride);
            continue;
        }
        const Stream& stream = streams_[index];
        hash.Add(stream.buffer);
        if (!stream.buffer)
            continue;
        hash.Add(stream.offset);
        hash.Add(stream.stride);
        const long long length = stream.buffer->Length();
        // This runs before BindAttributes checks the range, so the range is cut to the buffer
        // here. With a stride of 24, vertices 2 to 5 cover bytes 48 up to 144; in a buffer of 120
        // bytes the end becomes 120. Starting the second clamp at begin keeps the length from
        // going negative.
        const long long begin = std::clamp<long long>(stream.offset + first * stream.stride, 0, length);
        const long long end = std::clamp<long long>(stream.offset + (last + 1) * stream.stride, begin, length);
        hash.AddBytes(stream.buffer->Bytes() + begin, static_cast<std::size_t>(end - begin));
    }
    if (indexed && indices_) {
        hash.Add(static_cast<std::uint64_t>(indices_->Format()));
        hash.AddBytes(indices_->Data() + static_cast<std::size_t>(start) * indexSize,
                      static_cast<std::size_t>(count) * indexSize);
    }
}

// A fixed 512 MiB, 536,870,912 bytes, whatever the card has; the value does not fall as textures
// are made.
UINT Device::GetAvailableTextureMem()
{
    return 512u * 1024u * 1024u;
}

HRESULT Device::GetDirect3D(IDirect3D9** direct3d)
{
    if (!direct3d)
        return D3DERR_INVALIDCALL;
    direct3d_->AddRef();
    *direct3d = direct3d_;
    return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    FillCaps(0, caps);
    return D3D_OK;
}

// Checks everything first and rebuilds only then. A null argument or a device still lost leaves
// the state as it was; other refusals leave it NotReset, so that Present keeps failing until a
// Reset succeeds.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    if (!parameters)
        return D3DERR_INVALIDCALL;
    if (lost_ == LostState::Lost)
        return D3DERR_DEVICELOST;
    // The back buffer is about to be deleted, so no reference to it may be held outside, and
    // default-pool resources must have been released by their owners.
    if (defaultPoolCount_ > 0 || backBufferRefs_ > 0) {
        lost_ = LostState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // Works on a copy so that a refused call leaves the caller's record unchanged; the settled
    // values are copied back on success.
    D3DPRESENT_PARAMETERS resolved = *parameters;
    if (resolved.BackBufferFormat == D3DFMT_UNKNOWN)
        resolved.BackBufferFormat = D3DFMT_X8R8G8B8;
    if ((resolved.BackBufferFormat != D3DFMT_A8R8G8B8 && resolved.BackBufferFormat != D3DFMT_X8R8G8B8) ||
        resolved.MultiSampleType != D3DMULTISAMPLE_NONE || resolved.BackBufferCount > 3) {
        lost_ = LostState::NotReset;
        return D3DERR_INVALIDCALL;
    }
    if (resolved.BackBufferCount == 0)
        resolved.BackBufferCount = 1;
    if (!resolved.hDeviceWindow)
        resolved.hDeviceWindow = parameters_.hDeviceWindow;
    if (resolved.BackBufferWidth == 0 || resolved.BackBufferHeight == 0) {
        int w = 0;
        int h = 0;
        // A window that is gone leaves both sizes at 0, and the lower bound of 1 then still gives
        // a valid back buffer.
        if (SDL_GetWindowFromID(windowId_) == window_)
            SDL_GetWindowSize(window_, &w, &h);
        if (resolved.BackBufferWidth == 0)
            resolved.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
        if (resolved.BackBufferHeight == 0)
            resolved.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
    }
    MakeCurrent();
    UnbindAll();
    // UnbindAll has just made the back buffer the target, and that surface is deleted on the next
    // line.
    renderTarget_ = nullptr;
    delete backBuffer_;
    backBuffer_ = nullptr;
    parameters_ = resolved;
    *parameters = resolved;
    // The window was resized: its size may not be the window's on the
    // display yet (a window made fullscreen under a window manager); once it
    // is, the driver's buffer of the window is made to take it.
    sizePending_ = false;
    // Done before CreateBackBuffer, because that looks at the window's size and format to decide
    // whether it can draw into the window directly.
    if (SDL_GetWindowFromID(windowId_) == window_)
        sizePending_ = !TakeWindowSize();
    CreateBackBuffer();
    SetDefaultStates();
    ApplyPresentInterval();
    // A scene left open before the reset would otherwise make the next BeginScene fail.
    inScene_ = false;
    lost_ = LostState::None;
    // The window shows nothing of the device's any more that tells.
    shownKnown_ = false;
    presentsAlike_ = false;
    StartFrameFingerprint();
    return D3D_OK;
}

// Shows the back buffer and then paces the frames. Lost state, a vanished window, a frame check
// and skipped drawing are handled in that order before any GL work; only the last of them closes
// the fingerprint.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*)
{
    if (lost_ != LostState::None)
        return D3DERR_DEVICELOST;
    if (SDL_GetWindowFromID(windowId_) != window_)
        return D3DERR_INVALIDCALL;
    if (checking_)
        return D3D_OK;
    if (drawingSkipped_) {
        FramePresented(false);
        return D3D_OK;
    }
    MakeCurrent();
    if (sizePending_) {
        // A frame drawn for a size the window does not have on the display
        // yet (the window manager has not made it fullscreen yet) would show
        // as a cut piece of the picture in a corner of the window: the
        // driver's buffer keeps the window's old size. It is held back, and
        // the window keeps what it showed. Once the window has the size, the
        // driver's buffer is made to take it (TakeWindowSize); the frame
        // drawn before, into the old buffer, is held back too, and the next
        // one shows.
        sizePending_ = !TakeWindowSize();
        FramePresented(false);
        return D3D_OK;
    }
    // Settles the fingerprint before the swap, so both ways of showing the frame below share it.
    FramePresented(true);
    platform::win32::NoteStartShown();
    // The drawing already went into the window's own framebuffer, so swapping is all that is left.
    if (backBuffer_->IsWindow()) {
        SDL_GL_SwapWindow(window_);
        PaceFrames();
        return D3D_OK;
    }
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, backBuffer_->Framebuffer());
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit is cut by the scissor test, so a rectangle left over from the last draw would copy
    // only part of the picture.
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLint bw = static_cast<GLint>(backBuffer_->Width());
    GLint bh = static_cast<GLint>(backBuffer_->Height());
    // The back buffer is stored top row first; the window's first row is its bottom.
    gl.BlitFramebuffer(0, 0, bw, bh, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                       bw == width && bh == height ? GL_NEAREST : GL_LINEAR);
    ++counters_.presentCopies;
    // The framebuffer bindings, the scissor test and the colour mask were changed behind the
    // cache.
    ForgetGlState();
    SDL_GL_SwapWindow(window_);
    PaceFrames();
    return D3D_OK;
}

// The driver's buffer of the window keeps the size it had when a frame was
// last shown (or when the context was first bound to the window): a frame
// drawn after the window grew would go into a buffer of the old size and
// show as a cut piece of the picture in a corner (a window made with a small
// size, then sized for the game or made fullscreen, before its first frame).
// Once the window has its size on the display, a black frame shown makes the
// driver's buffer take it. False while the window has not its size yet.
bool Device::TakeWindowSize()
{
    // Compared with the size at which the driver's buffer was last known to be. Equal sizes need
    // no black frame, which is the usual case.
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    if (width == bufferWidth_ && height == bufferHeight_)
        return true;
    if (!WindowHasSize(window_, width, height))
        return false;
    // Recorded before the swap, so that the next call finds equal sizes and answers true without
    // another black frame.
    bufferWidth_ = width;
    bufferHeight_ = height;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
    ForgetGlState();
    return true;
}

// Adds a fence for the frame just swapped and waits for the oldest until no more than
// frameLatency_ remain. With a latency of 3 the first three frames pass without waiting; the
// fourth makes four fences and waits for the first frame. This keeps the processor from running
// far ahead of the picture shown.
void Device::PaceFrames()
{
    frameFences_.push_back(gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    while (frameFences_.size() > frameLatency_) {
        GLsync oldest = frameFences_.front();
        frameFences_.pop_front();
        ++counters_.frameWaits;
        // A fence the GL could not create has nothing to wait for, but it still held its place in
        // the line.
        if (!oldest)
            continue;
        // The flush bit is needed: a fence still sitting in an unsent command queue would never be
        // signalled. The first try uses no timeout, the following ones wait up to a second each
        // and repeat until the status changes. A failed wait also ends the loop.
        GLenum status = gl.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
        while (status == GL_TIMEOUT_EXPIRED)
            status = gl.ClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        gl.DeleteSync(oldest);
    }
}

// Takes effect at the next Present, whose loop then waits for as many frames as needed to get down
// to the new limit.
HRESULT Device::SetMaximumFrameLatency(UINT maxLatency)
{
    if (maxLatency > kMaxFrameLatency)
        return D3DERR_INVALIDCALL;
    frameLatency_ = maxLatency == 0 ? kDefaultFrameLatency : maxLatency;
    return D3D_OK;
}

HRESULT Device::GetMaximumFrameLatency(UINT* maxLatency)
{
    if (!maxLatency)
        return D3DERR_INVALIDCALL;
    *maxLatency = frameLatency_;
    return D3D_OK;
}

// Asks each fence without waiting. A missing fence counts as finished, because status starts out
// as signalled.
unsigned Device::UnfinishedFrames()
{
    MakeCurrent();
    unsigned count = 0;
    for (GLsync fence : frameFences_) {
        GLint status = GL_SIGNALED;
        GLsizei length = 0;
        if (fence)
            gl.GetSynciv(fence, GL_SYNC_STATUS, 1, &length, &status);
        if (status != GL_SIGNALED)
            ++count;
    }
    return count;
}

// Only the first buffer of the only swap chain can be asked for, even when BackBufferCount is
// larger. The caller gets a reference of its own.
HRESULT Device::GetBackBuffer(UINT swapChain, UINT index, DWORD, IDirect3DSurface9** surface)
{
    if (!surface || swapChain != 0 || index != 0)
        return D3DERR_INVALIDCALL;
    backBuffer_->AddRef();
    *surface = backBuffer_;
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Creation

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture9** texture, HANDLE*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const FormatInfo* info = FindFormat(format);
    int limit = MaxTextureSize();
    if (!info || width == 0 || height == 0 || static_cast<int>(width) > limit || static_cast<int>(height) > limit)
        return D3DERR_INVALIDCALL;
    // A render-target texture lives in GL memory that is lost with the device in Direct3D's terms,
    // hence the default pool, and its format must be one the GL can draw into.
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !info->renderTarget))
        return D3DERR_INVALIDCALL;
    if (pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    *texture = new Texture(this, width, height, levels, usage, info, pool);
    return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer9** buffer, HANDLE*)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    *buffer = new VertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer9** buffer, HANDLE*)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) || pool == D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    *buffer = new IndexBuffer(this, length, usage, format, pool);
    return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                   DWORD, BOOL, IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    const FormatInfo* info = FindFormat(format);
    int limit = MaxTextureSize();
    if (!info || !info->renderTarget || multiSample != D3DMULTISAMPLE_NONE || width == 0 || height == 0 ||
        static_cast<int>(width) > limit || static_cast<int>(height) > limit)
        return D3DERR_INVALIDCALL;
    *surface = new Surface(this, Surface::Kind::RenderTarget, width, height, format, D3DPOOL_DEFAULT,
                           D3DUSAGE_RENDERTARGET);
    return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                            IDirect3DSurface9** surface, HANDLE*)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // The bound is a fixed 16384 here and does not follow the driver's texture limit.
    if (!FindFormat(format) || width == 0 || height == 0 || width > 16384 || height > 16384 ||
        pool == D3DPOOL_MANAGED)
        return D3DERR_INVALIDCALL;
    *surface = new Surface(this, Surface::Kind::OffscreenPlain, width, height, format, pool, 0);
    return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration)
{
    if (!elements || !declaration)
        return D3DERR_INVALIDCALL;
    *declaration = nullptr;
    std::vector<D3DVERTEXELEMENT9> list;
    // The list ends at the entry of D3DDECL_END, whose stream is 0xFF. A list that lacks it is
    // given up at the first bad stream or type, or after 64 elements. Nothing has been allocated
    // for the caller by then, and *declaration stays null.
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF; ++e) {
        if (e->Stream >= kStreams || !ValidElementType(e->Type) || list.size() >= 64)
            return D3DERR_INVALIDCALL;
        list.push_back(*e);
    }
    *declaration = new VertexDeclaration(this, std::move(list));
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Render targets

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
    auto* source = static_cast<Surface*>(renderTarget);
    auto* target = static_cast<Surface*>(destination);
    // Sizes and formats must match because the pixels are copied without scaling or conversion,
    // and a locked destination is refused since the caller may be using its memory.
    if (!source || !target || !source->IsRenderTarget() || target->GetKind() != Surface::Kind::OffscreenPlain ||
        source->Width() != target->Width() || source->Height() != target->Height() ||
        source->Format() != target->Format() || target->locked_)
        return D3DERR_INVALIDCALL;
    if (IsLost())
        return D3DERR_DEVICELOST;
    // The pitch of four bytes a pixel fits the 32-bit formats of render targets; another texel
    // size here would need its own pitch.
    source->ReadPixels(target->memory_.data(), static_cast<int>(target->Width()) * 4);
    return D3D_OK;
}

HRESULT Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    auto* target = static_cast<Surface*>(surface);
    if (index != 0 || !target || !target->IsRenderTarget())
        return D3DERR_INVALIDCALL;
    // The new target is counted before the old one is released. When both are the same, or share
    // an owner, the other order could drop the last count and destroy the object about to be used.
    if (Child* owner = target->Owner())
        owner->BindAddRef();
    if (Surface* previous = std::exchange(renderTarget_, target))
        if (Child* owner = previous->Owner())
            owner->BindRelease();
    // As in Direct3D, the viewport and the scissor rectangle become the whole target.
    viewport_ = D3DVIEWPORT9{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    scissor_ = RECT{0, 0, static_cast<LONG>(target->Width()), static_cast<LONG>(target->Height())};
    return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    renderTarget_->AddRef();
    *surface = renderTarget_;
    return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    // There are no depth buffers here; only "none" can be set.
    return surface ? D3DERR_INVALIDCALL : D3D_OK;
}

// ---------------------------------------------------------------------------
// Scenes and clearing

HRESULT Device::BeginScene()
{
    if (inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

// Ends the scene with one fence shared by all surfaces drawn in it. Each of them notes the scene's
// serial, which WaitForSurface later uses to find the fence. A scene that drew nothing adds no
// fence and does not advance the serial.
HRESULT Device::EndScene()
{
    if (!inScene_)
        return D3DERR_INVALIDCALL;
    inScene_ = false;
    if (!IsLost()) {
        MakeCurrent();
        if (!drawnSurfaces_.empty()) {
            // Fences already passed are dropped without waiting; a long run
            // without read-backs keeps only the newest.
            RetireFences(sceneSerial_, false);
            if (sceneFences_.size() >= 64) {
                gl.DeleteSync(sceneFences_.front().second);
                sceneFences_.erase(sceneFences_.begin());
            }
            ++sceneSerial_;
            sceneFences_.emplace_back(sceneSerial_, gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
            for (Surface* surface : drawnSurfaces_) {
                surface->drawnScene_ = sceneSerial_;
                surface->drawnInScene_ = false;
            }
            drawnSurfaces_.clear();
        }
        // Sends the commands off, so that the fence can be signalled even if nobody waits for it.
        // RetireFences without waiting does not flush and depends on this.
        gl.Flush();
    }
    return D3D_OK;
}

// Lists each surface once per scene; the flag makes repeated draws cheap. EndScene clears both the
// flag and the list.
void Device::SurfaceDrawn(Surface* surface)
{
    if (surface->drawnInScene_)
        return;
    surface->drawnInScene_ = true;
    drawnSurfaces_.push_back(surface);
}

// A surface that dies between a draw and the end of the scene must leave the list, or EndScene
// would write to freed memory.
void Device::SurfaceGone(Surface* surface)
{
    std::erase(drawnSurfaces_, surface);
}

// Drops the fences of scenes up to upTo: waiting for each (wait true), or
// only those already signalled, oldest first.
void Device::RetireFences(unsigned long upTo, bool wait)
{
    std::size_t done = 0;
    // The serials rise along the list, so the loop can stop at the first one beyond upTo. With
    // scenes 5, 6, 7, 8 listed and upTo 7, the first three are dealt with and 8 stays.
    for (; done < sceneFences_.size() && sceneFences_[done].first <= upTo; ++done) {
        GLsync fence = sceneFences_[done].second;
        GLenum status = gl.ClientWaitSync(fence, wait ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        while (wait && status == GL_TIMEOUT_EXPIRED)
            status = gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
        // Reached only without waiting: the scenes after an unfinished one are unfinished too, so
        // the rest of the list is kept.
        if (status == GL_TIMEOUT_EXPIRED)
            break;
        gl.DeleteSync(fence);
    }
    sceneFences_.erase(sceneFences_.begin(), sceneFences_.begin() + static_cast<std::ptrdiff_t>(done));
}

// Serial 0 means there is no finished scene left to wait for. A surface drawn in the scene still
// open has no fence for that drawing yet, so there is nothing to wait on.
void Device::WaitForSurface(Surface* surface)
{
    const unsigned long scene = surface->drawnScene_;
    if (scene == 0 || surface->drawnInScene_)
        return;
    // Counted whether or not the fence had already passed (its entry then
    // went at a later scene's end).
    ++counters_.fenceWaits;
    // Cleared so that reading the surface again without new drawing returns at once.
    surface->drawnScene_ = 0;
    RetireFences(scene, true);
}

unsigned Device::UnfinishedScenes()
{
    MakeCurrent();
    unsigned count = 0;
    for (const auto& fence : sceneFences_) {
        GLint status = GL_SIGNALED;
        GLsizei length = 0;
        gl.GetSynciv(fence.second, GL_SYNC_STATUS, 1, &length, &status);
        if (status != GL_SIGNALED)
            ++count;
    }
    return count;
}

// lastProgram_ is kept apart from the cache: the counter then tells how often the program really
// changed, even after ForgetGlState has emptied the cache. BindTexture and BindTarget count in the
// same way.
void Device::UseProgram(GLuint program)
{
    if (program != lastProgram_)
        ++counters_.programChanges;
    lastProgram_ = program;
    if (cache_.program == program)
        return;
    cache_.program = program;
    gl.UseProgram(program);
}

void Device::BindTexture(GLuint unit, GLuint texture)
{
    if (unit >= kSamplers)
        return;
    if (texture != lastTextures_[unit])
        ++counters_.textureChanges;
    lastTextures_[unit] = texture;
    if (cache_.textures[unit] == texture)
        return;
    // glBindTexture acts on the active unit, so the unit is switched first, and only when it
    // differs.
    if (cache_.activeUnit != unit) {
        gl.ActiveTexture(GL_TEXTURE0 + unit);
        cache_.activeUnit = unit;
    }
    gl.BindTexture(GL_TEXTURE_2D, texture);
    cache_.textures[unit] = texture;
}

// A sampler object bound to a unit overrides the filter and wrap settings stored in the texture,
// so one texture can be used with different sampler states.
void Device::BindSampler(GLuint unit, GLuint sampler)
{
    if (unit >= kSamplers || cache_.samplers[unit] == sampler)
        return;
    gl.BindSampler(unit, sampler);
    cache_.samplers[unit] = sampler;
}

bool Device::CacheUniforms()
{
    return g_stateCache;
}

// To be called after any code that changes GL state without going through the cached setters;
// otherwise a later setter could skip a call that is needed. attributesKnown_ lives outside the
// cache and is reset with it.
void Device::ForgetGlState()
{
    cache_ = GlCache();
    attributesKnown_ = false;
}

// known is 1 or 0 once the capability has been set, and any other value counts as unknown and
// forces the call.
void Device::SetEnabled(GLenum capability, int& known, bool on)
{
    if (known == (on ? 1 : 0))
        return;
    if (on)
        gl.Enable(capability);
    else
        gl.Disable(capability);
    known = on ? 1 : 0;
}

void Device::SetColorMask(DWORD mask)
{
    // Only the four channel bits are compared, so stray higher bits in the render state cause no
    // extra calls. Mask 7 writes red, green and blue and keeps the stored alpha.
    const int bits = static_cast<int>(mask & 15);
    if (cache_.colorMask == bits)
        return;
    gl.ColorMask(mask & 1 ? GL_TRUE : GL_FALSE, mask & 2 ? GL_TRUE : GL_FALSE, mask & 4 ? GL_TRUE : GL_FALSE,
                 mask & 8 ? GL_TRUE : GL_FALSE);
    cache_.colorMask = bits;
}

void Device::SetScissorRect(const GLint area[4])
{
    const std::array<GLint, 4> rect{area[0], area[1], area[2], area[3]};
    if (cache_.scissorRectKnown && cache_.scissorRect == rect)
        return;
    gl.Scissor(area[0], area[1], area[2], area[3]);
    cache_.scissorRect = rect;
    cache_.scissorRectKnown = true;
}

void Device::BindArrayBuffer(GLuint buffer)
{
    if (cache_.arrayBuffer == buffer)
        return;
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    cache_.arrayBuffer = buffer;
}

// Binds the render target and brings the clip origin, viewport and depth range in line with it.
// Clear and Draw call it before they turn rectangles into GL coordinates or enable the scissor
// test.
void Device::BindTarget()
{
    const GLuint framebuffer = renderTarget_->Framebuffer();
    if (framebuffer != lastFramebuffer_)
        ++counters_.targetChanges;
    lastFramebuffer_ = framebuffer;
    if (cache_.framebuffer != framebuffer) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        cache_.framebuffer = framebuffer;
    }
    const bool window = renderTarget_->IsWindow();
    // A window target exists only when clip control does (WindowCanBeBackBuffer requires it), so
    // without it the two values stay equal and the missing function is not called.
    if (window != windowOrigin_) {
        // Clip space's top goes to the target's top row: the first row of a
        // texture, the last of the window's framebuffer.
        gl.ClipControl(window ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_ZERO_TO_ONE);
        windowOrigin_ = window;
    }
    GLint rect[4];
    TargetRect(static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
               static_cast<LONG>(viewport_.X + viewport_.Width), static_cast<LONG>(viewport_.Y + viewport_.Height),
               rect);
    const std::array<GLint, 4> viewport{rect[0], rect[1], rect[2], rect[3]};
    if (!cache_.viewportKnown || cache_.viewport != viewport || cache_.depthMin != viewport_.MinZ ||
        cache_.depthMax != viewport_.MaxZ) {
        gl.Viewport(rect[0], rect[1], rect[2], rect[3]);
        gl.DepthRange(viewport_.MinZ, viewport_.MaxZ);
        cache_.viewport = viewport;
        cache_.depthMin = viewport_.MinZ;
        cache_.depthMax = viewport_.MaxZ;
        cache_.viewportKnown = true;
    }
}

// Turns a top-down rectangle of edges into GL's x, y, width and height. For a window 600 rows
// high, rows 10 to 110 start at 600 - 110 = 490 and are 100 high; for a texture, stored top row
// first, they start at 10.
void Device::TargetRect(LONG left, LONG top, LONG right, LONG bottom, GLint out[4]) const
{
    out[0] = static_cast<GLint>(left);
    out[1] = static_cast<GLint>(renderTarget_->IsWindow() ? static_cast<LONG>(renderTarget_->Height()) - bottom : top);
    out[2] = static_cast<GLint>(right - left);
    out[3] = static_cast<GLint>(bottom - top);
}

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD)
{
    // No depth or stencil buffer can be attached here.
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
        return D3DERR_INVALIDCALL;
    // A lost device or skipped drawing answers success, as draws do, so a caller finds out about
    // the loss from Present or TestCooperativeLevel.
    if (!(flags & D3DCLEAR_TARGET) || IsLost() || drawingSkipped_)
        return D3D_OK;
    if (count > 0 && !rects)
        return D3DERR_INVALIDCALL;
    NoteClear(count, rects, color);
    if (checking_)
        return D3D_OK;
    if (renderTarget_ == backBuffer_)
        ++counters_.backBufferDraws;
    MakeCurrent();
    // Emptying the cache makes every setter below call the GL.
    if (!g_stateCache)
        ForgetGlState();
    BindTarget();
    SurfaceDrawn(renderTarget_);
    // The viewport, and the scissor rectangle while its test is on, bound the clear.
    LONG left = static_cast<LONG>(viewport_.X);
    LONG top = static_cast<LONG>(viewport_.Y);
    LONG right = left + static_cast<LONG>(viewport_.Width);
    LONG bottom = top + static_cast<LONG>(viewport_.Height);
    if (renderStates_[D3DRS_SCISSORTESTENABLE]) {
        left = std::max(left, scissor_.left);
        top = std::max(top, scissor_.top);
        right = std::min(right, scissor_.right);
        bottom = std::min(bottom, scissor_.bottom);
    }
    SetColorMask(renderStates_[D3DRS_COLORWRITEENABLE]);
    std::array<float, 4> c = ColorToFloats(color);
    if (!cache_.clearColorKnown || cache_.clearColor != c) {
        gl.ClearColor(c[0], c[1], c[2], c[3]);
        cache_.clearColor = c;
        cache_.clearColorKnown = true;
    }
    // Left on afterwards even if the render state has it off. The cache knows, and
    // ApplyRenderStates sets it right before the next draw.
    SetEnabled(GL_SCISSOR_TEST, cache_.scissor, true);
    auto clearArea = [&](LONG l, LONG t, LONG r, LONG b) {
        l = std::max(l, left);
        t = std::max(t, top);
        r = std::min(r, right);
        b = std::min(b, bottom);
        // A rectangle outside the bounds is empty or inverted by now; glScissor rejects negative
        // sizes, and the old rectangle would then be cleared instead.
        if (l >= r || t >= b)
            return;
        GLint area[4];
        TargetRect(l, t, r, b, area);
        SetScissorRect(area);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    };
    if (count == 0)
        clearArea(left, top, right, bottom);
    for (DWORD i = 0; i < count; ++i)
        clearArea(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// State

const D3DMATRIX& Device::TransformRef(D3DTRANSFORMSTATETYPE state)
{
    auto found = transforms_.find(state);
    if (found == transforms_.end())
        found = transforms_.emplace(state, Identity()).first;
    return found->second;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix || state > 511)
        return D3DERR_INVALIDCALL;
    // Only stored. PrepareProgram multiplies the matrices at the draw, so world, view and
    // projection can be set in any order.
    transforms_[state] = *matrix;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    if (!matrix || state > 511)
        return D3DERR_INVALIDCALL;
    *matrix = TransformRef(state);
    return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix || state > 511)
        return D3DERR_INVALIDCALL;
    // The given matrix stands on the left and therefore applies before the current one.
    transforms_[state] = Multiply(*matrix, TransformRef(state));
    return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* viewport)
{
    // Measured against the current target, so SetRenderTarget must come first.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
        viewport->X + viewport->Width > renderTarget_->Width() ||
        viewport->Y + viewport->Height > renderTarget_->Height())
        return D3DERR_INVALIDCALL;
    viewport_ = *viewport;
    return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = viewport_;
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // The state number is used as an array index, so this bound protects the memory after the
    // array. The value itself is stored unchecked; one without meaning falls to a default when it
    // is translated.
    if (state >= renderStates_.size())
        return D3DERR_INVALIDCALL;
    renderStates_[state] = value;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= renderStates_.size())
        return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= kSamplers)
        return D3DERR_INVALIDCALL;
    if (texture && texture->GetType() != D3DRTYPE_TEXTURE)
        return D3DERR_INVALIDCALL;
    // Same order as in SetRenderTarget: count the new one, then release the old, so that setting
    // the texture already bound does not destroy it.
    if (Child* child = TextureChild(texture))
        child->BindAddRef();
    if (Child* previous = TextureChild(std::exchange(textures_[stage], texture)))
        previous->BindRelease();
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** texture)
{
    if (stage >= kSamplers || !texture)
        return D3DERR_INVALIDCALL;
    *texture = textures_[stage];
    if (*texture)
        (*texture)->AddRef();
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kStages || type >= stageStates_[0].size())
        return D3DERR_INVALIDCALL;
    stageStates_[stage][type] = value;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= kStages || type >= stageStates_[0].size())
        return D3DERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= kSamplers || type >= samplerStates_[0].size())
        return D3DERR_INVALIDCALL;
    // Only a real change marks the sampler, since UpdatedSampler sends all its parameters again
    // for each mark.
    if (samplerStates_[sampler][type] != value) {
        samplerStates_[sampler][type] = value;
        samplerDirty_[sampler] = true;
    }
    return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value)
{
    if (!value || sampler >= kSamplers || type >= samplerStates_[0].size())
        return D3DERR_INVALIDCALL;
    *value = samplerStates_[sampler][type];
    return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* rect)
{
    // Empty rectangles are allowed and draw nothing; inverted ones are refused. It may reach
    // beyond the target, because draws and clears limit it later.
    if (!rect || rect->left > rect->right || rect->top > rect->bottom)
        return D3DERR_INVALIDCALL;
    scissor_ = *rect;
    return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    *rect = scissor_;
    return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    auto* impl = static_cast<VertexDeclaration*>(declaration);
    if (impl)
        impl->BindAddRef();
    if (VertexDeclaration* previous = std::exchange(declaration_, impl))
        previous->BindRelease();
    // The declaration no longer comes from an FVF code. SetFVF relies on this order and writes its
    // code after calling here.
    fvf_ = 0;
    return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf)
{
    // Zero keeps the current declaration instead of removing it.
    if (fvf == 0)
        return D3D_OK;
    auto found = fvfDeclarations_.find(fvf);
    // Each FVF code is turned into a declaration once and kept until the device goes. A code that
    // cannot be expressed as elements leaves both the table and the current declaration as they
    // were.
    if (found == fvfDeclarations_.end()) {
        std::vector<D3DVERTEXELEMENT9> elements;
        if (!ElementsFromFvf(fvf, elements))
            return D3DERR_INVALIDCALL;
        auto* declaration = new VertexDeclaration(this, std::move(elements), false);
        found = fvfDeclarations_.emplace(fvf, declaration).first;
    }
    SetVertexDeclaration(found->second);
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream >= kStreams)
        return D3DERR_INVALIDCALL;
    auto* impl = static_cast<VertexBuffer*>(buffer);
    if (impl)
        impl->BindAddRef();
    VertexBuffer* previous = streams_[stream].buffer;
    // The old buffer is remembered before the slot is overwritten and released only after the new
    // one is counted and stored. Whether offset and stride fit the buffer is checked at the draw.
    streams_[stream] = Stream{impl, offset, stride};
    if (previous)
        previous->BindRelease();
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indices)
{
    auto* impl = static_cast<IndexBuffer*>(indices);
    if (impl)
        impl->BindAddRef();
    if (IndexBuffer* previous = std::exchange(indices_, impl))
        previous->BindRelease();
    return D3D_OK;
}

// ---------------------------------------------------------------------------
// Drawing

// Direct3D samples pixels at integer coordinates, GL at half-integers, so
// positions move by half a pixel right and down. The move falls short of half
// a pixel by 1/256 (a step of the rasteriser's sub-pixel grid): an edge that
// runs exactly through Direct3D pixel centres then lies just before GL's
// centres, so such pixels belong to top and left edges and not to bottom and
// right ones, Direct3D's rule, whatever rule the GL applies to exact ties.
std::array<float, 4> Device::PositionFixup() const
{
    constexpr float shift = 2.0f * (0.5f - 1.0f / 256.0f);
    float w = static_cast<float>(std::max<DWORD>(viewport_.Width, 1));
    float h = static_cast<float>(std::max<DWORD>(viewport_.Height, 1));
    bool clip = gl.ClipControl != nullptr;
    return {shift / w, -shift / h, clip ? 1.0f : -1.0f, clip ? 0.0f : 1.0f};
}

// Sends a sampler's states to its GL object only when something changed since the last use, then
// answers the object. Index out of range answers 0, which means no sampler object.
GLuint Device::UpdatedSampler(DWORD index)
{
    if (index >= kSamplers)
        return 0;
    GLuint sampler = samplers_[index];
    if (samplerDirty_[index]) {
        const auto& s = samplerStates_[index];
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GlAddress(s[D3DSAMP_ADDRESSU]));
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GlAddress(s[D3DSAMP_ADDRESSV]));
        gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GlAddress(s[D3DSAMP_ADDRESSW]));
        bool magLinear = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
        bool minLinear = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
        GLint min;
        // The GL folds the minifying and mipmap filters into one setting. With D3DTEXF_NONE a
        // filter without mipmaps is needed, so the smaller levels are not read; LINEAR for both
        // gives GL_LINEAR_MIPMAP_LINEAR.
        switch (s[D3DSAMP_MIPFILTER]) {
        case D3DTEXF_NONE:
            min = minLinear ? GL_LINEAR : GL_NEAREST;
            break;
        case D3DTEXF_POINT:
            min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            break;
        default:
            min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            break;
        }
        gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
        gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
        std::array<float, 4> border = ColorToFloats(s[D3DSAMP_BORDERCOLOR]);
        gl.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border.data());
        gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
        // Numerically higher levels are smaller, so Direct3D's sharpest allowed level is the GL's
        // lowest level of detail.
        gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(s[D3DSAMP_MAXMIPLEVEL]));
        samplerDirty_[index] = false;
    }
    return sampler;
}

// Translates the stored render states and calls the GL only where the cache differs. It needs
// BindTarget first, because the scissor rectangle is turned according to the current target.
void Device::ApplyRenderStates()
{
    const auto& rs = renderStates_;
    SetEnabled(GL_BLEND, cache_.blend, rs[D3DRS_ALPHABLENDENABLE] != 0);
    // While blending is off the factors are neither sent nor compared; changes made meanwhile are
    // picked up when it is next on.
    if (rs[D3DRS_ALPHABLENDENABLE]) {
        GLenum source;
        GLenum destination;
        BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], source, destination);
        // Alpha follows the colour factors and operation unless separate alpha blending is on.
        GLenum sourceAlpha = source;
        GLenum destinationAlpha = destination;
        GLenum opAlpha = GlBlendOp(rs[D3DRS_BLENDOP]);
        if (rs[D3DRS_SEPARATEALPHABLENDENABLE]) {
            BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], sourceAlpha, destinationAlpha);
            opAlpha = GlBlendOp(rs[D3DRS_BLENDOPALPHA]);
        }
        const std::array<GLenum, 4> func{source, destination, sourceAlpha, destinationAlpha};
        const std::array<GLenum, 2> equation{GlBlendOp(rs[D3DRS_BLENDOP]), opAlpha};
        const std::array<float, 4> factor = ColorToFloats(rs[D3DRS_BLENDFACTOR]);
        // blendKnown is set only after all three tests, so after ForgetGlState the function,
        // equation and colour are all sent.
        if (!cache_.blendKnown || cache_.blendFunc != func) {
            gl.BlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
            cache_.blendFunc = func;
        }
        if (!cache_.blendKnown || cache_.blendEquation != equation) {
            gl.BlendEquationSeparate(equation[0], equation[1]);
            cache_.blendEquation = equation;
        }
        if (!cache_.blendKnown || cache_.blendColor != factor) {
            gl.BlendColor(factor[0], factor[1], factor[2], factor[3]);
            cache_.blendColor = factor;
        }
        cache_.blendKnown = true;
    }

    // Direct3D culls the faces that appear with the named winding on screen.
    // With clip control the GL keeps facing as it appears; without it the
    // vertical flip in the vertex stage reverses the winding.
    DWORD cull = rs[D3DRS_CULLMODE];
    const bool culling = cull == D3DCULL_CW || cull == D3DCULL_CCW;
    if (culling) {
        bool cullClockwise = cull == D3DCULL_CW;
        if (!gl.ClipControl)
            cullClockwise = !cullClockwise;
        // The winding to be culled is made the back face: to remove clockwise faces,
        // counter-clockwise ones are declared front. Culling then removes GL_BACK in both cases.
        const GLenum front = cullClockwise ? GL_CCW : GL_CW;
        if (cache_.cull != 1) {
            gl.CullFace(GL_BACK);
        }
        if (cache_.frontFace != front) {
            gl.FrontFace(front);
            cache_.frontFace = front;
        }
    }
    SetEnabled(GL_CULL_FACE, cache_.cull, culling);

    SetColorMask(rs[D3DRS_COLORWRITEENABLE]);

    SetEnabled(GL_SCISSOR_TEST, cache_.scissor, rs[D3DRS_SCISSORTESTENABLE] != 0);
    if (rs[D3DRS_SCISSORTESTENABLE]) {
        // The scissor may reach outside the target, and glScissor does not accept a negative size.
        // A rectangle from -50 to 100 becomes 0 to 100, and one wholly left of the target becomes
        // empty instead of inverted.
        LONG left = std::max<LONG>(scissor_.left, 0);
        LONG top = std::max<LONG>(scissor_.top, 0);
        GLint area[4];
        TargetRect(left, top, std::max(scissor_.right, left), std::max(scissor_.bottom, top), area);
        SetScissorRect(area);
    }

    GLenum polygonMode;
    switch (rs[D3DRS_FILLMODE]) {
    case D3DFILL_POINT:
        polygonMode = GL_POINT;
        break;
    case D3DFILL_WIREFRAME:
        polygonMode = GL_LINE;
        break;
    default:
        polygonMode = GL_FILL;
        break;
    }
    if (cache_.polygonMode != polygonMode) {
        gl.PolygonMode(GL_FRONT_AND_BACK, polygonMode);
        cache_.polygonMode = polygonMode;
    }
    // Sizes below one pixel are raised to 1, since glPointSize rejects zero and negative values.
    const float pointSize = std::max(1.0f, BitsFloat(rs[D3DRS_POINTSIZE]));
    if (cache_.pointSize != pointSize) {
        gl.PointSize(pointSize);
        cache_.pointSize = pointSize;
    }
}

// Puts the program of this draw in use and fills its uniforms: the active effect pass if there is
// one, otherwise the fixed-function program with stage 0. False means no program is available. It
// runs after BindTarget and the state changes, and sets uniforms of the program just made current.
bool Device::PrepareProgram()
{
    Program* program = nullptr;
    if (activePass_) {
        activePass_->Prepare(renderStates_[D3DRS_ALPHATESTENABLE] != 0);
        program = &activePass_->GetProgram();
    } else {
        if (!fixedFunction_.id)
            return false;
        program = &fixedFunction_;
        UseProgram(fixedFunction_.id);
        D3DMATRIX wvp = Multiply(Multiply(TransformRef(D3DTS_WORLD), TransformRef(D3DTS_VIEW)),
                                 TransformRef(D3DTS_PROJECTION));
        const auto& stage = stageStates_[0];
        const std::array<GLint, 6> ops{
            static_cast<GLint>(stage[D3DTSS_COLOROP]),   static_cast<GLint>(stage[D3DTSS_COLORARG1]),
            static_cast<GLint>(stage[D3DTSS_COLORARG2]), static_cast<GLint>(stage[D3DTSS_ALPHAOP]),
            static_cast<GLint>(stage[D3DTSS_ALPHAARG1]), static_cast<GLint>(stage[D3DTSS_ALPHAARG2])};
        const std::array<float, 4> factor = ColorToFloats(renderStates_[D3DRS_TEXTUREFACTOR]);
        auto* texture = static_cast<Texture*>(static_cast<IDirect3DTexture9*>(textures_[0]));
        const GLint useTexture = texture ? 1 : 0;
        const bool known = cache_.ffKnown && g_stateCache;
        // The matrix is sent without transposing. Its rows lie in memory where the GL expects
        // columns, so the shader's matrix x vector equals Direct3D's vector x matrix, and the
        // translation in _41 to _43 lands in the GL's last column.
        if (!known || std::memcmp(&cache_.ffWorldViewProj, &wvp, sizeof wvp) != 0)
            gl.UniformMatrix4fv(ffWorldViewProj_, 1, GL_FALSE, &wvp.m[0][0]);
        if (!known || cache_.ffStage != ops)
            gl.Uniform1iv(ffStage_, 6, ops.data());
        if (!known || cache_.ffTextureFactor != factor)
            gl.Uniform4fv(ffTextureFactor_, 1, factor.data());
        if (!known || cache_.ffUseTexture != useTexture)
            gl.Uniform1i(ffUseTexture_, useTexture);
        // Stored whether or not they were sent, so the cache describes what the program holds now.
        cache_.ffWorldViewProj = wvp;
        cache_.ffStage = ops;
        cache_.ffTextureFactor = factor;
        cache_.ffUseTexture = useTexture;
        cache_.ffKnown = true;
        // Without a texture unit 0 is emptied and vexo_UseTexture is 0, so the shader does not use
        // the sample.
        BindTexture(0, texture ? texture->GlTexture() : 0);
        BindSampler(0, UpdatedSampler(0));
    }
    const std::array<float, 4> fixup = PositionFixup();
    // Core OpenGL has no alpha test, so the shader carries it out. When the test is off the
    // function becomes ALWAYS and every pixel passes.
    const GLint alphaFunc = renderStates_[D3DRS_ALPHATESTENABLE] ? static_cast<GLint>(renderStates_[D3DRS_ALPHAFUNC])
                                                                 : static_cast<GLint>(D3DCMP_ALWAYS);
    // Stays on the scale 0 to 255: a reference of 0x80 is passed as 128.0.
    const float alphaRef = static_cast<float>(renderStates_[D3DRS_ALPHAREF] & 0xFF);
    // Uniform values belong to a program and survive switching, so they are remembered per program
    // and not in the device's cache.
    const bool known = program->uniformsKnown && g_stateCache;
    if (!known || program->fixupValue != fixup)
        gl.Uniform4fv(program->posFixup, 1, fixup.data());
    if (!known || program->alphaFuncValue != alphaFunc)
        gl.Uniform1i(program->alphaFunc, alphaFunc);
    if (!known || program->alphaRefValue != alphaRef)
        gl.Uniform1f(program->alphaRef, alphaRef);
    program->fixupValue = fixup;
    program->alphaFuncValue = alphaFunc;
    program->alphaRefValue = alphaRef;
    program->uniformsKnown = true;
    return true;
}

// Binds the attributes of the current declaration. Vertices first .. last
// (after the base vertex) must lie inside every buffer they are read from.
bool Device::BindAttributes(GLuint upBuffer, UINT upStride, long long first, long long last)
{
    if (!declaration_)
        return false;
    unsigned used = 0;
    for (const D3DVERTEXELEMENT9& e : declaration_->Elements()) {
        int location = AttributeLocation(e.Usage, e.UsageIndex);
        if (location < 0)
            continue;
        AttributeFormat format = FormatOf(e.Type);
        GLuint buffer;
        UINT offset;
        UINT stride;
        long long length;
        // Stream 0 is read from the caller's vertices during DrawPrimitiveUP; other streams still
        // come from their buffers.
        if (upBuffer && e.Stream == 0) {
            buffer = upBuffer;
            offset = 0;
            stride = upStride;
            length = static_cast<long long>(upStride) * (last + 1);
        } else {
            const Stream& stream = streams_[e.Stream];
            if (!stream.buffer)
                return false;
            buffer = stream.buffer->GlBuffer();
            offset = stream.offset;
            stride = stream.stride;
            length = stream.buffer->Length();
        }
        // The bytes of this element from the first vertex to the end of the last. With stride 24,
        // a colour at offset 12 and vertices 0 to 3, the end is 12 + 72 + 4 = 88, which fits a
        // buffer of 96; vertex 4 would need 112 and the draw is refused. The last vertex needs
        // only this element, not a full stride.
        long long begin = offset + e.Offset + first * static_cast<long long>(stride);
        long long end = offset + e.Offset + last * static_cast<long long>(stride) + format.bytes;
        if (first < 0 || begin < 0 || end > length)
            return false;
        const Attribute attribute{buffer, format.size, format.type, format.normalized, static_cast<GLsizei>(stride),
                                  static_cast<std::uintptr_t>(offset + e.Offset)};
        Attribute& known = cache_.attributes[static_cast<std::size_t>(location)];
        if (!(known == attribute)) {
            // glVertexAttribPointer remembers the buffer bound at the time of the call, so the
            // bind comes first, and the buffer is part of what is compared.
            BindArrayBuffer(buffer);
            gl.VertexAttribPointer(static_cast<GLuint>(location), format.size, format.type, format.normalized,
                                   attribute.stride, reinterpret_cast<const void*>(attribute.offset));
            known = attribute;
        }
        used |= 1u << location;
    }
    // When nothing is known, all 16 inputs are taken as enabled, so those this declaration does
    // not use are switched off. An input left on would read an old buffer instead of its constant
    // default.
    const unsigned enabled = attributesKnown_ ? enabledAttributes_ : 0xFFFFu;
    for (GLuint i = 0; i < 16; ++i) {
        const unsigned bit = 1u << i;
        if ((used & bit) && (!attributesKnown_ || !(enabledAttributes_ & bit)))
            gl.EnableVertexAttribArray(i);
        else if (!(used & bit) && (enabled & bit))
            gl.DisableVertexAttribArray(i);
    }
    enabledAttributes_ = used;
    attributesKnown_ = true;
    return true;
}

// All draw calls meet here. The order is: check the arguments, find the vertices to be read, add
// the draw to the fingerprint, and only then touch the GL: attributes, target, states, program,
// draw. start counts vertices, or indices when indexed.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* upData, UINT upStride, bool indexed,
                     int baseVertex, UINT start)
{
    UINT count = VertexCount(type, primitiveCount);
    // More than zero primitives with no vertices means the type is unknown.
    if (count == 0 && primitiveCount > 0)
        return D3DERR_INVALIDCALL;
    if (primitiveCount == 0 || IsLost() || drawingSkipped_)
        return D3D_OK;

    long long first = start;
    // Widened before adding, so that a large start does not wrap and slip past the bounds check.
    long long last = static_cast<long long>(start) + count - 1;
    GLenum indexType = GL_UNSIGNED_SHORT;
    UINT indexSize = 2;
    if (indexed) {
        if (!indices_)
            return D3DERR_INVALIDCALL;
        if (indices_->Format() == D3DFMT_INDEX32) {
            indexType = GL_UNSIGNED_INT;
            indexSize = 4;
        }
        // Compared in 64-bit arithmetic. 6 indices from start 30 need (30 + 6) * 2 = 72 bytes of a
        // 16-bit buffer.
        if ((static_cast<unsigned long long>(start) + count) * indexSize > indices_->Length())
            return D3DERR_INVALIDCALL;
        // The vertices the indices reach must exist.
        long long low = 0;
        long long high = -1;
        indices_->IndexRange(start, count, indexSize, low, high);
        // The base vertex may be negative. Indices 4 to 9 with a base of -4 read vertices 0 to 5;
        // with -5 the first would be -1, which BindAttributes refuses.
        first = low + baseVertex;
        last = high + baseVertex;
    }
    NoteDraw(type, primitiveCount, upData, upStride, indexed, baseVertex, start, count, indexSize, first, last);
    if (checking_)
        return D3D_OK;
    MakeCurrent();
    if (!g_stateCache)
        ForgetGlState();
    // Must be bound before attributes and the index buffer, both of which are recorded in the
    // vertex array object.
    if (!cache_.vertexArray) {
        gl.BindVertexArray(vertexArray_);
        cache_.vertexArray = true;
    }
    if (upData) {
        BindArrayBuffer(upBuffer_);
        // Replaces the buffer's whole store on each call, so the GL can keep the old contents for
        // draws still running and need not wait for them.
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * upStride, upData, GL_STREAM_DRAW);
        counters_.bufferBytes += static_cast<unsigned long long>(count) * upStride;
    }
    if (!BindAttributes(upData ? upBuffer_ : 0, upStride, first, last))
        return D3DERR_INVALIDCALL;
    BindTarget();
    ApplyRenderStates();
    if (!PrepareProgram())
        return D3DERR_INVALIDCALL;
    // Registers the target for the scene's fence, so that a later read of the surface waits for
    // this draw.
    SurfaceDrawn(renderTarget_);
    GLenum mode = GlPrimitive(type);
    if (indexed) {
        if (cache_.elementBuffer != indices_->GlBuffer()) {
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->GlBuffer());
            cache_.elementBuffer = indices_->GlBuffer();
        }
        // The GL takes the start as a byte offset into the bound index buffer and adds the base
        // vertex to each index itself.
        gl.DrawElementsBaseVertex(mode, static_cast<GLsizei>(count), indexType,
                                  reinterpret_cast<const void*>(static_cast<std::uintptr_t>(start) * indexSize),
                                  baseVertex);
    } else {
        // The caller's vertices were uploaded from their beginning, so they are drawn from 0.
        gl.DrawArrays(mode, upData ? 0 : static_cast<GLint>(start), static_cast<GLsizei>(count));
    }
    ++counters_.draws;
    counters_.vertices += count;
    if (renderTarget_ == backBuffer_)
        ++counters_.backBufferDraws;
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    return Draw(type, primitiveCount, nullptr, 0, false, 0, startVertex);
}

// The caller's vertex range is ignored; Draw finds the true one from the indices.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertexIndex, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount)
{
    return Draw(type, primitiveCount, nullptr, 0, true, baseVertexIndex, startIndex);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                UINT vertexStride)
{
    if (!vertexData || vertexStride == 0)
        return D3DERR_INVALIDCALL;
    // The result is kept so that a failed draw still unsets the stream and still reports its
    // error.
    HRESULT result = Draw(type, primitiveCount, vertexData, vertexStride, false, 0, 0);
    // As in Direct3D, stream 0 is unset afterwards.
    SetStreamSource(0, nullptr, 0, 0);
    return result;
}

// These three functions let code that knows only the interface run a frame check. A null device
// answers false, which reads as no check due or a frame that must be drawn.
bool IsFrameCheckDue(IDirect3DDevice9* device)
{
    return device && static_cast<Device*>(device)->FrameCheckDue();
}

void BeginFrameCheck(IDirect3DDevice9* device)
{
    if (device)
        static_cast<Device*>(device)->BeginFrameCheck();
}

bool EndFrameCheck(IDirect3DDevice9* device)
{
    return device && static_cast<Device*>(device)->EndFrameCheck();
}

} // namespace platform::d3d9

// ---------------------------------------------------------------------------
// Test hooks

namespace platform::d3d9_test {

// Simulates a lost device: lostAnswers calls of TestCooperativeLevel answer lost before the device
// can be reset. Like the other hooks below it needs a non-null device of this layer.
void LoseDevice(IDirect3DDevice9* device, unsigned lostAnswers)
{
    static_cast<platform::d3d9::Device*>(device)->Lose(lostAnswers);
}

unsigned long GetDrawCallCount(IDirect3DDevice9* device)
{
    return static_cast<platform::d3d9::Device*>(device)->DrawCalls();
}

void ResetDrawCallCount(IDirect3DDevice9* device)
{
    static_cast<platform::d3d9::Device*>(device)->ResetDrawCalls();
}

DeviceCounters GetCounters(IDirect3DDevice9* device)
{
    return static_cast<platform::d3d9::Device*>(device)->Counters();
}

void ResetCounters(IDirect3DDevice9* device)
{
    static_cast<platform::d3d9::Device*>(device)->ResetCounters();
}

// While set, clears and draws succeed without doing anything and Present neither swaps nor counts
// a frame, so the processor's share of a frame can be run alone.
void SetDrawingSkipped(IDirect3DDevice9* device, bool skipped)
{
    static_cast<platform::d3d9::Device*>(device)->SetDrawingSkipped(skipped);
}

// Acts on all devices at once, from the next clear or draw on.
void SetStateCacheEnabled(bool enabled)
{
    platform::d3d9::g_stateCache = enabled;
}

unsigned GetUnfinishedSceneCount(IDirect3DDevice9* device)
{
    return static_cast<platform::d3d9::Device*>(device)->UnfinishedScenes();
}

unsigned long GetEndedSceneCount(IDirect3DDevice9* device)
{
    return static_cast<platform::d3d9::Device*>(device)->EndedScenes();
}

unsigned GetUnfinishedFrameCount(IDirect3DDevice9* device)
{
    return static_cast<platform::d3d9::Device*>(device)->UnfinishedFrames();
}

unsigned long long GetTextureCopyBytes(IDirect3DDevice9* device)
{
    return static_cast<platform::d3d9::Device*>(device)->TextureCopyBytes();
}

std::vector<TextureShape> GetTextureShapes(IDirect3DDevice9* device)
{
    std::vector<TextureShape> shapes;
    for (const platform::d3d9::Texture* texture : static_cast<platform::d3d9::Device*>(device)->LiveTextures()) {
        TextureShape shape;
        shape.width = texture->LevelWidth(0);
        shape.height = texture->LevelHeight(0);
        // GetLevelCount is not const in the interface, so the cast is needed to ask a texture from
        // the const list; the texture is not meant to be changed here.
        shape.levels = static_cast<unsigned>(const_cast<platform::d3d9::Texture*>(texture)->GetLevelCount());
        shape.bytesPerPixel = texture->Info()->bytesPerPixel;
        shape.renderTarget = (texture->Usage() & D3DUSAGE_RENDERTARGET) != 0;
        shapes.push_back(shape);
    }
    return shapes;
}

unsigned GetDefaultPoolResourceCount(IDirect3DDevice9* device)
{
    return static_cast<platform::d3d9::Device*>(device)->DefaultPoolCount();
}

} // namespace platform::d3d9_test
