#pragma once
// The list of animation loaders: how a scene node's element hands on the
// child elements and the attributes it does not know itself.
//
// The list exists from program start, empty; the animation service appends
// its loaders. Loaders are asked in registration order; the first that
// accepts ends the walk.
#include <string>

namespace vexo::xml {
class Provider;
}
namespace vexo::lib3d::node {
class NodeAnimations;
}

namespace vexo::animation {

class AnimationLoader {
public:
    virtual ~AnimationLoader() = default;
    // True when the loader accepted the attribute for the set.
    virtual bool LoadAttribute(lib3d::node::NodeAnimations& target, const std::string& name,
                               const std::string& value) = 0;
    // True when the loader accepted the element and read it completely.
    virtual bool LoadElement(lib3d::node::NodeAnimations& target, vexo::xml::Provider& provider,
                             const std::string& name) = 0;
};

// Appends a loader (not owned; it must outlive its registration).
void RegisterLoader(AnimationLoader* loader);
// Takes a loader out of the list, for loaders that end before the program.
void UnregisterLoader(AnimationLoader* loader);

// Offers an attribute, or an element at the reader's position, to the
// loaders in order; false when none accepts (or there is none).
bool TryLoadAttribute(lib3d::node::NodeAnimations& target, const std::string& name, const std::string& value);
bool TryLoadElement(lib3d::node::NodeAnimations& target, vexo::xml::Provider& provider, const std::string& name);

} // namespace vexo::animation
