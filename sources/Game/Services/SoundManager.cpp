// The game's sound manager: effects, the effects of an action, the themes
// and the gate of the music volume.
#include "sources/Game/Services/SoundManager.h"

#include "game/src/game_application.h"
#include "sources/Game/Services/ActionRecord.h"
#include "sources/Game/Services/Profile.h"
#include "vexo/filesystem/string.h"
#include "vexo/noise/music_player.h"
#include "vexo/noise/sounds.h"

namespace {

const vexo::filesystem::String& SoundList()
{
    static const vexo::filesystem::String name("data/sounds/sounds.xml");
    return name;
}

const vexo::filesystem::String& MainTheme()
{
    static const vexo::filesystem::String name("data/music/main_theme");
    return name;
}

const vexo::filesystem::String& GameTheme()
{
    static const vexo::filesystem::String name("data/music/game_theme");
    return name;
}

} // namespace

// The game's effect names, each the accessor of that name and an entry of
// EffectNames: a name added here is one the content check asks the sound
// list for.
#define SOUND_EFFECTS(EFFECT) \
    EFFECT(MonsterCollected) \
    EFFECT(MonsterEvolved) \
    EFFECT(PowerUp) \
    EFFECT(BubblePop) \
    EFFECT(IceMeltdown) \
    EFFECT(GroupRemoved) \
    EFFECT(LevelComplete) \
    EFFECT(LevelLost) \
    EFFECT(LightningStrike) \
    EFFECT(RemoveFailed) \
    EFFECT(MonsterDied)

#define SOUND_NAME(Name) \
    const vexo::Atom& SoundManager::Name() \
    { \
        static const vexo::Atom name(#Name); \
        return name; \
    }
SOUND_EFFECTS(SOUND_NAME)
#undef SOUND_NAME

const std::vector<vexo::Atom>& SoundManager::EffectNames()
{
#define SOUND_ENTRY(Name) Name(),
    static const std::vector<vexo::Atom> names = {SOUND_EFFECTS(SOUND_ENTRY)};
#undef SOUND_ENTRY
    return names;
}
#undef SOUND_EFFECTS

SoundManager& SoundManager::Instance()
{
    // Made on first use and never destroyed: the effect player and the
    // music player may still be reached by late callers at exit.
    static SoundManager* instance = new SoundManager(vexo::noise::Sounds::Instance(), nullptr);
    return *instance;
}

SoundManager::SoundManager(vexo::noise::Sounds& sounds, vexo::noise::MusicPlayer* music)
    : m_sounds(&sounds), m_music(music)
{
    m_sounds->doLoadSoundsFrom(SoundList());
}

SoundManager::~SoundManager() = default;

vexo::noise::MusicPlayer* SoundManager::Music() const
{
    if (m_music)
        return m_music;
    const game::GameApplication* application = game::GameApplication::GetInstance();
    return application ? application->GetMusicPlayer() : nullptr;
}

float SoundManager::GetAudibleMusicVolume() const
{
    return m_musicEnabled && m_suspendCount == 0 ? m_musicVolume : 0.0f;
}

void SoundManager::Apply()
{
    if (vexo::noise::MusicPlayer* music = Music())
        music->set_volume(GetAudibleMusicVolume());
}

void SoundManager::PlaySound(const vexo::Atom& name)
{
    m_sounds->play(name, false);
}

void SoundManager::PrepareEffects()
{
    for (const vexo::Atom& name : EffectNames())
        m_sounds->prepare(name);
}

void SoundManager::PlayRemovalSounds(const ActionRecord& action, const std::function<void(const vexo::Atom&)>& play)
{
    if (action.monstersCollected != 0)
        play(MonsterCollected());
    if (action.monstersBorn != 0)
        play(MonsterEvolved());
    if (action.powerUpCount != 0)
        play(PowerUp());
    bool frozen = false;
    bool bubbled = false;
    for (const RemovedShapeRecord& shape : action.removed) {
        frozen = frozen || shape.frozen;
        bubbled = bubbled || shape.bubbled;
        if (frozen && bubbled)
            break;
    }
    if (bubbled)
        play(BubblePop());
    if (frozen)
        play(IceMeltdown());
    if (!bubbled && !frozen)
        play(GroupRemoved());
}

void SoundManager::PlayMainTheme()
{
    if (vexo::noise::MusicPlayer* music = Music())
        music->play(MainTheme());
    Apply();
}

void SoundManager::PlayGameTheme()
{
    if (vexo::noise::MusicPlayer* music = Music())
        music->play(GameTheme());
    Apply();
}

void SoundManager::SetMusicEnabled(bool enabled)
{
    m_musicEnabled = enabled;
    Apply();
}

void SoundManager::SetSoundsEnabled(bool enabled)
{
    m_sounds->set_enabled(enabled);
}

void SoundManager::ApplyProfile(const Profile& profile)
{
    SetMusicEnabled(profile.musicOn != 0);
    SetSoundsEnabled(profile.soundOn != 0);
}

void SoundManager::SetMusicVolume(float v)
{
    m_musicVolume = v;
    Apply();
}

void SoundManager::SetSoundVolume(float v)
{
    m_soundVolume = v;
    m_sounds->set_volume(v);
}

void SoundManager::SetMusicPaused(bool paused)
{
    m_suspendCount = paused ? 1 : 0;
    Apply();
}

void SoundManager::SuspendMusic(bool suspend)
{
    if (suspend)
        ++m_suspendCount;
    else if (m_suspendCount > 0)
        --m_suspendCount;
    Apply();
}

void SoundManager::Update(float dt)
{
    // The gate is given again each frame, so that a music player made after
    // the last change (a new application) starts out gated as well.
    if (vexo::noise::MusicPlayer* music = Music()) {
        music->set_volume(GetAudibleMusicVolume());
        music->update(dt);
    }
}
