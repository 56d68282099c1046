// A life stage's animations take over their group, whatever the order of
// the names.
#include "sources/Game/Level/LifeAnimation.h"

#include "vexo/animation/cached_animations.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"

void LoadLifeAnimation(vexo::lib3d::node::Node& node, const std::string& file)
{
    vexo::lib3d::node::NodeAnimations& animations = node.get_animations();
    animations.load(file);
    // The load read the file into the cache, or raised.
    const vexo::lib3d::node::NodeAnimations& stage = vexo::animation::CachedAnimations::Instance().Get(file);
    for (const vexo::Atom& name : stage.get_names()) {
        const vexo::lib3d::node::AnimationDefinition* definition = stage.get_definition(name);
        if (definition && definition->factory && definition->start_on_load && !animations.is_playing(name))
            animations.start(name, true);
    }
}
