#include "vexo/animation/lerp_value.h"

#include <limits>

namespace vexo::animation {

int Interpolate(int from, int to, float k)
{
    // The span is taken in 64 bits, so that ends far apart do not overflow,
    // and a value beyond the range of int (an overshooting curve on a huge
    // span) is held at the end of the range rather than converted with
    // undefined behaviour.
    const long long span = static_cast<long long>(to) - static_cast<long long>(from);
    const float value = static_cast<float>(span) * k + static_cast<float>(from);
    if (value != value)
        return from;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value < -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value); // truncation toward zero
}

template class LerpValueBase<int>;
template class LerpValueBase<float>;
template class LerpValueBase<double>;
template class LerpValueBase<math::Vector2<float>>;
template class LerpValueBase<math::Vector3<float>>;
template class LerpValueBase<Color>;
template class LerpValueBase<math::Rect<float>>;
template class LerpValue<int>;
template class LerpValue<float>;
template class LerpValue<double>;
template class LerpValue<math::Vector2<float>>;
template class LerpValue<math::Vector3<float>>;
template class LerpValue<Color>;
template class LerpValue<math::Rect<float>>;

} // namespace vexo::animation
