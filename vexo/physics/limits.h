#pragma once
// The bounds that keep the physics world's numbers inside what Box2D can take.
//
// Box2D works in single precision and checks its inputs with assertions that
// end the process; a number that overflows inside its solver turns into NaN,
// which reaches those assertions a few steps later. World files are outside
// data, so the loader refuses what lies beyond these bounds, and the
// code-facing setters ignore numbers that are not finite.

namespace physics {

// Largest magnitude of any number handed to Box2D, in its own units (metres,
// metres per second, radians, kilograms, newtons, densities, frequencies,
// damping, gravity), and the largest PixelsInMeter. 1e5 keeps the products
// the solver forms (inverse inertia times squared lever arms, and their 2x2
// determinants) below the float range; a level spans well under 1e3 metres.
inline constexpr float kMaxValue = 1e5f;

// Smallest mass and smallest rotational inertia (about the centre of mass)
// that a shape of a world file may have when it has any: their inverses stay
// below 1e8, so joint and contact matrices cannot overflow within kMaxValue.
inline constexpr float kMinMass = 1e-8f;

// Most velocity or position iterations per step a world file may ask for.
inline constexpr int kMaxIterations = 1000;

// Most bodies and most joints a world file may declare. Each body element
// makes one body with at most one fixture, so the bodies bound the fixtures
// too. The game's own world files declare a few (3 bodies and no joint for
// the field, 9 bodies and 2 joints for the demo); the bounds leave a wide
// margin and keep what a file can ask of every step small: bodies that all
// overlap touch pairwise, so the contacts grow with the square of the
// bodies (2,000 circles on one spot cost half a minute and a gigabyte for
// one step).
inline constexpr int kMaxFileBodies = 128;
inline constexpr int kMaxFileJoints = 128;

// Frame times World::Update steps by, in seconds: one that is not finite,
// larger in size than kMaxTimeStep or smaller in size than kMinTimeStep
// counts as 0. Box2D divides by the step, and joint limits multiply that
// inverse by distances.
inline constexpr double kMaxTimeStep = 1000.0;
inline constexpr double kMinTimeStep = 1e-6;

} // namespace physics
