/*
 * Builds Direct3D vertex declarations from four layout numbers, and effects either from built-in
 * source text or from a definition file that names an effect file. A shader fills its lists of
 * parameter names first and then hands the effect text to create_effect, which needs a device and
 * leaves the effect empty when compiling fails. Binding a texture looks up its effect parameters
 * in these lists by stage number, so their order matters as much as their content. Device loss and
 * release act on the effect alone; the name and the lists stay.
 */
#include "vexo/lib3d/hard/directx8/shader.h"

#include <cstring>

#include "platform/d3d9/builtin_effects.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/resource/manager.h"
#include "vexo/xml/parser/simple_parser.h"

namespace vexo::lib3d::hard::directx8 {

// ---------------------------------------------------------------------------
// Vertex declarations.

std::vector<D3DVERTEXELEMENT9> VertexDeclaration::BuildElements(int userVectors, int position, int textureSets,
                                                                int colour)
{
    // Offsets follow a packed vertex: the position takes 12 bytes, a texture pair 8, a colour 4.
    // userVectors changes the result in one case only: four vectors with one texture set and no
    // colour.
    std::vector<D3DVERTEXELEMENT9> elements;
    if (position != 1)
        return elements;
    auto add = [&](WORD offset, BYTE type, BYTE usage, BYTE index) {
        elements.push_back(D3DVERTEXELEMENT9{0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    };
    auto positionAndTexture = [&] {
        add(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        add(12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 0);
    };
    auto colourLayout = [&] {
        positionAndTexture();
        add(20, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    };
    if (userVectors == 4 && textureSets == 1) {
        if (colour == 0) {
            positionAndTexture();
            // The four vectors travel as texture coordinates 1 to 4 at offsets 20, 36, 52 and 68,
            // which makes a vertex of 84 bytes; index 0 belongs to the real texture pair.
            for (BYTE i = 0; i < 4; ++i)
                add(static_cast<WORD>(20 + 16 * i), D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i + 1));
        } else if (colour == 1) {
            colourLayout();
        } else {
            return elements;
        }
    } else if (textureSets == 1 && colour == 1) {
        colourLayout();
    } else if (textureSets >= 0 && textureSets <= 5 && colour == 0) {
        add(0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
        // Two texture sets lie at offsets 12 and 20; with none, the position stands alone.
        for (int i = 0; i < textureSets; ++i)
            add(static_cast<WORD>(12 + 8 * i), D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(i));
    } else {
        return elements;
    }
    // Direct3D finds the length of the list by this entry. Unsupported layouts have returned
    // before it, so an empty list remains their sign.
    elements.push_back(D3DDECL_END());
    return elements;
}

VertexDeclaration::VertexDeclaration(Hardware* hardware, int userVectors, int position, int textureSets, int colour)
    : hard::VertexDeclaration(userVectors, position, textureSets, colour)
{
    const std::vector<D3DVERTEXELEMENT9> elements = BuildElements(userVectors, position, textureSets, colour);
    IDirect3DDevice9* device = hardware ? hardware->get_device() : nullptr;
    // The empty test comes first, because an empty list has no end entry at which Direct3D could
    // stop reading.
    if (elements.empty() || !device || FAILED(device->CreateVertexDeclaration(elements.data(), m_declaration.Put())))
        m_declaration.Reset();
}

VertexDeclaration::~VertexDeclaration() = default;

// ---------------------------------------------------------------------------
// Shader files.

bool read_shader_file(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    if (!resource::Manager::GetRootProvider())
        return false;
    std::unique_ptr<resource::Resource> file =
        resource::Manager::CreateResource(filesystem::String("data\\shaders\\" + name));
    if (!file)
        return false;
    std::vector<std::uint8_t> data;
    resource::ReadAll(*file, data);
    // The zero byte terminates text, and it makes an empty file come out with size 1, which is why
    // the callers below test for more than one byte.
    data.push_back(0);
    bytes = std::move(data);
    return true;
}

// ---------------------------------------------------------------------------
// Shaders.

namespace {

struct Builtin {
    const char* name;
    std::vector<std::string> textures;
    std::vector<std::string> vectors;
};

// Compares the whole name, case included. The table is built on the first call and lives until the
// program ends, so the returned pointer stays valid; null sends the shader to its definition file.
const Builtin* FindBuiltin(const std::string& name)
{
    static const Builtin builtins[] = {
        {"col", {}, {"Col", "Spec"}},
        {"texcol", {"Tex"}, {"Col", "Spec"}},
        {"texcolspecular", {"Tex"}, {"Col", "Spec"}},
        {"texcolalpha", {"Tex", "TexA"}, {"Col"}},
        {"texcolvertex", {"Tex"}, {"Col", "Spec"}},
        {"texcolalphavertex", {"Tex", "TexA"}, {"Col", "Spec"}},
    };
    for (const Builtin& builtin : builtins)
        if (name == builtin.name)
            return &builtin;
    return nullptr;
}

} // namespace

Shader::Shader(Hardware* hardware, const Atom& name) : Dependent(hardware), m_name(name)
{
    const std::string& text = name.GetName();
    if (const Builtin* builtin = FindBuiltin(text)) {
        m_matrix_names = {"Matr"};
        m_texture_names = builtin->textures;
        // One matrix is listed even for effects with two textures, so stage 1 of texcolalpha has
        // none.
        if (!builtin->textures.empty())
            m_texture_matrix_names = {"TexMatr"};
        m_vector_names = builtin->vectors;
        if (const char* source = platform::d3d9::GetBuiltinEffectSource(builtin->name))
            create_effect(source, static_cast<unsigned>(std::strlen(source)));
        // A built-in name never falls through to the files, even when no source was found for it.
        return;
    }
    read_definition(text);
}

Shader::~Shader()
{
    release();
}

void Shader::read_definition(const std::string& name)
{
    std::vector<std::uint8_t> definition;
    if (!read_shader_file(name + ".defdx9", definition) || definition.size() <= 1)
        return;
    xml::parser::SimpleParser parser(reinterpret_cast<const char*>(definition.data()),
                                     static_cast<int>(definition.size() - 1));
    xml::parser::Node root = parser.GetRoot();
    if (!root)
        return;
    std::string effectFile;
    bool haveShader = false;
    for (const xml::parser::Node& child : root.GetChildren()) {
        const std::string element = child.GetName();
        if (element == "Shader") {
            // The first Shader element decides the effect file; later ones are ignored.
            if (!haveShader) {
                haveShader = true;
                effectFile = child.GetAttribute("Name");
            }
        } else if (element == "Matrix") {
            m_matrix_names.push_back(child.GetAttribute("Name"));
        } else if (element == "Texture") {
            // Position in the file is the stage: the first Texture element becomes stage 0, and
            // the first TexMatrix goes with it.
            m_texture_names.push_back(child.GetAttribute("Name"));
        } else if (element == "TexMatrix") {
            m_texture_matrix_names.push_back(child.GetAttribute("Name"));
        } else if (element == "Param") {
            m_vector_names.push_back(child.GetAttribute("Name"));
        }
    }
    // The lists read so far are kept; only the effect is left out.
    if (!haveShader)
        return;
    std::vector<std::uint8_t> source;
    if (read_shader_file(effectFile, source) && source.size() > 1)
        create_effect(source.data(), static_cast<unsigned>(source.size()));
}

void Shader::create_effect(const void* source, unsigned length)
{
    Hardware* hardware = get_hardware();
    IDirect3DDevice9* device = hardware ? hardware->get_device() : nullptr;
    if (!device)
        return;
    ComHandle<ID3DXBuffer> errors;
    ComHandle<ID3DXEffect> effect;
    if (FAILED(D3DXCreateEffect(device, source, length, nullptr, nullptr, 0, nullptr, effect.Put(), errors.Put())))
        effect.Reset();
    // After a failed compile this moves in an empty handle, so an earlier effect does not linger.
    m_effect = std::move(effect);
}

void Shader::on_device_lost()
{
    // An effect holds device resources that must be let go before Direct3D can reset the device.
    if (m_effect)
        m_effect->OnLostDevice();
}

void Shader::release()
{
    m_effect.Reset();
}

} // namespace vexo::lib3d::hard::directx8
