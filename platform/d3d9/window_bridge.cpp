// The window a device presents into, from its handle.
#include "platform/d3d9/private/impl.h"
#include "platform/win32/private/user_sdl.h"

namespace platform::d3d9 {

bool EnsureVideo()
{
    return platform::win32::EnsureVideo();
}

SDL_Window* SdlWindowFromHwnd(HWND window)
{
    if (!window || !platform::win32::WindowHasOpenGl(window))
        return nullptr;
    return platform::win32::GetSdlWindow(window);
}

} // namespace platform::d3d9
