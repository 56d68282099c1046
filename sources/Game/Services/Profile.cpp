#include "sources/Game/Services/Profile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/win32/file_sharing.h"
#include "platform/win32/process_start.h"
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

// Where the profile's bytes are, as far as the profile follows a link.
struct ProfilePlace {
    // The file read and replaced: the path itself, or the file a link at it
    // leads to.
    std::string file;
    // Why nothing is saved there ("" when saves go ahead): what the path is.
    std::string refusal;
    // Whether the file is read at all (else the profile starts new).
    bool readable = true;
};

// The path the links from `path` lead to, followed one by one as the system
// does; "" when they go round in circles or one cannot be read. `own` tells
// whether every one of them is the user's own.
std::string LinkTarget(const std::string& path, bool& own)
{
    fs::path current(path);
    own = true;
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(current, error)))
            return current.string();
        own = own && platform::win32::IsOwnedByProcessUser(current.string(), false);
        const fs::path next = fs::read_symlink(current, error);
        if (error)
            return std::string();
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return std::string();
}

ProfilePlace FindPlace(const std::string& path)
{
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error)))
        return {path, "", true};
    bool ownLinks = true;
    const std::string target = LinkTarget(path, ownLinks);
    if (target.empty())
        return {path, "is a link that leads round in circles", false};
    // Never through another user's link (one that user made in a folder a
    // process of root's saves in, to make it write over a file of root's).
    if (!ownLinks)
        return {path, "is a link of another user, to " + target, false};
    const fs::file_status status = fs::status(target, error);
    if (status.type() == fs::file_type::not_found) {
        // A name still free: the file is made there, in a folder of the user's own.
        const std::string folder = fs::path(target).parent_path().string();
        if (fs::is_directory(folder, error) && platform::win32::IsOwnedByProcessUser(folder))
            return {target, "", false};
        return {path, "is a link to " + target + ", which does not exist, in a folder not of the user's own", false};
    }
    if (status.type() != fs::file_type::regular)
        return {path, "is a link to " + target + ", which is not a file", false};
    if (!platform::win32::IsOwnedByProcessUser(target))
        return {target, "is a link to " + target + ", a file of another user", true};
    return {target, "", true};
}

// The first link of another user's on the way to the folder of the
// profile's file, or of the file a link of the user's own at it leads to
// ("" when there is none).
std::string ForeignFolderLink(const std::string& path)
{
    std::string foreign = platform::win32::ForeignLinkOnTheWay(fs::path(path).parent_path().string());
    if (foreign.empty()) {
        const ProfilePlace place = FindPlace(path);
        if (place.file != path)
            foreign = platform::win32::ForeignLinkOnTheWay(fs::path(place.file).parent_path().string());
    }
    return foreign;
}

// The file's modification time as the file system's clock counts it, or 0.
std::int64_t Stamp(const std::string& file)
{
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(file, error);
    return error ? 0 : static_cast<std::int64_t>(time.time_since_epoch().count());
}

// The longest path the system takes (PATH_MAX, with its ending zero) and
// the longest name of one folder or file in it (NAME_MAX).
constexpr std::size_t kLongestPath = 4096;
constexpr std::size_t kLongestName = 255;
// What a save adds to the file's name for its temporary (".tmp." and eight
// hexadecimal digits, vexo::filesystem::ReplaceFileContents).
constexpr std::size_t kTemporarySuffix = 13;

// Why no save of the file can ever be made, whatever the disk holds ("" when
// one may be): a folder in its place, or a path too long for the system to
// make the save's temporary beside it (each save would fail with "File name
// too long").
std::string WhyNeverSaved(const std::string& file)
{
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(file, error)))
        return "is a folder";
    bool tooLong = file.size() + kTemporarySuffix >= kLongestPath;
    for (const fs::path& part : fs::path(file))
        tooLong = tooLong || part.string().size() > kLongestName;
    if (tooLong || fs::path(file).filename().string().size() + kTemporarySuffix > kLongestName)
        return "has a path too long for the system to save it beside (" + std::string(std::strerror(ENAMETOOLONG)) +
               ")";
    return std::string();
}

// Removes the second names that KeepAside left behind when it was killed
// before its rename (file + ".bad.tmp", file + ".v<version>.tmp"): files and
// links only, never a folder. Only under the save's lock.
void RemoveStaleKeptCopies(const std::string& file)
{
    const fs::path path(file);
    const std::string name = path.filename().string();
    std::error_code error;
    fs::directory_iterator entries(path.has_parent_path() ? path.parent_path() : fs::path("."), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const std::string entry = entries->path().filename().string();
        if (entry.size() <= name.size() + 5 || entry.compare(0, name.size(), name) != 0 ||
            entry.compare(entry.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string middle = entry.substr(name.size(), entry.size() - name.size() - 4);
        const bool kept = middle == ".bad" || (middle.size() > 2 && middle.compare(0, 2, ".v") == 0 &&
                                               middle.find_first_not_of("0123456789", 2) == std::string::npos);
        std::error_code ignored;
        if (kept && !fs::is_directory(fs::symlink_status(entries->path(), ignored)))
            fs::remove(entries->path(), ignored);
    }
}

// Gives the file the second name `copy` (an older file of that name goes),
// leaving it in place; a file system without second names, or what is no
// file, moves there instead. Not a byte is copied.
bool KeepAside(const std::string& file, const std::string& copy, std::error_code& error)
{
    std::error_code ignored;
    if (fs::is_regular_file(fs::symlink_status(file, ignored))) {
        const std::string second = copy + ".tmp";
        fs::remove(second, ignored);
        fs::create_hard_link(file, second, error);
        if (!error) {
            fs::rename(second, copy, error);
            if (error)
                fs::remove(second, ignored);
            return !error;
        }
    }
    error.clear();
    fs::rename(file, copy, error);
    return !error;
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

std::string Profile::FileWhereItLies(const std::string& path)
{
    const ProfilePlace place = FindPlace(path);
    return place.refusal.empty() ? place.file : path;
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
        std::fprintf(stderr, "Profile not kept: no folder for the user's data (XDG_DATA_HOME and HOME unset, and no "
                             "home in the password database); progress is not saved\n");
        m_filePath.clear();
    }
    if (m_filePath.empty()) {
        levels.FillLevelTypes();
        return;
    }
    const std::string path = ExpandedPath();
    // Never through another user's link, at any step of the way: its owner
    // may point it at a folder of the player's (of root's, for a game run as
    // root with another user's home), which is neither read nor changed.
    // (profile.dat itself a link of another user's: FindPlace says so.)
    const std::string foreign = ForeignFolderLink(path);
    if (m_pathText == PathText::WithMacros && foreign.empty())
        GiveOwnerTheGamesFolders(path);
    const ProfilePlace place = foreign.empty() ? FindPlace(path) : ProfilePlace{path, "", false};
    m_refusal = foreign.empty() ? place.refusal : "is reached through " + foreign + ", a link of another user";
    if (!foreign.empty())
        m_refusalFile = false;
    // A file this start would write, which it could not lock.
    if (m_refusal.empty() && m_pathText == PathText::WithMacros && !RefusedSaves().empty() &&
        platform::win32::MayWriteIn(fs::path(place.file).parent_path().string()))
        m_refusal = RefusedSaves();
    bool read = false;
    if (place.readable)
        read = LoadFile(place.file);
    else
        levels.FillLevelTypes();
    if (!m_refusal.empty())
        std::fprintf(stderr, "Profile %s %s: the game plays on %s, %s and saves no progress\n", path.c_str(),
                     m_refusal.c_str(), read ? "what it read of it" : "a fresh profile",
                     m_refusalFile ? "leaves the file as it is" : "writes nothing there");
    else if (const std::string never = WhyNeverSaved(place.file); !never.empty())
        // Said now, not only when the first save fails: the player knows
        // before playing that no progress of this session will be kept.
        std::fprintf(stderr, "Profile %s %s: the game plays on %s, but no save of it can be made\n",
                     place.file.c_str(), never.c_str(), read ? "what it read of it" : "a fresh profile");
}

void Profile::GiveOwnerTheGamesFolders(const std::string& path)
{
    // The game's own folders: the application's folder ("%local_appdata%")
    // and those below it on the way to the file. An earlier start under an
    // odd umask (`umask 0777`) may have left them so that not even their
    // owner may enter them; the folders above are the user's, left alone.
    const std::string own = vexo::filesystem::GetMacroTable().Get("%local_appdata%");
    if (own.empty() || path.compare(0, own.size() + 1, own + "/") != 0)
        return;
    for (std::size_t slash = own.size(); slash != std::string::npos; slash = path.find('/', slash + 1))
        platform::win32::GiveOwnerItsFolder(path.substr(0, slash));
}

bool Profile::LoadFile(const std::string& file)
{
    vexo::filesystem::StdioFile stream;
    if (!stream.Open(vexo::filesystem::String::FromRaw(file), vexo::filesystem::StdioFile::ModeRead)) {
        levels.FillLevelTypes();
        const int error = stream.GetOpenError();
        if (error == ENOENT || error == ENOTDIR || error == EISDIR)
            return false; // nothing there yet (a folder in the way fails the save, which says so)
        if (error == ENODEV) {
            // A FIFO, a device: nothing to read, kept aside like a damaged file.
            m_keepSuffix = ".bad";
            m_keepWhat = "is not a file";
            m_loadedStamp = Stamp(file);
            return false;
        }
        if (m_refusal.empty()) {
            // A folder on the way that the user may not enter (one of the
            // user's data folder, not the game's): whether a file lies
            // behind it is not known, and nothing can be saved there.
            const std::string closed =
                error == EACCES ? platform::win32::FirstFolderNotEntered(file) : std::string();
            if (!closed.empty()) {
                m_refusal = "cannot be reached: the folder " + closed + " may not be entered (" +
                            std::strerror(error) + ")";
                m_refusalFile = false;
                return false;
            }
            // It is there and cannot be read (another user's, left by a run
            // as root): never replaced by a fresh profile. Nor where the
            // process may open no more files: a limit, not the file.
            m_refusal = std::string("cannot be read (") + std::strerror(error) + ")";
            if (error == EMFILE || error == ENFILE)
                m_refusal += ": " + platform::win32::OpenFilesLimitText(error);
        }
        return false;
    }
    // Never more than a profile may hold: of a larger file (a device that
    // never ends, a file of gigabytes) the fields in its first bytes are
    // taken, and it counts as damaged.
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[4096];
    while (bytes.size() <= kMaxFileBytes) {
        const std::int32_t got = stream.Read(block, sizeof block);
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), block, block + got);
    }
    stream.Close();
    m_loadedStamp = Stamp(file);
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

bool Profile::KeepLoadedFile(const std::string& file)
{
    if (m_keepSuffix.empty())
        return true;
    const std::string copy = file + m_keepSuffix;
    // Gone since the load, or saved over by another process (which kept it
    // then): nothing of this load is left to keep.
    std::error_code error;
    if (!fs::exists(fs::symlink_status(file, error)) || Stamp(file) != m_loadedStamp) {
        m_keepSuffix.clear();
        return true;
    }
    if (!KeepAside(file, copy, error)) {
        std::fprintf(stderr, "Profile not saved to %s: it was not read whole and cannot be kept as %s: %s\n",
                     file.c_str(), copy.c_str(), error.message().c_str());
        return false;
    }
    std::fprintf(stderr, "Profile %s %s: kept as %s\n", file.c_str(), m_keepWhat.c_str(), copy.c_str());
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
    if (platform::win32::InstanceLock::IsLost()) {
        std::fprintf(stderr, "Profile not saved to %s: another start of the game plays on it now\n", path.c_str());
        return false;
    }
    if (const std::string foreign = ForeignFolderLink(path); !foreign.empty()) {
        std::fprintf(stderr, "Profile not saved to %s: it is reached through %s, a link of another user\n",
                     path.c_str(), foreign.c_str());
        return false;
    }
    // Found again: the path may have changed since the load.
    const ProfilePlace place = FindPlace(path);
    if (!place.refusal.empty()) {
        std::fprintf(stderr, "Profile not saved to %s: it %s\n", path.c_str(), place.refusal.c_str());
        return false;
    }
    const vexo::filesystem::String file = vexo::filesystem::String::FromRaw(place.file);
    // One save at a time, among all the processes that save this profile:
    // the kept file and the stale temporaries are this save's alone.
    vexo::filesystem::CreateParentFolders(file);
    // The profile's own folder is the user's alone: no one else reads the
    // player's progress, or locks the folder and holds up every save.
    platform::win32::MakePrivateToProcessUser(fs::path(path).parent_path().string());
    const platform::win32::FolderLock lock(fs::path(file.str()).parent_path().string(), kSaveLockWaitMilliseconds);
    if (!KeepLoadedFile(file.str())) {
        m_saveFailed = true;
        return false;
    }
    if (lock.IsHeld()) {
        vexo::filesystem::RemoveStaleTemporaries(file);
        RemoveStaleKeptCopies(file.str());
    }
    vexo::serialization::MemoryBinaryStream bytes;
    Write(bytes);
    if (const SaveHook hook = g_saveHook.load())
        hook(*this);
    std::string reason;
    if (vexo::filesystem::ReplaceFileContents(file, bytes.GetBytes().data(), bytes.GetBytes().size(), &reason))
        return true;
    std::fprintf(stderr, "Profile not saved to %s: %s\n", file.c_str(), reason.c_str());
    // A file the user made read-only is meant to stay: no failure.
    m_saveFailed = reason != vexo::filesystem::kReadOnlyFileReason;
    return false;
}

std::uint64_t Profile::TakePlayTime()
{
    // Whole seconds only; a pending time below 0 (or not a number) adds nothing.
    const float pending = pendingPlayTime;
    pendingPlayTime = 0.0f;
    if (pending >= 1.0f) {
        constexpr float kLimit = 18446744073709551615.0f; // 2^64
        const std::uint64_t seconds = pending >= kLimit ? UINT64_MAX : static_cast<std::uint64_t>(pending);
        // The total stays at its most (a stored 2^64 - 1 never wraps to a
        // few seconds).
        playTime = seconds > UINT64_MAX - playTime ? UINT64_MAX : playTime + seconds;
    }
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
