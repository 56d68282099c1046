#pragma once
// The player profile: everything the game remembers between runs (sound and
// music settings, fullscreen, play time, a few counters and flags) and the
// level catalogue with the player's progress. Loaded from "profile.dat" when
// it is made; every save writes the whole file again, through a temporary
// file renamed over the old one, so a crash never leaves half a profile, and
// two processes saving at the same moment never meet: one save at a time
// (a lock on the file's folder), each through a temporary of its own. The
// profile's own folder is made private to the user at each save (0700), so
// that no other user reads the player's progress or takes that lock; a lock
// another user holds all the same (a folder the profile follows a link to)
// is not waited for.
//
// Where the file is: a link of the user's own at the path is followed to a
// file of the user's own (a regular file, or a name still free in a folder
// of the user's own), which is read and saved in its own folder, so that
// the link stays a link. Another user's link, and a link to anything else
// (a file of another user, a device, a FIFO, a folder of another user), is
// never written, nor replaced: the profile plays on what it could read of
// it (a file of another user) or fresh, and saves nothing. A profile file
// that exists but cannot be read (one of root's, 0600, left by a run under
// sudo) is never written either: the profile starts new and saves nothing;
// so does a profile behind a folder of the user's that the user may not
// enter. Each says so in one line on stderr when the profile is made. The
// game's own folders on the way (from "%local_appdata%" down) that an
// earlier start left unusable to their owner (an odd umask) are given back
// to the owner first.
//
// Every step of the way is taken from the folder before it and held open
// (platform/win32/held_folder.h), and the file is read, kept aside and
// replaced through the folder so held: whatever happens to the path while
// the profile is read or saved (a folder moved away, another user's link put
// in its place), nothing is read or written anywhere else. For the game's
// own profile (under "%local_appdata%") every folder from the user's data
// folder down must be the user's own or root's: in a folder of another
// user the profile plays on what it could read and saves nothing, saying
// so; and a save of the game never writes in a folder that the process's
// instance lock does not hold (its folder removed and taken by another
// start: it saves nothing, and says why).
//
// The stored fields are plain members, read and written by their users; the
// one-byte flags keep the byte the file held (any non-zero byte is set).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "sources/Game/Services/Achievements.h"
#include "sources/Game/Services/LevelManager.h"
#include "vexo/singleton.h"

namespace vexo::serialization {
class BinaryStream;
}
namespace platform::win32 {
struct FilePlace;
}

class Profile : public vexo::Singleton<Profile> {
public:
    // The version every save writes.
    static constexpr std::int32_t kVersion = 3;
    // No more of a file is read than this (a version-3 profile of a
    // thousand levels and a long name is some 10 KB): a larger file is a
    // damaged one, of which the fields in its first bytes are taken, kept
    // aside at the first save without a byte of it copied.
    static constexpr std::size_t kMaxFileBytes = 64 * 1024;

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
    //
    // A file named by a user (a tool's argument) is a path as it stands:
    // PathText::AsItStands reads and saves `filePath` itself, a "%" in it
    // being part of a name.
    enum class PathText { WithMacros, AsItStands };
    Profile(std::string filePath, LevelManager levels, PathText text = PathText::WithMacros);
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
    // (but for the play time folded into `playTime`). False without a word
    // where the profile saves nothing (said when it was made).
    //
    // The first save over a file that the load could not take whole keeps
    // that file first, so that a save never costs progress the game could
    // not read: a damaged file (one that ends inside a field, holds a name
    // length or level count beyond its size, has bytes after the last
    // field, or is larger than kMaxFileBytes) as path + ".bad", a file of a
    // newer version N as path + ".vN", and whatever else the path names (a
    // FIFO, a device) as path + ".bad", each replacing an older one of that
    // name, with one line on stderr. The file is kept under that second name
    // as it is (not a byte copied; a file system without second names moves
    // it there). When it cannot be kept, nothing is saved (false, one line).
    // A file that another process saved since the load is not this load's
    // to keep: it is saved over.
    //
    // One save at a time: a save asked for on another thread while one is
    // under way (the end watch's, while the main thread saves at a level's
    // end) waits for it, then saves the profile as it stands.
    bool Save();
    // Where this start could not lock the data it would write (the instance
    // lock had no folder of the user's own there: another user's data), the
    // process-wide profile, made after this call, writes nothing: it plays
    // on what it read, saying so, where another start may play on it too.
    // `why` completes "Profile PATH ...".
    static void RefuseSaves(const std::string& why);
    // For tests: called by each save once it is the only one under way, with
    // its bytes made and not yet written (nullptr: none).
    using SaveHook = void (*)(Profile& profile);
    static void SetSaveHook(SaveHook hook);
    // Whether the last Save failed: the disk refused it (full, read-only, no
    // permission, a folder that could not be made) or the loaded file could
    // not be kept. Not where the profile saves nothing on purpose (no place,
    // a link or a file it does not write, a file the user made read-only).
    bool SaveFailed() const { return m_saveFailed; }
    void SetSaveOnDestroy(bool save) { m_saveOnDestroy = save; }

    // The file body. Read keeps the new-profile value of every field the
    // stream does not hold in full and stops at the first such field; it
    // answers whether the stream held every field in full and nothing after
    // them (for a version above 3, whatever follows the version-3 fields).
    bool Read(vexo::serialization::BinaryStream& stream);
    // The version the last Read found (0 when it found none).
    std::int32_t GetReadVersion() const { return m_readVersion; }
    bool Write(vexo::serialization::BinaryStream& stream);

    // Adds a frame's time to the time pending, to the nanosecond; a time
    // below 0 (or not a number) adds nothing.
    void AddPlayTime(float seconds);
    // Folds the whole seconds pending into `playTime` (the fraction stays
    // pending, for the next fold) and answers the total.
    std::uint64_t TakePlayTime();

    // The stored byte / 255.
    float GetMusicVolume() const { return static_cast<float>(musicVolume) / 255.0f; }
    float GetSoundVolume() const { return static_cast<float>(soundVolume) / 255.0f; }
    // Clamped to 0..1, stored as the byte truncate(value x 255); not saved.
    void SetMusicVolume(float value);
    void SetSoundVolume(float value);

    // `gameCompleted`: 0 while the game is not completed; kEndingDue from
    // the win that completed it until its completion screen has shown (a
    // quit meanwhile keeps it due, for the next start); kEndingShown, or any
    // other value, after (1 is what the game wrote before the ending was
    // kept due). Completed either way.
    static constexpr std::uint8_t kEndingShown = 1;
    static constexpr std::uint8_t kEndingDue = 2;
    bool IsGameCompleted() const { return gameCompleted != 0; }
    bool IsEndingDue() const { return gameCompleted == kEndingDue; }
    // The completion screen has shown: the ending is no longer due (saved
    // at the next save, the end of the game at the latest).
    void SetEndingShown()
    {
        if (IsEndingDue())
            gameCompleted = kEndingShown;
    }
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
    // Time played since the last fold into playTime (not stored), kept
    // exactly: a frame's time is never lost in the sum, however long the
    // game runs without a save (a sum of seconds in a float lost 3 % a
    // day, and no frame at all once it reached 2^19 s).
    std::chrono::nanoseconds pendingPlayTime{0};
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

    // Reads the file into the profile (true), or notes why it did not.
    bool LoadFile(const platform::win32::FilePlace& file);
    // Keeps the file as loaded beside it, when it must be (Save).
    bool KeepLoadedFile(const platform::win32::FilePlace& file);

    // The file's path with its macros expanded (once: a folder put in by a
    // macro is taken as it stands).
    std::string ExpandedPath() const;

    std::string m_filePath;
    PathText m_pathText = PathText::WithMacros;
    // Why nothing is saved ("" when saves go ahead): said once, when the
    // profile was made.
    std::string m_refusal;
    // Whether the refusal is about a file known to be there (else about a
    // folder that hides whether one is).
    bool m_refusalFile = true;
    bool m_saveFailed = false;
    // The name suffix under which the loaded file is kept before the first
    // save ("" once kept, or when the file read whole), and what it is.
    std::string m_keepSuffix;
    std::string m_keepWhat;
    // The loaded file's modification time, as the clock of the file system
    // counts it (it tells a file saved since by another process).
    std::int64_t m_loadedStamp = 0;
    std::int32_t m_readVersion = 0;
    ::Achievements m_achievements;
    bool m_saveOnDestroy = true;
    // Held by the save under way.
    std::mutex m_saveLock;
};
