#include "platform/d3d9/builtin_effects.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace platform::d3d9 {

namespace {

// What a built-in effect's vertex stage hands on: the position alone; the
// texture coordinates through TexMatr as (u, v, w, w) with the given w,
// into "uv"; or those and the vertex colour, into "color".
enum class Varyings { None, TexCoord, TexCoordAndColour };

struct BuiltinEffect {
    const char* name;
    // The comment line that says what it draws, and its "description".
    const char* comment;
    const char* description;
    // Its declarations after the transform Matr: further parameters and
    // its zero and one lines.
    const char* declarations;
    Varyings varyings;
    const char* texCoordW;
    // The body of the fragment stage's main.
    const char* fragment;
};

// "texcol": texel x Col + Col x Spec; while Spec is 0 (every ordinary
// sprite) the program without the term draws, and while Col is also white
// the one that samples the texel alone (x 1 changes no value: the same
// pixels, less work for every fragment a software renderer fills).
const char kTexColDeclarations[] = "param float4x4 TexMatr = identity\n"
                                   "param float4 Col = 0 0 0 1\n"
                                   "param float4 Spec = 0 0 0 0\n"
                                   "param texture Tex : 0\n"
                                   "zero Spec\n"
                                   "one Col\n";
const char kTexColFragment[] = "#if defined(VEXO_ZERO_Spec) && defined(VEXO_ONE_Col)\n"
                               "    d3d_FragColor = texture(Tex, uv);\n"
                               "#elif defined(VEXO_ZERO_Spec)\n"
                               "    d3d_FragColor = texture(Tex, uv) * Col;\n"
                               "#else\n"
                               "    d3d_FragColor = texture(Tex, uv) * Col + Col * Spec;\n"
                               "#endif\n";

const BuiltinEffect kBuiltinEffects[] = {
    {"col", "Flat colour.", "col", "param float4 Col = 1 0 0 1\n", Varyings::None, nullptr,
     "    d3d_FragColor = Col;\n"},
    {"texcol", "Texture times colour, plus colour times specular.", "texcol", kTexColDeclarations,
     Varyings::TexCoord, "1.0", kTexColFragment},
    {"texcolspecular", "Texture times colour, plus colour times specular.", "texcol", kTexColDeclarations,
     Varyings::TexCoord, "1.0", kTexColFragment},
    {"texcolalpha", "Texture with the alpha of its companion, times colour.", "texcolalpha",
     "param float4x4 TexMatr = identity\n"
     "param float4 Col = 0 0 0 1\n"
     "param texture Tex : 0\n"
     "param texture TexA : 1\n"
     "one Col\n",
     Varyings::TexCoord, "0.0",
     "#ifdef VEXO_ONE_Col\n"
     "    d3d_FragColor = vec4(texture(Tex, uv).rgb, texture(TexA, uv).a);\n"
     "#else\n"
     "    d3d_FragColor = vec4(texture(Tex, uv).rgb, texture(TexA, uv).a) * Col;\n"
     "#endif\n"},
    {"texcolvertex", "Texture times vertex colour times colour.", "texcolvertex",
     "param float4x4 TexMatr = identity\n"
     "param float4 Col = 1 1 1 1\n"
     "param texture Tex : 0\n"
     "one Col\n",
     Varyings::TexCoordAndColour, "0.0",
     "#ifdef VEXO_ONE_Col\n"
     "    d3d_FragColor = texture(Tex, uv) * color;\n"
     "#else\n"
     "    d3d_FragColor = texture(Tex, uv) * color * Col;\n"
     "#endif\n"},
    {"texcolalphavertex", "Texture with the alpha of its companion, times vertex colour.", "texcolvertex",
     "param float4x4 TexMatr = identity\n"
     "param texture Tex : 0\n"
     "param texture TexA : 1\n",
     Varyings::TexCoordAndColour, "0.0",
     "    d3d_FragColor = vec4(texture(Tex, uv).rgb, texture(TexA, uv).a) * color;\n"},
};

// The effect's source: every built-in effect transforms by Matr and draws
// one pass blended, without depth.
std::string Compose(const BuiltinEffect& effect)
{
    const bool texCoord = effect.varyings != Varyings::None;
    const bool colour = effect.varyings == Varyings::TexCoordAndColour;
    // The varyings as the vertex stage ("out") or the fragment stage ("in") declares them.
    const auto declare = [texCoord, colour](const std::string& qualifier) {
        return (texCoord ? qualifier + " vec2 uv;\n" : "") + (colour ? qualifier + " vec4 color;\n" : "");
    };
    std::string source = std::string("// ") + effect.comment + "\n" + "param string description = \"" +
                         effect.description + "\"\n" + "param float4x4 Matr = identity\n" + effect.declarations +
                         "technique textured\n"
                         "pass p0\n"
                         "state AlphaBlendEnable = true\n"
                         "state ZEnable = false\n"
                         "@vertex\n" +
                         declare("out") +
                         "void main()\n"
                         "{\n"
                         "    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);\n";
    if (texCoord)
        source += std::string("    uv = (TexMatr * vec4(d3d_TexCoord0.xy, ") + effect.texCoordW + ", " +
                  effect.texCoordW + ")).xy;\n";
    if (colour)
        source += "    color = d3d_Color0;\n";
    return source + "}\n@fragment\n" + declare("in") + "void main()\n{\n" + effect.fragment + "}\n";
}

} // namespace

const char* GetBuiltinEffectSource(const char* name)
{
    if (!name)
        return nullptr;
    static const std::vector<std::string> kSources = [] {
        std::vector<std::string> sources;
        for (const BuiltinEffect& effect : kBuiltinEffects)
            sources.push_back(Compose(effect));
        return sources;
    }();
    for (std::size_t i = 0; i < std::size(kBuiltinEffects); ++i)
        if (std::strcmp(kBuiltinEffects[i].name, name) == 0)
            return kSources[i].c_str();
    return nullptr;
}

} // namespace platform::d3d9
