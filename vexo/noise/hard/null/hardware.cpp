// The silent back end and its service.
#include "vexo/noise/hard/null/hardware.h"

#include "vexo/gluck.h"
#include "vexo/service_trace.h"
#include "vexo/noise/data_source.h"

namespace vexo::noise::hard::null {

namespace {

// Hands out channels that drop their source at once, so sound calls work with no device behind
// them. Creator's constructor fills this pointer and its destructor frees it; get() only lends it.
Hardware* g_hardware = nullptr;

} // namespace

std::unique_ptr<hard::Channel> Hardware::create_static_channel(const Atom&, const filesystem::String&)
{
    return std::make_unique<Channel>();
}

std::unique_ptr<hard::Channel> Hardware::create_streaming_channel(const Atom&)
{
    return std::make_unique<Channel>();
}

void Channel::play(std::unique_ptr<DataSource> source)
{
    source.reset();
}

Creator::Creator()
{
    // Checked before allocating: a constructor that throws never runs its own destructor, so the
    // first service's hardware stays untouched.
    if (g_hardware)
        throw Gluck("vexo::noise::hard::null::Creator::Creator", "hardware already exists");
    g_hardware = new Hardware;
    TraceService("vexo::noise::hard::null::Creator", true);
}

Creator::~Creator()
{
    delete g_hardware;
    g_hardware = nullptr;
    TraceService("vexo::noise::hard::null::Creator", false);
}

Hardware* Creator::get()
{
    return g_hardware;
}

} // namespace vexo::noise::hard::null
