#pragma once
// The texture generation: a process-wide counter that every change a texture
// lookup could see moves on (a device texture made, destroyed, loaded or
// released; a picture's loaded state or device data changed; a frame
// switched). A sprite that found its textures ready at one generation may
// reuse its texture slots while the generation stays the same.
#include <atomic>
#include <cstdint>

namespace vexo::lib3d::hard {

inline std::atomic<std::uint64_t> g_texture_generation{1};

inline std::uint64_t texture_generation()
{
    return g_texture_generation.load(std::memory_order_acquire);
}

inline void bump_texture_generation()
{
    g_texture_generation.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace vexo::lib3d::hard
