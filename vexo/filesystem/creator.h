#pragma once
#include "vexo/creator.h"

namespace vexo::filesystem {

// The path-macro service: clears the macro table and registers the macros
// from the machine's folders. It never refuses; a second one registers again.
class Creator : public virtual ::vexo::Creator {
public:
    Creator();
    ~Creator() override;
};

} // namespace vexo::filesystem
