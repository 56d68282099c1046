#pragma once
// Platform-internal: the modal dialogs, shared by the sources of the dialog
// facility: templates and the modal loop (user_dialogs.cpp), the controls'
// messages and input (private/dialog_controls.cpp), drawing
// (private/dialog_render.cpp), and the test hooks.
//
// A running dialog is a top-level window (its own SDL window, no OpenGL) whose
// controls are child window records; what Windows keeps inside a control
// (list entries, check state, caret) lives in its Control here, while text,
// visibility, enabled state and placement stay in the window record, so the
// ordinary window functions work on controls. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/user.h"

namespace platform::win32::dialog {

enum class Kind { Static, Button, CheckBox, ComboBox, Edit, Other };

// One control of a template, whichever form the template came in.
struct ItemLayout {
    Kind kind = Kind::Other;
    std::string className; // lower case
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    int id = 0;
    std::string text; // UTF-8
};

struct DialogLayout {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string title;                // UTF-8
    int pointSize = 8;
    std::vector<ItemLayout> items;
};

// The kind of control a window class and style make.
Kind KindOf(const std::string& className, DWORD style);
// Reads an in-memory template, extended (DLGTEMPLATEEX) or not.
DialogLayout ParseTemplate(const void* memory);
// The template the program registered under the id.
bool FindRegistered(int id, DialogLayout& layout);

struct Control {
    HWND window = nullptr;
    int id = 0;
    Kind kind = Kind::Other;
    // Combo boxes.
    std::vector<std::string> entries;
    int selection = -1;
    bool dropped = false;
    int hot = -1; // the highlighted entry of the dropped list
    int top = 0;  // the first entry the dropped list shows
    // Check boxes.
    bool checked = false;
    // Push buttons and check boxes held down by the mouse.
    bool pressed = false;
    // Edits: positions in code points, the limit in UTF-16 units.
    std::size_t limit = 32767;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    int scroll = 0; // pixels the text is shifted left to keep the caret in view
};

// Pixels as 0xAARRGGBB, top row first.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct Dialog {
    HWND window = nullptr;
    DLGPROC procedure = nullptr;
    int pointSize = 8;
    std::vector<std::unique_ptr<Control>> controls; // template order, which is the tab order
    HWND focus = nullptr;
    int defaultId = 0;          // the first BS_DEFPUSHBUTTON's id, 0 when none
    Control* capture = nullptr; // the control the left button went down on
    bool shift = false;         // modifier keys as of the messages handled so far
    bool control = false;
    bool ended = false;
    INT_PTR result = 0;
    bool quit = false; // a WM_QUIT arrived: post it again when the dialog is gone
    WPARAM quitCode = 0;
    Canvas canvas;
};

// The running dialogs, innermost last.
std::vector<Dialog*>& Running();
// The running dialog of a dialog window, or null.
Dialog* DialogOf(HWND window);
// The control of a running dialog's control window, and its dialog; null when none.
Control* ControlOf(HWND window, Dialog** dialog = nullptr);
Control* Focused(Dialog& dialog);

// What a control's window record says, read under the layer's lock.
struct ControlView {
    int x = 0, y = 0, width = 0, height = 0; // in the dialog's client area
    DWORD style = 0;
    bool visible = false;
    bool enabled = false;
    std::string text;
};
ControlView View(const Control& control);
// Replaces a control's text without telling the control (its proc does that).
void StoreText(const Control& control, const std::string& text);

// Controls (dialog_controls.cpp).
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Keyboard and mouse input of the dialog, as IsDialogMessage and the
// controls handle it.
void HandleInput(Dialog& dialog, const MSG& msg);
// Moves the focus (closing a dropped list); an edit reached by the keyboard
// gets all its text selected.
void MoveFocus(Dialog& dialog, HWND target, bool byKeyboard);
// The next (or previous) shown, enabled control with WS_TABSTOP after from,
// wrapping around; null when there is none.
HWND NextTabStop(Dialog& dialog, HWND from, bool previous);

// Drawing (dialog_render.cpp).
constexpr int kScrollBarWidth = 8; // a dropped list's scroll bar, inside its border
struct DropList {
    int x = 0, y = 0, width = 0, height = 0; // the box, border included
    int rowHeight = 0;
    int rows = 0; // rows shown
    bool scrollBar = false;
};
DropList DropListOf(const Dialog& dialog, const Control& combo);
// Keeps the hot entry in view.
void ScrollToHot(const Dialog& dialog, Control& combo);
// The caret position (code points) nearest to x in an edit's client pixels.
std::size_t EditPositionAt(const Dialog& dialog, const Control& edit, int x);
// Pixels per dialog unit come from the dialog font at the point size.
int UnitsToPixelsX(int pointSize, int units);
int UnitsToPixelsY(int pointSize, int units);
// A drop-down list's closed height.
int ComboFieldHeight(int pointSize);
// Draws the dialog into its canvas, and the canvas into its window.
void Render(Dialog& dialog);
void Present(const Dialog& dialog);

// Test hooks (dialog_test_hooks.cpp): the script for the next dialog, taken once.
std::function<void(HWND)> TakeScript();
// Handles every waiting message as the modal loop does; true when any was.
bool ProcessPending(Dialog& dialog);

} // namespace platform::win32::dialog
