#pragma once
#include "vexo/nocopy.h"

namespace vexo {

// Base of the engine service mix-ins. Each service's Creator makes its global
// state in its constructor, refuses to exist twice and deletes the state in
// its destructor; applications inherit the creators virtually, which fixes
// the order of start-up and shutdown.
class Creator : private Nocopy {
public:
    virtual ~Creator() = default;

protected:
    Creator() = default;
};

} // namespace vexo
