#include "vexo/filesystem/creator.h"

#include "vexo/filesystem/string.h"
#include "vexo/service_trace.h"

namespace vexo::filesystem {

Creator::Creator()
{
    GetMacroTable().Clear();
    RegisterPathMacros();
    TraceService("vexo::filesystem::Creator", true);
}

// The table lives with the path objects; nothing to undo here.
Creator::~Creator()
{
    TraceService("vexo::filesystem::Creator", false);
}

} // namespace vexo::filesystem
