#pragma once
// The sound service: which sound hardware is current, and the list of
// immortal channels (channels the service owns until it ends).
#include <memory>
#include <vector>

#include "vexo/core_creator.h"
#include "vexo/hardware_manager.h"

namespace vexo::noise {

namespace hard {
class Channel;
class Hardware;
} // namespace hard

class Manager {
public:
    // The most recently added live sound hardware: DirectSound once it
    // started, else the silent one. Throws Gluck ("get_hardwares().empty()")
    // when none lives.
    static hard::Hardware& get_hardware();

    // The immortal channels (null without the service). The service
    // destroys them, in order, when it ends.
    static std::vector<std::unique_ptr<hard::Channel>>* get_immortal_channels();

    // The service mix-in: creates the immortal-channel list; refuses with
    // Gluck ("immortal_channels already exists") while one exists.
    class Creator : public virtual HardwareManager<hard::Hardware>::Creator, public virtual CoreCreator {
    public:
        Creator();
        ~Creator() override;
    };
};

} // namespace vexo::noise
