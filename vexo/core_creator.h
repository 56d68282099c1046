#pragma once
// The core services every engine program needs, as one mix-in: logging, path
// macros, the resource manager (default root provider unless the most derived
// class passes a factory), the background loader, the per-frame lists, the
// text-dictionary holder and the XML service, started in that order and
// stopped in the reverse one.
#include "vexo/animate/soul.h"
#include "vexo/resource/active.h"
#include "vexo/resource/manager.h"
#include "vexo/text/dictionary.h"
#include "vexo/xml/stream.h"

namespace vexo {

class CoreCreator : public virtual resource::ActiveMultithreaded::Creator,
                    public virtual resource::Manager::Creator,
                    public virtual animate::Soul::Creator,
                    public virtual text::Creator,
                    public virtual xml::Creator {
public:
    CoreCreator() = default;
};

} // namespace vexo
