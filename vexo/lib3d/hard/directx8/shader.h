#pragma once
// Direct3D 9 vertex declarations and effects, and the shader definition files
// ("data\shaders\" + name + ".defdx9") that supply shader names beyond the
// six built into the engine.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3dx9.h"
#include "vexo/atom.h"
#include "vexo/com_handle.h"
#include "vexo/lib3d/hard/shader.h"
#include "vexo/lib3d/hard/directx8/dependent.h"

namespace vexo::lib3d::hard::directx8 {

class Hardware;

// Not a dependent: declarations survive a reset unchanged.
class VertexDeclaration : public hard::VertexDeclaration {
public:
    // No Direct3D declaration when the four values describe no supported layout.
    VertexDeclaration(Hardware* hardware, int userVectors, int position, int textureSets, int colour);
    ~VertexDeclaration() override;

    IDirect3DVertexDeclaration9* get_d3d_declaration() const { return m_declaration.Get(); }

    // The element list of the values (empty for an unsupported combination),
    // ending with the end entry otherwise.
    static std::vector<D3DVERTEXELEMENT9> BuildElements(int userVectors, int position, int textureSets, int colour);

private:
    ComHandle<IDirect3DVertexDeclaration9> m_declaration;
};

class Shader : public hard::Shader, public Dependent {
public:
    // A built-in name takes its source from the program; any other name is
    // read from its definition file. A shader whose effect does not compile
    // has no effect but keeps its lists.
    Shader(Hardware* hardware, const Atom& name);
    ~Shader() override;

    ID3DXEffect* get_effect() const { return m_effect.Get(); }
    const Atom& get_name() const { return m_name; }
    const std::vector<std::string>& get_matrix_names() const { return m_matrix_names; }
    const std::vector<std::string>& get_texture_matrix_names() const { return m_texture_matrix_names; }
    const std::vector<std::string>& get_texture_names() const { return m_texture_names; }
    const std::vector<std::string>& get_vector_names() const { return m_vector_names; }

    // Gives the effect its lost-device notice.
    void on_device_lost() override;
    // Releases the effect.
    void release() override;

private:
    void create_effect(const void* source, unsigned length);
    void read_definition(const std::string& name);

    Atom m_name;
    ComHandle<ID3DXEffect> m_effect;
    std::vector<std::string> m_matrix_names;
    std::vector<std::string> m_texture_matrix_names;
    std::vector<std::string> m_texture_names;
    std::vector<std::string> m_vector_names;
};

// Reads the resource "data\shaders\" + name whole and appends one zero byte;
// leaves bytes untouched (and answers false) when it does not open.
bool read_shader_file(const std::string& name, std::vector<std::uint8_t>& bytes);

} // namespace vexo::lib3d::hard::directx8
