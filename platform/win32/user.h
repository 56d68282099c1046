#pragma once
// The subset of the Windows user interface the engine is written against:
// window classes and windows, the message queue with its window procedures,
// window placement and styles, the cursor, key state and message boxes,
// implemented over SDL2.
//
// Model of this implementation:
// - One message queue per process, served on the thread that creates the
//   windows (the main thread). PostMessageA may be called from any thread.
// - SDL events become Win32 messages when the queue is read (PeekMessageA,
//   GetMessageA): mouse moves and buttons, keys with virtual-key codes,
//   characters as Unicode code points, size, activation and close. Mouse
//   positions are kept inside the client area, as Windows reports them.
// - A window's frame has no thickness here: the window rectangle is the
//   client area in desktop coordinates (the window manager draws its
//   decorations outside it).
// - Windows are shown on the display SDL finds (an X server, Xvfb for the
//   tests). Without one no window can be made (GetSystemMetrics(SM_CMONITORS)
//   answers 0), unless SDL_VIDEODRIVER names a driver explicitly: tests and
//   tools that run without an X server choose SDL's "offscreen" driver so.
// - Narrow texts are UTF-8; wide texts hold one Unicode code point per
//   wchar_t.
// - Modal dialogs (DialogBoxParamA, DialogBoxIndirectParamA) are windows of
//   their own whose controls are child windows: GetDlgItem gives a control's
//   handle, and the window functions (text, ShowWindow, EnableWindow,
//   SendMessageA, rectangles) work on it. Keyboard focus exists inside
//   dialogs only. Dialogs run on the thread that creates the windows.
#include <cstdint>

#include "platform/win32/kernel.h"

struct HWND__;
using HWND = HWND__*;
struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = void*;
using HINSTANCE = HMODULE;
using HMENU = void*;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ATOM = WORD;
using LPCSTR = const char*;
using INT_PTR = std::intptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
// A dialog procedure answers TRUE for a message it handled.
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// The fixed head of an in-memory dialog template (DLGTEMPLATE); an extended
// template (DLGTEMPLATEEX) starts with the words 1, 0xFFFF instead. Only its
// address is handed over: the rest follows in memory.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    std::int16_t x;
    std::int16_t y;
    std::int16_t cx;
    std::int16_t cy;
};
#pragma pack(pop)
using LPCDLGTEMPLATEA = const DLGTEMPLATE*;

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(unsigned low, unsigned high)
{
    return static_cast<WPARAM>(static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
constexpr LPARAM MAKELPARAM(unsigned low, unsigned high)
{
    return static_cast<LPARAM>(static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
// The session ends (here: the display went away): wParam TRUE, lParam
// ENDSESSION_CRITICAL. The process ends when the window procedures have
// answered; whatever must be kept is saved while handling it.
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr LPARAM ENDSESSION_CRITICAL = 0x40000000;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE kinds, WM_ACTIVATE states, hit-test codes, mouse-key flags.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;
constexpr WORD HTCLIENT = 1;
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// PeekMessage.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// MsgWaitForMultipleObjects' wake mask: any message or input.
constexpr DWORD QS_ALLINPUT = 0x04FF;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;

// Dialog styles: DS_SETFONT says a template carries a font; DS_CENTER centres
// the dialog on the screen, as Windows centres it on the monitor (else it
// stands at its x, y from the owner's client origin, in dialog units).
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_SHELLFONT = 0x0048;

// Control styles: static texts, buttons and check boxes, combo boxes, edits.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;

// Window long slots.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_USERDATA = -21;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

// Cursors and stock objects.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
constexpr int BLACK_BRUSH = 4;

// Message boxes.
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
// Dialog and message-box results (and the ids of the OK and Cancel buttons).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Virtual-key codes (letters and digits are their upper-case ASCII codes).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;
constexpr int VK_OEM_PLUS = 0xBB;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_MINUS = 0xBD;
constexpr int VK_OEM_PERIOD = 0xBE;
constexpr int VK_OEM_2 = 0xBF;
constexpr int VK_OEM_3 = 0xC0;
constexpr int VK_OEM_4 = 0xDB;
constexpr int VK_OEM_5 = 0xDC;
constexpr int VK_OEM_6 = 0xDD;
constexpr int VK_OEM_7 = 0xDE;

// Control messages and notifications (the notification code is the high
// word of WM_COMMAND's wParam, the control id the low word, the control's
// window the lParam). List indices count from 0; CB_ERR is "none".
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WORD BN_CLICKED = 0;

constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;

// EM_LIMITTEXT (also EM_SETLIMITTEXT): at most wParam UTF-16 units may be
// typed or pasted (0: no limit); the initial limit is 32767. Texts set by the
// program are not cut.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_MAXTEXT = 0x0501;

// The running program's module (name null); other names give null.
HMODULE GetModuleHandleA(LPCSTR name);

// Window classes. RegisterClassA gives 0 when the name is taken.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// Windows. The window is created hidden (shown by ShowWindow or WS_VISIBLE)
// and able to carry an OpenGL context; the size is taken as the client size.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY, then removes the window.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
// A top-level window the desktop minimised, or that the display stopped
// showing (unmapped by another client, as a desktop does when it minimises
// a window): it has no client area (GetClientRect answers an empty
// rectangle, as Windows does for a minimised window) until it is shown
// again, and its owner was told with WM_SIZE SIZE_MINIMIZED.
BOOL IsIconic(HWND window);
// A window's title, a control's text (WM_SETTEXT, WM_GETTEXT).
BOOL SetWindowTextA(HWND window, LPCSTR text);
// Copies the title (cut to size - 1 bytes); returns its length.
int GetWindowTextA(HWND window, char* buffer, int size);
int GetWindowTextLengthA(HWND window);
// The same in wide characters (cut to size - 1 of them).
BOOL SetWindowTextW(HWND window, const wchar_t* text);
int GetWindowTextW(HWND window, wchar_t* buffer, int size);
int GetWindowTextLengthW(HWND window);
// Copies the window's class name, the same way.
int GetClassNameA(HWND window, char* buffer, int size);
// Answers whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
// Answers whether the window was disabled before. A disabled control takes
// no input and is drawn greyed.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// A control's dialog, a dialog's owner; else null.
HWND GetParent(HWND window);
BOOL UpdateWindow(HWND window);
// The window and client rectangles; the desktop window gives the desktop,
// known before any window exists (the display's size, 1024 x 768 when no
// display can be asked).
HWND GetDesktopWindow();
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
// System metrics: SM_CMONITORS, the number of displays a window can be shown
// on (0 when there is none: no X server or desktop session, and no driver
// named by SDL_VIDEODRIVER, such as the "offscreen" one that tests choose);
// SM_CXSCREEN and SM_CYSCREEN, the desktop's size as GetWindowRect gives it.
// Any other index answers 0.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CMONITORS = 80;
int GetSystemMetrics(int index);
// Converts between desktop and client coordinates.
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// Places the window and sends WM_SIZE with the client size before returning
// (a control is placed in its dialog's client area).
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Styles (GWL_STYLE, GWL_EXSTYLE) and the user-data slot (GWL_USERDATA).
// A LONG holds 32 bits: a pointer goes through the Ptr forms.
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);

// Top-level windows across the user's processes. Every window made by
// CreateWindowExA is published with its class and title for as long as it
// lives (its process holds the entry; an entry whose process died never
// counts). FindWindowA answers a window whose class and title both equal the
// given texts (null matches any), the process's own windows first; null when
// there is none. A window of another process is a handle that only
// SetForegroundWindow (and IsWindow) accept.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// Raises the window and gives it the input focus; a window of another process
// is asked to raise itself (it does at its next message read). FALSE when the
// window is gone.
BOOL SetForegroundWindow(HWND window);

// The message queue.
BOOL PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for a message; 0 for WM_QUIT, -1 on a bad argument, else non-zero.
BOOL GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
// Waits until a message is waiting in the queue (WAIT_OBJECT_0 + count) or
// the time has passed (WAIT_TIMEOUT); at once when one is waiting already.
// Only the form without objects to wait for (count 0) is carried out; the
// wake mask is taken as QS_ALLINPUT. WAIT_FAILED for objects.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
// Turns key presses of Enter, Backspace, Tab and Esc into character
// messages (typed text arrives as character messages by itself).
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// WM_CLOSE destroys the window; WM_SETCURSOR in the client area sets the
// class cursor; everything else answers 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Cursor. SetCursor(null) hides the cursor over the program's windows.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

// Modal dialogs. DialogBoxParamA makes the dialog from a template registered
// by the program (platform/win32/dialog_resources.h) under the resource id
// MAKEINTRESOURCEA(id); DialogBoxIndirectParamA from an in-memory template
// (extended or not) whose items are of the classes "button" (push buttons,
// check boxes), "static", "edit" and "combobox" (drop-down lists). The dialog
// procedure gets WM_INITDIALOG with the default focus control and the param
// (answering TRUE gives that control the focus), then WM_COMMAND from the
// controls; Enter presses the focused or default push button (else IDOK),
// Escape and the frame's close button send IDCANCEL, Tab and Shift+Tab move
// the focus. The call returns the value given to EndDialog once the dialog
// procedure has called it; -1 when no dialog window can be made (no display,
// no such template, no such owner). Other windows get no input meanwhile; a
// WM_QUIT ends the dialog with 0 and is posted again. The owner is disabled
// while its dialog runs (and enabled again before the dialog goes, when it
// was enabled before); a request to end the program from outside (SIGINT,
// SIGTERM, SIGHUP) closes the dialog as its Cancel does, and reaches the
// owner as WM_CLOSE once the owner is enabled again.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner, DLGPROC procedure,
                                LPARAM param);
// Ends the modal loop of the dialog once the current message is handled.
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// The control of a running dialog that has the keyboard focus (null when no
// dialog runs); SetFocus moves it to an enabled, shown control of a dialog
// and answers the control that had it.
HWND SetFocus(HWND control);
HWND GetFocus();

// Key state: the high bit is set while the key is held down.
std::int16_t GetAsyncKeyState(int virtualKey);
std::int16_t GetKeyState(int virtualKey);

HGDIOBJ GetStockObject(int object);

// Modal message boxes. Without a display (or when SDL cannot show one) the
// text goes to the standard error stream and the answer is IDOK for MB_OK,
// otherwise IDNO or IDCANCEL.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
