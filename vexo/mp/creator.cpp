#include "vexo/mp/creator.h"

#include "vexo/lib3d/hard/renderer.h"
#include "vexo/mp/particle_system.h"
#include "vexo/mp/renderer.h"
#include "vexo/service_trace.h"

namespace mp {

Creator::Creator()
{
    // The factory lives for the whole process: a later service (tests make
    // several) finds the kind registered already.
    static const bool registered =
        (vexo::lib3d::hard::RendererFactory::Instance().add_creator(&Renderer::Create), true);
    (void)registered;
    vexo::TraceService("mp::Creator", true);
}

Creator::~Creator()
{
    ParticleSystem::destroy();
    vexo::TraceService("mp::Creator", false);
}

} // namespace mp
