// The text-library service mix-in: the text library runs from its construction
// to its destruction.
#include "vexo/lib3d/quillet_creator.h"

#include "vexo/gluck.h"
#include "vexo/service_trace.h"

namespace vexo::lib3d {

QuilletCreator::QuilletCreator(const Quillet::CacheLimits& limits)
{
    if (Quillet::isInitialized())
        throw Gluck("vexo::lib3d::QuilletCreator::QuilletCreator", "Text library already started");
    try {
        Quillet::initialize(limits);
    } catch (...) {
        // The library's own Quillet::Error passes unchanged; a half-started
        // library is taken down first, since no destructor runs for a creator
        // whose constructor failed.
        Quillet::shutdown();
        throw;
    }
    TraceService("vexo::lib3d::QuilletCreator", true);
}

QuilletCreator::~QuilletCreator()
{
    Quillet::shutdown();
    TraceService("vexo::lib3d::QuilletCreator", false);
}

} // namespace vexo::lib3d
