#include "vexo/lib3d/hard/renderer.h"

#include <atomic>
#include <stdexcept>

namespace vexo::lib3d::hard {

int NextRendererId()
{
    static std::atomic<int> counter{0};
    return counter++;
}

void RendererFactory::add_creator(RendererCreator creator)
{
    m_creators.push_back(std::move(creator));
}

std::unique_ptr<RendererList> RendererFactory::create_renderers()
{
    auto renderers = std::make_unique<RendererList>();
    renderers->reserve(m_creators.size());
    for (const RendererCreator& creator : m_creators) {
        std::unique_ptr<RendererBase> renderer(creator ? creator() : nullptr);
        // The list refuses a null entry as the engine's pointer containers do;
        // the renderers made so far go with it.
        if (!renderer)
            throw std::invalid_argument("Null pointer in 'push_back()'");
        renderers->push_back(std::move(renderer));
    }
    return renderers;
}

} // namespace vexo::lib3d::hard
