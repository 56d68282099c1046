// The sound service's animation action.
#include "vexo/noise/animation/creator.h"

#include "vexo/animation/xml/action/loader_factory.h"
#include "vexo/noise/animation/play_sound.h"
#include "vexo/service_trace.h"

namespace vexo::noise::animation {

// Construction registers PlaySoundLoader under "PlaySound" and traces the start; destruction
// traces the stop and takes nothing back, so a registered kind outlives this object.
Creator::Creator()
{
    vexo::animation::xml::action::LoaderFactory::Instance().Register<PlaySoundLoader>("PlaySound");
    TraceService("vexo::noise::animation::Creator", true);
}

Creator::~Creator()
{
    TraceService("vexo::noise::animation::Creator", false);
}

} // namespace vexo::noise::animation
