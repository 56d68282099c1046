// The installed maker of the levels' displays.
#include "sources/Game/Level/LevelDisplay.h"

namespace {
LevelDisplay::Maker g_maker = nullptr;
}

LevelDisplay::Maker LevelDisplay::SetMaker(Maker maker)
{
    // Handed back so that a caller can install its own maker for a while and then restore the one
    // that was there before.
    const Maker previous = g_maker;
    g_maker = maker;
    return previous;
}

std::unique_ptr<LevelDisplay> LevelDisplay::Make(vexo::lib3d::node::Node* display, const LevelSettings& settings,
                                                 const LevelProfile* levelProfile, game::ScreenBackendSite* site)
{
    return g_maker ? g_maker(display, settings, levelProfile, site) : nullptr;
}
