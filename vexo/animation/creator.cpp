/*
 * Keeps one XML animation loader registered for as long as the service object lives.
 */
#include "vexo/animation/creator.h"

#include "vexo/animation/loader.h"
#include "vexo/animation/xml/xml_animation_loader.h"
#include "vexo/service_trace.h"

namespace vexo::animation {

Creator::Creator() : m_loader(std::make_unique<xml::Loader>())
{
    RegisterLoader(m_loader.get());
    TraceService("vexo::animation::Creator", true);
}

Creator::~Creator()
{
    // Must come before m_loader is destroyed, which happens after this body.
    UnregisterLoader(m_loader.get());
    TraceService("vexo::animation::Creator", false);
}

} // namespace vexo::animation
