// GL programs: the fixed code around every vertex and fragment stage.
#include "platform/d3d9/private/impl.h"

namespace platform::d3d9 {

// Vertex inputs by Direct3D usage: POSITION0 at 0, TEXCOORD0..7 at 1..8,
// COLOR0 and COLOR1 at 9 and 10, NORMAL0 11, PSIZE0 12, BLENDWEIGHT0 13,
// BLENDINDICES0 14, TANGENT0 15 (see Device::BindAttributes).
std::string VertexPrelude()
{
    return "#version 330 core\n"
           "layout(location = 0) in vec4 d3d_Position;\n"
           "layout(location = 1) in vec4 d3d_TexCoord0;\n"
           "layout(location = 2) in vec4 d3d_TexCoord1;\n"
           "layout(location = 3) in vec4 d3d_TexCoord2;\n"
           "layout(location = 4) in vec4 d3d_TexCoord3;\n"
           "layout(location = 5) in vec4 d3d_TexCoord4;\n"
           "layout(location = 6) in vec4 d3d_TexCoord5;\n"
           "layout(location = 7) in vec4 d3d_TexCoord6;\n"
           "layout(location = 8) in vec4 d3d_TexCoord7;\n"
           "layout(location = 9) in vec4 d3d_Color0;\n"
           "layout(location = 10) in vec4 d3d_Color1;\n"
           "layout(location = 11) in vec4 d3d_Normal;\n"
           "layout(location = 12) in vec4 d3d_PointSize;\n"
           "layout(location = 13) in vec4 d3d_BlendWeight;\n"
           "layout(location = 14) in vec4 d3d_BlendIndices;\n"
           "layout(location = 15) in vec4 d3d_Tangent;\n"
           "uniform vec4 vexo_PosFixup;\n";
}

// The stage's own main wrote gl_Position in Direct3D's clip space. Move it by
// half a pixel so that Direct3D's pixel centres (integer coordinates) land on
// GL's (half-integer ones); without clip control, turn it upside down and map
// depth 0..1 to GL's -1..1 here.
std::string VertexEpilogue()
{
    return "void main()\n"
           "{\n"
           "    vexo_user_main();\n"
           "    gl_Position.xy += vexo_PosFixup.xy * gl_Position.w;\n"
           "    gl_Position.y *= vexo_PosFixup.z;\n"
           "    if (vexo_PosFixup.w != 0.0)\n"
           "        gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
           "}\n";
}

std::string FragmentPrelude()
{
    return "#version 330 core\n"
           "layout(location = 0) out vec4 d3d_FragColor;\n"
           "uniform int vexo_AlphaFunc;\n"
           "uniform float vexo_AlphaRef;\n";
}

// Direct3D's alpha test, on the alpha quantised to 0..255. Without it the
// stage's own main is all: a software rasterizer runs this code for every
// fragment, and the test cannot be left out by it while its function is a
// uniform.
std::string FragmentEpilogue(bool alphaTest)
{
    if (!alphaTest)
        return "void main()\n"
               "{\n"
               "    vexo_user_main();\n"
               "}\n";
    return "bool vexo_alpha_passes(float alpha)\n"
           "{\n"
           "    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);\n"
           "    switch (vexo_AlphaFunc) {\n"
           "    case 1: return false;\n"
           "    case 2: return a < vexo_AlphaRef;\n"
           "    case 3: return a == vexo_AlphaRef;\n"
           "    case 4: return a <= vexo_AlphaRef;\n"
           "    case 5: return a > vexo_AlphaRef;\n"
           "    case 6: return a != vexo_AlphaRef;\n"
           "    case 7: return a >= vexo_AlphaRef;\n"
           "    default: return true;\n"
           "    }\n"
           "}\n"
           "void main()\n"
           "{\n"
           "    vexo_user_main();\n"
           "    if (!vexo_alpha_passes(d3d_FragColor.a))\n"
           "        discard;\n"
           "}\n";
}

namespace {

GLuint Compile(GLenum stage, const std::string& text, std::string& messages)
{
    GLuint shader = gl.CreateShader(stage);
    const char* source = text.c_str();
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    gl.GetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    // Mesa writes "0:LINE(COLUMN): message"; name the source line.
    const char* stageName = stage == GL_VERTEX_SHADER ? "vertex" : "fragment";
    std::size_t start = 0;
    while (start < log.size()) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        std::string line = log.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        if (line.compare(0, 2, "0:") == 0) {
            std::size_t paren = line.find('(');
            std::size_t colon = line.find("):");
            if (paren != std::string::npos && colon != std::string::npos && paren < colon) {
                messages += "(line " + line.substr(2, paren - 2) + ") " + stageName + ":" + line.substr(colon + 2) +
                            "\n";
                continue;
            }
        }
        messages += std::string(stageName) + ": " + line + "\n";
    }
    gl.DeleteShader(shader);
    return 0;
}

} // namespace

bool BuildProgram(const std::string& vertex, const std::string& fragment, Program& program, std::string& messages)
{
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, messages);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, messages);
    if (!vs || !fs) {
        if (vs)
            gl.DeleteShader(vs);
        if (fs)
            gl.DeleteShader(fs);
        return false;
    }
    GLuint id = gl.CreateProgram();
    gl.AttachShader(id, vs);
    gl.AttachShader(id, fs);
    gl.LinkProgram(id);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        gl.GetProgramiv(id, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        gl.GetProgramInfoLog(id, length, nullptr, log.data());
        messages += "link: " + std::string(log.c_str()) + "\n";
        gl.DeleteProgram(id);
        return false;
    }
    program.id = id;
    program.posFixup = gl.GetUniformLocation(id, "vexo_PosFixup");
    program.alphaFunc = gl.GetUniformLocation(id, "vexo_AlphaFunc");
    program.alphaRef = gl.GetUniformLocation(id, "vexo_AlphaRef");
    return true;
}

} // namespace platform::d3d9
