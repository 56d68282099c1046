// Mass bookkeeping over Box2D 2.4 (see box2d_support.h).
#include "vexo/physics/private/box2d_support.h"

namespace physics::detail {

namespace {

// The centred inertia must keep at least this share of the inertia about
// the origin: Box2D subtracts m |c|^2 in floats, and below this share the
// difference is rounding noise that can reach 0 (its assertion) or go
// negative. 1e-5 is about a hundred float roundings of the larger term.
constexpr float kCentredShare = 1e-5f;

// The area of a convex polygon, summed over the fan from its first vertex
// exactly as Box2D sums it for the mass.
float PolygonArea(const b2PolygonShape& polygon)
{
    const b2Vec2 s = polygon.m_vertices[0];
    float area = 0.0f;
    for (int32 i = 0; i < polygon.m_count; ++i) {
        const b2Vec2 e1 = polygon.m_vertices[i] - s;
        const b2Vec2 e2 = (i + 1 < polygon.m_count ? polygon.m_vertices[i + 1] : polygon.m_vertices[0]) - s;
        area += 0.5f * b2Cross(e1, e2);
    }
    return area;
}

// Whether Box2D can centre an inertia I of a body of that mass around c
// and invert it.
bool CentredInertiaUsable(float inertia, float mass, const b2Vec2& center)
{
    const float centred = inertia - mass * b2Dot(center, center);
    return std::isfinite(centred) && centred >= kMinMass && centred > kCentredShare * inertia;
}

} // namespace

bool MassForecast::Add(const b2Shape& shape, float density)
{
    if (density == 0.0f)
        return true; // Box2D skips massless fixtures
    if (!std::isfinite(density) || density < 0.0f) {
        m_weighable = false;
        return false;
    }
    if (shape.GetType() == b2Shape::e_polygon) {
        const auto& polygon = static_cast<const b2PolygonShape&>(shape);
        // Box2D asserts an area above b2_epsilon; keep a factor of two
        // away from it.
        if (polygon.m_count < 3 || !(PolygonArea(polygon) > 2.0f * b2_epsilon)) {
            m_weighable = false;
            return false;
        }
    }
    b2MassData data;
    shape.ComputeMass(&data, density);
    m_mass += data.mass;
    m_center += data.mass * data.center;
    m_inertia += data.I;
    return true;
}

bool MassForecast::Feasible(bool fixedRotation) const
{
    if (!m_weighable || !std::isfinite(m_mass) || !std::isfinite(m_inertia) || !Finite(m_center))
        return false;
    b2Vec2 center = m_center;
    if (m_mass > 0.0f) {
        if (m_mass < kMinMass)
            return false;
        center *= 1.0f / m_mass;
    }
    if (m_inertia > 0.0f && !fixedRotation)
        return CentredInertiaUsable(m_inertia, m_mass, center);
    return true;
}

bool CanWeigh(const b2Body& body, bool fixedRotation)
{
    MassForecast forecast;
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
        if (!forecast.Add(*f))
            return false;
    return forecast.Feasible(fixedRotation);
}

void GiveMassIfNone(b2Body& body)
{
    if (body.GetType() != b2_dynamicBody || body.GetMass() > 0.0f)
        return;
    b2MassData data;
    data.mass = 1.0f;
    data.center.SetZero();
    data.I = 0.0f;
    body.SetMassData(&data);
}

void SetMassDataSafely(b2Body& body, b2MassData data)
{
    if (body.GetType() != b2_dynamicBody)
        return;
    if (!(data.mass > 0.0f) || !std::isfinite(data.mass))
        data.mass = 1.0f;
    if (!Finite(data.center))
        data.center.SetZero();
    if (!(data.I > 0.0f) || !std::isfinite(data.I) ||
        (!body.IsFixedRotation() && !CentredInertiaUsable(data.I, data.mass, data.center)))
        data.I = 0.0f;
    body.SetMassData(&data);
}

} // namespace physics::detail
