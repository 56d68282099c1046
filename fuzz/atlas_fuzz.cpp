// Arbitrary bytes through the atlas file reader. A document that is not an
// atlas gives a failed parse, a frame of zero size vexo::Gluck; nothing else
// may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexo/gluck.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static vexo::xml::Creator service;
    using namespace vexo::lib3d::material;
    AtlasDefinition definition;
    try {
        if (!ParseAtlasDefinition(std::make_unique<vexo::resource::Memory>(data, size), definition))
            return 0;
    } catch (const vexo::Gluck&) {
        return 0;
    }
    // Every frame read has a size; the texture path is an interned path.
    for (const AtlasFrame& frame : definition.frames)
        if (frame.width == 0.0f || frame.height == 0.0f)
            __builtin_trap();
    (void)definition.texture_path.size();
    return 0;
}
