#pragma once
// The loaders of the interpolation elements of animation files: "LerpValue",
// and "FadeIn" / "FadeOut" on the target's opacity.
//
// "LerpValue" attributes (besides the common ones), compared exactly:
//   "Property"  name of the target's animated property
//   "From"      start value text (below)
//   "To"        end value text (below)
//   "Update"    boolean word: read To again at every update
//   "Duration"  seconds; a value that is not a number is refused; 0 (the
//               default) means 1 second
//   "Curve"     easing curve name (vexo/animation/xml/curve_names.h); an
//               unknown name is refused
//
// At every start the factory looks the property up on the target; its type
// code picks the interpolation: float (1), double (2), Vector2 (3), Vector3
// (4), Color (5), Rect (6). Any other type, or no such property, gives no
// animation. The values:
//   From  empty: the property's own value at the first update; a constant of
//         the property's type; else a property path from the target to a
//         property of the same type, read at the first update; else (text
//         that is neither) the property's own value, as if empty.
//   To    a constant; else a property path to a property of the same type;
//         else a value expression (vexo/animation/xml/value_expressions.h)
//         with "$current" the animated property, evaluated when read (an
//         expression error is raised from that update).
// The animation holds its target and the nodes of the From and To paths
// weakly: once one of them is destroyed it sets nothing and answers all of
// dt.
//
// "FadeIn" and "FadeOut" start as Property "Opacity", To "1.0" or "0.0" and
// Duration 1, which their attributes may override; they build the same
// interpolation and never touch Visibility (unlike the code-built Fade).
#include <functional>
#include <string>

#include "vexo/animation/curves.h"
#include "vexo/animation/xml/abstract_animation_loader.h"
#include "vexo/atom.h"

namespace vexo::animation::xml {

class LerpValueLoader : public AbstractAnimationLoader {
public:
    // What one element says, copied into its factory.
    struct Description {
        Atom property;
        std::string from_text;
        std::string to_text;
        bool update_to = false;
        float duration = 0.0f; // 0: the 1-second default
        Curve curve = nullptr; // null: linear
        std::string where;     // "FILE:LINE" of its element, for the words of a fault
    };

    LerpValueLoader();
    ~LerpValueLoader() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    AnimationFactory MakeCreator() override;

    // The interpolation the description makes for the target, or none.
    static std::unique_ptr<AbstractAnimation> MakeLerp(lib3d::node::Node* target, const Description& description);

    // While set (on this thread), an interpolation that makes none because
    // its target has no such property, or none an animation can drive, is
    // told to it: the element as a fault names it ("FILE:LINE: <LerpValue>
    // Property "Opacty""), the property's name and the target. The game
    // makes no animation there without a word; the content check asks.
    using NoPropertyReport =
        std::function<void(const std::string& element, const Atom& property, lib3d::node::Node& target)>;
    // Whether an animation can drive a property of that type code.
    static bool Drivable(int type);
    static void SetNoPropertyReport(NoPropertyReport report);

    const Description& GetDescription() const { return m_description; }

protected:
    Description m_description;
};

class FadeLoader : public LerpValueLoader {
public:
    explicit FadeLoader(bool fadeIn);
    ~FadeLoader() override;
};

} // namespace vexo::animation::xml
