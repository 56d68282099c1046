#pragma once
// The loader of the "FollowValue" element of animation files: the target's
// property follows the property of the same name on a linked node
// (vexo/animation/follow_value.h).
//
// Attributes, compared exactly:
//   "Property"  the property that moves, and the one read on the followed
//               node
//   "Target"    the name of a node link on the animated node
//               (Node::set_link) naming the followed node; this element
//               takes "Target" itself, so its node path is given only
//               through "TargetNode" and "Child"
//   "Duration"  seconds, greater than 0: the duration mode (default 0)
//   "Speed"     seconds, the speed mode's time constant; used only when
//               greater than 0, else 1
// Values that do not convert, other attributes and child elements are
// refused, failing the file.
//
// The factory makes no animation when the animated node lacks the property,
// when it is not float, double, Vector2 or Vector3, when the link is not
// there or its node is gone, or when the followed node lacks a property of
// that name and type.
#include <string>

#include "vexo/animation/xml/abstract_animation_loader.h"
#include "vexo/atom.h"

namespace vexo::animation::xml {

class FollowValueLoader : public AbstractAnimationLoader {
public:
    struct Parameters {
        Atom property;
        std::string target; // the link name
        float duration = 0.0f;
        float speed = 0.0f;
    };

    FollowValueLoader();
    ~FollowValueLoader() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    AnimationFactory MakeCreator() override;

    static std::unique_ptr<AbstractAnimation> MakeFollowValue(lib3d::node::Node* animated,
                                                              const Parameters& parameters);

    const Parameters& GetParameters() const { return m_parameters; }

private:
    Parameters m_parameters;
};

} // namespace vexo::animation::xml
