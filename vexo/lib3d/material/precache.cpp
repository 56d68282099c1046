/*
 * Loads pending textures and atlases ahead of use, either within a time budget or until nothing is
 * pending. Both ways walk the pending entries of the two registries, textures before atlases, and
 * call the load methods of their representations.
 */
#include "vexo/lib3d/material/precache.h"

#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/time.h"

namespace vexo::lib3d::material {

int count_pending_textures()
{
    return TextureSimple::SharedBase::CountPending();
}

int count_pending_atlases()
{
    return TextureAtlas::SharedBase::CountPending();
}

bool has_pending_precache()
{
    return count_pending_textures() + count_pending_atlases() != 0;
}

int precache_step(std::uint64_t start, double budget)
{
    return precache_step(start, budget, PrecacheClock{[] { return GetTicks(); }, GetSecondsPerTick()});
}

int precache_step(std::uint64_t start, double budget, const PrecacheClock& clock)
{
    const auto spent = [&] {
        // The subtraction is unsigned, so a reading below start would otherwise wrap to a huge
        // time and end the step. With 0.001 seconds per tick, 3000 ticks are 3 seconds and exceed
        // a budget of 2.
        const std::uint64_t now = clock.ticks();
        // A counter reading before the start counts as no time spent.
        const double ticks = now >= start ? static_cast<double>(now - start) : 0.0;
        return ticks * clock.seconds_per_tick > budget;
    };

    int pending = 0;
    bool exhausted = false;
    TextureSimple::SharedBase::ForEachPending([&](const TextureSimpleName& name, TextureSimpleRep& rep) {
        // Counted even once the budget is spent, so the answer includes entries that were not
        // tried.
        ++pending;
        if (!exhausted) {
            rep.load(name);
            exhausted = spent();
        }
        return true;
    });

    // Lets the first atlas be tried even if the textures used up the time. The start is not moved,
    // so in that case the loading stops after this one atlas.
    exhausted = false;
    TextureAtlas::SharedBase::ForEachPending([&](const filesystem::String& path, TextureAtlasRep& rep) {
        ++pending;
        if (!exhausted) {
            rep.load(path);
            exhausted = spent();
        }
        return true;
    });
    return pending;
}

int precache_all()
{
    int loaded = 0;
    // Loading an atlas makes its picture pending: another round loads it.
    while (has_pending_precache()) {
        TextureSimple::SharedBase::ForEachPending([&](const TextureSimpleName&, TextureSimpleRep& rep) {
            // Uses ensure_loaded rather than the non-blocking load of precache_step, so the
            // picture is there when the call returns.
            rep.ensure_loaded();
            ++loaded;
            return true;
        });
        TextureAtlas::SharedBase::ForEachPending([&](const filesystem::String& path, TextureAtlasRep& rep) {
            rep.load(path);
            // An atlas and its picture count separately: one atlas whose picture becomes pending
            // adds 1 in this round and 1 in the next.
            ++loaded;
            return true;
        });
    }
    return loaded;
}

} // namespace vexo::lib3d::material
