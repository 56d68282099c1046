#pragma once
// The keyboard and the mouse of the main window: window messages become
// keyboard events and touch events on the input event buses.
#include <string>
#include <utility>
#include <vector>

#include "vexo/input/hard/hardware.h"
#include "vexo/input/event_bus.h"
#include "vexo/nocopy.h"

namespace vexo::input::hard::windows {

class Keyboard : public Hardware, private Nocopy {
public:
    Keyboard();
    ~Keyboard() override;

    std::string GetName() override { return "Keyboard"; }
    Atom GetKind() override { return KindKeyboard(); }
    float GetState(const std::string& key) override;
    bool HasKey(const std::string& key) override;

    // The first entry's name for a virtual-key code, else "KeyNone".
    const std::string& GetKeyName(unsigned code) const;
    // The first entry's code for a name (case-sensitive), else 0.
    unsigned GetKeyCode(const std::string& name) const;

    // The process-wide keyboard, or null.
    static Keyboard* Get();

private:
    std::pair<unsigned, std::string> m_default{0, "KeyNone"};
    std::vector<std::pair<unsigned, std::string>> m_keys;
};

class Mouse : private Nocopy {
public:
    Mouse();
    virtual std::string GetName() { return "Mouse"; }
    virtual Atom GetKind() { return KindMouse(); }
    virtual ~Mouse();

    // The client size in pixels, against which positions are normalised. Goes
    // to the process-wide mouse; nothing when there is none.
    static void SetWindowSize(double height, double width);
    // The part of the client area that shows the picture (left and top in
    // client pixels, then its size): positions are normalised against it,
    // -1 .. 1 across it, so that a position in a bar beside or above it lies
    // beyond -1 or 1. SetWindowSize is the picture over the whole client.
    static void SetPictureRect(double left, double top, double width, double height);

    // The process-wide mouse, or null.
    static Mouse* Get();

    void OnMove(int x, int y);
    void OnButton(bool down);

private:
    TouchEvent MakeEvent(int phase) const;

    int m_x = 0, m_y = 0;
    int m_lastX = 0, m_lastY = 0;
    double m_clientHeight = 0.0, m_clientWidth = 0.0;
    double m_pictureLeft = 0.0, m_pictureTop = 0.0;
};

// Creates the keyboard and the mouse; refused while either exists. The
// event-bus list comes up before them.
class Creator : public virtual Manager::Creator {
public:
    explicit Creator(bool keyboard = true, bool mouse = true);
    ~Creator();
};

// Window-message entry points; each does nothing when its device does not exist.
void OnChar(unsigned code);
void OnKeyDown(unsigned virtualKey);
void OnKeyUp(unsigned virtualKey);
void OnMouseMove(int x, int y);
void OnButtonDown(int button);
void OnButtonUp(int button);

} // namespace vexo::input::hard::windows
