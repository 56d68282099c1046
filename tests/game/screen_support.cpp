// Recording back ends, windows and controls.
#include "screen_support.h"

#include <cstdio>

#include "tests/support/scene_test_support.h"
#include "vexo/lib3d/hard/render_list.h"

namespace screen_test {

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
    if (onRender)
        onRender(hardware, list);
}

void RecordingLoadingBackend::SetProgress(float percent)
{
    char text[32];
    std::snprintf(text, sizeof text, "SetProgress(%g)", percent);
    m_log->push_back(text);
}

RecordingWindow::~RecordingWindow() = default;

void RecordingWindow::Update(float dt)
{
    m_log->push_back(GetName().GetName() + ":Update");
    if (onUpdate) {
        auto run = std::move(onUpdate);
        onUpdate = nullptr;
        run();
    }
    WindowBase::Update(dt);
}

void RecordingControl::TouchBegin(game::input::TouchEvent& event)
{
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
    if (log)
        log->push_back(GetName().GetName() + ":Cancel");
}

void RecordingControl::Set(const std::string& attribute, const std::string& value)
{
    scenetest::NoProvider provider;
    GetLoader({})->OnAttribute(provider, attribute, value);
}

} // namespace screen_test
