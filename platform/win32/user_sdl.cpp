// The SDL side of the user layer for the other platform layers: the video
// subsystem, and the SDL window behind a window handle.
#include "platform/win32/private/user_sdl.h"

#include <cstdio>
#include <cstdlib>

#include "platform/win32/private/user_state.h"

namespace platform::win32 {

using namespace detail;

bool EnsureVideo()
{
    auto& s = S();
    std::lock_guard<std::recursive_mutex> guard(s.lock);
    if (s.videoTried)
        return s.videoReady;
    s.videoTried = true;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        s.videoReady = true;
    } else if (!std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "no display (%s): running with the offscreen video driver\n", SDL_GetError());
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        s.videoReady = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (s.videoReady) {
        s.videoThread = std::this_thread::get_id();
        s.injectEvent = SDL_RegisterEvents(1);
        if (s.injectEvent == static_cast<std::uint32_t>(-1))
            s.injectEvent = 0;
        ApplyCursor();
    }
    return s.videoReady;
}

SDL_Window* GetSdlWindow(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec && !rec->destroying ? rec->sdl : nullptr;
}

bool WindowHasOpenGl(HWND window)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(window);
    return rec && rec->opengl;
}

HWND FindWindowBySdlId(std::uint32_t id)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    return FindBySdlIdLocked(id);
}

} // namespace platform::win32
