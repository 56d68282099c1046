#pragma once
// Back ends, windows and controls that record what happens to them, for the
// screen, window and touch tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/src/controls/control.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/screen_backend.h"
#include "game/src/windows/window_base.h"
#include "tests/support/scene_test_support.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/math/rect.h"

namespace screen_test {

using Vec2 = vexo::math::Vector2<float>;
using Log = std::vector<std::string>;

// The entries joined by blanks; then forgets them.
std::string Take(Log& log);

class RecordingBackend : public game::ScreenBackend {
public:
    explicit RecordingBackend(Log* log) : m_log(log) {}
    ~RecordingBackend() override;

    void Update(float dt) override;
    void Render(vexo::lib3d::hard::Hardware& hardware, vexo::lib3d::hard::RenderList& list) override;
    void OnResume() override { m_log->push_back("OnResume"); }
    void OnPause() override { m_log->push_back("OnPause"); }
    void OnStart() override { m_log->push_back("OnStart"); }
    void OnActivate() override { m_log->push_back("OnActivate"); }
    void OnDeactivate() override { m_log->push_back("OnDeactivate"); }

    // The list handed to Render, and how many entries it had then.
    vexo::lib3d::hard::RenderList* renderedList = nullptr;
    // Called from Render (to add models), when set.
    std::function<void(vexo::lib3d::hard::Hardware&, vexo::lib3d::hard::RenderList&)> onRender;

private:
    Log* m_log;
};

class RecordingLoadingBackend : public game::LoadingScreenBackend {
public:
    explicit RecordingLoadingBackend(Log* log) : m_log(log) {}

    void Update(float) override { m_log->push_back("Update"); }
    void OnActivate() override { m_log->push_back("OnActivate"); }
    void OnLoadingFinished() override { m_log->push_back("OnLoadingFinished"); }
    void SetProgress(float percent) override;

private:
    Log* m_log;
};

class RecordingWindow : public game::windows::WindowBase {
public:
    RecordingWindow(const std::string& name, Log* log) : WindowBase(vexo::Atom(name)), m_log(log) {}
    ~RecordingWindow() override;

    void OnOpen() override { m_log->push_back(GetName().GetName() + ":OnOpen"); }
    void OnClose() override { m_log->push_back(GetName().GetName() + ":OnClose"); }
    void OnAppear() override { m_log->push_back(GetName().GetName() + ":OnAppear"); }
    void Update(float dt) override;

    // Run once at the next update, before the default behaviour.
    std::function<void()> onUpdate;

private:
    Log* m_log;
};

// A node with fixed local bounds.
class BoxNode : public vexo::lib3d::node::Node {
public:
    BoxNode(const std::string& name, Node* parent, const vexo::math::Rect<float>& bounds)
        : Node(vexo::Atom(name), parent), m_bounds(bounds)
    {}
    vexo::math::Rect<float> GetBounds() override { return m_bounds; }

private:
    vexo::math::Rect<float> m_bounds;
};

// Logs "<name>:Begin", ":Move", ":End", ":Cancel"; answers each operation
// with the abort set for it.
class RecordingControl : public game::controls::Control {
public:
    RecordingControl(const vexo::Atom& name, vexo::lib3d::node::Node* node) : Control(name, node) {}

    void Accept(game::controls::ControlVisitor& visitor) override { visitor.Visit(*this); }
    void TouchBegin(game::input::TouchEvent& event) override;
    void TouchMove(game::input::TouchEvent& event) override;
    void TouchEnd(game::input::TouchEvent& event) override;
    void TouchCancel(int touchId) override;

    // A common control attribute, as a controls file would write it.
    void Set(const std::string& attribute, const std::string& value);

    Log* log = nullptr;
    game::input::AbortMode beginAnswer = game::input::DONT_ABORT;
    game::input::AbortMode moveAnswer = game::input::DONT_ABORT;
    game::input::AbortMode endAnswer = game::input::DONT_ABORT;
    game::input::TouchEvent last;
    std::function<void()> onBegin;
};

// The scene service with files in memory, a run-time root whose back-end
// registry holds "Recording" and "Loading" (both logging into `log`), and a
// camera file "default.camera" (200 x 100), "hud.camera" (400 x 300) and
// scenes "a.scene" (node InA), "b.scene" (node InB).
class ScreenFixture {
public:
    ScreenFixture();
    ~ScreenFixture();

    void Add(const std::string& name, const std::string& bytes) { files.Add(name, bytes); }
    // The screen file text read as "test.screen".
    std::unique_ptr<game::BaseScreen> Build(const std::string& text, bool loading = false);
    // The "place: description" of the error building throws, or "".
    std::string BuildError(const std::string& text, bool loading = false);

    scenetest::SceneFiles files;
    Log log;
    std::unique_ptr<game::Root> root;
};

} // namespace screen_test
