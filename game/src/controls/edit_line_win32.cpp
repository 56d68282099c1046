// The text entry control's Windows editor: a modal dialog built in memory.
#include <string>
#include <vector>

#include "game/src/controls/edit_line.h"
#include "game/src/properties.h"
#include "platform/win32/user.h"
#include "vexo/converter.h"
#include "vexo/lib3d/application.h"
#include "vexo/win32/dialog.h"

namespace game::controls {

namespace {

// Edits a control's text in a modal Windows dialog whose template is assembled in memory as 16-bit
// words. BeginEditing announces the edit, builds the template around the current text and blocks
// until DialogProc ends the dialog. The private object's address travels as the dialog's init
// parameter, is kept in the window's user data and is read back on later messages. The result goes
// back through that object, not through the dialog's return value. The ids here tie the template's
// items to the command handling, so both sides must use the same ones.
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kEditId = 200;

// WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT
constexpr std::uint32_t kDialogStyle = 0x90CC00C0;
// WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON
constexpr std::uint32_t kOkStyle = 0x50010001;
// WS_CHILD | WS_VISIBLE | WS_TABSTOP
constexpr std::uint32_t kCancelStyle = 0x50010000;
// WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL
constexpr std::uint32_t kEditStyle = 0x50010080;
constexpr std::uint32_t kClientEdge = 0x200;

// The low half goes first, which is how a 32-bit field lies in little-endian template memory:
// 0x90CC00C0 is stored as 0x00C0, then 0x90CC.
void Write32(std::vector<std::uint16_t>& words, std::uint32_t value)
{
    words.push_back(static_cast<std::uint16_t>(value & 0xFFFF));
    words.push_back(static_cast<std::uint16_t>(value >> 16));
}

std::string ToUtf8(const std::wstring& text)
{
    std::string out;
    vexo::converter::WideToUtf8(text, out); // texts read from the field are well formed
    return out;
}

// Messages that arrive before WM_INITDIALOG find no address in the user data, so privates may be
// null and is tested before use. TRUE marks a message as handled; FALSE leaves it to the system's
// dialog handling.
INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* privates = reinterpret_cast<EditLinePrivates*>(GetWindowLongPtrA(dialog, GWL_USERDATA));
    switch (message) {
    case WM_INITDIALOG: {
        // Pointer-sized, so that the object's address survives on 64 bits.
        SetWindowLongPtrA(dialog, GWL_USERDATA, static_cast<LONG_PTR>(lParam));
        // Posted, not sent, so the key is processed by the dialog's message loop after this
        // handler has returned.
        PostMessageA(dialog, WM_KEYDOWN, VK_TAB, 0);
        // The read at the top came before the address was stored, so for this message it has to be
        // taken from lParam.
        privates = reinterpret_cast<EditLinePrivates*>(lParam);
        if (privates) {
            const int limit = privates->GetControl().GetProperties().GetInt(vexo::Atom("MaxLength"), 0);
            // A limit of 0 sends nothing and leaves the field's default limit. The message
            // restricts typing only; text already placed by the template is not shortened.
            if (limit != 0)
                SendDlgItemMessageA(dialog, kEditId, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == kOkId) {
            if (privates) {
                HWND edit = GetDlgItem(dialog, kEditId);
                const int length = GetWindowTextLengthW(edit);
                // The extra element is for the terminating null, which GetWindowTextW counts in
                // its size argument. For "abc" the length is 3, the buffer 4 and the returned
                // count 3.
                std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, 0);
                const int read = GetWindowTextW(edit, buffer.data(), length + 1);
                privates->SetText(std::wstring(buffer.data(), static_cast<std::size_t>(read)));
                privates->EditingFinished.Emit(ToUtf8(privates->GetText()));
            }
            EndDialog(dialog, kOkId);
            return TRUE;
        }
        // The id equals IDCANCEL, so Escape and the caption's close button arrive here too. The
        // stored text is left alone but still emitted, so listeners hear the end of editing on
        // either way out.
        if (LOWORD(wParam) == kCancelId) {
            if (privates)
                privates->EditingFinished.Emit(ToUtf8(privates->GetText()));
            EndDialog(dialog, kCancelId);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// The words follow the extended dialog template's fixed field order, so no push may be moved or
// dropped. The caller must keep the vector alive while the system reads it.
std::vector<std::uint16_t> BuildEditDialogTemplate(const std::wstring& text, bool password)
{
    using vexo::win32::DialogTemplate;
    std::vector<std::uint16_t> words;
    words.push_back(1);      // dlgVer
    words.push_back(0xFFFF); // signature
    Write32(words, 0);       // helpID
    Write32(words, 0);       // exStyle
    Write32(words, kDialogStyle);
    // Must equal the number of WriteItem calls below, since the system reads exactly that many
    // items.
    words.push_back(3); // cDlgItems
    // Position and size are in dialog units, which scale with the font, not in pixels.
    for (std::int16_t v : {0, 0, 180, 50})
        words.push_back(static_cast<std::uint16_t>(v));
    words.push_back(0); // no menu
    words.push_back(0); // the system dialog class
    DialogTemplate::WriteString(words, L"Input Dialog");
    // The font fields are present because kDialogStyle contains DS_SETFONT; without that bit they
    // would be read as part of the first item.
    words.push_back(8);            // point size
    words.push_back(400);          // weight
    words.push_back(0 | (1 << 8)); // italic 0, character set 1
    DialogTemplate::WriteString(words, L"MS Sans Serif");
    DialogTemplate::WriteItem(words, 0, 0, kOkStyle, 60, 30, 50, 14, kOkId, L"button", L"Ok");
    DialogTemplate::WriteItem(words, 0, 0, kCancelStyle, 120, 30, 50, 14, kCancelId, L"button", L"Cancel");
    // Passwords are masked as they are typed, not only on the text node.
    DialogTemplate::WriteItem(words, 0, kClientEdge, kEditStyle | (password ? ES_PASSWORD : 0), 10, 10, 160, 14,
                              kEditId, L"edit", text);
    return words;
}

EditLinePrivatesWin32::EditLinePrivatesWin32(EditLine& control) : EditLinePrivates(control)
{
    Click.Connect([this] { BeginEditing(); });
    EditStart.Connect([this] { BeginEditing(); });
}

EditLinePrivatesWin32::~EditLinePrivatesWin32() = default;

void EditLinePrivatesWin32::BeginEditing()
{
    EditingBegin.Emit();
    const std::vector<std::uint16_t> words = BuildEditDialogTemplate(m_text, m_control->IsPassword());
    // The owner window is disabled by the system while the dialog is open. Without an application
    // the dialog simply has no owner.
    HWND owner = nullptr;
    if (vexo::lib3d::Application* application = vexo::lib3d::Application::get_instance())
        owner = application->GetWindowCreator().GetHandle();
    // The cast to the base class comes before the conversion to an integer because DialogProc
    // converts the integer back to EditLinePrivates*; both ends must name the same type for the
    // address to be right.
    const INT_PTR result =
        DialogBoxIndirectParamA(GetModuleHandleA(nullptr), reinterpret_cast<LPCDLGTEMPLATEA>(words.data()), owner,
                                &DialogProc, reinterpret_cast<LPARAM>(static_cast<EditLinePrivates*>(this)));
    if (result == -1)
        vexo::win32::ShowError("DialogBoxIndirectParam failed");
}

} // namespace game::controls
