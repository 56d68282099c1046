// The names the game's code looks up that the content lacks, heard as the
// game says them.
#include "contentcheck_lookups.h"

#include <memory>

#include "sources/Game/Hud/GUIController.h"

namespace contentcheck {

namespace {

LookupsHeard* g_current = nullptr;
const LookupsHeard* g_display = nullptr;

std::unique_ptr<LevelDisplay> MakeDisplay(vexo::lib3d::node::Node* display, const LevelSettings& settings,
                                          const LevelProfile* levelProfile, game::ScreenBackendSite* site)
{
    try {
        return std::make_unique<GUIController>(display, settings, levelProfile, site);
    } catch (const vexo::Gluck& error) {
        if (!g_display || !g_display->IsHeardRefusal(error))
            throw;
        return nullptr;
    }
}

} // namespace

LookupsHeard::LookupsHeard(Heard heard)
    : m_heard(std::move(heard)), m_previous(scene_names::SetObserver(&LookupsHeard::OnMissing)), m_outer(g_current)
{
    g_current = this;
}

LookupsHeard::~LookupsHeard()
{
    g_current = m_outer;
    scene_names::SetObserver(m_previous);
}

bool LookupsHeard::IsHeardRefusal(const vexo::Gluck& error) const
{
    return m_refusals.count(error.description) != 0;
}

void LookupsHeard::OnMissing(const scene_names::Missing& missing)
{
    LookupsHeard* self = g_current;
    if (!self || missing.otherKind)
        return;
    if (missing.name && missing.name->need == scene_names::Need::Required)
        self->m_refusals.insert(missing.text);
    if (self->m_heard)
        self->m_heard(missing);
}

} // namespace contentcheck

namespace contentcheck {

PlayedDisplay::PlayedDisplay(std::vector<std::string>& faults)
    : m_faults(faults),
      m_heard([this](const scene_names::Missing& missing) {
          if (m_named.insert(missing.text).second)
              m_faults.push_back(missing.text);
      }),
      m_previous(LevelDisplay::SetMaker(&MakeDisplay))
{
    g_display = &m_heard;
}

void PlayedDisplay::Reinstall()
{
    if (g_display)
        LevelDisplay::SetMaker(&MakeDisplay);
}

PlayedDisplay::~PlayedDisplay()
{
    g_display = nullptr;
    LevelDisplay::SetMaker(m_previous);
}

} // namespace contentcheck
