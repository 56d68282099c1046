#pragma once
#include <string>

namespace vexo::input {

// A keyboard event.
struct GenericEvent {
    enum Kind { Released = 0, Pressed = 1, Character = 2 };

    std::string device; // the producing device's name: "Keyboard"
    int kind = Released;
    std::string key;    // key name (pressed, released); empty for characters
    std::wstring text;  // the typed character as one Unicode code point; empty for keys
    double time = 0.0;
};

// A touch, or the mouse presented as one: positions run from -1 at the left
// and top edges of the client area to +1 at the right and bottom edges.
struct TouchEvent {
    enum Phase { Began = 0, Moved = 1, Ended = 2 };

    float x = 0.0f;
    float y = 0.0f;
    int phase = Began;
    int id = 0;
};

} // namespace vexo::input
