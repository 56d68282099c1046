/*
 * Builds six-plane view volumes with inward normals and sorts spheres against them. Both factories
 * reduce their bounds to a normal and a signed distance, so Classify runs the same test whichever
 * projection made the volume.
 */
#include "vexo/math/frustum.h"

#include <cmath>

namespace vexo::math {

Plane::Plane(const Vector3<float>& n, float d) : normal(n), point(n * d), distance(d)
{
    const float length = std::sqrt(n.Dot(n));
    if (length != 0.0f)
        normal = n * (1.0f / length);
}

Frustum Frustum::Orthographic(float near, float far, float a, float b, float c, float d)
{
    Frustum f;
    f.planes[0] = Plane({0.0f, 0.0f, 1.0f}, near);
    // An upper bound becomes a flipped normal with a negated distance: far = 100 asks for -z >
    // -100, so z = 40 lies 60 inside.
    f.planes[1] = Plane({0.0f, 0.0f, -1.0f}, -far);
    f.planes[2] = Plane({1.0f, 0.0f, 0.0f}, a);
    f.planes[3] = Plane({-1.0f, 0.0f, 0.0f}, -b);
    f.planes[4] = Plane({0.0f, -1.0f, 0.0f}, c);
    f.planes[5] = Plane({0.0f, 1.0f, 0.0f}, -d);
    return f;
}

Frustum Frustum::Perspective(float near, float far, float horizontal, float vertical)
{
    const float ch = std::cos(horizontal / 2.0f);
    const float sh = std::sin(horizontal / 2.0f);
    const float cv = std::cos(vertical / 2.0f);
    const float sv = std::sin(vertical / 2.0f);
    Frustum f;
    f.planes[0] = Plane({0.0f, 0.0f, 1.0f}, near);
    f.planes[1] = Plane({0.0f, 0.0f, -1.0f}, -far);
    f.planes[2] = Plane({ch, 0.0f, sh}, 0.0f);
    f.planes[3] = Plane({-ch, 0.0f, sh}, 0.0f);
    f.planes[4] = Plane({0.0f, -cv, sv}, 0.0f);
    f.planes[5] = Plane({0.0f, cv, sv}, 0.0f);
    return f;
}

int Frustum::Classify(const Sphere& sphere) const
{
    const Vector3<float> centre(sphere.x, sphere.y, sphere.z);
    int answer = Inside;
    for (const Plane& plane : planes) {
        const float s = plane.normal.Dot(centre) - plane.distance;
        if (s < -sphere.radius)
            return Outside;
        // Touching from inside (s equal to the radius) counts as crossing, as does NaN. The loop
        // goes on because a later plane may still exclude the sphere.
        if (!(s > sphere.radius))
            answer = Crossing;
    }
    return answer;
}

} // namespace vexo::math
