// The controls of modal dialogs: the messages a program sends them (texts,
// the CB_ list messages, check state, EM_ edit messages), and the keyboard
// and mouse input a person gives the dialog (focus moves, Enter and Escape,
// pressing buttons, choosing from drop-down lists, typing into edits).
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win32/private/dialog.h"
#include "platform/win32/private/user_text.h"
#include "unicode/utf8.h"

namespace platform::win32::dialog {

using unicode::CodePointsToUtf8;
using unicode::Utf8ToCodePoints;
using detail::Utf16Length;

namespace {

constexpr std::size_t kNoLimit = 0x7FFFFFFE; // EM_LIMITTEXT 0: as much as a single-line edit holds

// Packs the id into the low word and the notification code into the high word, as WM_COMMAND
// carries them. The send is synchronous: the program's handler runs before this returns and may
// itself send messages to the same controls, so callers put their state in order first.
void Command(Dialog& d, int id, WORD code, HWND control)
{
    SendMessageA(d.window, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), code), reinterpret_cast<LPARAM>(control));
}

void Notify(Dialog& d, const Control& c, WORD code)
{
    Command(d, c.id, code, c.window);
}

// Copies into a caller's buffer whose size counts the terminating zero, and returns the bytes
// copied without it. "Hello" with size 4 stores "Hel" and answers 3; a null buffer or size 0
// writes nothing.
LRESULT CopyOut(const std::string& text, WPARAM size, LPARAM buffer)
{
    char* out = reinterpret_cast<char*>(buffer);
    if (!out || size == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The casts matter too: std::tolower is undefined for negative char values, which
    // UTF-8 bytes can be.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// ---------------------------------------------------------------------------
// Drop-down lists

void OpenList(Dialog& d, Control& c)
{
    if (c.dropped)
        return;
    // Sent while the list still counts as closed, so the program can fill it in its handler. The
    // hot entry is taken from the selection only afterwards and thus reflects what the handler
    // did.
    Notify(d, c, CBN_DROPDOWN);
    c.dropped = true;
    c.hot = c.selection;
    ScrollToHot(d, c);
}

// Closes the list, choosing the hot entry when asked.
void CloseList(Dialog& d, Control& c, bool choose)
{
    if (!c.dropped)
        return;
    // Cleared before any notification, so a handler that closes the list again returns at once and
    // CBN_CLOSEUP is not sent twice.
    c.dropped = false;
    // Kept in a local because the CBN_CLOSEUP handler can change the hot entry or the list. For
    // the same reason the index is checked against the entries after that notification, not
    // before.
    const int chosen = c.hot;
    Notify(d, c, CBN_CLOSEUP);
    if (choose && chosen >= 0 && chosen < static_cast<int>(c.entries.size()) && chosen != c.selection) {
        c.selection = chosen;
        Notify(d, c, CBN_SELCHANGE);
    }
}

// A selection made by the user: a change is notified, as Windows does (a
// program's CB_SETCURSEL is not).
void Choose(Dialog& d, Control& c, int index)
{
    // An empty list has to leave early: with count 0 the clamp below would get an upper bound of
    // -1 under its lower bound 0, which is undefined. Callers may pass any other index; keys at
    // either end of the list simply stay there and notify nothing.
    const int count = static_cast<int>(c.entries.size());
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (index == c.selection)
        return;
    c.selection = index;
    Notify(d, c, CBN_SELCHANGE);
}

// The entry after from whose text starts with the character (no case for ASCII).
int EntryStartingWith(const Control& c, char32_t typed, int from)
{
    const int count = static_cast<int>(c.entries.size());
    // Characters from 0x80 up are compared exactly, since std::tolower takes only unsigned char
    // values and EOF.
    auto fold = [](char32_t x) { return x < 0x80 ? static_cast<char32_t>(std::tolower(static_cast<int>(x))) : x; };
    for (int k = 1; k <= count; ++k) {
        // Starts one past from, wraps round and tries from itself last. With 4 entries and from 2
        // the order is 3, 0, 1, 2; with from -1 it is 0, 1, 2, 3.
        const int i = ((from < 0 ? -1 : from) + k) % count;
        const std::u32string text = Utf8ToCodePoints(c.entries[static_cast<std::size_t>(i)]);
        if (!text.empty() && fold(text[0]) == fold(typed))
            return i;
    }
    return -1;
}

// Keys for a focused drop-down list; true when used.
bool ListKey(Dialog& d, Control& c, int vk, bool system)
{
    const int count = static_cast<int>(c.entries.size());
    // One row less than is visible, so an entry stays in view across a page: 8 rows page by 7. It
    // is at least 1, so that a one-row list still moves.
    const int page = std::max(1, DropListOf(d, c).rows - 1);
    if (c.dropped) {
        // While the list is open, keys move only the hot entry. The selection changes, and
        // CBN_SELCHANGE is sent, when CloseList is asked to choose.
        int& hot = c.hot;
        switch (vk) {
        case VK_UP:
        case VK_DOWN:
            if (system) {
                CloseList(d, c, true);
                return true;
            }
            // With nothing hot yet, either arrow starts at the first entry instead of stepping
            // from -1.
            if (count > 0)
                hot = hot < 0 ? 0 : std::clamp(hot + (vk == VK_DOWN ? 1 : -1), 0, count - 1);
            break;
        case VK_PRIOR:
        case VK_NEXT:
            if (count > 0)
                hot = std::clamp((hot < 0 ? 0 : hot) + (vk == VK_NEXT ? page : -page), 0, count - 1);
            break;
        case VK_HOME:
            hot = count > 0 ? 0 : -1;
            break;
        case VK_END:
            // Gives -1, no hot entry, for an empty list, the same as Home.
            hot = count - 1;
            break;
        case VK_RETURN:
            CloseList(d, c, true);
            return true;
        case VK_F4:
            if (system) // Alt+F4 is the window's
                return false;
            CloseList(d, c, true);
            return true;
        case VK_ESCAPE:
            CloseList(d, c, false);
            return true;
        case VK_TAB: // chooses, then moves on
            CloseList(d, c, true);
            // False although the list was closed, so that Key goes on to its own Tab case and
            // moves the focus.
            return false;
        default:
            return false;
        }
        // Reached only by the cases that break, those that may have moved the hot entry; the
        // others have returned.
        ScrollToHot(d, c);
        return true;
    }
    // The list is closed from here on. F4 alone or Alt with an up or down arrow opens it; other
    // keys change the selection directly, with a CBN_SELCHANGE for each real change.
    if ((vk == VK_F4 && !system) || (system && (vk == VK_DOWN || vk == VK_UP))) {
        OpenList(d, c);
        return true;
    }
    switch (vk) {
    case VK_UP:
    case VK_LEFT:
        // Without a selection both directions pick entry 0. Otherwise the step may leave the
        // range, as Choose clamps it.
        Choose(d, c, c.selection < 0 ? 0 : c.selection - 1);
        return true;
    case VK_DOWN:
    case VK_RIGHT:
        Choose(d, c, c.selection < 0 ? 0 : c.selection + 1);
        return true;
    case VK_PRIOR:
        Choose(d, c, c.selection - page);
        return true;
    case VK_NEXT:
        Choose(d, c, c.selection + page);
        return true;
    case VK_HOME:
        Choose(d, c, 0);
        return true;
    case VK_END:
        Choose(d, c, count - 1);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Edits

bool IsPassword(const Control& c)
{
    return (View(c).style & ES_PASSWORD) != 0;
}

// An edit's text as code points, so that positions count characters and not UTF-8 bytes: in "é1"
// the digit is at 1, though its byte offset is 2.
struct EditText {
    std::u32string text;
    std::size_t from = 0, to = 0; // the selection, ordered
};

// Reads the text afresh and pulls caret and anchor back inside it, since the text may have become
// shorter since they were set. The caret is the end that moves, the anchor the end that stays;
// either may come first, and from and to put them in order.
EditText Edited(Control& c)
{
    EditText e;
    e.text = Utf8ToCodePoints(View(c).text);
    c.caret = std::min(c.caret, e.text.size());
    c.anchor = std::min(c.anchor, e.text.size());
    e.from = std::min(c.caret, c.anchor);
    e.to = std::max(c.caret, c.anchor);
    return e;
}

// Replaces the selection by what fits of the insert; false when nothing changed.
bool ReplaceSelection(Dialog& d, Control& c, std::u32string insert)
{
    EditText e = Edited(c);
    e.text.erase(e.from, e.to - e.from);
    // Room is measured after the selection is taken out, so typing over selected text works in a
    // full edit. With a limit of 10, a text of 10 units and 3 of them selected, 3 units are free;
    // inserting 5 letters keeps the first 3 and ends with EN_MAXTEXT.
    const std::size_t used = Utf16Length(e.text);
    // EM_LIMITTEXT can set a limit below the length of the present text; the unsigned subtraction
    // would then wrap to a huge room.
    const std::size_t room = used >= c.limit ? 0 : c.limit - used;
    std::size_t fits = 0, units = 0;
    for (char32_t ch : insert) {
        // The limit counts UTF-16 units, so a character beyond U+FFFF needs two. With room for one
        // it is left out whole rather than split.
        units += ch >= 0x10000 ? 2 : 1;
        if (units > room)
            break;
        ++fits;
    }
    const bool cut = fits < insert.size();
    insert.resize(fits);
    // Removing a selection counts as a change even when nothing fits or nothing is inserted, which
    // is how Backspace, Delete and cut work through this function.
    const bool changed = e.from != e.to || !insert.empty();
    if (changed) {
        e.text.insert(e.from, insert);
        // Text and caret are both updated before EN_CHANGE, because the handler may read the text
        // or set the selection.
        StoreText(c, CodePointsToUtf8(e.text));
        c.caret = c.anchor = e.from + insert.size();
        Notify(d, c, EN_CHANGE);
    }
    if (cut)
        Notify(d, c, EN_MAXTEXT);
    return changed;
}

// Handles the keys that move, delete or use the clipboard. Printable characters come separately
// through Character, which ignores them while Ctrl is held, so Ctrl+V does not also type a letter.
void EditKey(Dialog& d, Control& c, int vk)
{
    EditText e = Edited(c);
    const std::size_t size = e.text.size();
    const bool hasSelection = e.from != e.to;
    // With Shift the anchor stays behind and the selection grows or shrinks; without it the anchor
    // follows and the selection is gone.
    auto moveTo = [&](std::size_t at) {
        c.caret = at;
        if (!d.shift)
            c.anchor = at;
    };
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to its edge instead of stepping:
        // from a selection of 2 to 5, Left goes to 2 and Right to 5.
        moveTo(hasSelection && !d.shift ? e.from : (c.caret > 0 ? c.caret - 1 : 0));
        break;
    case VK_RIGHT:
        moveTo(hasSelection && !d.shift ? e.to : std::min(size, c.caret + 1));
        break;
    case VK_HOME:
        moveTo(0);
        break;
    case VK_END:
        moveTo(size);
        break;
    case VK_BACK:
    case VK_DELETE:
        // Without a selection, the neighbouring character is selected and then erased like any
        // other selection. Backspace with the caret at 3 sets the anchor to 2 and removes
        // character 2; at the matching end of the text there is nothing to remove.
        if (!hasSelection) {
            if (vk == VK_BACK ? c.caret == 0 : c.caret >= size)
                break;
            c.anchor = vk == VK_BACK ? c.caret - 1 : c.caret + 1;
        }
        ReplaceSelection(d, c, std::u32string());
        break;
    default:
        if (!d.control)
            break;
        if (vk == 'A') {
            c.anchor = 0;
            c.caret = size;
        } else if ((vk == 'C' || vk == 'X') && hasSelection && !IsPassword(c)) {
            // Password edits do not get here, so neither Ctrl+C nor Ctrl+X puts their text on the
            // clipboard, and Ctrl+X removes nothing there.
            SDL_SetClipboardText(CodePointsToUtf8(e.text.substr(e.from, e.to - e.from)).c_str());
            if (vk == 'X')
                ReplaceSelection(d, c, std::u32string());
        } else if (vk == 'V') {
            // The buffer belongs to the caller and is freed with SDL_free as soon as it is
            // converted. A clipboard of "a", tab, "b", line break, "c" inserts "ab".
            if (char* pasted = SDL_GetClipboardText()) {
                std::u32string text = Utf8ToCodePoints(pasted);
                SDL_free(pasted);
                // One line: the first one, without control characters.
                text.erase(std::find_if(text.begin(), text.end(), [](char32_t ch) { return ch == '\r' || ch == '\n'; }),
                           text.end());
                text.erase(
                    std::remove_if(text.begin(), text.end(), [](char32_t ch) { return ch < 0x20 || ch == 0x7F; }),
                    text.end());
                ReplaceSelection(d, c, text);
            }
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Focus, buttons and the dialog keys

bool Usable(const Control& c)
{
    const ControlView v = View(c);
    return v.visible && v.enabled;
}

// Labels and controls of unknown kind are passed over even if they carry WS_TABSTOP. Visibility
// and enabling are read at each call, so a control disabled by a handler drops out at once.
bool TabStop(const Control& c)
{
    return c.kind != Kind::Static && c.kind != Kind::Other && (View(c).style & WS_TABSTOP) && Usable(c);
}

// A push button or check box pressed: check boxes of the automatic kind turn over.
void Press(Dialog& d, Control& c)
{
    // Turned over before BN_CLICKED, so a handler asking BM_GETCHECK sees the new state. Other
    // check box styles keep their state here and rely on the program to send BM_SETCHECK.
    if (c.kind == Kind::CheckBox && (View(c).style & BS_TYPEMASK) == BS_AUTOCHECKBOX)
        c.checked = !c.checked;
    Notify(d, c, BN_CLICKED);
}

// Enter: the focused push button, else the default one, else IDOK.
void Enter(Dialog& d, Control* focus)
{
    if (focus && focus->kind == Kind::Button) {
        Press(d, *focus);
        return;
    }
    if (d.defaultId != 0) {
        // A disabled default button swallows Enter, without falling back to IDOK. If the dialog
        // has no control with that id, the command is still sent, with a null handle.
        HWND button = GetDlgItem(d.window, d.defaultId);
        if (!button || IsWindowEnabled(button))
            Command(d, d.defaultId, BN_CLICKED, button);
        return;
    }
    Command(d, IDOK, BN_CLICKED, GetDlgItem(d.window, IDOK));
}

// An open or focused drop-down list sees the key first, so Enter and Escape close the list before
// they can act on the whole dialog. Next come Tab, Enter and Escape for the dialog, and what is
// left goes to the focused button or edit.
void Key(Dialog& d, int vk, bool system)
{
    Control* focus = Focused(d);
    if (focus && !Usable(*focus))
        focus = nullptr; // hidden or disabled since: only the dialog keys work
    if (focus && focus->kind == Kind::ComboBox && ListKey(d, *focus, vk, system))
        return;
    if (system) // Alt combinations are the window system's
        return;
    switch (vk) {
    case VK_TAB:
        // With no usable tab stop the focus stays where it is.
        if (HWND next = NextTabStop(d, d.focus, d.shift))
            MoveFocus(d, next, true);
        return;
    case VK_RETURN:
        Enter(d, focus);
        return;
    case VK_ESCAPE:
        // Sent whether or not the dialog has a Cancel button, so a program can handle IDCANCEL
        // without showing one.
        Command(d, IDCANCEL, BN_CLICKED, GetDlgItem(d.window, IDCANCEL));
        return;
    default:
        break;
    }
    if (!focus)
        return;
    if ((focus->kind == Kind::Button || focus->kind == Kind::CheckBox) && vk == VK_SPACE)
        Press(d, *focus);
    else if (focus->kind == Kind::Edit)
        EditKey(d, *focus, vk);
}

// Control characters are dropped because their keys, such as Enter, Tab and Backspace, were
// already handled as key presses.
void Character(Dialog& d, char32_t c)
{
    Control* focus = Focused(d);
    if (!focus || !Usable(*focus) || c < 0x20 || c == 0x7F || d.control)
        return;
    if (focus->kind == Kind::Edit) {
        ReplaceSelection(d, *focus, std::u32string(1, c));
    } else if (focus->kind == Kind::ComboBox) {
        // Searching from after the current entry lets the same letter step through its matches: in
        // "Low", "Medium", "Mono" with "Medium" current, M goes to "Mono", and M again wraps back
        // to "Medium".
        const int at = EntryStartingWith(*focus, c, focus->dropped ? focus->hot : focus->selection);
        if (at < 0)
            return;
        if (focus->dropped) {
            focus->hot = at;
            ScrollToHot(d, *focus);
        } else {
            Choose(d, *focus, at);
        }
    }
}

// ---------------------------------------------------------------------------
// The mouse

bool Inside(const ControlView& v, int x, int y)
{
    // The right and bottom edges are outside, so controls that touch do not both claim the pixel
    // between them.
    return x >= v.x && y >= v.y && x < v.x + v.width && y < v.y + v.height;
}

// The first match in the dialog's order wins. A disabled control answers null instead of letting
// the search go on, so a click on it does not reach another control underneath.
Control* ControlAt(Dialog& d, int x, int y)
{
    for (auto& c : d.controls) {
        const ControlView v = View(*c);
        if (v.visible && c->kind != Kind::Static && c->kind != Kind::Other && Inside(v, x, y))
            return v.enabled ? c.get() : nullptr;
    }
    return nullptr;
}

// The entry of the dropped list under the pointer, -1 for none, -2 for its scroll bar.
int ListEntryAt(const Dialog& d, const Control& c, int x, int y)
{
    // The first and last pixel rows are the list's border and belong to no entry.
    const DropList list = DropListOf(d, c);
    if (x < list.x || y < list.y + 1 || x >= list.x + list.width || y >= list.y + list.height - 1)
        return -1;
    if (list.scrollBar && x >= list.x + list.width - 1 - kScrollBarWidth)
        return -2;
    // With top 3, rows of 13 pixels, the list at y 100 and the pointer at 130, this is 3 + 29 / 13
    // = 5. Blank space below the last entry gives -1, the same as a point outside the list.
    const int entry = c.top + (y - list.y - 1) / list.rowHeight;
    return entry < static_cast<int>(c.entries.size()) ? entry : -1;
}

void Mouse(Dialog& d, UINT message, int x, int y)
{
    Control* focus = Focused(d);
    Control* dropped = focus && focus->kind == Kind::ComboBox && focus->dropped ? focus : nullptr;
    // An open list takes every mouse message, and the controls under or beside it get none until
    // it is closed.
    if (dropped) {
        const int entry = ListEntryAt(d, *dropped, x, y);
        if (message == WM_MOUSEMOVE && entry >= 0) {
            dropped->hot = entry;
        } else if (message == WM_LBUTTONDOWN && entry == -2) { // the bar's upper half pages up, the lower down
            const DropList list = DropListOf(d, *dropped);
            const int count = static_cast<int>(dropped->entries.size());
            // The top entry stays between 0 and the last full page: 20 entries in 8 rows allow 0
            // to 12. The inner max keeps the upper bound from going below 0 when all entries fit.
            dropped->top = std::clamp(dropped->top + (y < list.y + list.height / 2 ? -list.rows : list.rows), 0,
                                      std::max(0, count - list.rows));
        } else if (message == WM_LBUTTONUP && entry >= 0) {
            // The choice is made on release. The click that opened the list ends over the box
            // itself, where no entry lies, so its release leaves the list open.
            dropped->hot = entry;
            CloseList(d, *dropped, true);
        } else if (message == WM_LBUTTONDOWN && entry == -1) {
            // A press outside closes the list and is used up, as on Windows.
            CloseList(d, *dropped, false);
            d.capture = nullptr;
        }
        return;
    }
    if (message == WM_LBUTTONDOWN) {
        Control* c = ControlAt(d, x, y);
        if (!c)
            return;
        // Not counted as a keyboard move, so an edit does not select its whole text; the caret is
        // placed at the click instead.
        MoveFocus(d, c->window, false);
        d.capture = c;
        if (c->kind == Kind::Button || c->kind == Kind::CheckBox) {
            // Only shown as pressed for now; the button acts when the mouse is released over it.
            c->pressed = true;
        } else if (c->kind == Kind::ComboBox) {
            OpenList(d, *c);
            // The open list handles the mouse from now on, so no press is held on the box itself.
            d.capture = nullptr;
        } else if (c->kind == Kind::Edit) {
            // Caret and anchor together drop the old selection. Dragging then moves only the
            // caret, and the stretch between the two becomes the new selection.
            c->caret = c->anchor = EditPositionAt(d, *c, x - View(*c).x);
        }
        return;
    }
    // Movement and release matter only while a control holds a press that began on it.
    Control* held = d.capture;
    if (!held)
        return;
    const bool over = Inside(View(*held), x, y);
    if (held->kind == Kind::Edit) {
        held->caret = EditPositionAt(d, *held, x - View(*held).x);
    } else {
        // Sliding off the button lifts it and sliding back presses it again, so releasing outside
        // cancels the click.
        held->pressed = over;
    }
    if (message == WM_LBUTTONUP) {
        // The press is let go before Press sends BN_CLICKED, so the handler finds no press still
        // in progress.
        d.capture = nullptr;
        if (held->kind != Kind::Edit && held->pressed) {
            held->pressed = false;
            Press(d, *held);
        }
    }
}

void Wheel(Dialog& d, int delta)
{
    Control* focus = Focused(d);
    if (!focus || focus->kind != Kind::ComboBox || !focus->dropped)
        return;
    const DropList list = DropListOf(d, *focus);
    const int count = static_cast<int>(focus->entries.size());
    // Turning away from the user is positive and scrolls up: a delta of 120 gives -3 and -240
    // gives 6. Only the view moves; the hot entry stays as it is.
    const int lines = -delta / 120 * 3; // three entries a notch, as Windows scrolls lists
    focus->top = std::clamp(focus->top + lines, 0, std::max(0, count - list.rows));
}

} // namespace

// ---------------------------------------------------------------------------

HWND NextTabStop(Dialog& d, HWND from, bool previous)
{
    // Walks the controls in their stored order, starting beside from and wrapping round.
    const int count = static_cast<int>(d.controls.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (d.controls[static_cast<std::size_t>(i)]->window == from && from)
            at = i;
    // Backwards from 0, the first step reaches -1, which wraps to the last control; forwards from
    // -1 it reaches 0.
    if (at < 0)
        at = previous ? 0 : -1; // no start: the first (or, backwards, the last) one
    for (int k = 1; k <= count; ++k) {
        // The remainder of a negative number is negative in C++, so count is added and the
        // remainder taken again: with 5 controls, -1 becomes 4. The last round tries the start
        // itself, so a single tab stop finds itself.
        const int i = ((previous ? at - k : at + k) % count + count) % count;
        if (TabStop(*d.controls[static_cast<std::size_t>(i)]))
            return d.controls[static_cast<std::size_t>(i)]->window;
    }
    return nullptr;
}

// A list left open is closed without choosing, and its notification goes out before the focus
// changes. Arriving by keyboard selects an edit's whole text, so typing replaces it; a mouse click
// sets the caret itself.
void MoveFocus(Dialog& d, HWND target, bool byKeyboard)
{
    if (Control* old = Focused(d); old && old->window != target && old->kind == Kind::ComboBox)
        CloseList(d, *old, false);
    d.focus = target;
    Control* now = Focused(d);
    if (now && now->kind == Kind::Edit && byKeyboard) {
        EditText e = Edited(*now);
        now->anchor = 0;
        now->caret = e.text.size();
    }
}

void HandleInput(Dialog& d, const MSG& msg)
{
    const int vk = static_cast<int>(msg.wParam);
    // The 16-bit halves are signed, since the pointer can be left of or above the dialog: 0xFFFF
    // means -1, not 65535.
    const int x = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(msg.lParam)));
    const int y = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(msg.lParam)));
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Shift and Ctrl are only remembered here, up and down; the key and character handlers
        // read these flags.
        if (vk == VK_SHIFT)
            d.shift = true;
        else if (vk == VK_CONTROL)
            d.control = true;
        else
            Key(d, vk, msg.message == WM_SYSKEYDOWN);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (vk == VK_SHIFT)
            d.shift = false;
        else if (vk == VK_CONTROL)
            d.control = false;
        break;
    case WM_CHAR:
        Character(d, static_cast<char32_t>(msg.wParam));
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        Mouse(d, msg.message, x, y);
        break;
    case WM_MOUSEWHEEL:
        // The high word is a signed delta: 0xFF88 means -120.
        Wheel(d, static_cast<std::int16_t>(HIWORD(msg.wParam)));
        break;
    default:
        break;
    }
}

// Answers the messages a program sends to a control's window. Changes made this way to a list's
// selection send no CBN_SELCHANGE; BM_CLICK, and opening or closing a list, do notify as they
// would for a person.
LRESULT ControlProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dialog* d = nullptr;
    Control* c = ControlOf(window, &d);
    if (!c)
        return 0;
    // A function rather than a value, because lParam is a string pointer only for some messages
    // and must not be read for the others. A null pointer gives an empty text.
    const auto text = [lParam] { return std::string(lParam ? reinterpret_cast<const char*>(lParam) : ""); };
    // Taken before the message changes the list; the replies of the list messages below are worked
    // out from this old count.
    const int count = static_cast<int>(c->entries.size());
    const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    const bool combo = c->kind == Kind::ComboBox;
    const bool button = c->kind == Kind::Button || c->kind == Kind::CheckBox;
    const bool edit = c->kind == Kind::Edit;
    // Each class answers its own messages only (others get 0, as on Windows).
    if (((message == BM_GETCHECK || message == BM_SETCHECK || message == BM_CLICK) && !button) ||
        ((message == EM_LIMITTEXT || message == EM_GETLIMITTEXT || message == EM_SETSEL || message == EM_GETSEL) &&
         !edit))
        return 0;
    switch (message) {
    case WM_SETTEXT:
        if (combo) { // a drop-down list shows one of its entries
            for (int i = 0; i < count; ++i)
                if (EqualNoCase(c->entries[static_cast<std::size_t>(i)], text())) {
                    c->selection = i;
                    return TRUE;
                }
            // A text that matches no entry leaves the selection alone.
            return CB_ERR;
        }
        StoreText(*c, text());
        c->caret = c->anchor = 0;
        c->scroll = 0;
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // Both messages work from the same string, so the length always fits the text. An index of
        // 0 or more must name an existing entry, which the list messages below see to.
        const std::string shown =
            combo ? (c->selection >= 0 ? c->entries[static_cast<std::size_t>(c->selection)] : "") : View(*c).text;
        return message == WM_GETTEXT ? CopyOut(shown, wParam, lParam) : static_cast<LRESULT>(shown.size());
    }
    case BM_GETCHECK:
        return c->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        // Any state other than checked, the third state included, counts as unchecked.
        c->checked = wParam == BST_CHECKED;
        return 0;
    case BM_CLICK:
        Press(*d, *c);
        return 0;
    case EM_LIMITTEXT:
        // Applies to later input only; a longer text already in the edit is not cut.
        c->limit = wParam == 0 ? kNoLimit : std::min<std::size_t>(wParam, kNoLimit);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(c->limit);
    case EM_SETSEL: {
        // Positions count code points, and Edited first brings the old caret inside the text.
        const std::size_t size = Edited(*c).text.size();
        const auto start = static_cast<std::intptr_t>(wParam), end = static_cast<std::intptr_t>(lParam);
        if (start < 0) { // -1 removes the selection
            c->anchor = c->caret;
            return 0;
        }
        // The start becomes the anchor and the end the caret, so 0 and -1 select everything with
        // the caret last. A start beyond the end is allowed, since Edited orders the two.
        c->anchor = std::min<std::size_t>(static_cast<std::size_t>(start), size);
        c->caret = end < 0 ? size : std::min<std::size_t>(static_cast<std::size_t>(end), size);
        return 0;
    }
    case EM_GETSEL: {
        const EditText e = Edited(*c);
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(e.from);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e.to);
        // Each half of the reply holds only 16 bits; the two optional DWORDs carry the full
        // positions.
        return static_cast<LRESULT>(MAKELPARAM(static_cast<unsigned>(e.from), static_cast<unsigned>(e.to)));
    }
    default:
        break;
    }
    if (!combo)
        return 0;
    switch (message) {
    case CB_ADDSTRING:
        c->entries.push_back(text());
        // The old count is the index of the new entry.
        return count;
    case CB_INSERTSTRING:
        if (index < -1 || index > count)
            return CB_ERR;
        c->entries.insert(c->entries.begin() + (index < 0 ? count : index), text());
        // An entry put in at or before the selected one pushes it down, so the index moves along
        // and the same entry stays selected: inserting at 1 turns selection 2 into 3. Appending
        // with -1 needs no change.
        if (index >= 0 && c->selection >= index)
            ++c->selection;
        return index < 0 ? count : index;
    case CB_DELETESTRING:
        if (index < 0 || index >= count)
            return CB_ERR;
        c->entries.erase(c->entries.begin() + index);
        if (c->selection == index)
            c->selection = -1;
        else if (c->selection > index)
            --c->selection;
        // count is still the old number, so the last entry left is count - 2. Deleting the only
        // entry gives -1, no hot entry.
        c->hot = std::min(c->hot, count - 2);
        return count - 1;
    case CB_RESETCONTENT:
        c->entries.clear();
        // Everything is reset before CloseList runs, as its CBN_CLOSEUP handler may already refill
        // the list.
        c->selection = c->hot = -1;
        c->top = 0;
        CloseList(*d, *c, false);
        return CB_OKAY;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return c->selection >= 0 ? c->selection : CB_ERR;
    case CB_SETCURSEL:
        // -1 or an index past the end clears the selection (and answers CB_ERR).
        c->selection = index >= 0 && index < count ? index : -1;
        // In an open list the hot entry follows, or closing the list with Enter would choose the
        // old one again.
        if (c->dropped)
            c->hot = c->selection;
        return c->selection >= 0 ? c->selection : CB_ERR;
    case CB_GETLBTEXT:
        if (index < 0 || index >= count)
            return CB_ERR;
        // The caller sized the buffer with CB_GETLBTEXTLEN, as on Windows.
        return CopyOut(c->entries[static_cast<std::size_t>(index)],
                       c->entries[static_cast<std::size_t>(index)].size() + 1, lParam);
    case CB_GETLBTEXTLEN:
        // Length in bytes without the terminating zero, so the caller's buffer needs one more.
        return index >= 0 && index < count ? static_cast<LRESULT>(c->entries[static_cast<std::size_t>(index)].size())
                                           : CB_ERR;
    case CB_FINDSTRINGEXACT:
        for (int k = 1; k <= count; ++k) {
            // Starts after the given index, wraps round and tries that entry last: 3 entries and
            // index 1 give 2, 0, 1. An index outside the list starts at entry 0.
            const int i = ((index < 0 || index >= count ? -1 : index) + k) % count;
            if (EqualNoCase(c->entries[static_cast<std::size_t>(i)], text()))
                return i;
        }
        return CB_ERR;
    case CB_SHOWDROPDOWN:
        if (wParam)
            OpenList(*d, *c);
        else
            CloseList(*d, *c, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c->dropped ? TRUE : FALSE;
    default:
        return 0;
    }
}

} // namespace platform::win32::dialog
