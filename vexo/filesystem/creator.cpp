#include "vexo/filesystem/creator.h"

#include "vexo/filesystem/string.h"

namespace vexo::filesystem {

Creator::Creator()
{
    GetMacroTable().Clear();
    RegisterPathMacros();
}

// The table lives with the path objects; nothing to undo here.
Creator::~Creator() = default;

} // namespace vexo::filesystem
