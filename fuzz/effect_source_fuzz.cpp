// Arbitrary bytes as an effect source (platform/d3d9/builtin_effects.h),
// read as D3DXCreateEffect reads it, with one define. Traps when
//   - a good source has a texture without a sampler of its own in 0..15, a
//     non-texture with a sampler, or a zero or one parameter that is no
//     float parameter of its list;
//   - a good source's stages lack the defines or the parameters' uniforms;
//   - a faulty source gives a message that is not whole lines.
// Nothing may throw, crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3d9/private/effect_source.h"

namespace {

using platform::d3d9::EffectType;

bool IsFloat(const platform::d3d9::ParsedEffect& parsed, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= parsed.parameters.size())
        return false;
    const int components = platform::d3d9::ComponentCount(parsed.parameters[static_cast<std::size_t>(index)].type);
    return components >= 1 && components <= 4;
}

void CheckGood(const platform::d3d9::ParsedEffect& parsed)
{
    bool used[16] = {};
    for (const auto& parameter : parsed.parameters) {
        if (parameter.type != EffectType::Texture) {
            if (parameter.sampler != -1)
                __builtin_trap();
            if (parameter.type != EffectType::String &&
                parsed.fragmentHead.find(" " + parameter.name + ";\n") == std::string::npos)
                __builtin_trap();
            continue;
        }
        if (parameter.sampler < 0 || parameter.sampler > 15 || used[parameter.sampler])
            __builtin_trap();
        used[parameter.sampler] = true;
    }
    if ((parsed.zeroParameter != -1 && !IsFloat(parsed, parsed.zeroParameter)) ||
        (parsed.oneParameter != -1 && !IsFloat(parsed, parsed.oneParameter)))
        __builtin_trap();
    if (parsed.vertex.find("#define FUZZ 1\n") == std::string::npos ||
        parsed.fragmentHead.find("#define FUZZ 1\n") == std::string::npos)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source(reinterpret_cast<const char*>(data), size);
    const D3DXMACRO defines[] = {{"FUZZ", "1"}, {nullptr, nullptr}};
    const platform::d3d9::ParsedEffect parsed = platform::d3d9::ParseEffect(source, defines);
    if (parsed.Good())
        CheckGood(parsed);
    else if (parsed.messages.back() != '\n')
        __builtin_trap();
    return 0;
}
