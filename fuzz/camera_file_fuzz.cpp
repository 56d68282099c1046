// Arbitrary bytes as a camera file: read by a screen's camera list (whose
// "Resource" references open the same bytes again, so that a file naming
// itself meets the depth bound), and as the design camera
// ("data/default.camera") beside sound field sizes. Refusals end in a false
// parse or vexo::Gluck; nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>

#include "data_files_fuzz.h"
#include "game/src/screen_definition.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/xml/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzzfiles::ServicesWith<vexo::lib3d::Creator> services;
    fuzzfiles::Serve(data, size, {"fuzz.camera", "data/default.camera"},
                     {{"data/sizes.xml", R"(<Sizes><GameField Width="960" Height="720"/></Sizes>)"}});
    try {
        game::CameraDefinition cameras(0);
        vexo::xml::Root root(cameras, "Camera");
        vexo::xml::StreamResource stream(
            vexo::resource::Manager::CreateResource(vexo::filesystem::String("fuzz.camera")));
        // A camera that reads takes its projection from what it read.
        if (stream.Parse(root) && cameras.camera) {
            cameras.camera->update_projection();
            (void)cameras.camera->get_world_ray(0.5f, -0.5f);
        }
    } catch (const vexo::Gluck&) {}
    try {
        const SizeManager sizes;
        volatile float width = sizes.cameraWidth + sizes.cameraHeight;
        (void)width;
    } catch (const vexo::Gluck&) {}
    return 0;
}
