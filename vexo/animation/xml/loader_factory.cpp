#include "vexo/animation/xml/loader_factory.h"

#include "vexo/animation/xml/lerp_value_loader.h"
#include "vexo/animation/xml/structure_loaders.h"

namespace vexo::animation::xml {

LoaderFactory::LoaderFactory()
{
    Register<LerpValueLoader>("LerpValue");
    Register<LoopLoader>("Loop");
    Register<SequenceLoader>("Sequence");
    Register<CombineLoader>("Combine");
    Register<PauseLoader>("Pause");
    Register("FadeIn", [] { return std::unique_ptr<AbstractAnimationLoader>(new FadeLoader(true)); });
    Register("FadeOut", [] { return std::unique_ptr<AbstractAnimationLoader>(new FadeLoader(false)); });
}

LoaderFactory::~LoaderFactory() = default;

} // namespace vexo::animation::xml
