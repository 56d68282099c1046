#pragma once
// Axis-aligned rectangle: x, y, width, height.

namespace vexo::math {

template <typename T>
struct Rect {
    T x{};
    T y{};
    T width{};
    T height{};

    constexpr Rect() = default;
    constexpr Rect(T x_, T y_, T width_, T height_) : x(x_), y(y_), width(width_), height(height_) {}

    constexpr bool operator==(const Rect&) const = default;

    // Intersects this rectangle in place with another, axis by axis: the
    // result runs from the larger start to the smaller end. On an axis where
    // the two do not overlap the size becomes 0 and the start is the smaller
    // of the two starts. False when the resulting width or height is 0.
    constexpr bool intersect(const Rect& other)
    {
        IntersectAxis(x, width, other.x, other.width);
        IntersectAxis(y, height, other.y, other.height);
        return width != T{} && height != T{};
    }

private:
    static constexpr void IntersectAxis(T& start, T& size, T otherStart, T otherSize)
    {
        const T first = start > otherStart ? start : otherStart;
        const T endA = start + size;
        const T endB = otherStart + otherSize;
        const T last = endA < endB ? endA : endB;
        if (last > first) {
            start = first;
            size = last - first;
        } else {
            start = start < otherStart ? start : otherStart;
            size = T{};
        }
    }
};

} // namespace vexo::math
