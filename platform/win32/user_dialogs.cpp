// Modal dialogs: the dialog window and its controls made from a template, the
// dialog's window procedure around the program's dialog procedure, the modal
// loop, and the dialog functions (EndDialog, GetDlgItem, focus, ...).
#include <algorithm>
#include <exception>

#include "platform/win32/private/dialog.h"
#include "platform/win32/private/user_sdl.h"
#include "platform/win32/private/user_state.h"
#include "platform/win32/start_watch.h"

using namespace platform::win32::detail;

namespace platform::win32::dialog {

std::vector<Dialog*>& Running()
{
    static std::vector<Dialog*> running;
    return running;
}

Dialog* DialogOf(HWND window)
{
    for (Dialog* d : Running())
        if (d->window == window && window)
            return d;
    return nullptr;
}

Control* ControlOf(HWND window, Dialog** dialog)
{
    for (Dialog* d : Running())
        for (auto& c : d->controls)
            if (c->window == window && window) {
                if (dialog)
                    *dialog = d;
                return c.get();
            }
    return nullptr;
}

Control* Focused(Dialog& dialog)
{
    for (auto& c : dialog.controls)
        if (c->window == dialog.focus && dialog.focus)
            return c.get();
    return nullptr;
}

ControlView View(const Control& control)
{
    ControlView view;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (WindowRecord* rec = Find(control.window)) {
        view.x = rec->x;
        view.y = rec->y;
        view.width = rec->clientWidth;
        view.height = rec->clientHeight;
        view.style = rec->style;
        view.visible = rec->visible;
        view.enabled = !(rec->style & WS_DISABLED);
        view.text = rec->title;
    }
    return view;
}

void StoreText(const Control& control, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    if (WindowRecord* rec = Find(control.window))
        rec->title = text;
}

namespace {

// Keyboard and mouse messages (and the pointer's cursor requests).
bool IsInput(UINT message)
{
    return message == WM_SETCURSOR || (message >= WM_KEYDOWN && message <= 0x0109) ||
           (message >= WM_MOUSEMOVE && message <= 0x020E);
}

LRESULT DialogWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dialog* d = DialogOf(window);
    const DLGPROC procedure = d ? d->procedure : nullptr;
    const INT_PTR answer = procedure ? procedure(window, message, wParam, lParam) : FALSE;
    if (message == WM_INITDIALOG || answer)
        return answer;
    switch (message) {
    case WM_CLOSE: // the frame's close button is Cancel
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    default:
        return 0;
    }
}

// Where the dialog goes, in desktop pixels: centred on the screen with
// DS_CENTER (as Windows centres it on the monitor, whatever its owner: an
// owner not shown yet, or one at a corner, would put it out of the way),
// else at its place from the owner's client origin.
POINT Placement(const DialogLayout& layout, HWND owner, int width, int height)
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    if (layout.style & DS_CENTER)
        return POINT{desktop.left + (desktop.right - desktop.left - width) / 2,
                     desktop.top + (desktop.bottom - desktop.top - height) / 2};
    RECT area{};
    if (!owner || !GetWindowRect(owner, &area))
        area = desktop;
    return POINT{area.left + UnitsToPixelsX(layout.pointSize, layout.x), area.top + UnitsToPixelsY(layout.pointSize, layout.y)};
}

// Makes the dialog window and its controls; false when no window can be made.
bool Create(Dialog& d, const DialogLayout& layout, HWND owner)
{
    const int width = std::max(1, UnitsToPixelsX(layout.pointSize, layout.cx));
    const int height = std::max(1, UnitsToPixelsY(layout.pointSize, layout.cy));
    const POINT at = Placement(layout, owner, width, height);
    SDL_Window* sdl = SDL_CreateWindow(layout.title.c_str(), at.x, at.y, width, height, SDL_WINDOW_HIDDEN);
    if (!sdl)
        return false;
    if (SDL_Window* ownerSdl = owner ? GetSdlWindow(owner) : nullptr)
        SDL_SetWindowModalFor(sdl, ownerSdl);

    auto rec = std::make_unique<WindowRecord>();
    rec->sdl = sdl;
    rec->sdlId = SDL_GetWindowID(sdl);
    rec->proc = DialogWindowProcedure;
    rec->className = "#32770"; // the system dialog class
    rec->classCursor = ArrowCursor();
    rec->style = layout.style & ~WS_VISIBLE;
    rec->exStyle = layout.exStyle;
    rec->title = layout.title;
    rec->x = at.x;
    rec->y = at.y;
    rec->clientWidth = width;
    rec->clientHeight = height;
    rec->owner = owner;
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    d.window = AddWindowLocked(std::move(rec));
    d.pointSize = layout.pointSize;
    for (const ItemLayout& item : layout.items) {
        auto child = std::make_unique<WindowRecord>();
        child->proc = ControlProcedure;
        child->className = item.className;
        child->style = item.style & ~WS_VISIBLE;
        child->exStyle = item.exStyle;
        child->visible = (item.style & WS_VISIBLE) != 0;
        child->title = item.text;
        child->x = UnitsToPixelsX(layout.pointSize, item.x);
        child->y = UnitsToPixelsY(layout.pointSize, item.y);
        child->clientWidth = std::max(0, UnitsToPixelsX(layout.pointSize, item.cx));
        child->clientHeight = std::max(0, UnitsToPixelsY(layout.pointSize, item.cy));
        if (item.kind == Kind::ComboBox) // the height given bounds the list, the font the field
            child->clientHeight = ComboFieldHeight(layout.pointSize);
        child->parent = d.window;
        child->controlId = item.id;
        auto control = std::make_unique<Control>();
        control->id = item.id;
        control->kind = item.kind;
        control->window = AddWindowLocked(std::move(child));
        if (item.kind == Kind::Button && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && d.defaultId == 0)
            d.defaultId = item.id;
        d.controls.push_back(std::move(control));
    }
    return true;
}

// While a dialog runs the system pointer is shown, whatever the program did
// with it: the dialog is worked with the mouse.
struct ShownCursor {
    ShownCursor()
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        cursor = S().cursor;
        count = S().showCount;
        S().cursor = ArrowCursor();
        S().showCount = std::max(0, count);
        ApplyCursor();
    }
    ~ShownCursor()
    {
        std::lock_guard<std::recursive_mutex> guard(S().lock);
        S().cursor = cursor;
        S().showCount = count;
        ApplyCursor();
    }
    HCURSOR cursor;
    int count;
};

// A running dialog: its windows go and it leaves the running ones when its
// modal loop ends, also when its procedure throws (which then is not called
// again).
class Session {
public:
    explicit Session(Dialog& dialog) : d_(dialog) { Running().push_back(&d_); }
    ~Session()
    {
        if (std::uncaught_exceptions() > exceptions_)
            d_.procedure = nullptr;
        if (IsWindow(d_.window))
            DestroyWindow(d_.window); // the controls first, then WM_DESTROY to the procedure
        Running().erase(std::find(Running().begin(), Running().end(), &d_));
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

private:
    Dialog& d_;
    int exceptions_ = std::uncaught_exceptions();
};

void RunLoop(Dialog& d, const std::function<void(HWND)>& script, LPARAM param)
{
    ShownCursor shownCursor;
    d.shift = GetKeyState(VK_SHIFT) < 0;
    d.control = GetKeyState(VK_CONTROL) < 0;

    const HWND initialFocus = NextTabStop(d, nullptr, false);
    if (SendMessageA(d.window, WM_INITDIALOG, reinterpret_cast<WPARAM>(initialFocus), param) && !d.ended) {
        // The procedure may have shown, hidden or disabled controls: look again.
        if (HWND first = NextTabStop(d, nullptr, false))
            MoveFocus(d, first, true);
    }
    if (!d.ended && IsWindow(d.window)) {
        ShowWindow(d.window, SW_SHOW);
        if (SDL_Window* sdl = GetSdlWindow(d.window))
            SDL_RaiseWindow(sdl);
        Render(d);
        Present(d);
        if (script)
            script(d.window);
    }
    // The window system may drop what a window showed (another window over
    // it): the picture is handed over again now and then.
    constexpr Uint32 kRepresentMs = 250;
    Uint32 presented = SDL_GetTicks();
    while (!d.ended && IsWindow(d.window)) {
        if (ProcessPending(d)) {
            if (d.ended || !IsWindow(d.window))
                break;
            Render(d);
            Present(d);
            presented = SDL_GetTicks();
        } else {
            WaitForMessages(10);
            if (SDL_GetTicks() - presented >= kRepresentMs) {
                Present(d);
                presented = SDL_GetTicks();
            }
        }
    }
}

INT_PTR RunModal(const DialogLayout& layout, HWND owner, DLGPROC procedure, LPARAM param)
{
    // A dialog asked before the first window (the video settings) is the
    // start's window: its user takes the time it takes.
    platform::win32::NoteStartShown();
    if (!EnsureVideo() || (owner && !IsWindow(owner)))
        return -1;
    Dialog d;
    d.procedure = procedure;
    if (!Create(d, layout, owner))
        return -1;
    // As on Windows, the owner is disabled while its modal dialog runs and
    // enabled again before the dialog goes (when it was enabled before).
    const bool ownerWasEnabled = owner && !EnableWindow(owner, FALSE);
    {
        Session session(d);
        struct OwnerEnabler {
            HWND owner;
            bool enable;
            ~OwnerEnabler()
            {
                if (enable && IsWindow(owner))
                    EnableWindow(owner, TRUE);
            }
        } enabler{owner, ownerWasEnabled};
        RunLoop(d, TakeScript(), param); // the next dialog's script, even when this one never shows
    }
    if (d.quit)
        PostQuitMessage(static_cast<int>(d.quitCode));
    return d.result;
}

} // namespace

bool ProcessPending(Dialog& d)
{
    bool any = false;
    MSG msg;
    while (!d.ended && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        if (msg.message == WM_QUIT) {
            d.quit = true;
            d.quitCode = msg.wParam;
            d.ended = true;
            break;
        }
        if (IsInput(msg.message)) {
            Dialog* owner = nullptr;
            if (msg.hwnd == d.window || (ControlOf(msg.hwnd, &owner) && owner == &d))
                HandleInput(d, msg);
            continue; // other windows get no input while the dialog runs
        }
        DispatchMessageA(&msg);
    }
    return any;
}

} // namespace platform::win32::dialog

using namespace platform::win32::dialog;

INT_PTR DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param)
{
    const auto id = reinterpret_cast<std::uintptr_t>(templateName);
    DialogLayout layout;
    if (id == 0 || id > 0xFFFF || !FindRegistered(static_cast<int>(id), layout))
        return -1; // only numbered resources are registered
    return RunModal(layout, owner, procedure, param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE, LPCDLGTEMPLATEA dialogTemplate, HWND owner, DLGPROC procedure, LPARAM param)
{
    if (!dialogTemplate)
        return -1;
    return RunModal(ParseTemplate(dialogTemplate), owner, procedure, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Dialog* d = DialogOf(dialog);
    if (!d)
        return FALSE;
    d->ended = true;
    d->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!dialog)
        return nullptr;
    for (HWND child : ChildrenOf(dialog))
        if (GetDlgCtrlID(child) == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND control)
{
    std::lock_guard<std::recursive_mutex> guard(S().lock);
    WindowRecord* rec = Find(control);
    return rec && rec->parent ? rec->controlId : 0;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* buffer, int size)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

HWND SetFocus(HWND control)
{
    Dialog* d = nullptr;
    if (!ControlOf(control, &d) || !IsWindowVisible(control) || !IsWindowEnabled(control))
        return nullptr;
    HWND previous = d->focus;
    MoveFocus(*d, control, false);
    return previous;
}

HWND GetFocus()
{
    return Running().empty() ? nullptr : Running().back()->focus;
}
