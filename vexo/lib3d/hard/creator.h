#pragma once
// The rendering service mix-in: registers the engine's renderer kinds (the
// sprite-batch renderer) with the renderer factory, once per process, so
// every render list made afterwards batches sprites. Tests and benchmarks
// make this service too rather than filling the factory by hand.
#include "vexo/creator.h"

namespace vexo::lib3d::hard {

class Creator : public virtual vexo::Creator {
public:
    Creator();
    ~Creator() override;
};

} // namespace vexo::lib3d::hard
