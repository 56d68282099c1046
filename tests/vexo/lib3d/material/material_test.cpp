/*
 * Pins how a material turns its colour and opacity into the vectors a shader reads, and how shader
 * name, equality, hash and vertex declaration hang together with them. The tests change a material
 * through its setters or its property container and then read get_shader_vectors(), hash() or
 * equals() straight away, so derived state has to be current after every change. The last test
 * registers an in-memory hardware and follows the shader pointer while that hardware is removed
 * and added again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/material/material.h"

namespace {

using vexo::Atom;
using vexo::Color;
using vexo::lib3d::material::DiffuseMaterial;
using vexo::lib3d::material::Material;
using vexo::lib3d::material::ShaderVector;
using vexo::lib3d::material::SolidMaterial;
using vexo::lib3d::material::SpecularMaterial;

// EXPECT_FLOAT_EQ accepts a difference of up to four units in the last place, so products such as
// 0.8f * 0.5f need not match bit for bit.
void ExpectVector(const ShaderVector& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v[0], x);
    EXPECT_FLOAT_EQ(v[1], y);
    EXPECT_FLOAT_EQ(v[2], z);
    EXPECT_FLOAT_EQ(v[3], w);
}

TEST(Material, VectorZeroFollowsColourAndOpacity)
{
    DiffuseMaterial m;
    ASSERT_EQ(m.get_shader_vectors().size(), 1u);
    ExpectVector(m.get_shader_vectors()[0], 1, 1, 1, 1);

    // The fourth component is the colour's alpha times the opacity: 0.8 * 0.5 = 0.4 here, then 0.5
    // * 0.5 = 0.25 once only the colour is replaced. Neither setter may overwrite the other's
    // factor.
    m.set_color(Color(1, 0, 0, 0.8f));
    m.set_opacity(0.5f);
    ExpectVector(m.get_shader_vectors()[0], 1, 0, 0, 0.4f);
    m.set_color(Color(0, 1, 0, 0.5f));
    ExpectVector(m.get_shader_vectors()[0], 0, 1, 0, 0.25f);

    // Through the property container, as animations reach them.
    EXPECT_TRUE(m.SetPropertyFromString("Opacity", "1"));
    EXPECT_TRUE(m.SetPropertyFromString("Color", "0.5 0.25 1 1"));
    ExpectVector(m.get_shader_vectors()[0], 0.5f, 0.25f, 1, 1);
}

TEST(Material, RegistersItsPropertiesByName)
{
    Material m("texcolalpha");
    std::vector<std::string> names;
    for (const auto& [name, property] : m.GetProperties())
        names.push_back(name.GetName());
    EXPECT_NE(m.FindProperty(Atom("ShaderName")), nullptr);
    EXPECT_NE(m.FindProperty(Atom("Color")), nullptr);
    EXPECT_NE(m.FindProperty(Atom("Opacity")), nullptr);
    EXPECT_EQ(m.FindProperty(Atom("Specular")), nullptr);
    EXPECT_EQ(m.FindProperty(Atom("ShaderName"))->GetAsString(), "texcolalpha");
}

TEST(Material, CopiesKeepValuesAndMayChangeTheShader)
{
    DiffuseMaterial source;
    source.set_color(Color(0.2f, 0.4f, 0.6f, 1));
    source.set_opacity(0.5f);
    const Material copy(source);
    EXPECT_EQ(copy.get_shader_name(), Atom("texcol"));
    EXPECT_EQ(copy.get_color(), source.get_color());
    EXPECT_FLOAT_EQ(copy.get_opacity(), 0.5f);
    ExpectVector(copy.get_shader_vectors()[0], 0.2f, 0.4f, 0.6f, 0.5f);
    EXPECT_TRUE(copy.equals(source));

    // The solid material takes over colour and opacity but brings its own shader name. The name is
    // part of equality, so the two differ although their values agree.
    const SolidMaterial solid(source);
    EXPECT_EQ(solid.get_shader_name(), Atom("col"));
    EXPECT_FALSE(solid.equals(source));

    // The copy has listeners of its own.
    Material copy2(source);
    copy2.set_opacity(1);
    ExpectVector(copy2.get_shader_vectors()[0], 0.2f, 0.4f, 0.6f, 1);
    ExpectVector(source.get_shader_vectors()[0], 0.2f, 0.4f, 0.6f, 0.5f);
}

TEST(SpecularMaterial, AddsASecondVector)
{
    DiffuseMaterial plain;
    plain.set_color(Color(1, 0.5f, 0.25f, 1));
    // The source has a single vector, so the constructor has to append the second one: 0 in x, y
    // and z, and 1 in w.
    SpecularMaterial specular(plain);
    EXPECT_EQ(specular.get_shader_name(), Atom("texcolspecular"));
    ASSERT_EQ(specular.get_shader_vectors().size(), 2u);
    ExpectVector(specular.get_shader_vectors()[0], 1, 0.5f, 0.25f, 1);
    ExpectVector(specular.get_shader_vectors()[1], 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(specular.get_specular(), 0);

    ASSERT_NE(specular.FindProperty(Atom("Specular")), nullptr);
    // One specular value is spread over x, y and z, while w stays at 1.
    EXPECT_TRUE(specular.SetPropertyFromString("Specular", "0.3"));
    ExpectVector(specular.get_shader_vectors()[1], 0.3f, 0.3f, 0.3f, 1);

    // From a specular material: the second vector and its value are kept.
    const SpecularMaterial again(specular);
    // Copying must not append once more: the size stays at 2 instead of growing to 3.
    ASSERT_EQ(again.get_shader_vectors().size(), 2u);
    EXPECT_FLOAT_EQ(again.get_specular(), 0.3f);
    ExpectVector(again.get_shader_vectors()[1], 0.3f, 0.3f, 0.3f, 1);
}

TEST(Material, AlikeWithinOneUnitOfTheLastPlace)
{
    DiffuseMaterial a;
    DiffuseMaterial b;
    a.set_color(Color(0.5f, 0.5f, 0.5f, 1));
    // nextafter moves 0.5 by a single representable step, about 6e-8. The 1e-6 used further down
    // is roughly 17 such steps and therefore counts as different.
    b.set_color(Color(std::nextafter(0.5f, 1.0f), 0.5f, 0.5f, 1));
    EXPECT_TRUE(a.equals(b));
    EXPECT_TRUE(b.equals(a));
    b.set_color(Color(0.5f + 1e-6f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(a.equals(b));

    Material other(a, Atom("texcolalpha"));
    EXPECT_FALSE(other.equals(a));

    // Equal values, equal hashes; negative zero hashes as zero.
    DiffuseMaterial c;
    DiffuseMaterial d;
    c.set_color(Color(0.0f, 1, 1, 1));
    // Both zeros compare equal but differ in their sign bit, so hashing the raw bits would give
    // equal materials different hashes.
    d.set_color(Color(-0.0f, 1, 1, 1));
    EXPECT_TRUE(c.equals(d));
    EXPECT_EQ(c.hash(), d.hash());
    d.set_color(Color(0.25f, 1, 1, 1));
    EXPECT_NE(c.hash(), d.hash());
}

TEST(Material, HashCombinesNameAndComponents)
{
    // The name's characters from seed 0, then w, x, y, z of every vector.
    auto combine = [](std::uint32_t& seed, std::uint32_t value) {
        // The shifted seed feeds into each step, so the order of the values matters. The
        // arithmetic is unsigned and wraps at 32 bits.
        seed ^= value + 0x9E3779B9u + (seed << 6) + (seed >> 2);
    };
    std::uint32_t name = 0;
    for (char c : std::string("texcol"))
        combine(name, static_cast<std::uint32_t>(static_cast<signed char>(c)));
    EXPECT_EQ(Material::NameHash("texcol"), name);
    std::uint32_t expected = 0;
    combine(expected, name);
    // These are the bits of 1.0f. A default DiffuseMaterial has the vector (1, 1, 1, 1), so the
    // same value goes in four times.
    const std::uint32_t one = 0x3F800000u;
    for (int i = 0; i < 4; ++i)
        combine(expected, one);
    EXPECT_EQ(DiffuseMaterial().hash(), expected);

    // A shader name changed after the hash was taken counts at once.
    Material renamed("col");
    const std::uint32_t before = renamed.hash();
    renamed.ShaderNameProperty().Set(Atom("texcol"));
    EXPECT_NE(renamed.hash(), before);
    EXPECT_EQ(renamed.hash(), expected);
    EXPECT_TRUE(renamed.equals(DiffuseMaterial()));

    // Characters count as signed bytes.
    std::uint32_t high = 0;
    // 0xE9 is 233, and 233 - 256 = -23. Widening it as unsigned would give 0x000000E9 and another
    // hash.
    combine(high, 0xFFFFFFE9u); // "\xE9" as -23
    EXPECT_EQ(Material::NameHash("\xE9"), high);
}

TEST(Material, VertexDeclarationByShaderName)
{
    // Both names ending in "vertex" map to the declaration with the trailing C, and a name outside
    // the known ones falls back to "PosTexDec".
    const struct {
        const char* shader;
        const char* declaration;
    } cases[] = {{"col", "PosDecl"},           {"texcol", "PosTexDec"},
                 {"texcolalpha", "PosTexDec"}, {"texcolspecular", "PosTexDec"},
                 {"texcolvertex", "PosTexDecC"}, {"texcolalphavertex", "PosTexDecC"},
                 {"custom", "PosTexDec"}};
    for (const auto& c : cases)
        EXPECT_STREQ(Material(c.shader).get_vertex_declaration_name(), c.declaration) << c.shader;
}

TEST(Material, TakesItsShaderFromEveryAddedHardware)
{
    memory_hardware::Setup setup;
    DiffuseMaterial m;
    vexo::lib3d::hard::Shader* first = m.get_shader();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, setup.hardware.get_shader(Atom("texcol")));

    // A restore removes and re-adds the hardware; a changed name counts then.
    m.ShaderNameProperty().Set(Atom("texcolalpha"));
    // Renaming alone does not look the shader up again. Removing the hardware clears the pointer,
    // and adding it back resolves the name that is current by then.
    EXPECT_EQ(m.get_shader(), first);
    vexo::lib3d::hard::Manager::remove_hardware(&setup.hardware);
    EXPECT_EQ(m.get_shader(), nullptr);
    vexo::lib3d::hard::Manager::add_hardware(&setup.hardware);
    EXPECT_EQ(m.get_shader(), setup.hardware.get_shader(Atom("texcolalpha")));
    EXPECT_NE(m.get_shader(), first);
}

} // namespace
