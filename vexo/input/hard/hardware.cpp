#include "vexo/input/hard/hardware.h"

namespace vexo::input::hard {

const Atom& KindJoystick()
{
    static const Atom kind("Joystick");
    return kind;
}

const Atom& KindKeyboard()
{
    static const Atom kind("Keyboard");
    return kind;
}

const Atom& KindMouse()
{
    static const Atom kind("Mouse");
    return kind;
}

const Atom& KindStrange()
{
    static const Atom kind("Strange");
    return kind;
}

namespace {
// The kind names are interned at start-up, in this order.
const bool g_kindsInterned = (KindJoystick(), KindKeyboard(), KindMouse(), KindStrange(), true);
} // namespace

} // namespace vexo::input::hard
