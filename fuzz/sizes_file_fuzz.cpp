// Arbitrary bytes as the field sizes ("data/sizes.xml") beside a sound
// design camera: the sizes read, or vexo::Gluck says why not. Nothing else
// may escape, crash or hang.
#include <cstddef>
#include <cstdint>

#include "data_files_fuzz.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/gluck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzfiles::Services services;
    fuzzfiles::Serve(data, size, {"data/sizes.xml"},
                     {{"data/default.camera", R"(<Camera><CameraParallel Width="1024" Height="768"/></Camera>)"}});
    try {
        const SizeManager sizes;
        volatile float lengths = sizes.GetLinkLength() + sizes.GetLinkReach() + sizes.GetShapeRadius();
        (void)lengths;
    } catch (const vexo::Gluck&) {}
    return 0;
}
