#pragma once
// The game services a level reports to: sounds by name, the analytics of a
// level's start and failure, and the advertising cache warmed at attach.
// The default set uses the game's own services (SoundManager, Analytics,
// AdsManager); tools and tests install their own for the time a level runs.
#include "vexo/atom.h"

class LevelServices {
public:
    virtual ~LevelServices() = default;
    virtual void PlaySound(const vexo::Atom& name);
    virtual void OnLevelStart(int level);
    virtual void OnLevelFailed(int level);
    virtual void CacheAds();
    // The one-time lightning hint: when the profile's bombHintCount is 0 it
    // becomes 1 and the answer is true (the hint is to be shown).
    virtual bool TakeBombHint();
    // The hint taken was not seen: the next bomb offers it again.
    virtual void GiveBackBombHint();

    // The set in force: the installed one, else the game's.
    static LevelServices& Get();
    // Installs a set (null: the game's again); the caller keeps it alive
    // while installed.
    static void Install(LevelServices* services);
};
