// The sound service state: the immortal-channel list, and the current hardware.
#include "vexo/noise/manager.h"

#include "vexo/gluck.h"
#include "vexo/service_trace.h"
#include "vexo/noise/hard/hardware.h"

namespace vexo::noise {

namespace {

std::vector<std::unique_ptr<hard::Channel>>* g_immortal_channels = nullptr;

} // namespace

hard::Hardware& Manager::get_hardware()
{
    const auto& hardwares = hard::Manager::get_hardwares();
    if (hardwares.empty())
        throw Gluck("vexo::noise::Manager::get_hardware", "get_hardwares().empty()");
    return *hardwares.back();
}

std::vector<std::unique_ptr<hard::Channel>>* Manager::get_immortal_channels()
{
    return g_immortal_channels;
}

Manager::Creator::Creator()
{
    if (g_immortal_channels)
        throw Gluck("vexo::noise::Manager::Creator::Creator", "immortal_channels already exists");
    g_immortal_channels = new std::vector<std::unique_ptr<hard::Channel>>;
    TraceService("vexo::noise::Manager::Creator", true);
}

Manager::Creator::~Creator()
{
    // Channels go first, in order, while the list is still reachable.
    auto* channels = g_immortal_channels;
    for (auto& channel : *channels)
        channel.reset();
    delete channels;
    g_immortal_channels = nullptr;
    TraceService("vexo::noise::Manager::Creator", false);
}

} // namespace vexo::noise
