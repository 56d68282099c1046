/*
 * Provides two- and three-component vectors whose arithmetic returns new values and leaves the
 * operands unchanged. Default construction gives zeros. The operators return braced lists, which
 * forbid narrowing, so a T such as short, whose sums are int, does not fit.
 */
#pragma once
// Small vector records, copied by value.

namespace vexo::math {

template <typename T>
struct Vector2 {
    T x{};
    T y{};

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(T s) const { return {x * s, y * s}; }
    // Compares exactly, component by component: there is no tolerance for rounding, and a NaN
    // component makes a vector unequal to itself.
    constexpr bool operator==(const Vector2&) const = default;
};

template <typename T>
struct Vector3 {
    T x{};
    T y{};
    T z{};

    constexpr Vector3() = default;
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(T s) const { return {x * s, y * s, z * s}; }
    constexpr T Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr bool operator==(const Vector3&) const = default;
};

} // namespace vexo::math
