#pragma once
// A raw Box2D world made the same as another: the benchmarks whose
// reference steps the game's bodies without the engine copy them here.
#include <box2d/box2d.h>

#include <utility>
#include <vector>

namespace bench_support {

// Whether a copied body also takes the body's motion: its velocities, its
// being awake, a bullet and enabled (without, it starts as a new body does:
// still, awake, enabled).
enum class Motion { Fresh, Copied };

struct WorldCopy {
    // Each body of the source (in the source's list order) with its copy.
    std::vector<std::pair<const b2Body*, b2Body*>> bodies;
    // Each distance joint of the source whose two bodies were copied, with
    // its copy, in the source's list order.
    std::vector<std::pair<const b2DistanceJoint*, b2DistanceJoint*>> joints;

    // The copy of a source body; nullptr for one that is not the source's.
    b2Body* copyOf(const b2Body* body) const;
};

// Copies into target every body of source (its type, place, damping and the
// rest of its definition, its fixtures, and the mass of a dynamic body),
// then every distance joint between them.
WorldCopy CopyWorld(b2World& source, b2World& target, Motion motion);

} // namespace bench_support
