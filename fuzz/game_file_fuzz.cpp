// Arbitrary bytes as a game file ("fuzz.game") with small fixed flow,
// strings, screen and debug scene files beside it; a game file that loads
// builds its run-time root, which runs a few frames and raises an exit.
// Errors end in vexo::Gluck; nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "data_files_fuzz.h"
#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "game/src/services/screen_switcher.h"
#include "vexo/font/true_type.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/xml/stream.h"

namespace {

const char kFlow[] = R"(<Flow Start="a"><Entry Name="a"><Screen><Resource Path="a.screen"/></Screen>)"
                     R"(<Exit Name="next" Entry="a"/></Entry></Flow>)";
const char kStrings[] =
    R"(<Chapter Name="default"><Section Name="default"><Phrase Name="Ok" Value="OK"/></Section></Chapter>)";
const char kCamera[] = R"(<Camera><CameraParallel Width="64" Height="48" NearPlane="-10" FarPlane="10"/></Camera>)";
const char kScene[] = R"(<Scene><Node Name="N"/></Scene>)";
const char kScreen[] = R"(<Screen BackendClass="Plain"><Scene><Cameras><Resource Path="c.camera"/></Cameras>)"
                       R"(<Resource Path="s.scene"/></Scene></Screen>)";

using Services = fuzzfiles::ServicesWith<vexo::lib3d::Creator>;

class Plain : public game::ScreenBackend {
public:
    void Update(float) override {}
    void OnActivate() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    fuzzfiles::Serve(data, size, {"fuzz.game"},
                     {{"a.flow", kFlow}, {"en.strings", kStrings}, {"c.camera", kCamera}, {"s.scene", kScene}, {"debug.scene", kScene}, {"a.screen", kScreen}});
    try {
        game::GameDefinition definition;
        definition.GetBackendFactory().RegisterBackend<Plain>("Plain");
        vexo::xml::Root root(definition, "Game");
        vexo::xml::StreamResource stream(
            vexo::resource::Manager::CreateResource(vexo::filesystem::String("fuzz.game")));
        if (stream.Parse(root)) {
            auto runtime = definition.CreateRoot(nullptr);
            for (int frame = 0; frame < 3; ++frame)
                runtime->Update(0.1f);
            runtime->GetSwitcher().Exit("next");
            runtime->Update(0.1f);
        }
    } catch (const vexo::Gluck&) {}
    vexo::font::TrueType::setSizeScale(1.0f);
    return 0;
}
