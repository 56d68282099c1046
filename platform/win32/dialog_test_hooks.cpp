// The dialogs' test hooks: the script for the next dialog, input that is
// handled before the hook returns, and what the dialog shows.
#include "platform/win32/dialog_test_hooks.h"

#include <SDL.h>

#include "platform/win32/private/dialog.h"
#include "platform/win32/private/user_sdl.h"
#include "platform/win32/user_test_hooks.h"

namespace platform::win32::dialog {

namespace {
// Lets a test drive a modal dialog and look at it. A script waits in a single static slot until it
// is taken out, which empties the slot. The input helpers inject their events and then go through
// PumpDialog, which handles what is pending before it draws, so their answer tells whether the
// dialog still runs. The describing and pixel-reading functions inject nothing: they look the
// dialog up by its window and copy its state out.
std::function<void(HWND)>& Script()
{
    static std::function<void(HWND)> script;
    return script;
}
} // namespace

std::function<void(HWND)> TakeScript()
{
    auto script = std::move(Script());
    // A moved-from std::function has an unspecified value, so the slot is emptied explicitly;
    // otherwise a later dialog might find the script again.
    Script() = nullptr;
    return script;
}

} // namespace platform::win32::dialog

namespace platform::win32_test {

using namespace platform::win32::dialog;

void SetDialogScript(DialogScript script)
{
    // Set before the dialog runs, on the thread that will run it.
    platform::win32::dialog::Script() = std::move(script);
}

HWND RunningDialog()
{
    return Running().empty() ? nullptr : Running().back()->window;
}

bool PumpDialog(HWND dialog)
{
    Dialog* d = DialogOf(dialog);
    if (!d || d->ended)
        return false;
    ProcessPending(*d);
    // Handling the input may have ended the dialog or destroyed its window, so both are checked
    // again before anything is drawn.
    if (d->ended || !IsWindow(dialog))
        return false;
    Render(*d);
    Present(*d);
    return true;
}

bool PressKey(HWND dialog, int virtualKey, int modifiers)
{
    static const std::pair<int, int> kModifiers[] = {{kShift, VK_SHIFT}, {kControl, VK_CONTROL}, {kAlt, VK_MENU}};
    // Each step is handled before the next: a dialog reads the modifiers as
    // of the keys it has handled.
    for (const auto& [bit, vk] : kModifiers)
        if (modifiers & bit) {
            InjectKey(dialog, vk, true);
            PumpDialog(dialog);
        }
    InjectKey(dialog, virtualKey, true);
    InjectKey(dialog, virtualKey, false);
    // The press and the release of the key itself share one pump, while the modifiers are still
    // down. With modifiers 3, Shift and then Ctrl go down before it.
    bool running = PumpDialog(dialog);
    // The modifiers are released even when the key ended the dialog, and the last pump's answer is
    // the one returned.
    for (const auto& [bit, vk] : kModifiers)
        if (modifiers & bit) {
            InjectKey(dialog, vk, false);
            running = PumpDialog(dialog);
        }
    return running;
}

bool TypeText(HWND dialog, const std::string& utf8)
{
    InjectText(dialog, utf8);
    return PumpDialog(dialog);
}

bool Click(HWND dialog, int x, int y)
{
    // The button events carry no position, so the move has to come first.
    InjectMouseMove(dialog, x, y);
    InjectMouseButton(dialog, 0, true);
    InjectMouseButton(dialog, 0, false);
    return PumpDialog(dialog);
}

bool ClickItem(HWND dialog, int id)
{
    const DialogControlState item = DescribeItem(dialog, id);
    // The centre in client coordinates: left 10 and right 60 give x = 35. An id without a control
    // yields an all-zero rect, hence the point 0, 0.
    return Click(dialog, (item.rect.left + item.rect.right) / 2, (item.rect.top + item.rect.bottom) / 2);
}

bool TurnWheel(HWND dialog, int notches)
{
    InjectMouseWheel(dialog, notches);
    return PumpDialog(dialog);
}

std::vector<DialogControlState> DescribeDialog(HWND dialog)
{
    std::vector<DialogControlState> states;
    Dialog* d = DialogOf(dialog);
    if (!d)
        return states;
    for (const auto& c : d->controls) {
        const ControlView v = View(*c);
        DialogControlState state;
        state.id = c->id;
        switch (c->kind) {
        case Kind::Static:
            state.kind = "static";
            break;
        case Kind::Button:
            state.kind = "button";
            break;
        case Kind::CheckBox:
            state.kind = "checkbox";
            break;
        case Kind::ComboBox:
            state.kind = "combobox";
            break;
        case Kind::Edit:
            state.kind = "edit";
            break;
        case Kind::Other: {
            char name[64];
            GetClassNameA(c->window, name, sizeof name);
            state.kind = name;
            break;
        }
        }
        const int length = GetWindowTextLengthA(c->window);
        // The length excludes the terminator, so one more byte is reserved for it and then trimmed
        // to the count really copied: "OK" takes 3 bytes and ends as 2.
        state.text.assign(static_cast<std::size_t>(length) + 1, '\0');
        state.text.resize(static_cast<std::size_t>(GetWindowTextA(c->window, state.text.data(), length + 1)));
        state.visible = v.visible;
        state.enabled = v.enabled;
        state.focused = d->focus == c->window;
        state.checked = c->checked;
        state.dropped = c->dropped;
        state.entries = c->entries;
        state.selection = c->selection;
        // Right and bottom are exclusive: x 10 with width 50 gives right 60.
        state.rect = RECT{v.x, v.y, v.x + v.width, v.y + v.height};
        states.push_back(std::move(state));
    }
    return states;
}

DialogControlState DescribeItem(HWND dialog, int id)
{
    // The first control with the id wins; the returned state is a copy, since the list ends with
    // the loop.
    for (DialogControlState& state : DescribeDialog(dialog))
        if (state.id == id)
            return state;
    return DialogControlState();
}

DialogPixels ReadDialogPixels(HWND dialog)
{
    DialogPixels out;
    Dialog* d = DialogOf(dialog);
    if (!d)
        return out;
    SDL_Window* window = platform::win32::GetSdlWindow(dialog);
    SDL_Surface* shown = window ? SDL_GetWindowSurface(window) : nullptr;
    // The converted copy has a known pixel layout and is freed below; the window's own surface
    // belongs to SDL.
    SDL_Surface* argb = shown ? SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (!argb) { // no window surface: what was drawn for it
        out.width = d->canvas.width;
        out.height = d->canvas.height;
        out.argb = d->canvas.pixels;
        return out;
    }
    out.width = argb->w;
    out.height = argb->h;
    out.argb.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // The pitch counts bytes and may include padding, so rows are copied singly: at width 3
        // and pitch 16, row 2 starts at byte 32 and lands at index 6.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * argb->pitch);
        std::copy_n(row, out.width, out.argb.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    SDL_FreeSurface(argb);
    return out;
}

} // namespace platform::win32_test
