#pragma once
// The "XmlAnimation" element: one named animation of a node's set, in an
// animation file (under the root "Animations") or directly inside a node's
// element in a scene file.
//
// Attributes, compared exactly (case included); any other name is refused:
//   "Name"            the animation's name; empty: an automatic name
//   "Group"           starting it stops the other animations of the group
//   "Broadcast"       a node event that starts it (with restart)
//   "StartOnLoad",    boolean word: start when loaded into (or copied to) a
//   "Active"          node's set; both set one flag, the later wins
//   "DeleteOnFinish"  boolean word: removed from the set when it stops
// A value that is not a boolean word refuses its attribute.
//
// Content: exactly one animation element of the element factory
// (vexo/animation/xml/loader_factory.h); a second one, an unknown element
// and text are refused. Reading the element makes a definition with the
// element's wrapped factory and hands it to the set (the first definition of
// a name stays); then "Broadcast" ties the name (the one that stayed) to the
// event. An "XmlAnimation" without an element adds nothing.
#include <memory>
#include <string>

#include "vexo/animation/loader.h"
#include "vexo/xml/object.h"

namespace vexo::lib3d::node {
class AnimationDefinition;
}

namespace vexo::animation::xml {

// The engine's animation loader: takes "XmlAnimation" elements, no
// attributes.
class Loader : public AnimationLoader {
public:
    bool LoadAttribute(lib3d::node::NodeAnimations& target, const std::string& name, const std::string& value) override;
    bool LoadElement(lib3d::node::NodeAnimations& target, vexo::xml::Provider& provider,
                     const std::string& name) override;
};

class XmlAnimationLoader : public vexo::xml::ObjectANSI {
public:
    explicit XmlAnimationLoader(lib3d::node::NodeAnimations& target);
    ~XmlAnimationLoader() override;

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnText(vexo::xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

private:
    lib3d::node::NodeAnimations* m_target;
    // Handed to the set when the animation element has been read.
    std::unique_ptr<lib3d::node::AnimationDefinition> m_definition;
    std::string m_name;
    std::string m_broadcast;
    bool m_read = false;
};

} // namespace vexo::animation::xml
