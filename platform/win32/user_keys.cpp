// Virtual-key codes: SDL keys to Windows virtual keys and back.
#include "platform/win32/private/user_state.h"

namespace platform::win32::detail {

namespace {

// Translates between SDL keys and Windows virtual-key codes: arithmetic for the runs of letters,
// digits, function keys and keypad digits, a table searched from the top for the rest.
// MouseKeyFlags reads the key state in S().keys, which the event translation writes as keys and
// buttons go down and up.
struct KeyPair {
    SDL_Scancode scancode;
    int vk;
};

// Row order matters where two keys share a virtual key, since KeysymOf takes the first match:
// VK_RETURN goes back to the main Return key rather than keypad Enter, and VK_SHIFT, VK_CONTROL
// and VK_MENU to the left-hand keys.
const KeyPair kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN},     {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_BACKSPACE, VK_BACK},    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_SPACE, VK_SPACE},       {SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS},   {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1},   {SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {SDL_SCANCODE_GRAVE, VK_OEM_3},       {SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD}, {SDL_SCANCODE_SLASH, VK_OEM_2},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},  {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, {SDL_SCANCODE_PAUSE, VK_PAUSE},
    {SDL_SCANCODE_INSERT, VK_INSERT},     {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},      {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_END, VK_END},           {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},       {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_DOWN, VK_DOWN},         {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {SDL_SCANCODE_KP_PLUS, VK_ADD},       {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0},      {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    {SDL_SCANCODE_APPLICATION, VK_APPS},  {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},      {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_LGUI, VK_LWIN},         {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},      {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_RGUI, VK_RWIN},
};

} // namespace

int VirtualKeyOf(const SDL_Keysym& key)
{
    // Letters and digits follow the keyboard layout, as on Windows.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z)
        return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9)
        return '0' + (key.sym - SDLK_0);
    // The layout gave no Latin letter or digit, so the key's physical position decides: with a
    // Cyrillic layout the key at SDL_SCANCODE_A still gives 'A'.
    const SDL_Scancode sc = key.scancode;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return '1' + (sc - SDL_SCANCODE_1);
    // SDL numbers the digit row 1 to 9 and then 0, so zero is outside the run above.
    if (sc == SDL_SCANCODE_0)
        return '0';
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return VK_F1 + (sc - SDL_SCANCODE_F1);
    // SDL keeps F13 to F24 in a run apart from F1 to F12, while the virtual keys go straight on:
    // F13 gives VK_F12 + 1.
    if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
        return VK_F12 + 1 + (sc - SDL_SCANCODE_F13);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
    for (const auto& k : kKeys)
        if (k.scancode == sc)
            return k.vk;
    // Zero means no virtual key; TranslateKey then falls back on the raw one that came with the
    // event.
    return 0;
}

// The reverse of VirtualKeyOf; a code with no match comes back with an unknown scancode and a zero
// sym.
SDL_Keysym KeysymOf(int vk)
{
    SDL_Keysym key{};
    key.scancode = SDL_SCANCODE_UNKNOWN;
    if (vk >= 'A' && vk <= 'Z') {
        key.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A'));
        key.sym = SDLK_a + (vk - 'A');
        return key;
    }
    if (vk >= '0' && vk <= '9') {
        // '3' gives SDL_SCANCODE_1 + 2, which is SDL_SCANCODE_3; '0' follows 9 in SDL's order and
        // is chosen apart.
        key.scancode = vk == '0' ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1'));
        key.sym = SDLK_0 + (vk - '0');
        return key;
    }
    if (vk >= VK_F1 && vk <= VK_F12)
        key.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1));
    else if (vk > VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        key.scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - VK_NUMPAD0 - 1));
    else
        for (const auto& k : kKeys)
            if (k.vk == vk) {
                key.scancode = k.scancode;
                break;
            }
    // This keycode carries SDL's scancode bit, so VirtualKeyOf finds it outside the letter and
    // digit ranges and goes by the scancode.
    if (key.scancode != SDL_SCANCODE_UNKNOWN)
        key.sym = SDL_SCANCODE_TO_KEYCODE(key.scancode);
    return key;
}

// TranslateMouse updates the button's state before asking for these flags, so a button-down
// message includes its own button and a button-up message does not. Left button with Shift gives
// MK_LBUTTON | MK_SHIFT, 1 + 4 = 5.
WPARAM MouseKeyFlags()
{
    auto& s = S();
    WPARAM flags = 0;
    if (s.keys[VK_LBUTTON])
        flags |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON])
        flags |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON])
        flags |= MK_MBUTTON;
    if (s.keys[VK_SHIFT])
        flags |= MK_SHIFT;
    if (s.keys[VK_CONTROL])
        flags |= MK_CONTROL;
    return flags;
}

} // namespace platform::win32::detail
