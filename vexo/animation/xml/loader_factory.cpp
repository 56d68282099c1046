/*
 * Fills the table from element name to loader creator, all in the constructor, so every name below
 * is known once the factory exists.
 */
#include "vexo/animation/xml/loader_factory.h"

#include "vexo/animation/xml/action_loader.h"
#include "vexo/animation/xml/follow_value_loader.h"
#include "vexo/animation/xml/frame_animation_loader.h"
#include "vexo/animation/xml/lerp_value_loader.h"
#include "vexo/animation/xml/shake_loader.h"
#include "vexo/animation/xml/structure_loaders.h"

namespace vexo::animation::xml {

LoaderFactory::LoaderFactory()
{
    Register<LerpValueLoader>("LerpValue");
    Register<LoopLoader>("Loop");
    Register<SequenceLoader>("Sequence");
    Register<CombineLoader>("Combine");
    Register<PauseLoader>("Pause");
    // FadeLoader has no default constructor, so both fades pass a creator that supplies the flag;
    // one class thereby serves two element names.
    Register("FadeIn", [] { return std::unique_ptr<AbstractAnimationLoader>(new FadeLoader(true)); });
    Register("FadeOut", [] { return std::unique_ptr<AbstractAnimationLoader>(new FadeLoader(false)); });
    Register<FollowValueLoader>("FollowValue");
    Register<FrameAnimationLoader>("Frames");
    Register<ActionLoader>("Action");
    Register<ShakeLoader>("Shake");
}

LoaderFactory::~LoaderFactory() = default;

} // namespace vexo::animation::xml
