// The size of the game's window: the game file's, else the design size fitted
// to the desktop.
#include "sources/Game/WindowSize.h"

#include "platform/win32/user.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/window.h"

namespace game_entry {

WindowSize ChooseWindowSize(std::int32_t gameWidth, std::int32_t gameHeight,
                            const std::function<void(float& width, float& height)>& designSize,
                            std::int32_t desktopRight, std::int32_t desktopBottom)
{
    if (gameWidth != 0 || gameHeight != 0)
        return {gameWidth, gameHeight};
    float cameraWidth = 0.0f;
    float cameraHeight = 0.0f;
    designSize(cameraWidth, cameraHeight);
    std::int32_t width = static_cast<std::int32_t>(cameraWidth);
    std::int32_t height = static_cast<std::int32_t>(cameraHeight);
    // Integer products of pixel sizes stay far below 2^31. A zero side
    // cannot be scaled (the window keeps its own limit then).
    const std::int32_t right = desktopRight - kDesktopMargin;
    const std::int32_t bottom = desktopBottom - kDesktopMargin;
    if (width > right && width != 0) {
        height = right * height / width;
        width = right;
    }
    if (height > bottom && height != 0) {
        width = bottom * width / height;
        height = bottom;
    }
    return {width, height};
}

WindowSize DesktopWindowSize(std::int32_t gameWidth, std::int32_t gameHeight)
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    return ChooseWindowSize(
        gameWidth, gameHeight,
        [](float& width, float& height) {
            const SizeManager& sizes = SizeManager::Instance();
            width = sizes.cameraWidth;
            height = sizes.cameraHeight;
        },
        desktop.right, desktop.bottom);
}

WindowSize WindowModeSize(vexo::Window& window, std::int32_t gameWidth, std::int32_t gameHeight)
{
    const WindowSize size = DesktopWindowSize(gameWidth, gameHeight);
    int width = size.width;
    int height = size.height;
    window.FitClientSize(width, height);
    return {width, height};
}

} // namespace game_entry
