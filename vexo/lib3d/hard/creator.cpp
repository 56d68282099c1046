#include "vexo/lib3d/hard/creator.h"

#include "vexo/lib3d/hard/renderer.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/service_trace.h"

namespace vexo::lib3d::hard {

namespace {

// Every renderer kind of the engine, in the order render lists hold them.
// (The game's own kinds register after these when the game starts.)
void RegisterRendererKinds(RendererFactory& factory)
{
    factory.add_creator(&SpriteBatchRenderer::Create);
}

} // namespace

Creator::Creator()
{
    // The factory lives for the whole process: a later service (tests and the
    // game make several) finds the kinds already registered.
    static const bool registered = (RegisterRendererKinds(RendererFactory::Instance()), true);
    (void)registered;
    TraceService("vexo::lib3d::hard::Creator", true);
}

Creator::~Creator()
{
    TraceService("vexo::lib3d::hard::Creator", false);
}

} // namespace vexo::lib3d::hard
