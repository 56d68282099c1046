#pragma once
// Effect sources (the format described in platform/d3d9/builtin_effects.h)
// read into what an effect is made of: its parameters, the states of its
// pass and the texts of its two GLSL stages. Internal to platform/d3d9; no
// OpenGL or SDL here, so that the reading is tested on its own.
#include <array>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3dx9.h"

namespace platform::d3d9 {

enum class EffectType { Float, Float2, Float3, Float4, Matrix, Texture, String };

// The floats a value of the type holds: 1 to 4, 16 for a matrix, 0 for a
// texture or a text.
int ComponentCount(EffectType type);

struct EffectParameter {
    std::string name;
    EffectType type = EffectType::Float;
    // Floats by rows; a parameter declared without a value is zero.
    std::array<float, 16> value{};
    // A text parameter's text.
    std::string text;
    IDirect3DBaseTexture9* texture = nullptr;
    // A texture's sampler (0..15), -1 for the other types.
    int sampler = -1;
    // The uniform's location in the program (GLint), set by the effect.
    int location = -1;
};

// A render state the pass sets.
struct EffectState {
    D3DRENDERSTATETYPE state;
    DWORD value;
};

// What a source makes. It is good when messages is empty; otherwise each
// fault is one line of messages ("(line N) ..." where it has a line) and
// the rest must not be used.
struct ParsedEffect {
    bool Good() const { return messages.empty(); }

    // In declaration order; every texture has its sampler.
    std::vector<EffectParameter> parameters;
    std::vector<EffectState> states;
    // The vertex stage, and the fragment stage in two parts: the fragment
    // stage of the full program is fragmentHead + fragmentBody +
    // FragmentEpilogue(); a variant puts its macros between the two.
    std::string vertex;
    std::string fragmentHead;
    std::string fragmentBody;
    // The indices of the parameters a "zero" and a "one" line name, or -1.
    int zeroParameter = -1;
    int oneParameter = -1;
    std::string messages;
};

// Reads an effect source; defines (a list ended by a null name, or null)
// become #define lines of both stages.
ParsedEffect ParseEffect(const std::string& source, const D3DXMACRO* defines);

// The fixed prelude and closing code of the two stages (attribute names, the
// Direct3D conventions, the alpha test).
std::string VertexPrelude();
std::string VertexEpilogue();
std::string FragmentPrelude();
// With alphaTest false, the closing code of a program used only while the
// alpha test is off.
std::string FragmentEpilogue(bool alphaTest = true);

} // namespace platform::d3d9
