#pragma once
// What the physics sources share about Box2D: the one place that includes
// its header, conversions between our vectors and its own, and the mass
// bookkeeping that keeps Box2D 2.4 behaving like the 2.2 the world was
// written for.
//
// Mass. Box2D 2.4 leaves a dynamic body whose fixtures give it no mass at
// mass 0, and gravity no longer moves such a body; 2.2 gave it mass 1. Every
// place here where Box2D recomputes the mass data goes through RecomputeMass,
// which gives such a body mass 1 and no rotational inertia again.
//
// Box2D recomputes the mass data inside SetType, SetFixedRotation and
// CreateFixture and ends the process through an assertion when it cannot
// weigh a fixture (a polygon of almost no area) or cannot centre the inertia
// (a shape far off its body's origin for its size, where the subtraction of
// m |c|^2 cancels to 0 in floats). CanWeigh repeats its computation first;
// a body it cannot weigh gets its fixtures counted massless for that call.
#include <box2d/box2d.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "vexo/math/vector.h"
#include "vexo/physics/limits.h"

namespace physics {
class Node;
class Joint;
} // namespace physics

namespace physics::detail {

using Vector2 = vexo::math::Vector2<float>;

inline b2Vec2 ToB2(const Vector2& v)
{
    return b2Vec2(v.x, v.y);
}
inline Vector2 FromB2(const b2Vec2& v)
{
    return Vector2(v.x, v.y);
}

// The physics node a body belongs to (its user data), or null for a body
// that code made straight in the Box2D world.
inline Node* NodeOf(b2Body* body)
{
    return reinterpret_cast<Node*>(body->GetUserData().pointer);
}
inline Joint* JointOf(b2Joint* joint)
{
    return reinterpret_cast<Joint*>(joint->GetUserData().pointer);
}

inline bool Finite(float v)
{
    return std::isfinite(v);
}
inline bool Finite(const Vector2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(const b2Vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}
// Finite and within kMaxValue in magnitude.
inline bool InRange(float v)
{
    return std::fabs(v) <= kMaxValue;
}
inline bool InRange(const b2Vec2& v)
{
    return InRange(v.x) && InRange(v.y);
}
// In range and not negative.
inline bool NonNegative(float v)
{
    return v >= 0.0f && v <= kMaxValue;
}

// Adds fixtures the way b2Body::ResetMassData does, then tells whether
// Box2D can finish the computation for a dynamic body without an assertion
// and with finite inverses of at least kMinMass.
class MassForecast {
public:
    // False when Box2D could not weigh the shape at that density.
    bool Add(const b2Shape& shape, float density);
    bool Add(const b2Fixture& fixture) { return Add(*fixture.GetShape(), fixture.GetDensity()); }
    // For a dynamic body whose rotation is (or is not) fixed.
    bool Feasible(bool fixedRotation) const;

private:
    bool m_weighable = true;
    float m_mass = 0.0f;
    b2Vec2 m_center = b2Vec2_zero;
    float m_inertia = 0.0f;
};

// Whether Box2D can recompute the mass data of the body's fixtures as a
// dynamic body with that fixed-rotation flag.
bool CanWeigh(const b2Body& body, bool fixedRotation);

// A dynamic body without mass gets mass 1 at its origin and no rotational
// inertia, as Box2D 2.2 did; other bodies are left alone.
void GiveMassIfNone(b2Body& body);

// Sets the mass data; when Box2D could not centre the inertia (or its
// inverse would not be finite) the body gets no rotational inertia instead.
// A mass that is not positive becomes 1, as in Box2D itself.
void SetMassDataSafely(b2Body& body, b2MassData data);

// Runs a Box2D call that recomputes the mass data (SetType, SetFixedRotation,
// ResetMassData) for a body that will be dynamic with fixedRotationAfter;
// see the file comment.
template <class Call>
void RecomputeMass(b2Body& body, bool fixedRotationAfter, Call call)
{
    if (CanWeigh(body, fixedRotationAfter)) {
        call();
    } else {
        // Count the fixtures massless for this one call; SetDensity itself
        // recomputes nothing. Rare, so the list may allocate.
        std::vector<float> kept;
        for (b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
            kept.push_back(f->GetDensity());
            f->SetDensity(0.0f);
        }
        call();
        std::size_t n = 0;
        for (b2Fixture* f = body.GetFixtureList(); f && n < kept.size(); f = f->GetNext())
            f->SetDensity(kept[n++]);
    }
    GiveMassIfNone(body);
}

} // namespace physics::detail
