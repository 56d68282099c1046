#pragma once
// The loader of the "Shake" element of animation files: the target's
// property trembles around its value (vexo/animation/shake.h).
//
// Attributes, compared exactly:
//   "Property"   the plain name of the property on the target (no path)
//   "Amplitude"  the largest offset per component, kept as text and
//                converted by the property's type when a shake is made; a
//                text that does not convert shakes by 0 (the property keeps
//                its value and the shake still runs its time)
//   "Duration"   seconds; 0 (the default) means 1 s; a value that is not a
//                number is refused
// Other attributes and child elements are refused, failing the file.
//
// The factory makes no animation when the target lacks the property or it
// is not float, double, Vector2 or Vector3.
#include <string>

#include "vexo/animation/xml/abstract_animation_loader.h"
#include "vexo/atom.h"

namespace vexo::animation::xml {

class ShakeLoader : public AbstractAnimationLoader {
public:
    struct Parameters {
        Atom property;
        std::string amplitude;
        float duration = 1.0f;
    };

    ShakeLoader();
    ~ShakeLoader() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    AnimationFactory MakeCreator() override;

    static std::unique_ptr<AbstractAnimation> MakeShake(lib3d::node::Node* node, const Parameters& parameters);

    const Parameters& GetParameters() const { return m_parameters; }

private:
    Parameters m_parameters;
};

} // namespace vexo::animation::xml
