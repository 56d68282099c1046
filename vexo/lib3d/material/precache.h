#pragma once
// Loading pending image textures and atlases ahead of use, a bounded time per frame.
#include <cstdint>
#include <functional>

namespace vexo::lib3d::material {

// Image-texture registry entries whose representation is not loaded.
int count_pending_textures();
// The same for the atlas registry.
int count_pending_atlases();
bool has_pending_precache();

// The time source of a precache step: a tick reading and the seconds per tick.
struct PrecacheClock {
    std::function<std::uint64_t()> ticks;
    double seconds_per_tick = 0.0;
};

// Loads pending image textures (non-blocking) and then pending atlases
// (blocking), each kind until more than `budget` seconds have passed since
// `start` (a reading of vexo::GetTicks taken just before the call). The first
// pending entry of each kind is always tried. Answers the number of pending
// entries met. Load errors reach the caller.
int precache_step(std::uint64_t start, double budget);
// The same measured with the given clock (start is one of its readings).
int precache_step(std::uint64_t start, double budget, const PrecacheClock& clock);
// Loads every pending image texture and atlas now, with no time budget,
// until none is pending (an atlas's picture, pending once the atlas has
// loaded, included): the files the background loader has not read yet are
// read on the calling thread. Answers the number of entries loaded. Load
// errors reach the caller. For runs that count frames rather than time: a
// frame that follows it finds every picture asked for before it loaded,
// however fast the machine reads and however long the frames before took.
int precache_all();

} // namespace vexo::lib3d::material
