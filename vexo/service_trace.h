#pragma once
// A record of the engine services coming and going.
//
// Every service creator reports here when its constructor has made the
// service's state ("started") and when its destructor has removed it. With no
// hook installed a report does nothing; diagnostics and tests install one to
// see the start-up and shutdown order of an application's service chain.

namespace vexo {

// Called with the creator's qualified name and true after a start, false
// after a stop.
using ServiceTraceHook = void (*)(const char* service, bool started);

// Installs the hook (null removes it); returns the previous one.
ServiceTraceHook SetServiceTraceHook(ServiceTraceHook hook);

// Reports one start or stop to the installed hook, if any.
void TraceService(const char* service, bool started);

} // namespace vexo
