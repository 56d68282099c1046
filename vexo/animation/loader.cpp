#include "vexo/animation/loader.h"

#include <algorithm>
#include <vector>

namespace vexo::animation {

namespace {

// Main thread only, like the scene reading that walks it.
std::vector<AnimationLoader*>& Loaders()
{
    static std::vector<AnimationLoader*> loaders;
    return loaders;
}

} // namespace

void RegisterLoader(AnimationLoader* loader)
{
    if (loader)
        Loaders().push_back(loader);
}

void UnregisterLoader(AnimationLoader* loader)
{
    auto& loaders = Loaders();
    loaders.erase(std::remove(loaders.begin(), loaders.end(), loader), loaders.end());
}

bool TryLoadAttribute(lib3d::node::NodeAnimations& target, const std::string& name, const std::string& value)
{
    // By index: a loader may register another while it reads.
    for (std::size_t i = 0; i < Loaders().size(); ++i)
        if (Loaders()[i]->LoadAttribute(target, name, value))
            return true;
    return false;
}

bool TryLoadElement(lib3d::node::NodeAnimations& target, xml::Provider& provider, const std::string& name)
{
    for (std::size_t i = 0; i < Loaders().size(); ++i)
        if (Loaders()[i]->LoadElement(target, provider, name))
            return true;
    return false;
}

} // namespace vexo::animation
