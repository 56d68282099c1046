// Follow animations of the four numeric value types.
#include "vexo/animation/follow_value.h"

#include "vexo/animation/lerp_value.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/properties/dependency_property.h"

namespace vexo::animation {

namespace {

template <class T>
properties::BaseDependencyProperty<T, 1>* TypedProperty(lib3d::node::Node* node, const Atom& name)
{
    // dynamic_cast gives null for a null pointer as well as for a property of another type, so one
    // check covers both.
    auto* property = dynamic_cast<properties::BaseDependencyProperty<T, 1>*>(node->FindProperty(name));
    VEXO_ASSERT(property);
    return property;
}

} // namespace

template <class T>
float FollowValue<T>::Update(float dt)
{
    if (this->duration > 0.0f) {
        if (this->elapsed > this->duration)
            return dt;
        this->elapsed += dt;
        // Strictly past: with duration 1 and steps of 0.5, the second step uses a share of 1 and
        // answers 0; the third sets the target again and answers 0.5.
        if (this->elapsed > this->duration) {
            this->setter(this->target_getter());
            return this->elapsed - this->duration;
        }
        const T current = this->getter();
        this->setter(Interpolate(current, this->target_getter(), this->elapsed / this->duration));
        return 0.0f;
    }
    if (dt > this->speed) {
        this->setter(this->target_getter());
        return 0.0f;
    }
    const T current = this->getter();
    // With speed 0.5 and dt 0.1 the share is 0.2: from 0 towards a fixed 10 the value goes to 2,
    // then 3.6.
    this->setter(Interpolate(current, this->target_getter(), dt / this->speed));
    return 0.0f;
}

template <class T>
FollowProperty<T>::FollowProperty(lib3d::node::Node* animated, lib3d::node::Node* followed, const Atom& property)
    : FollowValue<T>(nullptr, nullptr, nullptr), m_animated(animated), m_followed_node(followed)
{
    auto* own = TypedProperty<T>(animated, property);
    auto* source = TypedProperty<T>(followed, property);
    // The lambdas hold plain property pointers, usable only while the nodes live, so Update and
    // GetTarget test the weak node pointers before calling them.
    this->setter = [own](const T& value) { own->Set(value); };
    this->getter = [own] { return own->Get(); };
    this->target_getter = [this] { return GetTarget(); };
    m_followed_property_getter = [source] { return source->Get(); };
    // Read now so that GetTarget has a value even if the followed node is destroyed before the
    // first update.
    m_followed_value = source->Get();
}

template <class T>
FollowProperty<T>::~FollowProperty() = default;

template <class T>
float FollowProperty<T>::Update(float dt)
{
    if (!m_animated)
        return dt;
    return FollowValue<T>::Update(dt);
}

template <class T>
T FollowProperty<T>::GetTarget()
{
    if (m_followed_node)
        m_followed_value = m_followed_property_getter();
    return m_followed_value;
}

// The template bodies are visible only here, so another value type needs its own instantiation in
// this list.
template class FollowValue<float>;
template class FollowValue<double>;
template class FollowValue<math::Vector2<float>>;
template class FollowValue<math::Vector3<float>>;
template class FollowProperty<float>;
template class FollowProperty<double>;
template class FollowProperty<math::Vector2<float>>;
template class FollowProperty<math::Vector3<float>>;

} // namespace vexo::animation
