#include "sources/Game/Services/Profile.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/win32/file_sharing.h"
#include "platform/win32/held_folder.h"
#include "platform/win32/process_start.h"
#include "platform/win32/shell.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/filesystem/file.h"
#include "vexo/filesystem/string.h"

namespace {

namespace fs = std::filesystem;

std::atomic<Profile::SaveHook> g_saveHook{nullptr};

// Why the process-wide profile saves nothing, set before it is made.
std::string& RefusedSaves()
{
    static std::string why;
    return why;
}

// How long a save waits for another process's save of the same profile.
constexpr unsigned kSaveLockWaitMilliseconds = 10000;

// 0..1 to the stored byte: clamped first (not a number counts as 0), then truncated.
std::uint8_t VolumeByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        value = 1.0f;
    return static_cast<std::uint8_t>(value * 255.0f);
}

// The folder the profile's path starts from, when it starts from one that
// the machine does not name: "%local_appdata%" without a value.
bool HasNoPlace(const std::string& filePath)
{
    const std::string macro = "%local_appdata%";
    return filePath.compare(0, macro.size(), macro) == 0 && vexo::filesystem::GetMacroTable().Get(macro).empty();
}

namespace pw = platform::win32;

// The user's data folder and the application's folder in it, when the path
// lies in the application's folder (the game's own profile): every folder
// from the data folder down must then be the user's own or root's, and the
// application's folders are given back to their owner where an earlier start
// left them unusable.
struct GameFolders {
    std::string home;
    std::string application;
};
GameFolders GameFoldersOf(const std::string& path)
{
    const std::string own = vexo::filesystem::GetMacroTable().Get("%local_appdata%");
    if (own.empty() || own[0] != '/' || path.compare(0, own.size() + 1, own + "/") != 0)
        return {};
    const std::size_t slash = own.rfind('/');
    return {slash == 0 ? std::string("/") : own.substr(0, slash), own};
}

// Where the profile's bytes are, found by descriptor: the folder of the path
// (held), and the file there or where a link of the user's own at it leads.
struct ProfilePlace {
    // The way to the path's folder, when it was refused.
    pw::WayRefusal way;
    // The path's own folder (held when the way was taken).
    pw::HeldFolder walked;
    // The file read and replaced: in `walked`, or where a link leads.
    pw::FilePlace file;
    // Why nothing is saved there ("" when saves go ahead): what the path is.
    std::string refusal;
    // Whether the refusal is about a file known to be there (else about a
    // folder, which hides whether one is).
    bool refusalFile = true;
    // Whether the file is read at all (else the profile starts new).
    bool readable = true;
};

// With `judged` false, the folders on the way are not judged by their
// owners (links still are): to read a file that is not to be written.
ProfilePlace FindPlace(const std::string& path, bool make, bool judged = true)
{
    ProfilePlace place;
    const fs::path named(path);
    const GameFolders game = GameFoldersOf(path);
    pw::FolderWay way;
    way.path = named.has_parent_path() ? named.parent_path().string() : std::string(".");
    way.ownFrom = judged ? game.home : std::string();
    way.giveBackFrom = game.application;
    way.make = make;
    way.judgeMissing = judged && !game.home.empty();
    place.walked = pw::OpenFolder(way, place.way);
    if (!place.walked.IsHeld())
        return place;
    place.file = pw::FindFile(place.walked, named.filename().string());
    const pw::FilePlace& file = place.file;
    if (!file.linked)
        return place;
    const std::string& target = file.path;
    switch (file.fault) {
    case pw::FilePlace::Fault::ForeignLink:
        // Never through another user's link (one that user made in a folder a
        // process of root's saves in, to make it write over a file of root's).
        place.refusal = "is a link of another user, to " + target;
        place.readable = false;
        return place;
    case pw::FilePlace::Fault::Circle:
        place.refusal = "is a link that leads round in circles";
        place.readable = false;
        return place;
    case pw::FilePlace::Fault::ForeignOnTheWay:
        place.refusal = "is reached through " + file.foreignLink + ", a link of another user";
        place.refusalFile = false;
        place.readable = false;
        return place;
    case pw::FilePlace::Fault::Failed:
        place.refusal = "is a link to " + target + ", which cannot be reached (" + std::strerror(file.error) + ")";
        place.readable = false;
        return place;
    case pw::FilePlace::Fault::None:
        break;
    }
    switch (file.kind) {
    case pw::FilePlace::Kind::Missing:
        // A name still free: the file is made there, in a folder of the
        // user's own.
        if (!file.folder.IsHeld() || !file.folder.IsOwn()) {
            place.refusal = "is a link to " + target + ", which does not exist, in a folder not of the user's own";
            place.readable = false;
        }
        return place;
    case pw::FilePlace::Kind::Folder:
    case pw::FilePlace::Kind::Other:
        place.refusal = "is a link to " + target + ", which is not a file";
        place.readable = false;
        return place;
    case pw::FilePlace::Kind::File:
        if (!file.facts.IsOwn())
            place.refusal = "is a link to " + target + ", a file of another user";
        return place;
    }
    return place;
}

// Why the way to the profile's folder was refused, completing "Profile PATH
// ...", and whether it is about the file (else about a folder that hides
// whether one is there); "" where nothing is there yet (a save makes it, or
// says why it cannot).
std::string WayRefusalText(const pw::WayRefusal& way, bool& aboutFile)
{
    aboutFile = false;
    switch (way.kind) {
    case pw::WayRefusal::Kind::None:
        return std::string();
    case pw::WayRefusal::Kind::ForeignLink:
    case pw::WayRefusal::Kind::ForeignFolder:
    case pw::WayRefusal::Kind::Open:
        return way.Text();
    case pw::WayRefusal::Kind::Failed:
        break;
    }
    if (way.error == ENOENT || way.error == ENOTDIR)
        return std::string();
    if (way.error == EACCES)
        // A folder on the way that the user may not enter (one of the
        // user's data folder, not the game's): whether a file lies behind it
        // is not known, and nothing can be saved there.
        return "cannot be reached: the folder " + way.at + " may not be entered (" + std::strerror(way.error) + ")";
    aboutFile = true;
    std::string text = std::string("cannot be read (") + std::strerror(way.error) + ")";
    if (way.error == EMFILE || way.error == ENFILE)
        text += ": " + pw::OpenFilesLimitText(way.error);
    return text;
}

// The longest name of one folder or file (NAME_MAX). A path may be of any
// length: each step is taken from the folder before it.
constexpr std::size_t kLongestName = 255;
// What a save adds to the file's name for its temporary (".tmp." and eight
// hexadecimal digits, platform::win32::ReplaceFileIn).
constexpr std::size_t kTemporarySuffix = 13;

// Why no save of the file can ever be made, whatever the disk holds ("" when
// one may be): a folder in its place, or a name too long for the system to
// make the save's temporary beside it (each save would fail with "File name
// too long").
std::string WhyNeverSaved(const ProfilePlace& place)
{
    if (place.file.kind == pw::FilePlace::Kind::Folder && !place.file.linked)
        return "is a folder";
    if (place.file.name.size() + kTemporarySuffix > kLongestName)
        return "has a name too long for the system to save it beside (" + std::string(std::strerror(ENAMETOOLONG)) +
               ")";
    return std::string();
}

// The names that saves leave behind when they are killed before their
// rename, beside the file `name`: the temporaries of ReplaceFileIn (name +
// ".tmp." and eight hexadecimal digits; name + ".tmp" from older builds), and
// the second names of KeepAside (name + ".bad.tmp", name + ".v<version>.tmp").
bool IsLeftBySave(const std::string& entry, const std::string& name)
{
    if (entry.size() <= name.size() || entry.compare(0, name.size(), name) != 0)
        return false;
    const std::string rest = entry.substr(name.size());
    if (rest == ".tmp" || rest == ".bad.tmp")
        return true;
    if (rest.size() == 13 && rest.compare(0, 5, ".tmp.") == 0)
        return rest.find_first_not_of("0123456789abcdef", 5) == std::string::npos;
    if (rest.size() > 6 && rest.compare(0, 2, ".v") == 0 && rest.compare(rest.size() - 4, 4, ".tmp") == 0)
        return rest.find_first_not_of("0123456789", 2) == rest.size() - 4;
    return false;
}

} // namespace

Profile::Profile() : Profile(GetFilePath(), LevelManager()) {}

Profile::Profile(std::string filePath, LevelManager levels_, PathText text)
    : levels(std::move(levels_)), m_filePath(std::move(filePath)), m_pathText(text)
{
    Load();
}

Profile::~Profile()
{
    if (m_saveOnDestroy)
        Save();
}

std::string Profile::GetFolder()
{
    return std::string("%local_appdata%") + "/tibbolumo";
}

std::string Profile::GetFilePath()
{
    return GetFolder() + "/profile.dat";
}

::Achievements& Profile::Achievements()
{
    return Instance().m_achievements;
}

// The catalogue belongs to the profile: the process-wide one is the
// process-wide profile's.
LevelManager& LevelManager::Instance()
{
    return Profile::Instance().levels;
}

void Profile::Load()
{
    if (m_pathText == PathText::WithMacros && HasNoPlace(m_filePath)) {
        std::string why = WhyNoDataFolder();
        if (why.empty())
            why = "XDG_DATA_HOME and HOME unset, and no home in the password database";
        std::fprintf(stderr, "Profile not kept: no folder for the user's data (%s); progress is not saved\n",
                     why.c_str());
        m_filePath.clear();
    }
    if (m_filePath.empty()) {
        levels.FillLevelTypes();
        return;
    }
    const std::string path = ExpandedPath();
    // Never through another user's link, at any step of the way: its owner
    // may point it at a folder of the player's (of root's, for a game run as
    // root with another user's home), which is neither read nor changed; nor
    // in a folder of another user where the game's data lies (the data
    // folder, TibboLumo, tibbolumo). The game's own folders on the way that
    // an earlier start left unusable to their owner are given back first.
    ProfilePlace place = FindPlace(path, false);
    bool aboutFile = false;
    const std::string way = WayRefusalText(place.way, aboutFile);
    // Another user's folder is named after the refusal of a start that
    // could not lock the data (said by the instance lock too); what lies
    // there is read all the same, and never written.
    const bool foreignFolder = place.way.kind == pw::WayRefusal::Kind::ForeignFolder;
    if (foreignFolder) {
        ProfilePlace read = FindPlace(path, false, false);
        place.walked = std::move(read.walked);
        place.file = std::move(read.file);
        place.refusal = read.way.IsRefused() ? std::string() : read.refusal;
        place.refusalFile = read.refusalFile;
        place.readable = read.readable && !read.way.IsRefused();
    }
    if (!way.empty() && !foreignFolder) {
        m_refusal = way;
        m_refusalFile = aboutFile;
    } else {
        m_refusal = place.refusal;
        m_refusalFile = place.refusalFile;
    }
    // A file this start would write, which it could not lock.
    if (m_refusal.empty() && m_pathText == PathText::WithMacros && !RefusedSaves().empty() &&
        pw::MayWriteIn(place.file.folder))
        m_refusal = RefusedSaves();
    if (m_refusal.empty() && foreignFolder) {
        m_refusal = way;
        m_refusalFile = place.file.kind != pw::FilePlace::Kind::Missing;
    }
    bool read = false;
    if (place.readable && place.file.folder.IsHeld())
        read = LoadFile(place.file);
    else
        levels.FillLevelTypes();
    if (!m_refusal.empty())
        std::fprintf(stderr, "Profile %s %s: the game plays on %s, %s and saves no progress\n", path.c_str(),
                     m_refusal.c_str(), read ? "what it read of it" : "a fresh profile",
                     m_refusalFile ? "leaves the file as it is" : "writes nothing there");
    else if (const std::string never = WhyNeverSaved(place); !never.empty())
        // Said now, not only when the first save fails: the player knows
        // before playing that no progress of this session will be kept.
        std::fprintf(stderr, "Profile %s %s: the game plays on %s, but no save of it can be made\n",
                     place.file.path.c_str(), never.c_str(), read ? "what it read of it" : "a fresh profile");
}

bool Profile::LoadFile(const pw::FilePlace& file)
{
    std::vector<std::uint8_t> bytes;
    int error = 0;
    pw::FileFacts facts;
    // Never more than a profile may hold: of a larger file (a device that
    // never ends, a file of gigabytes) the fields in its first bytes are
    // taken, and it counts as damaged.
    if (!pw::ReadFileIn(file.folder, file.name, kMaxFileBytes + 1, bytes, error, facts)) {
        levels.FillLevelTypes();
        if (error == ENOENT || error == ENOTDIR || error == EISDIR)
            return false; // nothing there yet (a folder in the way fails the save, which says so)
        if (error == ENODEV) {
            // A FIFO, a device: nothing to read, kept aside like a damaged file.
            m_keepSuffix = ".bad";
            m_keepWhat = "is not a file";
            m_loadedStamp = facts.modified;
            return false;
        }
        if (m_refusal.empty()) {
            // It is there and cannot be read (another user's, left by a run
            // as root): never replaced by a fresh profile. Nor where the
            // process may open no more files: a limit, not the file.
            m_refusal = std::string("cannot be read (") + std::strerror(error) + ")";
            if (error == EMFILE || error == ENFILE)
                m_refusal += ": " + pw::OpenFilesLimitText(error);
        }
        return false;
    }
    m_loadedStamp = facts.modified;
    if (bytes.empty()) {
        // Nothing saved in it yet (the instance lock makes the file empty
        // where it is missing): a fresh profile, nothing to keep aside.
        levels.FillLevelTypes();
        return false;
    }
    const bool tooLarge = bytes.size() > kMaxFileBytes;
    if (tooLarge)
        bytes.resize(kMaxFileBytes);
    vexo::serialization::MemoryBinaryStream memory(std::move(bytes));
    if (!Read(memory) || tooLarge) {
        m_keepSuffix = ".bad";
        m_keepWhat = "was damaged";
    } else if (m_readVersion > kVersion) {
        m_keepSuffix = ".v" + std::to_string(m_readVersion);
        m_keepWhat = "is of a newer version";
    }
    return true;
}

bool Profile::KeepLoadedFile(const pw::FilePlace& file)
{
    if (m_keepSuffix.empty())
        return true;
    const std::string copy = file.path + m_keepSuffix;
    // Gone since the load, or saved over by another process (which kept it
    // then): nothing of this load is left to keep.
    pw::FileFacts now;
    if (!pw::FactsIn(file.folder, file.name, now) || now.modified != m_loadedStamp) {
        m_keepSuffix.clear();
        return true;
    }
    int error = 0;
    if (!pw::KeepAsideIn(file.folder, file.name, file.name + m_keepSuffix, error)) {
        std::fprintf(stderr, "Profile not saved to %s: it was not read whole and cannot be kept as %s: %s\n",
                     file.path.c_str(), copy.c_str(), std::strerror(error));
        return false;
    }
    std::fprintf(stderr, "Profile %s %s: kept as %s\n", file.path.c_str(), m_keepWhat.c_str(), copy.c_str());
    m_keepSuffix.clear();
    return true;
}

bool Profile::Read(vexo::serialization::BinaryStream& stream)
{
    namespace s = vexo::serialization;
    bool typesFilled = false;
    m_readVersion = 0;
    // Reads the fields in file order; false at the first one the stream does
    // not hold in full (that field and all after it keep their values).
    const auto body = [&]() {
        std::int32_t version = 0;
        if (!s::Read(stream, version))
            return false;
        m_readVersion = version;
        // A negative or too large name length fails here, unallocated.
        if (!s::ReadString(stream, name))
            return false;
        if (!s::Read(stream, gameCompleted) || !s::Read(stream, reserved) || !s::Read(stream, soundOn) ||
            !s::Read(stream, musicOn) || !s::Read(stream, bombHintCount) || !s::Read(stream, fullscreen) ||
            !s::Read(stream, playTime))
            return false;
        const bool blockWhole = levels.Read(stream);
        levels.FillLevelTypes();
        typesFilled = true;
        if (!blockWhole)
            return false;
        if (version >= 2 && (!s::Read(stream, musicVolume) || !s::Read(stream, soundVolume)))
            return false;
        if (version >= 3 && (!s::Read(stream, ratePromptDisabled) || !s::Read(stream, lastRatePromptProgress) ||
                             !s::Read(stream, rated)))
            return false;
        return true;
    };
    bool whole = body();
    // A file that ends before its level block still gets the level types.
    if (!typesFilled)
        levels.FillLevelTypes();
    // Bytes after the last field are a damage too, unless a newer version
    // put them there.
    std::uint8_t more = 0;
    if (whole && m_readVersion <= kVersion && stream.Read(&more, 1) == 1)
        whole = false;
    return whole;
}

bool Profile::Write(vexo::serialization::BinaryStream& stream)
{
    namespace s = vexo::serialization;
    return s::Write(stream, kVersion) && s::WriteString(stream, name) && s::Write(stream, gameCompleted) &&
           s::Write(stream, reserved) && s::Write(stream, soundOn) && s::Write(stream, musicOn) &&
           s::Write(stream, bombHintCount) && s::Write(stream, fullscreen) && s::Write(stream, TakePlayTime()) &&
           levels.Write(stream) && s::Write(stream, musicVolume) && s::Write(stream, soundVolume) &&
           s::Write(stream, ratePromptDisabled) && s::Write(stream, lastRatePromptProgress) && s::Write(stream, rated);
}

std::string Profile::ExpandedPath() const
{
    return m_pathText == PathText::AsItStands ? m_filePath : vexo::filesystem::String(m_filePath).str();
}

void Profile::RefuseSaves(const std::string& why)
{
    RefusedSaves() = why;
}

void Profile::SetSaveHook(SaveHook hook)
{
    g_saveHook = hook;
}

bool Profile::Save()
{
    const std::lock_guard<std::mutex> oneAtATime(m_saveLock);
    m_saveFailed = false;
    if (m_filePath.empty() || !m_refusal.empty())
        return false; // no place, or none to write (said when the profile was made)
    const std::string path = ExpandedPath();
    // The game's folders, where this process holds the instance lock: looked
    // at again now (removed or moved away, they are made again and locked
    // anew), so that the save goes where the lock is.
    const bool game = !GameFoldersOf(path).home.empty();
    if (game)
        pw::InstanceLock::KeepHeld();
    if (pw::InstanceLock::IsLost()) {
        std::fprintf(stderr, "Profile not saved to %s: %s\n", path.c_str(), pw::InstanceLock::GetLostReason().c_str());
        return false;
    }
    // Found again, each step held: the path may have changed since the load,
    // and whatever it changes to while the save goes on, the save goes on in
    // the folder found now.
    ProfilePlace place = FindPlace(path, true);
    if (game && place.file.folder.IsHeld() && pw::InstanceLock::HoldsAnotherFolderThan(place.file.folder)) {
        // Another folder than the one the lock holds, made in its place just
        // now: looked at once more, then never written unless it is the one.
        pw::InstanceLock::KeepHeld();
        if (pw::InstanceLock::IsLost()) {
            std::fprintf(stderr, "Profile not saved to %s: %s\n", path.c_str(),
                         pw::InstanceLock::GetLostReason().c_str());
            return false;
        }
        place = FindPlace(path, true);
        if (place.file.folder.IsHeld() && pw::InstanceLock::HoldsAnotherFolderThan(place.file.folder)) {
            std::fprintf(stderr, "Profile not saved to %s: its folder is not the one this game holds\n", path.c_str());
            return false;
        }
    }
    switch (place.way.kind) {
    case pw::WayRefusal::Kind::None:
        break;
    case pw::WayRefusal::Kind::ForeignLink:
    case pw::WayRefusal::Kind::ForeignFolder:
    case pw::WayRefusal::Kind::Open:
        std::fprintf(stderr, "Profile not saved to %s: it %s\n", path.c_str(), place.way.Text().c_str());
        return false;
    case pw::WayRefusal::Kind::Failed: {
        const int error = place.way.error;
        const std::string step = place.way.making || error == ENOTDIR ? "cannot create the folder "
                                 : error == EACCES                     ? "cannot enter the folder "
                                                                       : "cannot open the folder ";
        std::fprintf(stderr, "Profile not saved to %s: %s%s: %s\n", path.c_str(), step.c_str(), place.way.at.c_str(),
                     std::strerror(error));
        m_saveFailed = true;
        return false;
    }
    }
    if (!place.refusal.empty()) {
        std::fprintf(stderr, "Profile not saved to %s: it %s\n", path.c_str(), place.refusal.c_str());
        return false;
    }
    const pw::FilePlace& file = place.file;
    if (!file.folder.IsHeld()) {
        std::fprintf(stderr, "Profile not saved to %s: it %s\n", path.c_str(), "is a link to a folder that is gone");
        m_saveFailed = true;
        return false;
    }
    // The profile's own folder is the user's alone: no one else reads the
    // player's progress, or locks the folder and holds up every save. Not
    // a folder a link leads to: that is the user's to share.
    if (!place.walked.IsReachedByLink())
        pw::MakePrivate(place.walked);
    // One save at a time, among all the processes that save this profile:
    // the kept file and the stale temporaries are this save's alone.
    const pw::FolderLock lock(file.folder, kSaveLockWaitMilliseconds);
    if (!KeepLoadedFile(file)) {
        m_saveFailed = true;
        return false;
    }
    if (lock.IsHeld())
        pw::RemoveFilesIn(file.folder, [&file](const std::string& entry) { return IsLeftBySave(entry, file.name); });
    vexo::serialization::MemoryBinaryStream bytes;
    Write(bytes);
    if (const SaveHook hook = g_saveHook.load())
        hook(*this);
    // The file as found and judged: it passes its permissions on (a new
    // one is the user's alone). Where this process's instance lock guards
    // it, the lock goes with its name to the new file.
    const bool existing = file.kind == pw::FilePlace::Kind::File;
    const bool guarded = game && pw::InstanceLock::GuardsFile(file.folder, file.name);
    std::string reason;
    int locked = -1;
    if (pw::ReplaceFileIn(file.folder, file.name, bytes.GetBytes().data(), bytes.GetBytes().size(),
                          existing ? &file.facts : nullptr, reason, guarded ? &locked : nullptr)) {
        pw::InstanceLock::HoldFile(locked);
        return true;
    }
    std::fprintf(stderr, "Profile not saved to %s: %s\n", file.path.c_str(), reason.c_str());
    // A file the user made read-only is meant to stay: no failure.
    m_saveFailed = reason != pw::kFileIsReadOnly;
    return false;
}

void Profile::AddPlayTime(float seconds)
{
    if (!(seconds > 0.0f))
        return;
    // At its most the time pending stays there (292 years).
    constexpr auto kMost = std::chrono::nanoseconds::max();
    const double nanoseconds = std::round(static_cast<double>(seconds) * 1e9);
    const double room = static_cast<double>((kMost - pendingPlayTime).count());
    pendingPlayTime = nanoseconds >= room ? kMost
                                          : pendingPlayTime + std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
}

std::uint64_t Profile::TakePlayTime()
{
    // Whole seconds only; the fraction stays pending for the next fold, so
    // that saves, however often, cost no time played.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(pendingPlayTime);
    pendingPlayTime -= seconds;
    const auto whole = static_cast<std::uint64_t>(seconds.count());
    // The total stays at its most (a stored 2^64 - 1 never wraps to a few
    // seconds).
    playTime = whole > UINT64_MAX - playTime ? UINT64_MAX : playTime + whole;
    return playTime;
}

void Profile::SetMusicVolume(float value)
{
    musicVolume = VolumeByte(value);
}

void Profile::SetSoundVolume(float value)
{
    soundVolume = VolumeByte(value);
}
