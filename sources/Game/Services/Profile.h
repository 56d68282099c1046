#pragma once
// The player profile: everything the game remembers between runs (sound and
// music settings, fullscreen, play time, a few counters and flags) and the
// level catalogue with the player's progress. Loaded from "profile.dat" when
// it is made; every save writes the whole file again, through a temporary
// file renamed over the old one, so a crash never leaves half a profile, and
// two processes saving at the same moment never meet: one save at a time
// (a lock on the file's folder), each through a temporary of its own.
//
// The stored fields are plain members, read and written by their users; the
// one-byte flags keep the byte the file held (any non-zero byte is set).
#include <cstdint>
#include <string>

#include "sources/Game/Services/Achievements.h"
#include "sources/Game/Services/LevelManager.h"
#include "vexo/singleton.h"

namespace vexo::serialization {
class BinaryStream;
}

class Profile : public vexo::Singleton<Profile> {
public:
    // The version every save writes.
    static constexpr std::int32_t kVersion = 3;

    // A profile stored at `filePath` (path macros expanded at each open) over
    // the given catalogue, made exactly as the process-wide one is: new-profile
    // values, then the file when it opens, else the level types from the level
    // files. For tools and tests; the game uses Instance().
    //
    // A path under "%local_appdata%" while the machine names no such folder
    // (no XDG_DATA_HOME, no HOME, no home in the password database), or an
    // empty path, is no place: the profile starts new, is never read or
    // written (GetPath() answers "", Save() false), and one line on stderr
    // says so when it is made; the game runs on without keeping progress.
    Profile(std::string filePath, LevelManager levels);
    // Saves (unless SetSaveOnDestroy(false)).
    ~Profile() override;

    // "%local_appdata%/tibbolumo" and that folder + "/profile.dat".
    static std::string GetFolder();
    static std::string GetFilePath();
    // The process-wide profile's achievements table.
    static ::Achievements& Achievements();

    const std::string& GetPath() const { return m_filePath; }

    // Writes the whole file: to a temporary file beside it, flushed to disk,
    // then renamed over it. On failure the old file stays, the temporary is
    // removed, one line naming the path and the reason goes to stderr, and
    // the result is false; the profile in memory is unchanged either way
    // (but for the play time folded into `playTime`).
    //
    // The first save over a file that the load could not take whole keeps
    // that file first, so that a save never costs progress the game could
    // not read: a damaged file (one that ends inside a field, holds a name
    // length or level count beyond its size, or has bytes after the last
    // field) as path + ".bad", a file of a newer version N as path + ".vN",
    // each replacing an older copy of that name, with one line on stderr.
    // When the copy cannot be made, nothing is saved (false, one line).
    bool Save();
    void SetSaveOnDestroy(bool save) { m_saveOnDestroy = save; }

    // The file body. Read keeps the new-profile value of every field the
    // stream does not hold in full and stops at the first such field; it
    // answers whether the stream held every field in full and nothing after
    // them (for a version above 3, whatever follows the version-3 fields).
    bool Read(vexo::serialization::BinaryStream& stream);
    // The version the last Read found (0 when it found none).
    std::int32_t GetReadVersion() const { return m_readVersion; }
    bool Write(vexo::serialization::BinaryStream& stream);

    void AddPlayTime(float seconds) { pendingPlayTime += seconds; }
    // Folds the whole seconds pending into `playTime` (the fraction is
    // dropped) and answers the total.
    std::uint64_t TakePlayTime();

    // The stored byte / 255.
    float GetMusicVolume() const { return static_cast<float>(musicVolume) / 255.0f; }
    float GetSoundVolume() const { return static_cast<float>(soundVolume) / 255.0f; }
    // Clamped to 0..1, stored as the byte truncate(value x 255); not saved.
    void SetMusicVolume(float value);
    void SetSoundVolume(float value);

    bool IsGameCompleted() const { return gameCompleted != 0; }
    bool IsRated() const { return rated != 0; }
    bool IsRatePromptDisabled() const { return ratePromptDisabled < 0; }
    std::int32_t GetLastRatePromptProgress() const { return lastRatePromptProgress; }
    void SetLastRatePromptProgress(std::int32_t progress) { lastRatePromptProgress = progress; }

    // The stored fields, with the values of a new profile.
    std::string name = "Player";
    // Times the lightning power-up hint has been shown.
    std::int32_t bombHintCount = 0;
    // Completed levels when the rate page was last opened; -1 never.
    std::int32_t lastRatePromptProgress = -1;
    // The rate prompt stays off while negative.
    std::int32_t ratePromptDisabled = 0;
    std::uint8_t rated = 0;
    // Whole seconds played.
    std::uint64_t playTime = 0;
    // Seconds played since the last fold into playTime (not stored).
    float pendingPlayTime = 0.0f;
    // 0..255 for 0..1.
    std::uint8_t musicVolume = 255;
    std::uint8_t soundVolume = 255;
    std::uint8_t gameCompleted = 0;
    std::uint8_t soundOn = 1;
    std::uint8_t musicOn = 1;
    std::uint8_t fullscreen = 1;
    // Read and written back unchanged.
    std::uint8_t reserved = 0;
    LevelManager levels;

private:
    friend class vexo::Singleton<Profile>;
    Profile();
    void Load();

    // Keeps the file as loaded beside it, when it must be (Save).
    bool KeepLoadedFile();

    std::string m_filePath;
    // The name suffix under which the loaded file is kept before the first
    // save ("" once kept, or when the file read whole).
    std::string m_keepSuffix;
    std::int32_t m_readVersion = 0;
    ::Achievements m_achievements;
    bool m_saveOnDestroy = true;
};
