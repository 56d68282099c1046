#include "vexo/lib3d/hard/creator.h"

#include "vexo/lib3d/hard/renderer.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/service_trace.h"

namespace vexo::lib3d::hard {

Creator::Creator()
{
    // The factory lives for the whole process: a later application (tests make
    // several) finds the sprite-batch renderer already registered.
    static const bool registered = [] {
        RendererFactory::Instance().add_creator(&SpriteBatchRenderer::Create);
        return true;
    }();
    (void)registered;
    TraceService("vexo::lib3d::hard::Creator", true);
}

Creator::~Creator()
{
    TraceService("vexo::lib3d::hard::Creator", false);
}

} // namespace vexo::lib3d::hard
