// Arbitrary bytes as a screen file with a camera file and a window's
// controls file of its own: the input is split at each "\n--\n" into
// "fuzz.screen", "fuzz.camera" and "fuzz.controls" (missing parts are
// missing files). Fixed files: "default.camera", "a.scene", "w.controls".
// What builds is activated, updated past its input delay, touched, and has
// the windows "W" and "V" opened (modal and not), updated and closed; a
// second screen is built as a loading screen. Errors end in vexo::Gluck;
// nothing else may escape, crash or hang.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/src/input/touch_dispatcher.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "vexo/gluck.h"
#include "vexo/input/events.h"
#include "vexo/lib3d/creator.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

std::vector<std::string> g_parts;

const char kCamera[] =
    "<Camera><CameraParallel Width=\"200\" Height=\"100\" NearPlane=\"-1\" FarPlane=\"1\"/></Camera>";
const char kScene[] = "<Scene><Node Name=\"InA\"/><Node Name=\"Other\"/></Scene>";
const char kControls[] = "<Controls><Button Name=\"b\" Node=\"InA\" MinSize=\"50 50\"/></Controls>";

class Files : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        static const char* const kParts[] = {"fuzz.screen", "fuzz.camera", "fuzz.controls"};
        for (std::size_t i = 0; i < 3; ++i)
            if (name.str() == kParts[i])
                return i < g_parts.size() ? Text(g_parts[i]) : nullptr;
        if (name.str() == "default.camera")
            return Text(kCamera);
        if (name.str() == "a.scene")
            return Text(kScene);
        if (name.str() == "w.controls")
            return Text(kControls);
        return nullptr;
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }

private:
    static std::unique_ptr<vexo::resource::Resource> Text(const std::string& text)
    {
        return std::make_unique<vexo::resource::Memory>(std::vector<std::uint8_t>(text.begin(), text.end()));
    }
};

struct Services : vexo::lib3d::Creator {
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<Files>(); }) {}
};

class Window : public game::windows::WindowBase {
public:
    using WindowBase::WindowBase;
    void OnOpen() override {}
    void OnClose() override {}
};

void Touch(game::BaseScreen& screen, int phase, float x, float y, int id)
{
    vexo::input::TouchEvent event;
    event.phase = phase;
    event.x = x;
    event.y = y;
    event.id = id;
    screen.GetTouchDispatcher().OnTouchEvent(event);
}

void Play(game::Root& root)
{
    auto screen = game::ScreenReferenceDefinition::CreateScreen(root, "fuzz.screen", false);
    screen->Activate();
    for (int i = 0; i < 4; ++i)
        screen->Update(0.1f);
    Touch(*screen, vexo::input::TouchEvent::Began, 0.0f, 0.0f, 0);
    std::shared_ptr<Window> windows[] = {std::make_shared<Window>(vexo::Atom("W")),
                                         std::make_shared<Window>(vexo::Atom("V"))};
    for (std::size_t i = 0; i < 2; ++i) {
        try {
            screen->ShowWindow(windows[i], i == 0);
        } catch (const vexo::Gluck&) {}
    }
    Touch(*screen, vexo::input::TouchEvent::Moved, 0.1f, 0.1f, 0);
    Touch(*screen, vexo::input::TouchEvent::Began, 0.0f, 0.0f, 1);
    screen->Update(0.1f);
    if (game::WindowManager* manager = screen->GetWindowManager())
        manager->Remove(windows[0].get());
    Touch(*screen, vexo::input::TouchEvent::Ended, 0.1f, 0.1f, 0);
    screen->Update(0.1f);
    screen->Deactivate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services* services = new Services; // kept for the whole run
    (void)services;
    const std::string input(reinterpret_cast<const char*>(data), size);
    g_parts.clear();
    std::size_t start = 0;
    while (g_parts.size() < 2) {
        const std::size_t cut = input.find("\n--\n", start);
        if (cut == std::string::npos)
            break;
        g_parts.push_back(input.substr(start, cut - start));
        start = cut + 4;
    }
    g_parts.push_back(input.substr(start));

    game::Root root;
    root.GetBackendFactory().RegisterBackend("Plain", [] { return static_cast<game::ScreenBackend*>(nullptr); });
    try {
        Play(root);
    } catch (const vexo::Gluck&) {}
    try {
        auto loading = game::ScreenReferenceDefinition::CreateScreen(root, "fuzz.screen", true);
        if (auto* screen = dynamic_cast<game::LoadingScreen*>(loading.get())) {
            screen->Prepare(nullptr);
            screen->StartLoading();
            screen->Update(0.1f);
            screen->FinishLoading();
        }
    } catch (const vexo::Gluck&) {}
    return 0;
}
