#pragma once
// Effects chosen by a shader name, vertex layouts chosen by a declaration
// name, and the names the rendering units share.
#include "vexo/atom.h"

namespace vexo::lib3d::hard {

// The effect object of one shader name on one hardware.
class Shader {
public:
    virtual ~Shader() = default;
};

// One vertex layout: user vectors (4 floats each), a position (3 floats),
// texture-coordinate sets (2 floats each) and a colour (one packed word).
class VertexDeclaration {
public:
    VertexDeclaration(int userVectors, int position, int textureSets, int colour)
        : m_user_vectors(userVectors), m_position(position), m_texture_sets(textureSets), m_colour(colour)
    {
    }
    virtual ~VertexDeclaration() = default;

    int get_user_vectors() const { return m_user_vectors; }
    int get_position() const { return m_position; }
    int get_texture_sets() const { return m_texture_sets; }
    int get_colour() const { return m_colour; }
    // 4 x (3 x position + 4 x user vectors + 2 x texture sets + colour) bytes.
    int get_stride() const { return 4 * (3 * m_position + 4 * m_user_vectors + 2 * m_texture_sets + m_colour); }

private:
    int m_user_vectors;
    int m_position;
    int m_texture_sets;
    int m_colour;
};

// The shader and declaration names, interned once in this order on first use.
struct RenderNames {
    Atom col;
    Atom texcol;
    Atom texcolspecular;
    Atom texcolalpha;
    Atom texcolalphavertex;
    Atom texcolvertex;
    Atom vertex_shader;
    Atom vertex_shader_color;
    Atom vertex_shader_color_only;
    Atom PosDecl;
    Atom PosTexDec2;
    Atom PosTexDec3;
    Atom PosTexDec4;
    Atom PosTexDec;
    Atom PosTexDecC;
    Atom PosTexUDDec4;
};
const RenderNames& GetRenderNames();

// The values of the "Antialiasing" and "Fullscreen" columns.
inline constexpr const char* kMultisampleNone = "None";
inline constexpr const char* kMultisample2 = "2xSamples (Medium)";
inline constexpr const char* kMultisample4 = "4xSamples (High)";
inline constexpr const char* kWindowMode = "No (Window mode)";
inline constexpr const char* kFullscreenYes = "Yes";

} // namespace vexo::lib3d::hard
