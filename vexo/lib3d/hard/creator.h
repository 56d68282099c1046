#pragma once
// The rendering service mix-in: fills the renderer factory with the
// sprite-batch renderer, so every render list made afterwards batches sprites.
#include "vexo/creator.h"

namespace vexo::lib3d::hard {

class Creator : public virtual vexo::Creator {
public:
    Creator();
    ~Creator() override;
};

} // namespace vexo::lib3d::hard
