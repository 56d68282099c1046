/*
 * Fills gl, the shared table of OpenGL functions, with addresses obtained through SDL. LoadGl
 * needs a current OpenGL context, since it also asks for the version and extensions, and it must
 * return true before the table is relied on. ClipControl and ClearTexImage are optional and stay
 * null without support, so their users must check them.
 */
#include "platform/d3d9/private/gl_api.h"

#include <SDL.h>

#include <cstring>

namespace platform::d3d9 {

GlApi gl;

bool LoadGl()
{
    // A missing function does not stop the loading, so gl can be partly filled on failure.
    bool complete = true;
#define VEXO_GL_LOAD(type, name)                                                       \
    gl.name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name));               \
    if (!gl.name)                                                                      \
        complete = false;
    VEXO_GL_FUNCTIONS(VEXO_GL_LOAD)
#undef VEXO_GL_LOAD
    gl.ClipControl = nullptr;
    gl.ClearTexImage = nullptr;
    if (!complete)
        return false;
    GLint major = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    GLint minor = 0;
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    bool clipControl = major > 4 || (major == 4 && minor >= 5);
    bool clearTexture = major > 4 || (major == 4 && minor >= 4);
    GLint extensions = 0;
    gl.GetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions && !(clipControl && clearTexture); ++i) {
        const char* name = reinterpret_cast<const char*>(gl.GetStringi(GL_EXTENSIONS, i));
        if (name && std::strcmp(name, "GL_ARB_clip_control") == 0)
            clipControl = true;
        if (name && std::strcmp(name, "GL_ARB_clear_texture") == 0)
            clearTexture = true;
    }
    // Support is established first, because a non-null address alone does not prove it.
    if (clipControl)
        gl.ClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
    if (clearTexture)
        gl.ClearTexImage = reinterpret_cast<PFNGLCLEARTEXIMAGEPROC>(SDL_GL_GetProcAddress("glClearTexImage"));
    return true;
}

} // namespace platform::d3d9
