// The window a device presents into, from its handle.
#include "platform/d3d9/private/impl.h"
#include "platform/win32/private/user_sdl.h"
#include "platform/win32/private/user_x11.h"

namespace platform::d3d9 {

bool EnsureVideo()
{
    return platform::win32::EnsureVideo();
}

SDL_Window* HoldDeviceWindow(HWND window)
{
    // A null handle gives a null window without asking the window layer, so nothing is held then.
    return window ? platform::win32::HoldSdlWindow(window) : nullptr;
}

void ReleaseDeviceWindow(SDL_Window* window)
{
    platform::win32::ReleaseSdlWindow(window);
}

bool WindowHasSize(SDL_Window* window, int width, int height)
{
    unsigned shownWidth = 0, shownHeight = 0;
    // A size that cannot be read counts as a match, so a caller sees false only for a known
    // difference: 800x600 shown against 800x601 asked for.
    if (!platform::win32::detail::GeometryAsLibrariesSeeIt(window, shownWidth, shownHeight))
        return true;
    return static_cast<int>(shownWidth) == width && static_cast<int>(shownHeight) == height;
}

unsigned long WindowContentsLost()
{
    return platform::win32::WindowContentsLostCount();
}

} // namespace platform::d3d9
