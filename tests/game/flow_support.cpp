// The flow fixture: screen files, named back ends, flow files in memory.
#include "flow_support.h"

#include <cstdio>

#include "game/src/flow/flow_manager.h"
#include "game/src/private/xml_file.h"
#include "game/src/root.h"
#include "vexo/gluck.h"

namespace flow_test {

namespace {

// Supplies the flow tests with a root whose screen and flow files live in memory. The constructor
// registers the logging back ends and then adds one screen file for each, all sharing this scene
// text. Start and FlowError both read a flow through a wrapping game file, but only Start hands
// the result to the root, so errors that arise when a flow starts do not show in FlowError.
const std::string kScene =
    R"(<Scene><Cameras><Resource Path="default.camera"/></Cameras><Resource Path="a.scene"/></Scene>)";

std::unique_ptr<game::flow::Manager> ReadFlow(const std::string& path)
{
    game::flow::FlowDefinition definition;
    if (!game::detail::ParseFile(vexo::filesystem::String(path), definition, "ScreenFlow"))
        throw vexo::Gluck("test", "ScreenFlow element refused");
    return definition.TakeManager();
}

} // namespace

void NamedLoadingBackend::SetProgress(float percent)
{
    char text[48];
    // %g drops trailing zeros, so 50.0f is logged as "SetProgress 50".
    std::snprintf(text, sizeof text, "SetProgress %g", percent);
    Add(text);
}

FlowFixture::FlowFixture()
{
    RegisterBackends(root->GetBackendFactory());
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        const std::string backend = name;
        std::string file = backend;
        // Turns the class letter into the file's: "A" gives "a.screen".
        file[0] = static_cast<char>(file[0] - 'A' + 'a');
        Add(file + ".screen", "<Screen BackendClass=\"" + backend + "\">" + kScene + "</Screen>");
    }
    for (const char* name : {"LA", "LB"}) {
        const std::string backend = name;
        const std::string file = backend == "LA" ? "la.screen" : "lb.screen";
        Add(file, "<Screen BackendClass=\"" + backend + "\">" + kScene + "</Screen>");
    }
}

void FlowFixture::RegisterBackends(game::ScreenBackendFactory& factory)
{
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        const std::string backend = name;
        // The name is captured by value because the factory calls this after the loop's string is
        // gone.
        factory.RegisterBackend(backend, [this, backend] { return new NamedBackend(backend, &log); });
    }
    for (const char* name : {"LA", "LB"}) {
        const std::string backend = name;
        factory.RegisterBackend(backend, [this, backend] { return new NamedLoadingBackend(backend, &log); });
    }
}

FlowFixture::~FlowFixture()
{
    // The root is a base class member and would otherwise outlive this class's rendering member,
    // which is destroyed before the bases.
    root.reset();
}

void FlowFixture::Start(const std::string& flowText)
{
    Add("test.flow", flowText);
    Add("wrap.game", R"(<ScreenFlow><Resource Path="test.flow"/></ScreenFlow>)");
    root->SetFlow(ReadFlow("wrap.game"));
}

std::string FlowFixture::FlowError(const std::string& flowText)
{
    Add("test.flow", flowText);
    Add("wrap.game", R"(<ScreenFlow><Resource Path="test.flow"/></ScreenFlow>)");
    try {
        ReadFlow("wrap.game");
    } catch (const vexo::GluckBadResource& error) {
        // The resource in parentheses is what puts " (test.flow)" at the end of the texts the
        // tests expect.
        return error.place + ": " + error.description + " (" + error.resource.str() + ")";
    } catch (const vexo::Gluck& error) {
        return error.place + ": " + error.description;
    }
    return "";
}

bool FlowFixture::Frame(float dt)
{
    root->Update(dt);
    return root->Render(rendering.hardware);
}

} // namespace flow_test
