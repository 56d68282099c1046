// Shake animations of the four numeric value types.
#include "vexo/animation/shake.h"

#include "vexo/lib3d/node/node.h"
#include "vexo/random.h"

namespace vexo::animation {

namespace {

// r in [0, 1].
float Draw()
{
    return static_cast<float>(Rand()) / static_cast<float>(RandMax);
}

// base + (amplitude - (-amplitude)) x r + (-amplitude), times fade; written
// as the plain formula keeps the rounding of the float steps.
float Offset(float base, float amplitude, float fade)
{
    const float r = Draw();
    return ((amplitude - -amplitude) * r + -amplitude) * fade + base;
}

float Shaken(float base, float amplitude, float fade)
{
    return Offset(base, amplitude, fade);
}

double Shaken(double base, double amplitude, float fade)
{
    const double r = static_cast<double>(Rand()) / static_cast<double>(RandMax);
    return ((amplitude - -amplitude) * r + -amplitude) * static_cast<double>(fade) + base;
}

math::Vector2<float> Shaken(const math::Vector2<float>& base, const math::Vector2<float>& amplitude, float fade)
{
    math::Vector2<float> value;
    value.y = Offset(base.y, amplitude.y, fade);
    value.x = Offset(base.x, amplitude.x, fade);
    return value;
}

math::Vector3<float> Shaken(const math::Vector3<float>& base, const math::Vector3<float>& amplitude, float fade)
{
    math::Vector3<float> value;
    value.z = Offset(base.z, amplitude.z, fade);
    value.y = Offset(base.y, amplitude.y, fade);
    value.x = Offset(base.x, amplitude.x, fade);
    return value;
}

} // namespace

template <class T>
float Shake<T>::Update(float dt)
{
    if (elapsed > duration)
        return dt;
    elapsed += dt;
    if (elapsed > duration) {
        // A shake that ends in its very first update never read base and
        // leaves the property as it is.
        if (started)
            setter(base);
        return elapsed - duration;
    }
    if (!started) {
        base = getter();
        started = true;
    }
    // A duration of 0 reached with a step of 0 has no fraction: it is at its end.
    const float fade = duration > 0.0f ? 1.0f - elapsed / duration : 0.0f;
    setter(Shaken(base, amplitude, fade));
    return 0.0f;
}

template <class T>
ShakeProperty<T>::ShakeProperty(lib3d::node::Node* node, typename Shake<T>::Getter getter_,
                                typename Shake<T>::Setter setter_)
    : Shake<T>(std::move(getter_), std::move(setter_)), m_node(node)
{}

template <class T>
ShakeProperty<T>::~ShakeProperty() = default;

template <class T>
float ShakeProperty<T>::Update(float dt)
{
    if (!m_node)
        return dt;
    return Shake<T>::Update(dt);
}

template class Shake<float>;
template class Shake<double>;
template class Shake<math::Vector2<float>>;
template class Shake<math::Vector3<float>>;
template class ShakeProperty<float>;
template class ShakeProperty<double>;
template class ShakeProperty<math::Vector2<float>>;
template class ShakeProperty<math::Vector3<float>>;

} // namespace vexo::animation
