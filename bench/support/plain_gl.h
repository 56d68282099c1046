#pragma once
// The plain OpenGL 3.3 side of the benchmarks whose reference is a program
// without the engine: the functions they call, loaded once through SDL, and
// the set-up they share (a program of two shaders drawing textured,
// optionally tinted vertices given in window pixels, y upwards; a picture as
// a texture; one vertex array over one buffer; alpha blending as the engine
// blends sprites; the window and the OpenGL 3.3 core context they draw
// with).
#include <GL/glcorearb.h>
#include <SDL2/SDL.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace bench_support {

struct PlainGl {
    // Loads every function from the current context; false when one is
    // missing.
    bool load();

    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLGETSHADERIVPROC getShaderiv = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgramiv = nullptr;
    PFNGLUSEPROGRAMPROC useProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC uniform1i = nullptr;
    PFNGLUNIFORM4FPROC uniform4f = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC uniformMatrix4fv = nullptr;
    PFNGLGENTEXTURESPROC genTextures = nullptr;
    PFNGLBINDTEXTUREPROC bindTexture = nullptr;
    PFNGLTEXIMAGE2DPROC texImage2D = nullptr;
    PFNGLTEXPARAMETERIPROC texParameteri = nullptr;
    PFNGLGENERATEMIPMAPPROC generateMipmap = nullptr;
    PFNGLGENVERTEXARRAYSPROC genVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC bindVertexArray = nullptr;
    PFNGLGENBUFFERSPROC genBuffers = nullptr;
    PFNGLBINDBUFFERPROC bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC bufferData = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray = nullptr;
    PFNGLENABLEPROC enable = nullptr;
    PFNGLBLENDFUNCPROC blendFunc = nullptr;
    PFNGLVIEWPORTPROC viewport = nullptr;
    PFNGLCLEARCOLORPROC clearColor = nullptr;
    PFNGLCLEARPROC clear = nullptr;
    PFNGLDRAWARRAYSPROC drawArrays = nullptr;
    PFNGLDRAWELEMENTSPROC drawElements = nullptr;
    PFNGLREADPIXELSPROC readPixels = nullptr;
};

// One vertex attribute of an interleaved buffer.
struct Attribute {
    GLuint location;
    GLint size;
    GLenum type;
    GLboolean normalized;
    std::uintptr_t offset;
};

// What a window program multiplies its picture by: nothing, each vertex's
// colour (the attribute "tint" at location 2, four normalised bytes), or the
// uniform "colour".
enum class Tint { None, PerVertex, Uniform };

// The two shaders of a window program: positions of positionSize (2, or 3
// with a depth) coordinates at location 0, texture coordinates at location
// 1, the "projection" uniform, the sampler "picture", and its tint.
struct WindowShaders {
    std::string vertex;
    std::string fragment;
};
WindowShaders MakeWindowShaders(int positionSize, Tint tint);

// A picture's word: 0xAARRGGBB from an alpha of 0..1 and colour bytes, each
// clamped to its range.
std::uint32_t Argb(float alpha, int red, int green, int blue);

// A shown, double-buffered window of that size for an OpenGL 3.3 core
// context; nullptr when SDL cannot make one.
SDL_Window* OpenCoreWindow(const char* title, int x, int y, int width, int height);

// A new OpenGL 3.3 core context on window (nullptr without a window or when
// SDL cannot make one); SDL makes it current.
SDL_GLContext CreateCoreContext(SDL_Window* window);

// An OpenGL 3.3 core context of its own on a window another context draws
// on (the game's), deleted with it.
class WindowContext {
public:
    WindowContext() = default;
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    // Makes the context on window (CreateCoreContext), current; false when
    // SDL cannot.
    bool open(SDL_Window* window);
    // Makes the context that was current when it opened current again
    // (when there was one).
    void give_back() const;
    void make_current() const;

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    SDL_GLContext m_previous = nullptr;
};

// Compiles and links the two shaders and makes the program current, with
// its "projection" mapping window pixels (y upwards) of a width x height
// window to clip space, its sampler "picture" on unit 0 and its "colour"
// (where it has one) opaque white. Answers 0 when a shader does not compile
// or the program does not link.
GLuint BuildWindowProgram(const PlainGl& gl, const char* vertex, const char* fragment, int width, int height);
GLuint BuildWindowProgram(const PlainGl& gl, const WindowShaders& shaders, int width, int height);

// A width x height picture of 0xAARRGGBB words as a bound texture without
// mipmaps, clamped at its edges, sampled with filter.
GLuint MakePictureTexture(const PlainGl& gl, int width, int height, const std::uint32_t* argb, GLint filter);

// A bound vertex array over a bound array buffer whose vertices are stride
// bytes with the given attributes; also switches alpha blending on (source
// alpha, one minus source alpha) and sets the viewport to the window.
GLuint MakeVertexArray(const PlainGl& gl, GLsizei stride, std::initializer_list<Attribute> attributes, int width,
                       int height);

} // namespace bench_support
