#include "platform/d3d9/builtin_effects.h"

#include <cstring>

namespace platform::d3d9 {

namespace {

const char kCol[] = R"(// Flat colour.
param string description = "col"
param float4x4 Matr = identity
param float4 Col = 1 0 0 1
technique textured
pass p0
state AlphaBlendEnable = true
state ZEnable = false
@vertex
void main()
{
    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);
}
@fragment
void main()
{
    d3d_FragColor = Col;
}
)";

// texel x Col + Col x Spec; while Spec is 0 (every ordinary sprite) the
// program without the term draws, and while Col is also white the one that
// samples the texel alone (x 1 changes no value: the same pixels, less work
// for every fragment a software renderer fills).
#define VEXO_TEXCOL_SOURCE(description) \
    "// Texture times colour, plus colour times specular.\n" \
    "param string description = \"" description "\"\n" \
    "param float4x4 Matr = identity\n" \
    "param float4x4 TexMatr = identity\n" \
    "param float4 Col = 0 0 0 1\n" \
    "param float4 Spec = 0 0 0 0\n" \
    "param texture Tex : 0\n" \
    "zero Spec\n" \
    "one Col\n" \
    "technique textured\n" \
    "pass p0\n" \
    "state AlphaBlendEnable = true\n" \
    "state ZEnable = false\n" \
    "@vertex\n" \
    "out vec2 uv;\n" \
    "void main()\n" \
    "{\n" \
    "    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);\n" \
    "    uv = (TexMatr * vec4(d3d_TexCoord0.xy, 1.0, 1.0)).xy;\n" \
    "}\n" \
    "@fragment\n" \
    "in vec2 uv;\n" \
    "void main()\n" \
    "{\n" \
    "#if defined(VEXO_ZERO_Spec) && defined(VEXO_ONE_Col)\n" \
    "    d3d_FragColor = texture(Tex, uv);\n" \
    "#elif defined(VEXO_ZERO_Spec)\n" \
    "    d3d_FragColor = texture(Tex, uv) * Col;\n" \
    "#else\n" \
    "    d3d_FragColor = texture(Tex, uv) * Col + Col * Spec;\n" \
    "#endif\n" \
    "}\n"

const char kTexCol[] = VEXO_TEXCOL_SOURCE("texcol");
const char kTexColSpecular[] = VEXO_TEXCOL_SOURCE("texcol");

const char kTexColAlpha[] = R"(// Texture with the alpha of its companion, times colour.
param string description = "texcolalpha"
param float4x4 Matr = identity
param float4x4 TexMatr = identity
param float4 Col = 0 0 0 1
param texture Tex : 0
param texture TexA : 1
one Col
technique textured
pass p0
state AlphaBlendEnable = true
state ZEnable = false
@vertex
out vec2 uv;
void main()
{
    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);
    uv = (TexMatr * vec4(d3d_TexCoord0.xy, 0.0, 0.0)).xy;
}
@fragment
in vec2 uv;
void main()
{
#ifdef VEXO_ONE_Col
    d3d_FragColor = vec4(texture(Tex, uv).rgb, texture(TexA, uv).a);
#else
    d3d_FragColor = vec4(texture(Tex, uv).rgb, texture(TexA, uv).a) * Col;
#endif
}
)";

const char kTexColVertex[] = R"(// Texture times vertex colour times colour.
param string description = "texcolvertex"
param float4x4 Matr = identity
param float4x4 TexMatr = identity
param float4 Col = 1 1 1 1
param texture Tex : 0
one Col
technique textured
pass p0
state AlphaBlendEnable = true
state ZEnable = false
@vertex
out vec2 uv;
out vec4 color;
void main()
{
    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);
    uv = (TexMatr * vec4(d3d_TexCoord0.xy, 0.0, 0.0)).xy;
    color = d3d_Color0;
}
@fragment
in vec2 uv;
in vec4 color;
void main()
{
#ifdef VEXO_ONE_Col
    d3d_FragColor = texture(Tex, uv) * color;
#else
    d3d_FragColor = texture(Tex, uv) * color * Col;
#endif
}
)";

const char kTexColAlphaVertex[] = R"(// Texture with the alpha of its companion, times vertex colour.
param string description = "texcolvertex"
param float4x4 Matr = identity
param float4x4 TexMatr = identity
param texture Tex : 0
param texture TexA : 1
technique textured
pass p0
state AlphaBlendEnable = true
state ZEnable = false
@vertex
out vec2 uv;
out vec4 color;
void main()
{
    gl_Position = Matr * vec4(d3d_Position.xyz, 1.0);
    uv = (TexMatr * vec4(d3d_TexCoord0.xy, 0.0, 0.0)).xy;
    color = d3d_Color0;
}
@fragment
in vec2 uv;
in vec4 color;
void main()
{
    d3d_FragColor = vec4(texture(Tex, uv).rgb, texture(TexA, uv).a) * color;
}
)";

} // namespace

const char* GetBuiltinEffectSource(const char* name)
{
    if (!name)
        return nullptr;
    static const struct {
        const char* name;
        const char* source;
    } kSources[] = {
        {"col", kCol},
        {"texcol", kTexCol},
        {"texcolspecular", kTexColSpecular},
        {"texcolalpha", kTexColAlpha},
        {"texcolvertex", kTexColVertex},
        {"texcolalphavertex", kTexColAlphaVertex},
    };
    for (const auto& entry : kSources)
        if (std::strcmp(entry.name, name) == 0)
            return entry.source;
    return nullptr;
}

} // namespace platform::d3d9
