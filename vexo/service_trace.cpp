#include "vexo/service_trace.h"

namespace vexo {

namespace {
// Services come and go on the main thread only; no lock.
ServiceTraceHook g_hook = nullptr;
} // namespace

ServiceTraceHook SetServiceTraceHook(ServiceTraceHook hook)
{
    const ServiceTraceHook previous = g_hook;
    g_hook = hook;
    return previous;
}

void TraceService(const char* service, bool started)
{
    if (g_hook)
        g_hook(service, started);
}

} // namespace vexo
