// Arbitrary bytes as a flow file ("fuzz.flow"), read through a "ScreenFlow"
// element; a flow that loads is handed to a run-time root (which builds its
// always-loaded loading screens and its start screen from small fixed
// screen files) and walked: exits of common names, pushes, pops, restarts,
// each followed by a frame. Errors end in vexo::Gluck; nothing else may
// escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data_files_fuzz.h"
#include "game/src/flow/flow_manager.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/xml/stream.h"

namespace {

// The parse starts from this fixed element, and the input comes in through its Resource reference.
const char kWrap[] = R"(<ScreenFlow><Resource Path="fuzz.flow"/></ScreenFlow>)";
const char kCamera[] = R"(<Camera><CameraParallel Width="64" Height="48" NearPlane="-10" FarPlane="10"/></Camera>)";
const char kScene[] = R"(<Scene><Node Name="N"/></Scene>)";
// The paths must match names given to Serve, and BackendClass a name registered with the backend
// factory before the flow is set.
const char kScreen[] = R"(<Screen BackendClass="Plain"><Scene><Cameras><Resource Path="c.camera"/></Cameras>)"
                       R"(<Resource Path="s.scene"/></Scene></Screen>)";
const char kLoading[] = R"(<Screen BackendClass="Wait"><Scene><Cameras><Resource Path="c.camera"/></Cameras>)"
                        R"(<Resource Path="s.scene"/></Scene></Screen>)";

using Services = fuzzfiles::ServicesWith<vexo::lib3d::Creator>;

class Plain : public game::ScreenBackend {
public:
    void Update(float) override {}
    void OnActivate() override {}
};

class Wait : public game::LoadingScreenBackend {
public:
    void OnLoadingFinished() override {}
    void SetProgress(float) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    // Must come before the parse, since Files looks names up in what was served last. Both
    // a.screen and b.screen hold the same plain screen; l.screen holds the one with the loading
    // backend.
    fuzzfiles::Serve(data, size, {"fuzz.flow"},
                     {{"wrap", kWrap}, {"c.camera", kCamera}, {"s.scene", kScene}, {"a.screen", kScreen}, {"b.screen", kScreen}, {"l.screen", kLoading}});
    int pending = 0;
    // Reports the count, then lowers it: after pending = 2 successive calls give 2, 1, 0 and stay
    // at 0, so precaching seems to finish. The lambda holds a reference to the local counter.
    game::SetPendingPrecacheSource([&] { return pending > 0 ? pending-- : 0; });
    try {
        game::flow::FlowDefinition definition;
        vexo::xml::Root root(definition, "ScreenFlow");
        vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(vexo::filesystem::String("wrap")));
        if (stream.Parse(root)) {
            game::Root runtime;
            // Both backends are registered before SetFlow, because taking the flow already builds
            // screens that name them.
            runtime.GetBackendFactory().RegisterBackend<Plain>("Plain");
            runtime.GetBackendFactory().RegisterBackend<Wait>("Wait");
            runtime.SetFlow(definition.TakeManager());
            auto& switcher = runtime.GetSwitcher();
            const char* const names[] = {"a", "b", "Play", "Back", "Next", "#Pop", ""};
            int step = 0;
            for (const char* name : names) {
                // The three kinds of exit take turns over the names: "a" exits, "b" pushes, "Play"
                // clears, "Back" exits again, and so on to the empty name, which exits.
                switch (step++ % 3) {
                case 0:
                    switcher.Exit(name);
                    break;
                case 1:
                    switcher.ExitAndPush(name);
                    break;
                default:
                    switcher.ExitAndClear(name);
                    break;
                }
                // Refilled for each name, so every exit meets unfinished precaching anew.
                pending = 2;
                for (int frame = 0; frame < 4; ++frame)
                    runtime.Update(0.1f);
            }
            switcher.Pop();
            switcher.Restart();
            switcher.Start();
            for (int frame = 0; frame < 4; ++frame)
                runtime.Update(0.1f);
        }
    } catch (const vexo::Gluck&) {}
    // Runs after a caught Gluck too. The source refers to this call's pending, so leaving it set
    // would let a later run call through a dangling reference.
    game::SetPendingPrecacheSource(nullptr);
    return 0;
}
