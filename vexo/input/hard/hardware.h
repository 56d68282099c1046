#pragma once
#include <string>

#include "vexo/atom.h"

namespace vexo::input::hard {

// An input device.
class Hardware {
public:
    virtual ~Hardware() = default;
    virtual std::string GetName() = 0;
    virtual Atom GetKind() = 0;
    // 1 while the named key is held down, else 0.
    virtual float GetState(const std::string& key) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    // Reserved; every device answers 0.
    virtual int GetExtra(int) { return 0; }
};

// The device-kind names.
const Atom& KindJoystick();
const Atom& KindKeyboard();
const Atom& KindMouse();
const Atom& KindStrange();

} // namespace vexo::input::hard
