// Recording back ends, windows and controls.
#include "screen_support.h"

#include <cstdio>

#include "tests/support/scene_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_list.h"

namespace screen_test {

// Empties the log as it reads, so each call returns just the entries since the last one: "OnStart"
// and "Update" give "OnStart Update", and a second call gives "".
std::string Take(Log& log)
{
    std::string joined;
    for (const std::string& entry : log)
        joined += (joined.empty() ? "" : " ") + entry;
    log.clear();
    return joined;
}

RecordingBackend::~RecordingBackend() = default;

void RecordingBackend::Update(float)
{
    m_log->push_back("Update");
}

void RecordingBackend::Render(vexo::lib3d::hard::Hardware& hardware, vexo::lib3d::hard::RenderList& list)
{
    m_log->push_back("Render");
    renderedList = &list;
    // Runs after the entry is logged, so what the hook logs follows "Render".
    if (onRender)
        onRender(hardware, list);
}

void RecordingLoadingBackend::SetProgress(float percent)
{
    char text[32];
    // The longest "%g" text of a finite float, such as -1.17549e-38, has 12 characters; with the
    // 13 around it and the end mark that is 26 of 32.
    std::snprintf(text, sizeof text, "SetProgress(%g)", percent);
    m_log->push_back(text);
}

RecordingWindow::~RecordingWindow() = default;

void RecordingWindow::Update(float dt)
{
    // Logged before the base class runs, so "Update" precedes "OnAppear" when the window appears
    // in this call.
    m_log->push_back(GetName().GetName() + ":Update");
    if (onUpdate) {
        // The hook runs once. It is moved out and cleared first, so that it can set a new onUpdate
        // for the next call while it runs.
        auto run = std::move(onUpdate);
        onUpdate = nullptr;
        run();
    }
    WindowBase::Update(dt);
}

void RecordingControl::TouchBegin(game::input::TouchEvent& event)
{
    // Copied before the answer is written, so last shows abort as it came in.
    last = event;
    if (log)
        log->push_back(GetName().GetName() + ":Begin");
    event.abort = beginAnswer;
    if (onBegin)
        onBegin();
}

void RecordingControl::TouchMove(game::input::TouchEvent& event)
{
    last = event;
    if (log)
        log->push_back(GetName().GetName() + ":Move");
    event.abort = moveAnswer;
}

void RecordingControl::TouchEnd(game::input::TouchEvent& event)
{
    last = event;
    if (log)
        log->push_back(GetName().GetName() + ":End");
    event.abort = endAnswer;
}

void RecordingControl::TouchCancel(int)
{
    // No event comes with a cancel, so last keeps the previous touch.
    if (log)
        log->push_back(GetName().GetName() + ":Cancel");
}

void RecordingControl::Set(const std::string& attribute, const std::string& value)
{
    // Feeds the attribute through the control's own loader, as a screen file would.
    scenetest::NoProvider provider;
    GetLoader({})->OnAttribute(provider, attribute, value);
}

ScreenFixture::ScreenFixture() : root(std::make_unique<game::Root>())
{
    // The creators hold this fixture's address and write to its log.
    root->GetBackendFactory().RegisterBackend("Recording", [this] { return new RecordingBackend(&log); });
    root->GetBackendFactory().RegisterBackend("Loading", [this] { return new RecordingLoadingBackend(&log); });
    Add("default.camera",
        R"(<Camera><CameraParallel Width="200" Height="100" NearPlane="-10" FarPlane="10"/></Camera>)");
    Add("hud.camera", R"(<Camera><CameraParallel Width="400" Height="300" NearPlane="-10" FarPlane="10"/></Camera>)");
    Add("a.scene", R"(<Scene><Node Name="InA"/></Scene>)");
    Add("b.scene", R"(<Scene><Node Name="InB"/></Scene>)");
}

ScreenFixture::~ScreenFixture()
{
    // The root goes before any other member, including the log its creators refer to.
    root.reset();
}

std::unique_ptr<game::BaseScreen> ScreenFixture::Build(const std::string& text, bool loading)
{
    // The fixed name is what error texts such as "test.screen:1" contain.
    Add("test.screen", text);
    return game::ScreenReferenceDefinition::CreateScreen(*root, "test.screen", loading);
}

std::string ScreenFixture::BuildError(const std::string& text, bool loading)
{
    // Only a Gluck becomes text; any other exception reaches the test. A screen that does get
    // built is destroyed at once.
    try {
        Build(text, loading);
    } catch (const vexo::Gluck& error) {
        return error.place + ": " + error.description;
    }
    return "";
}

} // namespace screen_test
