// Arbitrary bytes as a scene file through CreateFromResource. The bytes are
// served under one resource name, "fuzz.scene", so that "Children"
// attributes naming it reach the refusal of a file inside itself. A refusal
// ends in vexo::GluckBadResource and a document the XML library rejects in
// vexo::Gluck; nothing else may escape, crash or hang, and no node may
// outlive the call.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

class OneFile : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        if (name.str() != "fuzz.scene")
            return nullptr;
        return std::make_unique<vexo::resource::Memory>(g_data, g_size);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

// The scene service with the one-file provider as its resource root.
struct Services : vexo::lib3d::Creator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<OneFile>(); }) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    g_data = data;
    g_size = size;
    vexo::lib3d::node::Node parent(vexo::Atom(), nullptr);
    try {
        vexo::lib3d::node::CreateFromResource(vexo::Atom(), &parent, vexo::filesystem::String("fuzz.scene"));
    } catch (const vexo::Gluck&) {
        if (!parent.get_children().empty())
            __builtin_trap(); // a failed read must take its node with it
    }
    return 0;
}
