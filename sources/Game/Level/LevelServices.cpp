// The game's own services behind a level's reports.
#include "sources/Game/Level/LevelServices.h"

#include "sources/Game/Services/AdsManager.h"
#include "sources/Game/Services/Analytics.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SoundManager.h"

namespace {
// A level's reports are forwarded to the game's singletons unless another set is installed. Get
// reads this pointer on each call, so Install takes effect at the next Get; a reference fetched
// earlier still names the old set.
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

bool LevelServices::TakeBombHint()
{
    std::int32_t& count = Profile::Instance().bombHintCount;
    if (count != 0)
        return false;
    ++count;
    return true;
}

void LevelServices::GiveBackBombHint()
{
    std::int32_t& count = Profile::Instance().bombHintCount;
    // Without this test an unmatched call could push the count below 0, which TakeBombHint would
    // treat as already taken.
    if (count > 0)
        --count;
}

LevelServices& LevelServices::Get()
{
    static LevelServices game;
    return g_installed ? *g_installed : game;
}

void LevelServices::Install(LevelServices* services)
{
    g_installed = services;
}
