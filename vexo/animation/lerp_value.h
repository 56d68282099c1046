#pragma once
// Interpolation of a value from a start ("from") to an end ("to") over a
// duration, shaped by an easing curve, every value handed to a setter.
//
// Code that builds one sets from and to (or installs getters), duration,
// curve and update_to directly before handing it to a host. Getters are read
// when the interpolation first runs, not when it is built (inside a sequence:
// when its turn comes); with update_to the To getter is read again at every
// update. Reset reads them again at the next update.
//
// Update (dt):
//  1. ended (elapsed > duration): answers dt, produces nothing;
//  2. first run: from = get_from(), to = get_to() where a getter exists;
//  3. with update_to: to = get_to() again (on the first run too);
//  4. elapsed += dt;
//  5. elapsed > duration: sets to exactly and answers elapsed - duration
//     (reaching the duration exactly is not yet the end);
//  6. else sets the value at k = curve(elapsed / duration) and answers 0.
//
// Values by type (Interpolate below): float, double, vectors and rectangles
// per component; int as (to - from) in float times k plus from, truncated
// toward zero; a colour interpolates red, green and blue and keeps from's
// alpha until the final value, as the engine's colour sum and difference keep
// the left operand's alpha.
//
// An empty setter (or getter, or a null curve) fails with
// std::bad_function_call when first used.
#include <functional>
#include <type_traits>
#include <utility>

#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/curves.h"
#include "vexo/color.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::animation {

// ---- The value at k of the way from from to to ----

int Interpolate(int from, int to, float k);
inline float Interpolate(float from, float to, float k)
{
    return from + (to - from) * k;
}
inline double Interpolate(double from, double to, float k)
{
    return from + (to - from) * static_cast<double>(k);
}
inline math::Vector2<float> Interpolate(const math::Vector2<float>& from, const math::Vector2<float>& to, float k)
{
    return {Interpolate(from.x, to.x, k), Interpolate(from.y, to.y, k)};
}
inline math::Vector3<float> Interpolate(const math::Vector3<float>& from, const math::Vector3<float>& to, float k)
{
    return {Interpolate(from.x, to.x, k), Interpolate(from.y, to.y, k), Interpolate(from.z, to.z, k)};
}
inline Color Interpolate(const Color& from, const Color& to, float k)
{
    return {Interpolate(from.r, to.r, k), Interpolate(from.g, to.g, k), Interpolate(from.b, to.b, k), from.a};
}
inline math::Rect<float> Interpolate(const math::Rect<float>& from, const math::Rect<float>& to, float k)
{
    return {Interpolate(from.x, to.x, k), Interpolate(from.y, to.y, k), Interpolate(from.width, to.width, k),
            Interpolate(from.height, to.height, k)};
}

// The value from and to hold when an interpolation is made: zero, except a
// colour, which is black with alpha 1.
template <class T>
T LerpStartValue()
{
    if constexpr (std::is_same_v<T, Color>)
        return Color(0.0f, 0.0f, 0.0f, 1.0f);
    else
        return T{};
}

template <class T>
class LerpValueBase : public DurableAnimation {
public:
    using Setter = std::function<void(const T&)>;
    using Getter = std::function<T()>;

    // One second, linear, from and to at their start value, no getters.
    explicit LerpValueBase(Setter setter_) : DurableAnimation(1.0f), setter(std::move(setter_)) {}

    // elapsed = 0 and the getters are read again at the next update.
    void Reset() override
    {
        elapsed = 0.0f;
        started = false;
    }

    Setter setter;
    // Read at the first update when not empty.
    Getter get_from;
    // Read at the first update (and at every update with update_to) when
    // not empty.
    Getter get_to;
    // The getters have been read.
    bool started = false;
    bool update_to = false;
    T from = LerpStartValue<T>();
    T to = LerpStartValue<T>();
    Curve curve = EaseLinear;
};

template <class T>
class LerpValue : public LerpValueBase<T> {
public:
    explicit LerpValue(typename LerpValueBase<T>::Setter setter_) : LerpValueBase<T>(std::move(setter_)) {}

    float Update(float dt) override
    {
        if (this->elapsed > this->duration)
            return dt;
        if (!this->started) {
            if (this->get_from)
                this->from = this->get_from();
            if (this->get_to)
                this->to = this->get_to();
            this->started = true;
        }
        if (this->update_to && this->get_to)
            this->to = this->get_to();
        this->elapsed += dt;
        if (this->elapsed > this->duration) {
            this->setter(this->to);
            return this->elapsed - this->duration;
        }
        if (!this->curve)
            throw std::bad_function_call();
        // At (or, for a duration of 0 or less, beyond) the duration the
        // fraction is 1, never 0 / 0.
        const float t = this->elapsed < this->duration ? this->elapsed / this->duration : 1.0f;
        this->setter(Interpolate(this->from, this->to, this->curve(t)));
        return 0.0f;
    }
};

extern template class LerpValueBase<int>;
extern template class LerpValueBase<float>;
extern template class LerpValueBase<double>;
extern template class LerpValueBase<math::Vector2<float>>;
extern template class LerpValueBase<math::Vector3<float>>;
extern template class LerpValueBase<Color>;
extern template class LerpValueBase<math::Rect<float>>;
extern template class LerpValue<int>;
extern template class LerpValue<float>;
extern template class LerpValue<double>;
extern template class LerpValue<math::Vector2<float>>;
extern template class LerpValue<math::Vector3<float>>;
extern template class LerpValue<Color>;
extern template class LerpValue<math::Rect<float>>;

} // namespace vexo::animation
