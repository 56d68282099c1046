#pragma once
// Test hooks of the modal dialogs: a script run once the next dialog is up,
// which works it as a person would (keys, typed text, clicks, through the
// same path as device input) and looks at it (controls, drawn pixels). Only
// tests and test tools include this; the engine never does.
//
// A script runs inside the dialog's modal loop, after WM_INITDIALOG and the
// first drawing. Each input helper handles what it injected before it
// returns (answering false once the dialog has ended, as after Enter);
// the dialog's controls can be read until the script returns, even after the
// dialog ended. A dialog the script leaves open goes on waiting for input.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/user.h"

namespace platform::win32_test {

// Runs for the next modal dialog only (an empty function: none).
using DialogScript = std::function<void(HWND dialog)>;
void SetDialogScript(DialogScript script);

// The innermost running dialog, or null.
HWND RunningDialog();

// Handles whatever waits for the running dialog, then draws it; false when
// the dialog is not running (any more).
bool PumpDialog(HWND dialog);
// A key pressed and released, optionally with Shift, Ctrl or Alt held.
enum Modifier { kNoModifier = 0, kShift = 1, kControl = 2, kAlt = 4 };
bool PressKey(HWND dialog, int virtualKey, int modifiers = kNoModifier);
bool TypeText(HWND dialog, const std::string& utf8);
// A left click at a point of the dialog's client area, or on a control's centre.
bool Click(HWND dialog, int x, int y);
bool ClickItem(HWND dialog, int id);
// Wheel notches (positive: away from the user) with the pointer where it is.
bool TurnWheel(HWND dialog, int notches);

// What a control shows.
struct DialogControlState {
    int id = 0;
    std::string kind; // "static", "button", "checkbox", "combobox", "edit", or the class name
    std::string text; // a drop-down list's selected entry
    bool visible = false;
    bool enabled = false;
    bool focused = false;
    bool checked = false;
    bool dropped = false;
    std::vector<std::string> entries;
    int selection = -1;
    RECT rect{}; // in the dialog's client area
};
std::vector<DialogControlState> DescribeDialog(HWND dialog);
// The control with the id (id 0 and every field empty when there is none).
DialogControlState DescribeItem(HWND dialog, int id);

// The dialog's pixels as its window shows them (0xAARRGGBB, top row first).
struct DialogPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};
DialogPixels ReadDialogPixels(HWND dialog);

} // namespace platform::win32_test
