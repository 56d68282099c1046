#pragma once
// Planes, view volumes and bounding spheres for culling.
#include "vexo/math/vector.h"

namespace vexo::math {

// A point p is on the inner side when normal . p > distance.
struct Plane {
    Vector3<float> normal{0.0f, 0.0f, 1.0f}; // unit length unless built from a zero normal
    Vector3<float> point;                     // normal x distance, from the normal as given
    float distance = 0.0f;

    Plane() = default;
    // Normalises the normal unless its length is 0.
    Plane(const Vector3<float>& normal, float distance);
};

struct Sphere {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
};

// Six planes: near, far, then the four sides. By default every plane has
// normal (0, 0, 1) and distance 0.
struct Frustum {
    enum { Inside = 0, Crossing = 1, Outside = 2 };

    Plane planes[6];

    // near < z < far, a < x < b, c < -y < d (cameras pass symmetric extents).
    static Frustum Orthographic(float near, float far, float a, float b, float c, float d);
    // Looking along +z; horizontal and vertical angles in radians. The side
    // planes pass through the origin.
    static Frustum Perspective(float near, float far, float horizontal, float vertical);

    // 0 inside all planes, 1 crossing at least one plane and outside none,
    // 2 outside at least one plane.
    int Classify(const Sphere& sphere) const;
};

} // namespace vexo::math
