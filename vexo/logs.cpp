/*
 * Keeps one process-wide pair of sink slots alive while at least one service object exists,
 * counted by construction and destruction, and passes each log line to the sink in slot 0.
 */
#include "vexo/logs.h"

#include "vexo/service_trace.h"

namespace vexo::logs {

namespace {

struct Slots {
    std::unique_ptr<Sink> sinks[2];
};

// Present while a logging service lives (the innermost of several wins).
Slots* g_slots = nullptr;
int g_services = 0;

} // namespace

Creator::Creator(const std::string&)
{
    if (g_services++ == 0)
        g_slots = new Slots;
    TraceService("vexo::logs::Creator", true);
}

Creator::~Creator()
{
    if (--g_services == 0) {
        delete g_slots;
        g_slots = nullptr;
    }
    TraceService("vexo::logs::Creator", false);
}

Sink* CurrentSink()
{
    return g_slots ? g_slots->sinks[0].get() : nullptr;
}

void InstallSink(int slot, std::unique_ptr<Sink> sink)
{
    // The parameter owns the sink, so one turned away here is destroyed on return.
    if (!g_slots || slot < 0 || slot > 1)
        return;
    g_slots->sinks[slot] = std::move(sink);
}

void Write(const std::string& line)
{
    if (Sink* sink = CurrentSink())
        sink->Write(line);
}

} // namespace vexo::logs
