// Arbitrary bytes as a scene file through CreateFromResource. The bytes are
// served under one resource name, "fuzz.scene", so that "Children"
// attributes naming it reach the refusal of a file inside itself. A refusal
// ends in vexo::GluckBadResource and a document the XML library rejects in
// vexo::Gluck; nothing else may escape, crash or hang, and no node may
// outlive the call.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data_files_fuzz.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzfiles::ServicesWith<vexo::lib3d::Creator> services;
    fuzzfiles::Serve(data, size, {"fuzz.scene"});
    vexo::lib3d::node::Node parent(vexo::Atom(), nullptr);
    try {
        vexo::lib3d::node::CreateFromResource(vexo::Atom(), &parent, vexo::filesystem::String("fuzz.scene"));
    } catch (const vexo::Gluck&) {
        if (!parent.get_children().empty())
            __builtin_trap(); // a failed read must take its node with it
    }
    return 0;
}
