#pragma once
// The game's one front to sound: the sound effects by name through the
// engine's effect player, the effects that follow a finished action, and the
// two music themes on the framework application's music player, gated by a
// music switch and a suspension count that screens raise while they need
// silence. Main thread only.
//
// The audible music volume is the music volume while the switch is on and
// nothing suspends the music, else 0; "applying" gives it to the music
// player. Every operation that changes the volume, the switch or the count
// applies, so a switched-off or suspended music stays silent whatever volume
// a slider sets.
//
// The music player belongs to the framework application (made by its
// Initialize, deleted by its destructor); the process-wide sound manager
// asks the live application for it at each use, and does nothing with music
// while there is none.
#include <functional>
#include <vector>

#include "vexo/atom.h"

namespace vexo::noise {
class MusicPlayer;
class Sounds;
} // namespace vexo::noise

struct ActionRecord;
class Profile;

class SoundManager {
public:
    // The process-wide sound manager, made on first use (filling the
    // engine's effect player from the sound list) and never destroyed. A
    // sound list that does not load throws the engine's GluckBadResource
    // ("load() failed") and leaves no instance behind.
    static SoundManager& Instance();

    // A sound manager over the given effect player and music player (null:
    // the live application's): the sound list "data/sounds/sounds.xml" is
    // loaded into the effect player now. Tests make their own.
    SoundManager(vexo::noise::Sounds& sounds, vexo::noise::MusicPlayer* music);
    ~SoundManager();

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Plays the named effect once, without loop; nothing for a name the list
    // lacks or while the effects are off.
    void PlaySound(const vexo::Atom& name);
    // Opens the file of every effect the game plays (EffectNames), so that
    // one that does not open is named on stderr, and made silent, before a
    // level starts rather than at the tap that first plays it.
    void PrepareEffects();
    // The effects that follow one finished action, each handed to play, in
    // this order: "MonsterCollected" when it collected a monster,
    // "MonsterEvolved" when one was born, "PowerUp" when its power-up count
    // is not 0, then "BubblePop" and/or "IceMeltdown" for bubbled and frozen
    // removed shapes (bubbled first), or "GroupRemoved" when it removed
    // neither. The level plays them through its own sound player
    // (Level::PlaySound), so that what replaces the game's services hears
    // them too.
    static void PlayRemovalSounds(const ActionRecord& action, const std::function<void(const vexo::Atom&)>& play);

    // Ask the music player for "data/music/main_theme" or
    // "data/music/game_theme" (it fades the current track out first), then
    // apply.
    void PlayMainTheme();
    void PlayGameTheme();

    // The music switch; applies.
    void SetMusicEnabled(bool enabled);
    // Switches the engine's sound effects on or off.
    void SetSoundsEnabled(bool enabled);
    // The music switch from the profile's musicOn (applied), then the
    // effects switch from its soundOn.
    void ApplyProfile(const Profile& profile);

    // Stores v as the music volume and applies (so switched off or
    // suspended music stays silent).
    void SetMusicVolume(float v);
    // Stores v as the sound volume and gives it to the effect player, which
    // passes it to playing channels at its next update.
    void SetSoundVolume(float v);

    // The suspension count becomes exactly 1 (paused) or 0; applies.
    void SetMusicPaused(bool paused);
    // One more suspension, or one fewer (never below 0); applies.
    void SuspendMusic(bool suspend);

    // Gives the music player the audible volume and advances its fade by
    // dt. The framework's own update advances it as well, so in the game a
    // fade runs twice as fast as the player's fade time says.
    void Update(float dt);

    bool IsMusicEnabled() const { return m_musicEnabled; }
    int GetSuspendCount() const { return m_suspendCount; }
    float GetMusicVolume() const { return m_musicVolume; }
    float GetSoundVolume() const { return m_soundVolume; }
    // The volume applying gives the music player.
    float GetAudibleMusicVolume() const;

    // The game's effect names: the one list of them, each the Name of its
    // <Sound> in "data/sounds/sounds.xml". Code plays a sound by these, never
    // by a name spelled again (docs/recipes.md, "Add a sound").
    static const vexo::Atom& MonsterCollected();
    static const vexo::Atom& MonsterEvolved();
    static const vexo::Atom& PowerUp();
    static const vexo::Atom& BubblePop();
    static const vexo::Atom& IceMeltdown();
    static const vexo::Atom& GroupRemoved();
    static const vexo::Atom& LevelComplete();
    static const vexo::Atom& LevelLost();
    static const vexo::Atom& LightningStrike();
    static const vexo::Atom& RemoveFailed();
    static const vexo::Atom& MonsterDied();
    // Every one of the names above, in this order.
    static const std::vector<vexo::Atom>& EffectNames();

private:
    // The music player in use, or null.
    vexo::noise::MusicPlayer* Music() const;
    // Gives the music player the audible music volume.
    void Apply();

    vexo::noise::Sounds* m_sounds;
    vexo::noise::MusicPlayer* m_music; // null: the live application's
    bool m_musicEnabled = true;
    int m_suspendCount = 0; // never below 0
    float m_soundVolume = 1.0f;
    float m_musicVolume = 1.0f;
};
