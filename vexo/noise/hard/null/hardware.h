#pragma once
// The silent back end: always present, so sound calls work without a sound
// device. Its channels play nothing and are always finished; it has no
// properties and opens no file.
#include "vexo/noise/hard/hardware.h"
#include "vexo/noise/manager.h"

namespace vexo::noise::hard::null {

class Hardware final : public hard::Hardware {
public:
    std::unique_ptr<hard::Channel> create_static_channel(const Atom& kind, const filesystem::String& path) override;
    std::unique_ptr<hard::Channel> create_streaming_channel(const Atom& kind) override;
    std::string name() const override { return "null"; }
};

class Channel final : public hard::Channel {
public:
    // Destroys the source at once.
    void play(std::unique_ptr<DataSource> source) override;
    void stop() override {}
    bool is_finished() override { return true; }
    void update(double) override {}
};

// The service mix-in: creates the silent hardware (which joins the registry);
// refuses with Gluck ("hardware already exists") while one exists.
class Creator : public virtual noise::Manager::Creator, public virtual HardwareManager<hard::Hardware>::Creator {
public:
    Creator();
    ~Creator() override;

    // The silent hardware, or null without the service.
    static Hardware* get();
};

} // namespace vexo::noise::hard::null
