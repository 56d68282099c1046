#pragma once
// The DirectSound back end as an engine service. The service itself makes
// nothing; the application calls Initialize with its main window once the
// window exists, and update once per frame. Until Initialize succeeded (and
// whenever it failed) the silent hardware stays current.
#include "platform/dsound/dsound.h"
#include "vexo/creator.h"
#include "vexo/hardware_manager.h"
#include "vexo/noise/hard/null/hardware.h"
#include "vexo/noise/manager.h"

namespace vexo::noise::hard::directx8 {

class Hardware;

class Creator : public virtual noise::Manager::Creator,
                public virtual HardwareManager<hard::Hardware>::Creator,
                public virtual null::Creator {
public:
    Creator();
    // Destroys the DirectSound hardware (the silent one is current again)
    // and frees the library.
    ~Creator() override;

    // Starts DirectSound on the window: loads "DSOUND.DLL" and its
    // DirectSoundCreate8, creates the device on the default output, the
    // primary buffer (3D, with volume control), sets the priority level on
    // the window and the primary format (22050 Hz, 16-bit stereo), then
    // makes the hardware, which becomes current. Any failing step ends it
    // silently. Throws Gluck ("Hardware already exists") when the
    // DirectSound hardware exists.
    void Initialize(HWND window);

    // Runs the DirectSound hardware's update when it exists (once per frame,
    // with the unclamped frame time).
    void update(double dt);

    // The DirectSound hardware, or null.
    static Hardware* get_hardware();
};

} // namespace vexo::noise::hard::directx8
