#pragma once
// The scene service over files held in memory, with one memory hardware in
// the rendering hardware list: the stage of the fuzz targets that draw.
#include <memory>

#include "tests/support/memory_hardware.h"
#include "vexo/lib3d/creator.h"
#include "vexo/resource/provider.h"

namespace memory_hardware {

// The scene service (vexo::lib3d::Creator) whose resource root is `files`,
// which the caller keeps (and may fill between runs), with a hardware of
// type H in the rendering hardware list while it lives.
template <class H = FencedHardware>
struct MemoryScene : vexo::lib3d::Creator {
    explicit MemoryScene(vexo::resource::ResourceProvider& files)
        : vexo::resource::Manager::Creator([&files] {
              auto root = std::make_unique<vexo::resource::PriorityProvider>();
              root->AddUnowned(files);
              return root;
          })
    {
        Manager::add_hardware(&hardware);
    }
    ~MemoryScene() override { Manager::remove_hardware(&hardware); }

    H hardware;
};

} // namespace memory_hardware
