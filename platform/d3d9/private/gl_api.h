/*
 * Gives the Direct3D layer one table of OpenGL function pointers, so that its code calls
 * gl.Clear(...) rather than linking against the GL library. A single macro list names the required
 * entry points, and expanding it with a small helper macro declares one typed pointer for each.
 * The pointers start out null and are meaningful only after LoadGl has returned true, which in
 * turn needs a current context. The table itself is shared by every device, but a GL call acts on
 * whichever context is current on the calling thread, so the right one has to be made current
 * before calls go through it.
 */
#pragma once
// OpenGL 3.3 core entry points used by the Direct3D 9 layer, loaded through
// SDL once a context is current. Internal to platform/d3d9.
#include <GL/glcorearb.h>

// The list of required entry points, one row each: the function pointer type from glcorearb.h,
// then the GL name without its gl prefix, so glGetString is the row with GetString. X is whatever
// two-argument macro the user of the list passes in. Rows are separated by blanks only, so that
// macro has to bring its own semicolon or comma. Each row but the last must end in a backslash
// with nothing after it. A line comment between rows would swallow the rest of the list, since
// lines are joined before comments are removed.
#define VEXO_GL_FUNCTIONS(X)                                                   \
    X(PFNGLGETSTRINGPROC, GetString)                                           \
    X(PFNGLGETSTRINGIPROC, GetStringi)                                         \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                                       \
    X(PFNGLGETFLOATVPROC, GetFloatv)                                           \
    X(PFNGLGETERRORPROC, GetError)                                             \
    X(PFNGLENABLEPROC, Enable)                                                 \
    X(PFNGLDISABLEPROC, Disable)                                               \
    X(PFNGLVIEWPORTPROC, Viewport)                                             \
    X(PFNGLDEPTHRANGEPROC, DepthRange)                                         \
    X(PFNGLSCISSORPROC, Scissor)                                               \
    X(PFNGLCLEARCOLORPROC, ClearColor)                                         \
    X(PFNGLCLEARPROC, Clear)                                                   \
    X(PFNGLCOLORMASKPROC, ColorMask)                                           \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                           \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, BlendEquationSeparate)                   \
    X(PFNGLBLENDCOLORPROC, BlendColor)                                         \
    X(PFNGLCULLFACEPROC, CullFace)                                             \
    X(PFNGLFRONTFACEPROC, FrontFace)                                           \
    X(PFNGLPOLYGONMODEPROC, PolygonMode)                                       \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                                       \
    X(PFNGLREADPIXELSPROC, ReadPixels)                                         \
    X(PFNGLGETTEXIMAGEPROC, GetTexImage)                                       \
    X(PFNGLREADBUFFERPROC, ReadBuffer)                                         \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer)                                         \
    X(PFNGLFINISHPROC, Finish)                                                 \
    X(PFNGLFLUSHPROC, Flush)                                                   \
    X(PFNGLPOINTSIZEPROC, PointSize)                                           \
    X(PFNGLGENTEXTURESPROC, GenTextures)                                       \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                 \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                                       \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                   \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                         \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                   \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                   \
    X(PFNGLTEXPARAMETERIVPROC, TexParameteriv)                                 \
    X(PFNGLGENSAMPLERSPROC, GenSamplers)                                       \
    X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                 \
    X(PFNGLBINDSAMPLERPROC, BindSampler)                                       \
    X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                           \
    X(PFNGLSAMPLERPARAMETERFPROC, SamplerParameterf)                           \
    X(PFNGLSAMPLERPARAMETERFVPROC, SamplerParameterfv)                         \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                                         \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                   \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                                         \
    X(PFNGLBUFFERDATAPROC, BufferData)                                         \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                   \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                         \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)               \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                       \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                 \
    X(PFNGLCREATESHADERPROC, CreateShader)                                     \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                                   \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                                       \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                             \
    X(PFNGLDELETESHADERPROC, DeleteShader)                                     \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                   \
    X(PFNGLATTACHSHADERPROC, AttachShader)                                     \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                                       \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                           \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                   \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                         \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                                           \
    X(PFNGLUNIFORM1IVPROC, Uniform1iv)                                         \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                                           \
    X(PFNGLUNIFORM2FVPROC, Uniform2fv)                                         \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv)                                         \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                         \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                             \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                               \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                         \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                               \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                     \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                 \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                               \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, GetFramebufferAttachmentParameteriv) \
    X(PFNGLFENCESYNCPROC, FenceSync)                                           \
    X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                 \
    X(PFNGLDELETESYNCPROC, DeleteSync)                                         \
    X(PFNGLGETSYNCIVPROC, GetSynciv)                                           \
    X(PFNGLDRAWARRAYSPROC, DrawArrays)                                         \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)

namespace platform::d3d9 {

// Each member has the exact pointer type of its GL function, so the compiler checks arguments as
// it would for a direct call. Calling a member that is still null is undefined behaviour. Rows of
// the list can be called without a test once loading has succeeded, while the two optional members
// at the end are declared by hand, outside the list, because null is a valid result for them. Code
// using those two has to compare them with nullptr first, as Device::ClipControl() does. A new
// entry point that some drivers may lack belongs with them, not in the list.
struct GlApi {
// Turns one row into one member: X(PFNGLCLEARPROC, Clear) becomes PFNGLCLEARPROC Clear = nullptr;
// with the semicolon coming from here because the list has none. The helper is undefined right
// after its single use, so its name does not reach the files that include this header, while the
// list macro stays defined and can be expanded again with another helper.
#define VEXO_GL_MEMBER(type, name) type name = nullptr;
    // The whole list expands on this one line, so a mistake in any row is reported here: a type
    // that glcorearb.h does not declare, or a name listed twice, which would declare the same
    // member twice. A misspelled function name with a valid type still compiles, because here it
    // is only a member name. No semicolon follows, as each row already ends with its own.
    VEXO_GL_FUNCTIONS(VEXO_GL_MEMBER)
#undef VEXO_GL_MEMBER
    // Optional: GL 4.5 or ARB_clip_control (null when missing).
    PFNGLCLIPCONTROLPROC ClipControl = nullptr;
    // Optional: GL 4.4 or ARB_clear_texture (null when missing).
    PFNGLCLEARTEXIMAGEPROC ClearTexImage = nullptr;
};

// The table, filled by LoadGl. Entry points do not depend on the context on
// the drivers this runs on, so one table serves every device.
extern GlApi gl;

// Loads the table with the current context; false when an entry is missing.
bool LoadGl();

} // namespace platform::d3d9
