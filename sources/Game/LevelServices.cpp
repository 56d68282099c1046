// The game's own services behind a level's reports.
#include "sources/Game/LevelServices.h"

#include "sources/Game/AdsManager.h"
#include "sources/Game/Analytics.h"
#include "sources/Game/SoundManager.h"

namespace {
// Passes a level's sound, analytics and ad requests on to the game's singletons. Get answers the
// installed object, or a built-in one while none is installed.
LevelServices* g_installed = nullptr;
}

void LevelServices::PlaySound(const vexo::Atom& name)
{
    SoundManager::Instance().PlaySound(name);
}

void LevelServices::OnLevelStart(int level)
{
    Analytics::Instance().OnLevelStart(level);
}

void LevelServices::OnLevelFailed(int level)
{
    Analytics::Instance().OnLevelFailed(level);
}

void LevelServices::CacheAds()
{
    AdsManager::Instance().CacheAll();
}

LevelServices& LevelServices::Get()
{
    static LevelServices game;
    return g_installed ? *g_installed : game;
}

// The pointer is not owned: it must stay valid while installed, and null brings the built-in
// object back.
void LevelServices::Install(LevelServices* services)
{
    g_installed = services;
}
