#pragma once
// The sound hardware and its channels, as every back end implements them.
//
// A Hardware is a sound device that makes channels; a Channel is one voice
// that plays decoded frames. Live hardwares are listed, in creation order, by
// HardwareManager<Hardware>: the base constructor adds the hardware, the base
// destructor removes it, and the most recently added one is current
// (vexo::noise::Manager::get_hardware). Channels keep the hardware that made
// them. Everything here is used from the main thread only.
#include <cstddef>
#include <memory>
#include <string>

#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/hardware_manager.h"
#include "vexo/nocopy.h"
#include "vexo/properties/property_container.h"

namespace vexo::noise {
class DataSource;
}

namespace vexo::noise::hard {

class Channel;

// The three channel kinds, interned once.
// "2D": a stereo voice, not positioned (the sound list and music player use it).
const Atom& kind_2d();
// "3D": a mono voice positioned relative to the listener.
const Atom& kind_3d();
// "Surround": front left, front right, centre, low frequency, back left, back right.
const Atom& kind_surround();

class Hardware : public properties::PropertyContainer, private Nocopy {
public:
    ~Hardware() override;

    // A new channel of the kind playing the whole sound `path` (a name
    // without extension), decoded once and kept by the hardware.
    virtual std::unique_ptr<Channel> create_static_channel(const Atom& kind, const filesystem::String& path) = 0;
    // A new channel of the kind that plays the sources queued on it.
    virtual std::unique_ptr<Channel> create_streaming_channel(const Atom& kind) = 0;
    // "null" for the silent back end, "directx8" for DirectSound.
    virtual std::string name() const = 0;

protected:
    // Joins the registry (and becomes current).
    Hardware();
};

// A real back end's channel registers these properties (a silent channel
// none): "Loop" (bool, false), "Volume" (double, 1.0, linear amplitude),
// "Pitch" (double, 1.0, playback-rate factor), "MinDistance" (double, 1.0),
// "MaxDistance" (double, 1000000.0), "Pan" (double, 0.0, -1 left .. 1 right),
// "Position" and "Speed" (Vector3<float>, 0). Callers set them by name and
// skip a property the channel does not have (set_channel_property).
class Channel : public properties::PropertyContainer, private Nocopy {
public:
    ~Channel() override;

    // Takes the source over (none: a static channel restarts its own sound).
    virtual void play(std::unique_ptr<DataSource> source) = 0;
    virtual void stop() = 0;
    // True when the channel does not sound and will not without a new play.
    virtual bool is_finished() = 0;
    // Per-frame work; dt in seconds.
    virtual void update(double dt) = 0;
    // The sources a streaming channel holds, the one playing included (0 on
    // other channels): a caller that keeps the next one queued in time has
    // it follow without a gap.
    virtual std::size_t queued_sources() const { return 0; }

protected:
    Channel() = default;
};

// Sets the named property of a channel (or hardware) when it has one of that
// value type; false, and nothing set, otherwise.
template <class T>
bool set_channel_property(properties::PropertyContainer& container, const Atom& name, const T& value)
{
    if (auto* property = container.FindPropertyAs<T>(name)) {
        property->Set(value);
        return true;
    }
    return false;
}

using Manager = HardwareManager<Hardware>;

} // namespace vexo::noise::hard
