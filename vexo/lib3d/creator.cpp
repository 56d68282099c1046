/*
 * Adds the "Node" name in the constructor body, once all bases are built, and removes it in the
 * destructor body, before they go down.
 */
#include "vexo/lib3d/creator.h"

#include "vexo/service_trace.h"

namespace vexo::lib3d {

namespace {

const Atom& NodeTypeName()
{
    static const Atom name("Node");
    return name;
}

} // namespace

Creator::Creator()
{
    node::RegisterCreator(NodeTypeName(), &node::Creator<node::Bounds>::Create);
    TraceService("vexo::lib3d::Creator", true);
}

Creator::~Creator()
{
    node::UnregisterCreator(NodeTypeName());
    TraceService("vexo::lib3d::Creator", false);
}

} // namespace vexo::lib3d
