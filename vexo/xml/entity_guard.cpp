#include "vexo/xml/entity_guard.h"

#include <libxml/parser.h>

#include <atomic>

namespace vexo::xml {

namespace {

std::atomic<int> g_refused{0};

xmlParserInputPtr RefuseExternalLoad(const char*, const char*, xmlParserCtxtPtr)
{
    ++g_refused;
    return nullptr;
}

// The library's own messages are not printed; failures reach callers as
// failed parses or exceptions.
void Silent(void*, const char*, ...) {}

} // namespace

void InstallEntityGuard()
{
    xmlSetGenericErrorFunc(nullptr, &Silent);
    if (xmlGetExternalEntityLoader() != &RefuseExternalLoad)
        xmlSetExternalEntityLoader(&RefuseExternalLoad);
}

int GetRefusedExternalLoads()
{
    return g_refused.load();
}

} // namespace vexo::xml
