// Arbitrary bytes as a game file ("fuzz.game") with small fixed flow,
// strings, screen and debug scene files beside it; a game file that loads
// builds its run-time root, which runs a few frames and raises an exit.
// Errors end in vexo::Gluck; nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "game/src/game_definition.h"
#include "game/src/root.h"
#include "game/src/services/screen_switcher.h"
#include "vexo/font/true_type.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

const char kFlow[] = R"(<Flow Start="a"><Entry Name="a"><Screen><Resource Path="a.screen"/></Screen>)"
                     R"(<Exit Name="next" Entry="a"/></Entry></Flow>)";
const char kStrings[] =
    R"(<Chapter Name="default"><Section Name="default"><Phrase Name="Ok" Value="OK"/></Section></Chapter>)";
const char kCamera[] = R"(<Camera><CameraParallel Width="64" Height="48" NearPlane="-10" FarPlane="10"/></Camera>)";
const char kScene[] = R"(<Scene><Node Name="N"/></Scene>)";
const char kScreen[] = R"(<Screen BackendClass="Plain"><Scene><Cameras><Resource Path="c.camera"/></Cameras>)"
                       R"(<Resource Path="s.scene"/></Scene></Screen>)";

class Files : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        const std::string& n = name.str();
        if (n == "fuzz.game")
            return std::make_unique<vexo::resource::Memory>(g_data, g_size);
        const char* text = n == "a.flow"                          ? kFlow
                           : n == "en.strings"                    ? kStrings
                           : n == "c.camera"                      ? kCamera
                           : n == "s.scene" || n == "debug.scene" ? kScene
                           : n == "a.screen"                      ? kScreen
                                                                  : nullptr;
        if (!text)
            return nullptr;
        return std::make_unique<vexo::resource::Memory>(text, std::char_traits<char>::length(text));
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

struct Services : vexo::lib3d::Creator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<Files>(); }) {}
};

class Plain : public game::ScreenBackend {
public:
    void Update(float) override {}
    void OnActivate() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    g_data = data;
    g_size = size;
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
