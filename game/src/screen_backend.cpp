// Back ends and their registry.
#include "game/src/screen_backend.h"

#include "vexo/gluck.h"

namespace game {

void ScreenBackend::Render(vexo::lib3d::hard::Hardware&, vexo::lib3d::hard::RenderList&) {}

void ScreenBackendFactory::RegisterBackend(const std::string& name, Creator creator)
{
    // Checked before anything is stored, so the first creator survives the throw.
    if (m_creators.count(name))
        throw vexo::Gluck("game::ScreenBackendFactory::RegisterBackend",
                          "Tried to register more than one backend creator with the name \"" + name + "\"");
    m_creators.emplace(name, std::move(creator));
}

// An empty creator counts as unregistered, since calling an empty std::function would throw. The
// raw pointer passes to the caller, which must take ownership.
ScreenBackend* ScreenBackendFactory::CreateBackend(const std::string& name) const
{
    auto found = m_creators.find(name);
    if (found == m_creators.end() || !found->second)
        return nullptr;
    return found->second();
}

} // namespace game
