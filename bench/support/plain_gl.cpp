/*
 * Sets up bare OpenGL 3.3 drawing through function pointers fetched from SDL. A context has to be
 * current before PlainGl::load, and load has to succeed before the builders call through its
 * pointers. MakeWindowShaders writes the sources that BuildWindowProgram compiles, and the
 * locations fixed in that text are the ones the attributes given to MakeVertexArray must use. The
 * builders leave what they make bound or current, so that a caller can go straight on to fill the
 * buffer and draw.
 */
#include "bench/support/plain_gl.h"

#include <algorithm>
#include <utility>

namespace bench_support {

namespace {

template <class F>
bool Get(F& function, const char* name)
{
    // SDL answers an untyped address, so the cast takes its type from the pointer being filled.
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

void AskForCoreContext()
{
    // SDL keeps these attributes globally and reads them when a window or a context is made, so
    // both makers set them afresh, whatever other code asked for in between.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

} // namespace

bool PlainGl::load()
{
    // The chain stops at the first name without an address, and the pointers after it keep the
    // value they had (null in a new PlainGl).
    return Get(createShader, "glCreateShader") && Get(shaderSource, "glShaderSource") &&
           Get(compileShader, "glCompileShader") && Get(getShaderiv, "glGetShaderiv") &&
           Get(deleteShader, "glDeleteShader") && Get(createProgram, "glCreateProgram") &&
           Get(attachShader, "glAttachShader") && Get(linkProgram, "glLinkProgram") &&
           Get(getProgramiv, "glGetProgramiv") && Get(useProgram, "glUseProgram") &&
           Get(getUniformLocation, "glGetUniformLocation") && Get(uniform1i, "glUniform1i") &&
           Get(uniform4f, "glUniform4f") && Get(uniformMatrix4fv, "glUniformMatrix4fv") &&
           Get(genTextures, "glGenTextures") && Get(bindTexture, "glBindTexture") && Get(texImage2D, "glTexImage2D") &&
           Get(texParameteri, "glTexParameteri") &&
           Get(generateMipmap, "glGenerateMipmap") && Get(genVertexArrays, "glGenVertexArrays") &&
           Get(bindVertexArray, "glBindVertexArray") && Get(genBuffers, "glGenBuffers") &&
           Get(bindBuffer, "glBindBuffer") && Get(bufferData, "glBufferData") &&
           Get(vertexAttribPointer, "glVertexAttribPointer") &&
           Get(enableVertexAttribArray, "glEnableVertexAttribArray") && Get(enable, "glEnable") &&
           Get(blendFunc, "glBlendFunc") && Get(viewport, "glViewport") && Get(clearColor, "glClearColor") &&
           Get(clear, "glClear") && Get(drawArrays, "glDrawArrays") && Get(drawElements, "glDrawElements") &&
           Get(readPixels, "glReadPixels");
}

WindowShaders MakeWindowShaders(int positionSize, Tint tint)
{
    const bool depth = positionSize == 3;
    const bool perVertex = tint == Tint::PerVertex;
    WindowShaders shaders;
    // The per-vertex colour reaches the fragment shader under the name "colour", which is also the
    // name of the uniform tint, so one multiplication line serves both. Two-coordinate positions
    // get the depth 0.0.
    shaders.vertex = std::string("#version 330 core\n") + "layout(location = 0) in " + (depth ? "vec3" : "vec2") +
                     " position;\n" + "layout(location = 1) in vec2 coordinates;\n" +
                     (perVertex ? "layout(location = 2) in vec4 tint;\n" : "") + "uniform mat4 projection;\n" +
                     "out vec2 uv;\n" + (perVertex ? "out vec4 colour;\n" : "") + "void main()\n{\n" +
                     (depth ? "    gl_Position = projection * vec4(position, 1.0);\n"
                            : "    gl_Position = projection * vec4(position, 0.0, 1.0);\n") +
                     "    uv = coordinates;\n" + (perVertex ? "    colour = tint;\n" : "") + "}\n";
    shaders.fragment = std::string("#version 330 core\n") + "in vec2 uv;\n" + (perVertex ? "in vec4 colour;\n" : "") +
                       "uniform sampler2D picture;\n" + (tint == Tint::Uniform ? "uniform vec4 colour;\n" : "") +
                       "out vec4 result;\n" + "void main()\n{\n" +
                       (tint == Tint::None ? "    result = texture(picture, uv);\n"
                                           : "    result = texture(picture, uv) * colour;\n") +
                       "}\n";
    return shaders;
}

std::uint32_t Argb(float alpha, int red, int green, int blue)
{
    // Clamping comes before the cast because converting a negative float to an unsigned integer is
    // undefined. The cast drops the fraction: Argb(0.5f, 255, 300, -4) has alpha 127.5, cut to
    // 127, and gives 0x7FFFFF00.
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return a << 24 | static_cast<std::uint32_t>(std::clamp(red, 0, 255)) << 16 |
           static_cast<std::uint32_t>(std::clamp(green, 0, 255)) << 8 |
           static_cast<std::uint32_t>(std::clamp(blue, 0, 255));
}

SDL_Window* OpenCoreWindow(const char* title, int x, int y, int width, int height)
{
    // The attributes must be set before the window is made, as SDL chooses the window's pixel
    // format by them.
    AskForCoreContext();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    return SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
}

SDL_GLContext CreateCoreContext(SDL_Window* window)
{
    AskForCoreContext();
    return window ? SDL_GL_CreateContext(window) : nullptr;
}

WindowContext::~WindowContext()
{
    // Only the context made by open is deleted; the window and the earlier context stay with their
    // owners.
    if (m_context)
        SDL_GL_DeleteContext(m_context);
}

bool WindowContext::open(SDL_Window* window)
{
    m_window = window;
    // This has to be read before the new context is made, since SDL makes that one current at
    // once.
    m_previous = SDL_GL_GetCurrentContext();
    m_context = CreateCoreContext(window);
    return m_context != nullptr;
}

void WindowContext::give_back() const
{
    // The earlier context is made current on the window given to open, so it must be one that can
    // draw on that window.
    if (m_previous)
        SDL_GL_MakeCurrent(m_window, m_previous);
}

void WindowContext::make_current() const
{
    SDL_GL_MakeCurrent(m_window, m_context);
}

GLuint BuildWindowProgram(const PlainGl& gl, const WindowShaders& shaders, int width, int height)
{
    return BuildWindowProgram(gl, shaders.vertex.c_str(), shaders.fragment.c_str(), width, height);
}

GLuint BuildWindowProgram(const PlainGl& gl, const char* vertex, const char* fragment, int width, int height)
{
    const GLuint program = gl.createProgram();
    for (const auto& [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = gl.createShader(type);
        gl.shaderSource(shader, 1, &source, nullptr);
        gl.compileShader(shader);
        GLint compiled = 0;
        gl.getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled)
            return 0;
        gl.attachShader(program, shader);
        // An attached shader is only marked for deletion here and lives on until the program lets
        // go of it.
        gl.deleteShader(shader);
    }
    gl.linkProgram(program);
    GLint linked = 0;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
        return 0;
    // The uniform calls below act on the current program, so it is made current first.
    gl.useProgram(program);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Column by column, as OpenGL reads it: scale by 2/w and 2/h, then move by -1. In a 960 x 720
    // window x = 480 becomes 0 and y = 720 becomes 1.
    const float projection[16] = {2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    gl.uniformMatrix4fv(gl.getUniformLocation(program, "projection"), 1, GL_FALSE, projection);
    gl.uniform1i(gl.getUniformLocation(program, "picture"), 0);
    // The location is -1 when the program has no such uniform, including when "colour" is the
    // per-vertex input.
    if (const GLint colour = gl.getUniformLocation(program, "colour"); colour >= 0)
        gl.uniform4f(colour, 1, 1, 1, 1);
    return program;
}

GLuint MakePictureTexture(const PlainGl& gl, int width, int height, const std::uint32_t* argb, GLint filter)
{
    // 0xAARRGGBB words are B, G, R, A bytes in memory.
    GLuint texture = 0;
    gl.genTextures(1, &texture);
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, argb);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With level 0 as the last one the texture is complete without mipmaps, even under a filter
    // that would use them.
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return texture;
}

GLuint MakeVertexArray(const PlainGl& gl, GLsizei stride, std::initializer_list<Attribute> attributes, int width,
                       int height)
{
    GLuint vertexArray = 0;
    gl.genVertexArrays(1, &vertexArray);
    gl.bindVertexArray(vertexArray);
    GLuint buffer = 0;
    gl.genBuffers(1, &buffer);
    // The buffer must be bound before the attributes are described, because each
    // glVertexAttribPointer call records the buffer bound at that moment. Its name is not
    // returned, so the caller uploads vertices through this binding, before binding another array
    // buffer.
    gl.bindBuffer(GL_ARRAY_BUFFER, buffer);
    for (const Attribute& a : attributes) {
        // With a buffer bound, the pointer argument is read as a byte offset into it.
        gl.vertexAttribPointer(a.location, a.size, a.type, a.normalized, stride,
                               reinterpret_cast<const void*>(a.offset));
        gl.enableVertexAttribArray(a.location);
    }
    gl.enable(GL_BLEND);
    gl.blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.viewport(0, 0, width, height);
    return vertexArray;
}

} // namespace bench_support
