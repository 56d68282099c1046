#pragma once
// The game file, read into a definition that start-up turns into the
// run-time root:
//
//   <Game FontScaling="1.5">
//     <Window Width="1024" Height="768"/>
//     <ScreenFlow><Resource Path="screens/main.flow"/></ScreenFlow>
//     <Strings><Resource Path="text/en.strings"/></Strings>
//     <Cursor><Resource Path="cursor/arrow"/></Cursor>
//     <Debug Activate="false"><Resource Path="debug/overlay.scene"/></Debug>
//   </Game>
//
// Names are compared exactly; any other attribute, element or CDATA fails
// the load. "Window" needs both sizes non-zero; without it the size stays
// 0 x 0. Each "ScreenFlow" "Resource" replaces the flow read before; a
// second "Strings" element adds its files to the one text service; of
// several "Cursor" or "Debug" resources the last wins. "Debug" counts only
// when the whole element was read.
//
// The game registers its back-end classes in the definition before its game
// file is read. Errors:
//   "game::GameDefinition::OnNode": "Screen node in game properties should
//       specify both width and height"
//   "game::GameDefinition::CreateRoot": "Game file has no ScreenFlow element",
//       "Failed to load" / "Parse failed" (the debug scene)
#include <map>
#include <memory>
#include <string>

#include "game/src/flow/flow_manager.h"
#include "game/src/screen_backend.h"
#include "game/src/service.h"
#include "vexo/filesystem/string.h"
#include "vexo/xml/object.h"

namespace vexo::lib3d::node {
class Root;
}

namespace game {

class GameApplication;
class Root;
class TextServiceImpl;

namespace controls {
class ControlFactory;
}

class GameDefinition : public vexo::xml::ObjectANSI {
public:
    GameDefinition();
    ~GameDefinition() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    // Builds the run-time root (the caller owns it): the pending services,
    // the registries, then the flow (which builds the always-loaded loading
    // screens and the start screen), then the font scaling, then the debug
    // overlay. The application may be null (tools and tests).
    std::unique_ptr<Root> CreateRoot(GameApplication* application);

    unsigned GetWindowWidth() const { return m_width; }
    unsigned GetWindowHeight() const { return m_height; }
    const vexo::filesystem::String& GetCursorPath() const { return m_cursor; }
    const vexo::filesystem::String& GetDebugPath() const { return m_debugPath; }
    bool IsDebug() const { return m_debug; }
    float GetFontScaling() const { return m_fontScaling; }
    flow::Manager* GetFlow() const { return m_flow.get(); }
    TextServiceImpl* GetTextService() const;

    ScreenBackendFactory& GetBackendFactory() { return m_backends; }
    flow::SelectorFactory& GetSelectors() { return m_selectors; }
    controls::ControlFactory& GetControlFactory() { return *m_controls; }
    vexo::lib3d::node::Root& GetDebugRoot() { return *m_debugRoot; }

private:
    unsigned m_width = 0;
    unsigned m_height = 0;
    std::unique_ptr<flow::Manager> m_flow;
    std::unique_ptr<controls::ControlFactory> m_controls;
    vexo::filesystem::String m_cursor;
    vexo::filesystem::String m_debugPath;
    ScreenBackendFactory m_backends;
    flow::SelectorFactory m_selectors;
    std::map<int, std::unique_ptr<ServiceBase>> m_services;
    bool m_debug = false;
    std::unique_ptr<vexo::lib3d::node::Root> m_debugRoot;
    float m_fontScaling = 1.0f;
};

} // namespace game
