#pragma once
// A windowed application for tests: records its frames and stops itself.
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "vexo/application.h"

namespace vexo_test {

inline vexo::ApplicationWindowed::Parameters TestParameters(const std::string& caption = "Test Caption")
{
    vexo::ApplicationWindowed::Parameters parameters;
    parameters.caption = caption;
    parameters.applicationName = "tests";
    parameters.width = 512;
    parameters.height = 384;
    parameters.windowed = true;
    return parameters;
}

class TestApplication : public vexo::ApplicationWindowed {
public:
    explicit TestApplication(Parameters parameters = TestParameters()) : ApplicationWindowed(std::move(parameters))
    {
        // Only injected input, and no message box that waits for a person.
        platform::win32_test::SetRealInputEnabled(false);
        platform::win32_test::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
    }

    bool Update(float dt) override
    {
        ++frames;
        log.push_back("U");
        dts.push_back(dt);
        bool go = frames < 10000; // a test that goes wrong still ends
        if (onUpdate && !onUpdate(frames))
            go = false;
        return ApplicationWindowed::Update(dt) && go;
    }

    void Render() override
    {
        ++renders;
        log.push_back("R");
    }

    HWND Handle() { return GetWindowCreator().GetHandle(); }

    std::function<bool(int frame)> onUpdate;
    std::vector<std::string> log;
    // The frame time each update was given.
    std::vector<float> dts;
    int frames = 0;
    int renders = 0;
};

} // namespace vexo_test
