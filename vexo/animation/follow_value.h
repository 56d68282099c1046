#pragma once
// Follow animations: a property moves towards a target value that may itself
// move. Every update reads the property's current value and the target's
// current value afresh and sets the property to a point between them; for
// vectors every component moves by the same share.
//
// Two modes:
// - duration mode (duration > 0): elapsed += dt; past the duration the
//   property becomes the target and the update answers elapsed - duration
//   (later updates answer all of dt); otherwise it becomes
//   current + (target - current) x (elapsed / duration). Each step starts
//   from the current value, so the share of the remaining distance grows to
//   1 (0 -> 10 over 1 s in steps of 0.25: 2.5, 6.25, 9.0625, 10).
// - speed mode (duration 0 or less): speed is a time constant in seconds,
//   not a velocity: dt > speed sets the target, otherwise
//   current + (target - current) x (dt / speed). It never ends by itself and
//   answers 0.
// Reset clears elapsed only.
//
// FollowProperty follows the property of the same name on another node: the
// followed node is held weakly, and once it is destroyed the follow goes on
// towards the last value read from it. The animated node is held weakly
// too: once it is destroyed the follow sets nothing and answers all of dt.
// Types: float, double, Vector2 and Vector3 of float.
#include <functional>
#include <utility>

#include "vexo/animation/abstract_animation.h"
#include "vexo/atom.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Node;
}

namespace vexo::animation {

template <class T>
class FollowValueBase : public AbstractAnimation {
public:
    using Setter = std::function<void(const T&)>;
    using Getter = std::function<T()>;

    FollowValueBase(Setter setter_, Getter getter_, Getter target_getter_)
        : setter(std::move(setter_)), getter(std::move(getter_)), target_getter(std::move(target_getter_))
    {}

    // elapsed = 0.
    void Reset() override { elapsed = 0.0f; }

    Setter setter;
    Getter getter;
    Getter target_getter;
    float elapsed = 0.0f;
    // Greater than 0: the duration mode.
    float duration = 0.0f;
    // The time constant of the speed mode.
    float speed = 1.0f;
};

template <class T>
class FollowValue : public FollowValueBase<T> {
public:
    FollowValue(typename FollowValueBase<T>::Setter setter_, typename FollowValueBase<T>::Getter getter_,
                typename FollowValueBase<T>::Getter target_getter_)
        : FollowValueBase<T>(std::move(setter_), std::move(getter_), std::move(target_getter_))
    {}

    float Update(float dt) override;
};

template <class T>
class FollowProperty : public FollowValue<T> {
public:
    // Follows the followed node's property of that name with the animated
    // node's property of that name; both must exist with type T (the
    // factory of animation files checks that before it makes one).
    FollowProperty(lib3d::node::Node* animated, lib3d::node::Node* followed, const Atom& property);
    ~FollowProperty() override;

    // Nothing once the animated node is gone (answers dt).
    float Update(float dt) override;

    // The followed property's current value while the followed node lives,
    // else the last value read.
    T GetTarget();

private:
    WowPtr<lib3d::node::Node> m_animated;
    WowPtr<lib3d::node::Node> m_followed_node;
    T m_followed_value{};
    std::function<T()> m_followed_property_getter;
};

extern template class FollowValue<float>;
extern template class FollowValue<double>;
extern template class FollowValue<math::Vector2<float>>;
extern template class FollowValue<math::Vector3<float>>;
extern template class FollowProperty<float>;
extern template class FollowProperty<double>;
extern template class FollowProperty<math::Vector2<float>>;
extern template class FollowProperty<math::Vector3<float>>;

} // namespace vexo::animation
