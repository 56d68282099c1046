#pragma once
// The link of a device object to the Direct3D hardware that made it, through
// which a lost device releases it.
#include <list>

#include "vexo/nocopy.h"

namespace vexo::lib3d::hard::directx8 {

class Hardware;

class Dependent : private Nocopy {
public:
    // Appends the object to the hardware's list of dependents.
    explicit Dependent(Hardware* hardware);
    // Unlinks it.
    virtual ~Dependent();

    // The device was lost: give up what cannot survive it.
    virtual void on_device_lost() = 0;
    // Release every device object held.
    virtual void release() = 0;

    // The hardware, or null once the hardware is gone.
    Hardware* get_hardware() const { return m_hardware; }

private:
    friend class Hardware;
    Hardware* m_hardware;
    std::list<Dependent*>::iterator m_entry;
};

} // namespace vexo::lib3d::hard::directx8
