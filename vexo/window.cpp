#include "vexo/window.h"

#include <algorithm>

#include "vexo/gluck.h"

namespace vexo {

namespace {

constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
// Caption, system menu and minimise box: no sizing frame, no maximise box.
constexpr DWORD kFixedStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

void DesktopSize(int& width, int& height)
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    width = desktop.right - desktop.left;
    height = desktop.bottom - desktop.top;
}

// How many pixels a client area may differ from the picture's shape, each
// way, and still show the picture whole: a window sized for the picture and
// shrunk to fit the desktop rounds its sides.
constexpr int kShapeSlack = 2;

} // namespace

RECT FitPicture(int clientWidth, int clientHeight, int shapeWidth, int shapeHeight)
{
    RECT whole{0, 0, std::max(0, clientWidth), std::max(0, clientHeight)};
    if (shapeWidth <= 0 || shapeHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return whole;
    // The side that fits takes the whole client length; the other is
    // rounded to the nearest pixel. Products of pixel sizes stay far below
    // 2^63.
    const long long w = clientWidth, h = clientHeight, sw = shapeWidth, sh = shapeHeight;
    long long width = w, height = h;
    if (w * sh > h * sw)
        width = (h * sw * 2 + sh) / (sh * 2);
    else
        height = (w * sh * 2 + sw) / (sw * 2);
    if (w - width <= kShapeSlack && h - height <= kShapeSlack)
        return whole;
    RECT picture;
    picture.left = static_cast<LONG>((w - width) / 2);
    picture.top = static_cast<LONG>((h - height) / 2);
    picture.right = picture.left + static_cast<LONG>(width);
    picture.bottom = picture.top + static_cast<LONG>(height);
    return picture;
}

// ---------------------------------------------------------------------------
// Window

Window::Window(HINSTANCE instance_, HWND window_) : instance(instance_), window(window_) {}

void Window::FitClientSize(int& width, int& height) const
{
    int desktopWidth, desktopHeight;
    DesktopSize(desktopWidth, desktopHeight);
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    // The window's frame (a desktop's window manager draws one around a
    // window with a caption) must fit the desktop too, or the bottom of the
    // picture hangs below the screen: the room for the client area is the
    // desktop less the frame.
    const int frameWidth = (outer.right - outer.left) - (client.right - client.left);
    const int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    const int roomWidth = desktopWidth - frameWidth;
    const int roomHeight = desktopHeight - frameHeight;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    if (width > roomWidth) {
        width = roomWidth - 100;
        height = static_cast<int>(static_cast<float>(width) / aspect);
    }
    if (height > roomHeight) {
        height = roomHeight - 100;
        width = static_cast<int>(static_cast<float>(height) * aspect);
    }
}

void Window::SetClientSize(int width, int height)
{
    clientWidth = width;
    clientHeight = height;
    RECT outer{}, client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int frameWidth = (outer.right - outer.left) - (client.right - client.left);
    const int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    FitClientSize(width, height);
    outerWidth = frameWidth + width;
    outerHeight = frameHeight + height;
    MoveWindow(window, outer.left, outer.top, outerWidth, outerHeight, TRUE);
}

void Window::SetPictureShape(int width, int height)
{
    pictureWidth = std::max(0, width);
    pictureHeight = std::max(0, height);
}

RECT Window::GetPictureRect() const
{
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    return FitPicture(client.right - client.left, client.bottom - client.top, pictureWidth, pictureHeight);
}

void Window::Center()
{
    if (fullscreen)
        return;
    if (outerWidth < 0 || outerHeight < 0) {
        // Never sized: keep the size the window has.
        RECT outer{};
        GetWindowRect(window, &outer);
        outerWidth = outer.right - outer.left;
        outerHeight = outer.bottom - outer.top;
    }
    int desktopWidth, desktopHeight;
    DesktopSize(desktopWidth, desktopHeight);
    MoveWindow(window, desktopWidth / 2 - outerWidth / 2, desktopHeight / 2 - outerHeight / 2, outerWidth,
               outerHeight, TRUE);
}

void Window::GoFullscreen()
{
    if (fullscreen)
        return;
    fullscreen = true;
    savedStyle = GetWindowLongA(window, GWL_STYLE);
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOPMOST));
    ShowWindow(window, SW_SHOW);
    int desktopWidth, desktopHeight;
    DesktopSize(desktopWidth, desktopHeight);
    MoveWindow(window, 0, 0, desktopWidth, desktopHeight, TRUE);
}

void Window::ToggleFullscreen()
{
    if (!fullscreen) {
        GoFullscreen();
        return;
    }
    fullscreen = false;
    SetWindowLongA(window, GWL_STYLE, savedStyle);
    SetWindowLongA(window, GWL_EXSTYLE, 0);
    ShowWindow(window, SW_SHOWDEFAULT);
    Center();
}

// ---------------------------------------------------------------------------
// WindowCreator

WindowCreator::WindowCreator(int width, int height, bool windowed, HICON icon)
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = 0; // no double-click messages
    windowClass.lpfnWndProc = &WindowCreator::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    // A later creator finds the class registered already, with this same procedure.
    RegisterClassA(&windowClass);

    HWND window = CreateWindowExA(0, kClassName, kInitialTitle, windowed ? kWindowedStyle : kFixedStyle, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
    if (!window)
        throw Gluck("vexo::WindowCreator::WindowCreator", "Could not create main window");
    m_window = std::make_unique<Window>(instance, window);
    // The size message of this first sizing reaches only the default procedure.
    m_window->SetClientSize(width, height);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WindowCreator::~WindowCreator()
{
    HWND window = m_window->window;
    if (IsWindow(window)) {
        // The window's last messages go to the default procedure only: the
        // hooks belong to objects that are being torn down.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    m_hooks.clear();
    m_window.reset();
}

void WindowCreator::AddHook(WindowHook hook)
{
    VEXO_ASSERT(hook);
    m_hooks.push_back(std::move(hook));
}

LRESULT WindowCreator::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* creator = reinterpret_cast<WindowCreator*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!creator)
        return DefWindowProcA(window, message, wParam, lParam);
    // By index, on a copy: a hook may add hooks while it runs.
    for (std::size_t i = 0; i < creator->m_hooks.size(); ++i) {
        WindowHook hook = creator->m_hooks[i];
        if (const LRESULT result = hook(window, message, wParam, lParam))
            return result;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace vexo
