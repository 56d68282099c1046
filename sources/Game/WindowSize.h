#pragma once
// The size of the game's window, shared by the entry point, which sizes the
// window at the start (GameEntry.h, PrepareWindow), and the application,
// which gives the settings dialog the size of the window mode
// (TibboLumoApplication::window_mode_size).
#include <cstdint>
#include <functional>

namespace vexo {
class Window;
}

namespace game_entry {

struct WindowSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// A window of the design size is kept this far (pixels) inside the desktop
// on each side.
constexpr std::int32_t kDesktopMargin = 100;

// The size the window is asked for: the game file's size as it stands, unless
// both sides are 0; then the design camera size (asked for only then, each
// side truncated to an integer) fitted to the desktop less kDesktopMargin
// pixels each way, the width first, in 32-bit integer arithmetic.
WindowSize ChooseWindowSize(std::int32_t gameWidth, std::int32_t gameHeight,
                            const std::function<void(float& width, float& height)>& designSize,
                            std::int32_t desktopRight, std::int32_t desktopBottom);
// ChooseWindowSize over a game file's window size, the design camera size of
// the sizes file (SizeManager) and the desktop as it is now.
WindowSize DesktopWindowSize(std::int32_t gameWidth, std::int32_t gameHeight);
// The client size the window takes in window mode for a game file's window
// size: DesktopWindowSize, fitted as the window fits a size it is given
// (vexo::Window::FitClientSize).
WindowSize WindowModeSize(vexo::Window& window, std::int32_t gameWidth, std::int32_t gameHeight);

} // namespace game_entry
