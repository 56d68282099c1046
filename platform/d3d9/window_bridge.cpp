// The window a device presents into, from its handle.
#include "platform/d3d9/private/impl.h"
#include "platform/win32/private/user_sdl.h"

namespace platform::d3d9 {

bool EnsureVideo()
{
    return platform::win32::EnsureVideo();
}

SDL_Window* HoldDeviceWindow(HWND window)
{
    return window ? platform::win32::HoldSdlWindow(window) : nullptr;
}

void ReleaseDeviceWindow(SDL_Window* window)
{
    platform::win32::ReleaseSdlWindow(window);
}

unsigned long WindowContentsLost()
{
    return platform::win32::WindowContentsLostCount();
}

} // namespace platform::d3d9
