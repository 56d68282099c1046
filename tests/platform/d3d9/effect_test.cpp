// The effect-source parser on its own (no device): every message it gives for
// a bad source, with the line it names, and what it makes of a good one (the
// parameters, states, samplers, the zero and one parameters and the two
// stages' texts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d9/builtin_effects.h"
#include "platform/d3d9/private/effect_source.h"

namespace {

using platform::d3d9::EffectType;
using platform::d3d9::ParseEffect;
using platform::d3d9::ParsedEffect;

// The stages every source below ends with.
const std::string kEffectStages = "@vertex\nvoid main() {}\n@fragment\nvoid main() {}\n";
// A technique with its pass, then the stages.
const std::string kEffectPass = "technique t\npass p0\n" + kEffectStages;

// Each fault of a source, alone, and the whole text of messages it gives.
TEST(EffectSource, EachFaultIsNamedWithItsLine)
{
    // One bad source and the exact text the parser must give back for it. The whole text is
    // compared, so a second message caused by the same fault would fail the case too.
    struct Case {
        std::string source;
        // Each message ends with a newline. Those tied to one line start with "(line N) ", counted
        // from 1, while those about the source as a whole carry no line.
        std::string messages;
    };
    const Case cases[] = {
        // Stages.
        {"technique t\npass p0\n@fragment\nvoid main() {}\n",
         "(line 3) \"@fragment\" must follow the vertex stage\n"},
        {"technique t\npass p0\n@vertex\n@vertex\n@fragment\n",
         "(line 4) \"@vertex\" must come once, before \"@fragment\"\n"},
        {"technique t\npass p0\n@vertex\nvoid main() {}\n",
         "the source needs \"@vertex\" and \"@fragment\" stages\n"},
        {"technique t\npass p0\n", "the source needs \"@vertex\" and \"@fragment\" stages\n"},
        // Technique and pass.
        {kEffectStages, "the source needs one technique with one pass\n"},
        // A line that names its technique or pass wrongly still counts as one.
        {"technique\npass p0\n" + kEffectStages, "(line 1) expected: technique NAME\n"},
        {"technique t u\npass p0\n" + kEffectStages, "(line 1) expected: technique NAME\n"},
        {"technique t\ntechnique u\npass p0\n" + kEffectStages, "(line 2) only one technique is supported\n"},
        {"pass p0\ntechnique t\n" + kEffectStages, "(line 1) a pass must follow its technique\n"},
        {"technique t\npass\n" + kEffectStages, "(line 2) expected: pass NAME\n"},
        {"technique t\npass p0\npass p1\n" + kEffectStages, "(line 3) only one pass is supported\n"},
        // States.
        {"technique t\nstate ZEnable = false\npass p0\n" + kEffectStages,
         "(line 2) a state must follow its pass\n"},
        {"technique t\npass p0\nstate ZEnable false\n" + kEffectStages,
         "(line 3) expected: state NAME = VALUE\n"},
        {"technique t\npass p0\nstate ZEnable = false true\n" + kEffectStages,
         "(line 3) expected: state NAME = VALUE\n"},
        {"technique t\npass p0\nstate Blend = true\n" + kEffectStages, "(line 3) unknown state \"Blend\"\n"},
        {"technique t\npass p0\nstate SrcBlend = SrcAlphaSat\n" + kEffectStages,
         "(line 3) bad value \"SrcAlphaSat\" of state \"SrcBlend\"\n"},
        {"technique t\npass p0\nstate AlphaRef = 0x100000000\n" + kEffectStages,
         "(line 3) bad value \"0x100000000\" of state \"AlphaRef\"\n"},
        {"technique t\npass p0\nstate AlphaRef = 12px\n" + kEffectStages,
         "(line 3) bad value \"12px\" of state \"AlphaRef\"\n"},
        // Zero and one.
        {"zero\n" + kEffectPass, "(line 1) expected: zero NAME\n"},
        {"param float A\nparam float B\nzero A\nzero B\n" + kEffectPass,
         "(line 4) only one zero parameter is supported\n"},
        {"one A B\n" + kEffectPass, "(line 1) expected: one NAME\n"},
        {"param float4 A\nparam float4 B\none A\none B\n" + kEffectPass,
         "(line 4) only one one parameter is supported\n"},
        {"param float4x4 M\nzero M\n" + kEffectPass, "(line 2) the zero parameter \"M\" is no float parameter\n"},
        {"zero Z\n" + kEffectPass, "(line 1) the zero parameter \"Z\" is no float parameter\n"},
        {"param texture T\none T\n" + kEffectPass, "(line 2) the one parameter \"T\" is no float parameter\n"},
        {"param string S\nzero S\none S\n" + kEffectPass,
         "(line 2) the zero parameter \"S\" is no float parameter\n"
         "(line 3) the one parameter \"S\" is no float parameter\n"},
        // Parameters: the declaration.
        {"param float\n" + kEffectPass, "(line 1) expected: param TYPE NAME [: SAMPLER] [= VALUE]\n"},
        {"param double D\n" + kEffectPass, "(line 1) unknown parameter type \"double\"\n"},
        {"param float 1st\n" + kEffectPass, "(line 1) bad parameter name \"1st\"\n"},
        {"param float gl_Thing\n" + kEffectPass, "(line 1) bad parameter name \"gl_Thing\"\n"},
        {"param float d3d_Thing\n" + kEffectPass, "(line 1) bad parameter name \"d3d_Thing\"\n"},
        {"param float vexo_Thing\n" + kEffectPass, "(line 1) bad parameter name \"vexo_Thing\"\n"},
        {"param float a__b\n" + kEffectPass, "(line 1) bad parameter name \"a__b\"\n"},
        {"param float a-b\n" + kEffectPass, "(line 1) bad parameter name \"a-b\"\n"},
        {"param float A\nparam float4 A\n" + kEffectPass, "(line 2) parameter \"A\" declared twice\n"},
        // Samplers.
        {"param float A : 0\n" + kEffectPass, "(line 1) bad sampler of \"A\"\n"},
        {"param texture T :\n" + kEffectPass, "(line 1) bad sampler of \"T\"\n"},
        {"param texture T : 16\n" + kEffectPass, "(line 1) bad sampler of \"T\"\n"},
        {"param texture T : -1\n" + kEffectPass, "(line 1) bad sampler of \"T\"\n"},
        {"param texture T : 3\nparam texture U : 3\n" + kEffectPass, "(line 2) bad sampler of \"U\"\n"},
        // Values.
        {"param float4 Col 1 0 0 1\n" + kEffectPass, "(line 1) expected \"= VALUE\" after \"Col\"\n"},
        {"param float4 Col =\n" + kEffectPass, "(line 1) expected \"= VALUE\" after \"Col\"\n"},
        {"param float4 Col = 1 0 0\n" + kEffectPass, "(line 1) bad value of \"Col\"\n"},
        {"param float2 P = 1 two\n" + kEffectPass, "(line 1) bad value of \"P\"\n"},
        {"param float4x4 M = 1\n" + kEffectPass, "(line 1) bad value of \"M\"\n"},
        {"param texture T = 1\n" + kEffectPass, "(line 1) bad value of \"T\"\n"},
        {"param string S = unquoted\n" + kEffectPass, "(line 1) bad value of \"S\"\n"},
        {"param string S = \"a\" \"b\"\n" + kEffectPass, "(line 1) bad value of \"S\"\n"},
        // Anything else.
        {"uniform float A\n" + kEffectPass, "(line 1) unknown keyword \"uniform\"\n"},
        // Seventeen textures without a sampler: one too many.
        {[] {
             std::string s;
             // The names T0 to T16 all differ, so no "declared twice" message gets in the way.
             // Sampler numbers run from 0 to 15, as ": 16" is refused above, and the seventeenth
             // texture finds none left. The message has no line, because no single declaration is
             // at fault.
             for (int i = 0; i < 17; ++i)
                 s += "param texture T" + std::to_string(i) + "\n";
             return s + kEffectPass;
         }(),
         "too many textures\n"},
    };
    for (const Case& c : cases) {
        // The cases share the same two checks, so a failure prints the source to tell which one it
        // was.
        SCOPED_TRACE(c.source);
        // A null define list stands for no defines at all.
        const ParsedEffect parse = ParseEffect(c.source, nullptr);
        // Both checks are EXPECTs, so one wrong case does not hide the results of those after it.
        EXPECT_FALSE(parse.Good());
        EXPECT_EQ(parse.messages, c.messages);
    }
}

// Every fault of a source is named, in the order of its lines, and the
// checks of the whole source come after them.
TEST(EffectSource, AllFaultsOfASourceAreNamedInOrder)
{
    const ParsedEffect parse = ParseEffect("// a comment\r\n"
                                           "param float4 A = 1\r\n"
                                           "zero A\r\n"
                                           "pass p0\r\n"
                                           "\r\n"
                                           "colour A\r\n"
                                           "@vertex\r\n"
                                           "void main() {}\r\n",
                                           nullptr);
    EXPECT_FALSE(parse.Good());
    EXPECT_EQ(parse.messages, "(line 2) bad value of \"A\"\n"
                              "(line 4) a pass must follow its technique\n"
                              "(line 6) unknown keyword \"colour\"\n"
                              "the source needs one technique with one pass\n"
                              "the source needs \"@vertex\" and \"@fragment\" stages\n"
                              "(line 3) the zero parameter \"A\" is no float parameter\n");
}

// A good source: its parameters in order with their values and samplers
// (given ones kept, the others the lowest free in order), its states, the
// zero and one parameters, and the stages with the parameters as uniforms,
// the defines, and #line directives naming the source's own lines.
TEST(EffectSource, AGoodSourceGivesItsParametersStatesAndStages)
{
    const std::string source = "// Parameters.\r\n"
                               "param string description = \"two words\"\n"
                               "param float4x4 Matr = identity\n"
                               "param float4 Col = 0.5 1 -2 1e-1\n"
                               "param texture First\n"
                               "param texture Second : 0\n"
                               "param texture Third\n"
                               "param float2 Off\n"
                               "zero Off\n"
                               "one Col\n"
                               "technique t\n"
                               "pass p0\n"
                               "state AlphaBlendEnable = TRUE\n"
                               "state SrcBlend = InvSrcAlpha\n"
                               "state AlphaRef = 0x80\n"
                               "state cullmode = ccw\n"
                               "@vertex\n"
                               "void main() { gl_Position = Matr * d3d_Position; }\n"
                               "@fragment\n"
                               "void main() { d3d_FragColor = Col; }\r\n";
    // The list ends at the entry with a null name. EMPTY has a name but a null definition, which
    // must come out as a define without a value and not end the list.
    const D3DXMACRO defines[] = {{"ONE", "1"}, {"EMPTY", nullptr}, {nullptr, nullptr}};
    const ParsedEffect parse = ParseEffect(source, defines);
    // An ASSERT, because the checks below index into the parameters and states, which a failed
    // parse need not have filled.
    ASSERT_TRUE(parse.Good()) << parse.messages;
    EXPECT_EQ(parse.messages, "");

    struct Expected {
        const char* name;
        EffectType type;
        // The texture's sampler number, or -1 for a parameter that is no texture.
        int sampler;
    };
    // Second asks for sampler 0 and keeps it although First is declared earlier. The numbers
    // written in the source are therefore set aside before the free ones are handed out: First
    // gets 1 and Third gets 2.
    const Expected expected[] = {
        {"description", EffectType::String, -1}, {"Matr", EffectType::Matrix, -1},
        {"Col", EffectType::Float4, -1},         {"First", EffectType::Texture, 1},
        {"Second", EffectType::Texture, 0},      {"Third", EffectType::Texture, 2},
        {"Off", EffectType::Float2, -1},
    };
    // The loop below indexes both lists with one counter, so differing sizes must end the test
    // here.
    ASSERT_EQ(parse.parameters.size(), std::size(expected));
    for (std::size_t i = 0; i < parse.parameters.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(parse.parameters[i].name, expected[i].name);
        EXPECT_EQ(parse.parameters[i].type, expected[i].type);
        EXPECT_EQ(parse.parameters[i].sampler, expected[i].sampler);
    }
    // The quotes are not part of the text, but the space between the words is.
    EXPECT_EQ(parse.parameters[0].text, "two words");
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(parse.parameters[1].value, identity);
    // Four numbers are given, and the other twelve elements of the array are zero. The comparison
    // covers all sixteen, so a float4 must leave the unused rest of its value at zero. The last
    // number, 1e-1, also shows that exponents are read.
    const std::array<float, 16> col = {0.5f, 1.0f, -2.0f, 0.1f};
    EXPECT_EQ(parse.parameters[2].value, col);
    // Off is declared without a value and so starts as all zeros.
    EXPECT_EQ(parse.parameters[6].value, (std::array<float, 16>{}));
    // Both are indices into the parameter list, not samplers or line numbers: Off is the seventh
    // parameter, index 6, and Col the third, index 2.
    EXPECT_EQ(parse.zeroParameter, 6);
    EXPECT_EQ(parse.oneParameter, 2);

    // States keep the order of the source. The source writes TRUE in capitals and "cullmode = ccw"
    // in small letters, so neither state names nor their word values depend on case.
    ASSERT_EQ(parse.states.size(), 4u);
    EXPECT_EQ(parse.states[0].state, D3DRS_ALPHABLENDENABLE);
    EXPECT_EQ(parse.states[0].value, 1u);
    EXPECT_EQ(parse.states[1].state, D3DRS_SRCBLEND);
    EXPECT_EQ(parse.states[1].value, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(parse.states[2].state, D3DRS_ALPHAREF);
    // Numeric states take hexadecimal. The table of faults above holds the upper limit:
    // 0x100000000 no longer fits the 32-bit value and is refused.
    EXPECT_EQ(parse.states[2].value, 0x80u);
    EXPECT_EQ(parse.states[3].state, D3DRS_CULLMODE);
    EXPECT_EQ(parse.states[3].value, static_cast<DWORD>(D3DCULL_CCW));

    // The part both stages share: the defines first, in the order of the list, then a uniform for
    // each parameter in the order of declaration. The string parameter has no counterpart in GLSL
    // and is left out. The null definition leaves a space at the end of its line, which the exact
    // comparison needs.
    const std::string common = "#define ONE 1\n#define EMPTY \n"
                               "uniform mat4 Matr;\nuniform vec4 Col;\nuniform sampler2D First;\n"
                               "uniform sampler2D Second;\nuniform sampler2D Third;\nuniform vec2 Off;\n";
    EXPECT_EQ(parse.vertex, platform::d3d9::VertexPrelude() + common +
                                "#define main vexo_user_main\n#line 18\n"
                                "void main() { gl_Position = Matr * d3d_Position; }\n"
                                "#undef main\n" +
                                platform::d3d9::VertexEpilogue());
    // The fragment stage comes in two strings where the vertex stage is one: the head ends after
    // the uniforms and the body starts with the renaming of main.
    EXPECT_EQ(parse.fragmentHead, platform::d3d9::FragmentPrelude() + common);
    // The last source line ended in CR LF, but the body has only the LF.
    EXPECT_EQ(parse.fragmentBody, "#define main vexo_user_main\n#line 20\n"
                                  "void main() { d3d_FragColor = Col; }\n"
                                  "#undef main\n");
}

// A source without zero or one lines has neither parameter; sixteen
// textures fill every sampler.
TEST(EffectSource, WithoutZeroOrOneLinesBothAreNone)
{
    std::string source;
    for (int i = 0; i < 16; ++i)
        source += "param texture T" + std::to_string(i) + "\n";
    // Sixteen is the largest number that fits: the table of faults above shows seventeen being
    // refused.
    const ParsedEffect parse = ParseEffect(source + kEffectPass, nullptr);
    ASSERT_TRUE(parse.Good()) << parse.messages;
    // None is -1 and not 0, because 0 is the index of the first parameter.
    EXPECT_EQ(parse.zeroParameter, -1);
    EXPECT_EQ(parse.oneParameter, -1);
    ASSERT_EQ(parse.parameters.size(), 16u);
    // With no sampler written in the source, the lowest free number is simply the index: T0 gets 0
    // and T15 gets 15.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(parse.parameters[static_cast<std::size_t>(i)].sampler, i);
    // Nothing is filled in by default: a source without state lines gives an empty list.
    EXPECT_TRUE(parse.states.empty());
}

// The engine's built-in effects read as good sources, each with its
// description, its parameters in order (textures on their samplers) and its
// zero and one parameters.
TEST(EffectSource, TheBuiltInEffectsAreGoodSources)
{
    // A built-in effect by name, with what its parsed source must hold. The indices refer to the
    // list of parameters of the same row.
    struct Case {
        const char* name;
        // The description need not equal the name: texcolspecular describes itself as "texcol" and
        // texcolalphavertex as "texcolvertex".
        const char* description;
        std::vector<std::string> parameters;
        // Index of the zero parameter, or -1. In the texcol row index 4 is Spec.
        int zero;
        // Index of the one parameter, or -1. Where there is one it is index 3, Col; the effect
        // "col" has a Col but does not mark it. Inserting a parameter before Col shifts these
        // numbers.
        int one;
    };
    const Case cases[] = {
        {"col", "col", {"description", "Matr", "Col"}, -1, -1},
        {"texcol", "texcol", {"description", "Matr", "TexMatr", "Col", "Spec", "Tex"}, 4, 3},
        {"texcolspecular", "texcol", {"description", "Matr", "TexMatr", "Col", "Spec", "Tex"}, 4, 3},
        {"texcolalpha", "texcolalpha", {"description", "Matr", "TexMatr", "Col", "Tex", "TexA"}, -1, 3},
        {"texcolvertex", "texcolvertex", {"description", "Matr", "TexMatr", "Col", "Tex"}, -1, 3},
        {"texcolalphavertex", "texcolvertex", {"description", "Matr", "TexMatr", "Tex", "TexA"}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* source = platform::d3d9::GetBuiltinEffectSource(c.name);
        // Ends the test before a null pointer can reach the parser.
        ASSERT_NE(source, nullptr);
        const ParsedEffect parse = ParseEffect(source, nullptr);
        ASSERT_TRUE(parse.Good()) << parse.messages;
        std::vector<std::string> names;
        // Counts the textures seen so far. They must take the samplers 0, 1 and so on in the order
        // of declaration: in texcolalpha Tex is 0 and TexA is 1, while the parameters between and
        // before them do not count.
        int sampler = 0;
        for (const auto& parameter : parse.parameters) {
            names.push_back(parameter.name);
            if (parameter.type == EffectType::Texture) {
                EXPECT_EQ(parameter.sampler, sampler++) << parameter.name;
            }
        }
        EXPECT_EQ(names, c.parameters);
        EXPECT_EQ(parse.parameters[0].text, c.description);
        EXPECT_EQ(parse.zeroParameter, c.zero);
        EXPECT_EQ(parse.oneParameter, c.one);
        // Exactly these two states in this order. Their values are not compared here.
        ASSERT_EQ(parse.states.size(), 2u);
        EXPECT_EQ(parse.states[0].state, D3DRS_ALPHABLENDENABLE);
        EXPECT_EQ(parse.states[1].state, D3DRS_ZENABLE);
    }
    // The name must match as a whole: "texcolour" starts with the name of an existing effect but
    // is still unknown. Unknown and null names both give a null pointer.
    EXPECT_EQ(platform::d3d9::GetBuiltinEffectSource("texcolour"), nullptr);
    EXPECT_EQ(platform::d3d9::GetBuiltinEffectSource(nullptr), nullptr);
}

} // namespace
