#pragma once
// Shake: a numeric property trembles around its value for a time. Every
// update sets it to base + (2r - 1) x amplitude x (1 - elapsed / duration)
// per component, r = vexo::Rand() / 32767 drawn afresh (vexo/random.h; the
// engine-wide generator, so a shake moves the sequence everyone shares), and
// when the time is up base is put back and the shake ends.
//
// Update (dt):
//  1. ended (elapsed > duration): answers dt, changes nothing;
//  2. elapsed += dt; past the duration: sets base (when it was read) and
//     answers elapsed - duration;
//  3. the first update that does not end the shake reads base;
//  4. draws per component, in this order: one for float and double; y then
//     x for Vector2; z, then y, then x for Vector3; sets the value; answers 0.
// Reset clears elapsed and keeps base, so a repeated shake trembles around
// the value read at its first start. Destroying a shake before its end
// leaves the property displaced. Duration is 1 s unless set.
//
// ShakeProperty watches its node: once the node is destroyed it sets
// nothing and answers all of dt.
#include <functional>
#include <utility>

#include "vexo/animation/abstract_animation.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Node;
}

namespace vexo::animation {

template <class T>
class Shake : public DurableAnimation {
public:
    using Setter = std::function<void(const T&)>;
    using Getter = std::function<T()>;

    Shake(Getter getter_, Setter setter_)
        : DurableAnimation(1.0f), getter(std::move(getter_)), setter(std::move(setter_))
    {}

    float Update(float dt) override;

    T base{};
    T amplitude{};
    Getter getter;
    Setter setter;
    bool started = false;
};

// A shake of a node's property that stops touching it once the node is gone.
template <class T>
class ShakeProperty : public Shake<T> {
public:
    ShakeProperty(lib3d::node::Node* node, typename Shake<T>::Getter getter_, typename Shake<T>::Setter setter_);
    ~ShakeProperty() override;

    float Update(float dt) override;

private:
    WowPtr<lib3d::node::Node> m_node;
};

extern template class Shake<float>;
extern template class Shake<double>;
extern template class Shake<math::Vector2<float>>;
extern template class Shake<math::Vector3<float>>;
extern template class ShakeProperty<float>;
extern template class ShakeProperty<double>;
extern template class ShakeProperty<math::Vector2<float>>;
extern template class ShakeProperty<math::Vector3<float>>;

} // namespace vexo::animation
