#pragma once
// Dialog templates the program provides as resources, and the font dialogs
// draw with. Where a Windows program links a dialog resource into its module,
// ours registers a table of controls under the same resource id at start-up;
// DialogBoxParamA(instance, MAKEINTRESOURCEA(id), ...) then finds it.
//
// Positions and sizes are in dialog units, as in a resource script: a
// horizontal unit is a quarter of the dialog font's average character width,
// a vertical unit an eighth of its line height (8 points: about 1.7 and 1.6
// pixels). A drop-down list's height is that of its closed field, which the
// font decides; the height given only bounds it from above.
#include <string>
#include <vector>

#include "platform/win32/user.h"

namespace platform::win32 {

enum class DialogItemKind {
    Label,             // static text (SS_CENTER, SS_RIGHT align it)
    DropDownList,      // combo box of the CBS_DROPDOWNLIST kind
    CheckBox,          // automatic check box (BS_AUTOCHECKBOX)
    PushButton,        // BS_PUSHBUTTON
    DefaultPushButton, // BS_DEFPUSHBUTTON: the one Enter presses
    Edit,              // single-line edit box (ES_PASSWORD shows stars)
};

struct DialogItem {
    DialogItemKind kind = DialogItemKind::Label;
    int id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text; // UTF-8
    // Styles besides those of the kind (WS_CHILD, and WS_TABSTOP for all but
    // labels): without WS_VISIBLE the control starts hidden, with WS_DISABLED
    // disabled.
    DWORD style = WS_VISIBLE;
};

struct DialogResource {
    std::string title; // UTF-8
    int width = 0, height = 0;
    std::vector<DialogItem> items; // in tab order
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    int pointSize = 8;
};

// Registers (or replaces) the template of the resource id.
void RegisterDialogResource(int id, const DialogResource& resource);
// Forgets it; false when none was registered.
bool UnregisterDialogResource(int id);

// The TrueType font file dialogs draw their texts with. Empty (the default):
// DejaVuSans.ttf next to the executable, then in its fonts/ folder, then
// Debian's fonts-dejavu-core. Without a font the dialogs work, but show no
// text (a note goes to the standard error stream).
void SetDialogFontPath(const std::string& path);

} // namespace platform::win32
