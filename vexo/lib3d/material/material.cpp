/*
 * Keeps a material's colour, opacity and shader name as properties and turns them into the shader
 * vectors used for drawing, along with a comparison and a cached hash for finding alike materials.
 * Property changes arrive through the connected handlers, which refresh vector 0 and drop the
 * cached hash. The hash is computed again at the next request. Adding a hardware fetches the
 * shader by name, and removing that hardware forgets it.
 */
#include "vexo/lib3d/material/material.h"

#include <cmath>
#include <cstring>

#include "vexo/lib3d/hard/hardware.h"

namespace vexo::lib3d::material {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

void Combine(std::uint32_t& seed, std::uint32_t value)
{
    // The result depends on the order of the values, so the same components in other positions
    // normally hash differently.
    seed ^= value + 0x9E3779B9u + (seed << 6) + (seed >> 2);
}

std::uint32_t FloatBits(float value)
{
    // Negative zero compares equal to zero but has other bits. Without this step two materials
    // that equals() accepts could hash differently.
    if (value == 0.0f)
        value = 0.0f; // negative zero hashes as zero
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

const Atom& NameShaderName()
{
    // Built on first call, so a material constructed during static initialization still finds the
    // name ready.
    static const Atom name("ShaderName");
    return name;
}
const Atom& NameColor()
{
    static const Atom name("Color");
    return name;
}
const Atom& NameOpacity()
{
    static const Atom name("Opacity");
    return name;
}
const Atom& NameSpecular()
{
    static const Atom name("Specular");
    return name;
}

} // namespace

Material::Material(const Atom& shaderName) : m_shader_name(shaderName), m_vectors{{1.0f, 1.0f, 1.0f, 1.0f}}
{
    add_properties();
    RegisterDependent();
}

Material::Material(const Material& source) : Material(source, source.m_shader_name.Get()) {}

// The bases are constructed afresh, and the cached shader and hash keep their defaults: the copy
// has its own properties and registration. Copying the vectors whole keeps vector 0 in step with
// the copied colour and opacity.
Material::Material(const Material& source, const Atom& shaderName)
    : xml::Object(),
      xml::ObjectANSI(),
      properties::PropertyContainer(),
      HardwareDependentObject<hard::Manager, hard::Shader>(),
      m_shader_name(shaderName),
      m_color(source.m_color.Get()),
      m_opacity(source.m_opacity.Get()),
      m_vectors(source.m_vectors)
{
    add_properties();
    RegisterDependent();
}

Material::~Material()
{
    // Done here, while Material's members and overrides still exist; by the time the base
    // destructors run they are gone.
    UnregisterDependent();
}

void Material::add_properties()
{
    AddProperty(NameShaderName(), &m_shader_name);
    AddProperty(NameColor(), &m_color);
    AddProperty(NameOpacity(), &m_opacity);
    m_color.ConnectPlain(this, &Material::on_color_changed);
    m_opacity.ConnectPlain(this, &Material::on_color_changed);
    m_shader_name.ConnectPlain(this, &Material::on_shader_name_changed);
}

void Material::on_shader_name_changed()
{
    // The name is part of the hash.
    m_hash_valid = false;
}

void Material::on_color_changed()
{
    const Color& c = m_color.Get();
    // Opacity scales only the alpha: colour alpha 0.5 with opacity 0.5 gives 0.25.
    const ShaderVector value{c.r, c.g, c.b, c.a * m_opacity.Get()};
    if (m_vectors.empty())
        m_vectors.resize(1);
    else if (m_vectors[0] == value)
        return; // drawing nodes write their opacity every frame: the hash stays
    m_vectors[0] = value;
    m_hash_valid = false;
}

void Material::set_shader_vector(std::size_t index, const ShaderVector& value)
{
    // An index past the end is ignored; the list grows only through resize_shader_vectors. A value
    // written to vector 0 lasts until the colour handler next runs.
    if (index >= m_vectors.size())
        return;
    m_vectors[index] = value;
    m_hash_valid = false;
}

void Material::resize_shader_vectors(std::size_t count)
{
    m_vectors.resize(count, ShaderVector{0.0f, 0.0f, 0.0f, 1.0f});
    m_hash_valid = false;
}

const char* Material::get_vertex_declaration_name() const
{
    const std::string& name = m_shader_name.Get().GetName();
    if (name == "col")
        return "PosDecl";
    if (name == "texcolvertex" || name == "texcolalphavertex")
        return "PosTexDecC";
    return "PosTexDec";
}

bool Material::equals(const Material& other) const
{
    if (this == &other)
        return true;
    if (m_shader_name.Get() != other.m_shader_name.Get() || m_vectors.size() != other.m_vectors.size())
        return false;
    for (std::size_t i = 0; i < m_vectors.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            // Written as a negated "less than" so that a NaN component makes two different
            // materials unalike.
            if (!(std::fabs(m_vectors[i][k] - other.m_vectors[i][k]) < kEpsilon))
                return false;
        }
    }
    return true;
}

std::uint32_t Material::NameHash(const std::string& text)
{
    std::uint32_t seed = 0;
    for (const char c : text)
        Combine(seed, static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))));
    return seed;
}

std::uint32_t Material::hash() const
{
    // Code that changes the name or the vectors must clear m_hash_valid, or this returns the hash
    // of the old state.
    if (!m_hash_valid) {
        std::uint32_t seed = 0;
        Combine(seed, NameHash(m_shader_name.Get().GetName()));
        for (const ShaderVector& v : m_vectors) {
            Combine(seed, FloatBits(v[3]));
            Combine(seed, FloatBits(v[0]));
            Combine(seed, FloatBits(v[1]));
            Combine(seed, FloatBits(v[2]));
        }
        m_hash = seed;
        m_hash_valid = true;
    }
    return m_hash;
}

void Material::on_add_hardware(hard::Hardware* hardware)
{
    // One pointer serves all hardware, so a later addition replaces the shader of an earlier one.
    m_shader = hardware->get_shader(m_shader_name.Get());
    m_shader_hardware = hardware;
}

void Material::on_remove_hardware(hard::Hardware* hardware)
{
    // Nothing of the material's own is kept per hardware. The cached shader
    // belongs to the hardware's cache: it is forgotten with its hardware and
    // replaced at the next addition.
    if (hardware == m_shader_hardware) {
        m_shader = nullptr;
        m_shader_hardware = nullptr;
    }
    HardwareDependentObject<hard::Manager, hard::Shader>::on_remove_hardware(hardware);
}

DiffuseMaterial::DiffuseMaterial() : Material(Atom("texcol")) {}

SolidMaterial::SolidMaterial() : Material(Atom("col")) {}

SolidMaterial::SolidMaterial(const Material& source) : Material(source, Atom("col")) {}

SpecularMaterial::SpecularMaterial(const Material& source) : Material(source, Atom("texcolspecular"))
{
    // The accessors capture this, so each object needs a binding of its own; the copy constructor
    // gets one by delegating here.
    m_specular.Bind([this] { return get_specular(); }, [this](const float& value) { set_specular(value); });
    AddProperty(NameSpecular(), &m_specular);
    // A source with exactly two vectors keeps its second one, and so its specular value. Any other
    // count is brought to two and the specular is zeroed explicitly, since a source with three
    // vectors would otherwise leave its old vector 1 in place.
    if (get_shader_vectors().size() != 2) {
        resize_shader_vectors(2);
        set_specular(0.0f);
    }
}

float SpecularMaterial::get_specular() const
{
    const std::vector<ShaderVector>& v = get_shader_vectors();
    return v.size() > 1 ? v[1][0] : 0.0f;
}

void SpecularMaterial::set_specular(float value)
{
    const std::vector<ShaderVector>& v = get_shader_vectors();
    if (v.size() < 2)
        return;
    // Component 3 is passed back unchanged, as the property covers only the first three.
    set_shader_vector(1, {value, value, value, v[1][3]});
}

} // namespace vexo::lib3d::material
