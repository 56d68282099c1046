#pragma once
// Materials: with which shader a render model is drawn and with which
// constant colour values.
//
// Shader vector 0 always equals (Color.r, Color.g, Color.b, Color.a x
// Opacity). The back end hands vector i to the shader's i-th vector
// parameter ("Col", "Spec" in the built-in shaders).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/color.h"
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/shader.h"
#include "vexo/properties/property_container.h"
#include "vexo/xml/object.h"

namespace vexo::lib3d::hard {
class Hardware;
class Shader;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::material {

using ShaderVector = std::array<float, 4>;

// Every loading hook refuses: materials are never read from XML.
class Material : public xml::ObjectANSI,
                 public properties::PropertyContainer,
                 public HardwareDependentObject<hard::Manager, hard::Shader> {
public:
    // White, opaque, one shader vector (1, 1, 1, 1).
    explicit Material(const Atom& shaderName);
    explicit Material(const char* shaderName) : Material(Atom(shaderName)) {}
    // Copies "Color", "Opacity", the shader vectors and "ShaderName".
    Material(const Material& source);
    // The same copy with another shader name.
    Material(const Material& source, const Atom& shaderName);
    Material& operator=(const Material&) = delete;
    ~Material() override;

    properties::DependencyProperty<Atom>& ShaderNameProperty() { return m_shader_name; }
    properties::DependencyProperty<Color>& ColorProperty() { return m_color; }
    properties::DependencyProperty<float>& OpacityProperty() { return m_opacity; }

    const Atom& get_shader_name() const { return m_shader_name.Get(); }
    void set_color(const Color& color) { m_color.Set(color); }
    const Color& get_color() const { return m_color.Get(); }
    void set_opacity(float opacity) { m_opacity.Set(opacity); }
    float get_opacity() const { return m_opacity.Get(); }

    const std::vector<ShaderVector>& get_shader_vectors() const { return m_vectors; }
    // Replaces vector i (i below the count); vector 0 follows colour and opacity.
    void set_shader_vector(std::size_t index, const ShaderVector& value);

    // The vertex layout geometry for this material must use: "PosDecl" for
    // "col", "PosTexDecC" for "texcolvertex" and "texcolalphavertex",
    // "PosTexDec" otherwise.
    const char* get_vertex_declaration_name() const;

    // The shader of the most recently added hardware (owned by its cache), or null.
    hard::Shader* get_shader() const { return m_shader; }

    // Alike: the same shader name and shader vectors of the same length whose
    // components differ by less than 2^-23.
    bool equals(const Material& other) const;
    // Agrees with equals for materials whose vectors are bit-equal.
    std::uint32_t hash() const;

    void on_add_hardware(hard::Hardware* hardware) override;
    void on_remove_hardware(hard::Hardware* hardware) override;

    // The hash of a shader name's text, as hash() combines it.
    static std::uint32_t NameHash(const std::string& text);

protected:
    // Resizes the vector list; new vectors are (0, 0, 0, 1).
    void resize_shader_vectors(std::size_t count);

private:
    void add_properties();
    void on_color_changed();
    void on_shader_name_changed();

    properties::DependencyProperty<Atom> m_shader_name;
    properties::DependencyProperty<Color> m_color{Color(1, 1, 1, 1)};
    properties::DependencyProperty<float> m_opacity{1.0f};
    std::vector<ShaderVector> m_vectors;
    hard::Shader* m_shader = nullptr;
    hard::Hardware* m_shader_hardware = nullptr;
    mutable std::uint32_t m_hash = 0;
    mutable bool m_hash_valid = false;
};

// "texcol": the default material of nodes and render models.
class DiffuseMaterial : public Material {
public:
    DiffuseMaterial();
};

// "col": untextured shapes and planes.
class SolidMaterial : public Material {
public:
    SolidMaterial();
    explicit SolidMaterial(const Material& source);
};

// "texcolspecular", with the property "Specular": the first component of
// shader vector 1; setting it writes components 0, 1 and 2.
class SpecularMaterial : public Material {
public:
    explicit SpecularMaterial(const Material& source);
    SpecularMaterial(const SpecularMaterial& source) : SpecularMaterial(static_cast<const Material&>(source)) {}
    ~SpecularMaterial() override = default;

    float get_specular() const;
    void set_specular(float value);
    properties::VirtualDependencyPropertyByValue<float>& SpecularProperty() { return m_specular; }

private:
    properties::VirtualDependencyPropertyByValue<float> m_specular;
};

} // namespace vexo::lib3d::material
