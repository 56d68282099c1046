#pragma once
// The particle service: registers the emitter node type "MPEmitter" (so that
// scene files and code make emitter nodes by name) and, once per process, the
// particle renderer kind with the renderer factory (so that every render
// list made afterwards has one). When it stops it destroys the particle
// system, whose atlases and renderers hold device objects, while the
// rendering hardware list still exists.
//
// Its place in a service chain: after the scene service (vexo::lib3d::Creator),
// or, in a program without one, after the rendering hardware list and the
// renderer factory. Render lists made before it have no particle renderer,
// and emitter nodes drawn into them draw nothing.
//
// The particle system itself is made by the program (ParticleSystem::create).
#include "vexo/lib3d/node/registry.h"
#include "vexo/mp/node/emitter.h"

namespace mp {

class Creator : public virtual vexo::lib3d::node::Creator<node::Emitter> {
public:
    Creator();
    ~Creator() override;
};

} // namespace mp
