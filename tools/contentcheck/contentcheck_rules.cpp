// The content check's checks of values and references.
#include "contentcheck_rules.h"

namespace contentcheck {

std::string LoaderFault(const std::string& file, const vexo::Gluck& error)
{
    if (error.description.starts_with(file + ":"))
        return error.description;
    return file + ": does not load: " + error.place + ": " + error.description;
}

} // namespace contentcheck
