/*
 * Turns window messages into events on the input buses and answers polls of the keys. A key
 * message becomes a named GenericEvent; a mouse message becomes a TouchEvent whose position is
 * scaled against the picture's rectangle, so that rectangle must be set before positions mean
 * anything. Both devices live in file-wide pointers which Creator fills and empties, and the entry
 * points test them first. Pushing only queues: listeners hear an event when the bus is delivered.
 */
#include "vexo/input/hard/windows/devices.h"

#include <cmath>

#include "platform/win32/user.h"
#include "vexo/gluck.h"
#include "vexo/service_trace.h"

namespace vexo::input::hard::windows {

namespace {

Keyboard* g_keyboard = nullptr;
Mouse* g_mouse = nullptr;

// Pixel position to -1..1 over a length from a start (the picture's part of
// the client area). A length not known yet (or zero, as when minimised) puts
// the position on the near edge.
float Normalise(int position, double start, double length)
{
    if (!(length > 0.0))
        return -1.0f;
    // With start 200 and length 400, position 400 gives 0, 600 gives 1, and 100, in the bar beside
    // the picture, gives -1.5.
    return static_cast<float>((static_cast<double>(position) - start) / length * 2.0 - 1.0);
}

} // namespace

// ---------------------------------------------------------------------------
// Keyboard

Keyboard::Keyboard()
{
    // Lookups take the first match, so the order of this table decides which entry wins; every
    // code here must stay below 256, the size of the named array.
    m_keys = {{27, "Esc"},        {13, "Enter"}, {37, "Left"},  {38, "Up"},   {39, "Right"},
              {40, "Down"},       {32, "Space"}, {46, "Delete"}, {8, "BackSpace"}, {16, "Shift"},
              {17, "Ctrl"},       {18, "Alt"},   {107, "Plus"}, {109, "Minus"}, {9, "Tab"}};
    for (unsigned i = 0; i < 12; ++i)
        m_keys.emplace_back(112 + i, "F" + std::to_string(i + 1));
    for (unsigned c = '0'; c <= '9'; ++c)
        m_keys.emplace_back(c, std::string(1, static_cast<char>(c)));
    for (unsigned c = 'A'; c <= 'Z'; ++c)
        m_keys.emplace_back(c, std::string(1, static_cast<char>(c)));
    bool named[256] = {};
    for (const auto& key : m_keys)
        named[key.first] = true;
    // Fills the gaps, so each code from 0 to 255 has a name: 200, for one, becomes Key#200.
    for (unsigned code = 0; code < 256; ++code)
        if (!named[code])
            m_keys.emplace_back(code, "Key#" + std::to_string(code));
    // Comes last: dependents are called back from here and may look up keys, so the table must be
    // complete. Get() still answers null during these calls.
    HardwareManager<Hardware>::add_hardware(this);
}

Keyboard::~Keyboard()
{
    HardwareManager<Hardware>::remove_hardware(this);
}

const std::string& Keyboard::GetKeyName(unsigned code) const
{
    for (const auto& key : m_keys)
        if (key.first == code)
            return key.second;
    return m_default.second;
}

unsigned Keyboard::GetKeyCode(const std::string& name) const
{
    for (const auto& key : m_keys)
        if (key.second == name)
            return key.first;
    return m_default.first;
}

float Keyboard::GetState(const std::string& key)
{
    const unsigned code = GetKeyCode(key);
    // The high bit means down at this moment; the low bit, which tells of earlier presses, is left
    // out.
    return (GetAsyncKeyState(static_cast<int>(code)) & 0x8000) ? 1.0f : 0.0f;
}

// Unlike GetKeyCode, tells an unknown name from Key#0, whose code is also 0.
bool Keyboard::HasKey(const std::string& key)
{
    for (const auto& entry : m_keys)
        if (entry.second == key)
            return true;
    return false;
}

Keyboard* Keyboard::Get()
{
    return g_keyboard;
}

// ---------------------------------------------------------------------------
// Mouse

Mouse::Mouse() = default;
Mouse::~Mouse() = default;

Mouse* Mouse::Get()
{
    return g_mouse;
}

void Mouse::SetWindowSize(double height, double width)
{
    // The height arrives first here but goes last there.
    SetPictureRect(0.0, 0.0, width, height);
}

void Mouse::SetPictureRect(double left, double top, double width, double height)
{
    if (!g_mouse)
        return;
    g_mouse->m_pictureLeft = left;
    g_mouse->m_pictureTop = top;
    g_mouse->m_clientHeight = height;
    g_mouse->m_clientWidth = width;
}

TouchEvent Mouse::MakeEvent(int phase) const
{
    TouchEvent event;
    event.x = Normalise(m_x, m_pictureLeft, m_clientWidth);
    event.y = Normalise(m_y, m_pictureTop, m_clientHeight);
    event.phase = phase;
    event.id = 0;
    return event;
}

void Mouse::OnMove(int x, int y)
{
    m_x = x;
    m_y = y;
    if (std::abs(m_x - m_lastX) > 0.001 || std::abs(m_y - m_lastY) > 0.001)
        EventBus<TouchEvent>::Instance().Push(MakeEvent(TouchEvent::Moved));
    m_lastX = m_x;
    m_lastY = m_y;
}

void Mouse::OnButton(bool down)
{
    // Uses the position of the last OnMove, as button messages bring none here.
    EventBus<TouchEvent>::Instance().Push(MakeEvent(down ? TouchEvent::Began : TouchEvent::Ended));
}

// ---------------------------------------------------------------------------
// Creator and entry points

Creator::Creator(bool keyboard, bool mouse)
{
    if (g_keyboard || g_mouse)
        throw Gluck("vexo::input::hard::windows::Creator::Creator", "keyboard or mouse already exist");
    if (keyboard)
        g_keyboard = new Keyboard;
    if (mouse)
        g_mouse = new Mouse;
    TraceService("vexo::input::hard::windows::Creator", true);
}

Creator::~Creator()
{
    // ~Keyboard takes itself off the hardware list, which a base Creator owns and still holds,
    // since bases are destroyed after this body.
    delete g_mouse;
    g_mouse = nullptr;
    delete g_keyboard;
    g_keyboard = nullptr;
    TraceService("vexo::input::hard::windows::Creator", false);
}

namespace {
void PushKey(unsigned virtualKey, int kind)
{
    if (!g_keyboard)
        return;
    GenericEvent event;
    event.device = "Keyboard";
    event.kind = kind;
    event.key = g_keyboard->GetKeyName(virtualKey);
    EventBus<GenericEvent>::Instance().Push(event);
}
} // namespace

void OnChar(unsigned code)
{
    if (!g_keyboard)
        return;
    GenericEvent event;
    event.device = "Keyboard";
    event.kind = GenericEvent::Character;
    event.text = std::wstring(1, static_cast<wchar_t>(code));
    EventBus<GenericEvent>::Instance().Push(event);
}

void OnKeyDown(unsigned virtualKey) { PushKey(virtualKey, GenericEvent::Pressed); }
void OnKeyUp(unsigned virtualKey) { PushKey(virtualKey, GenericEvent::Released); }

void OnMouseMove(int x, int y)
{
    if (g_mouse)
        g_mouse->OnMove(x, y);
}

void OnButtonDown(int)
{
    if (g_mouse)
        g_mouse->OnButton(true);
}

void OnButtonUp(int)
{
    if (g_mouse)
        g_mouse->OnButton(false);
}

} // namespace vexo::input::hard::windows
