#include "sources/Game/Services/Profile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/win32/file_sharing.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/filesystem/file.h"
#include "vexo/filesystem/string.h"

namespace {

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

} // namespace

Profile::Profile() : Profile(GetFilePath(), LevelManager()) {}

Profile::Profile(std::string filePath, LevelManager levels_)
    : levels(std::move(levels_)), m_filePath(std::move(filePath))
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
    if (HasNoPlace(m_filePath)) {
        std::fprintf(stderr, "Profile not kept: no folder for the user's data (XDG_DATA_HOME and HOME unset, and no "
                             "home in the password database); progress is not saved\n");
        m_filePath.clear();
    }
    if (m_filePath.empty()) {
        levels.FillLevelTypes();
        return;
    }
    vexo::serialization::BinaryFile file(vexo::filesystem::String(m_filePath), vexo::filesystem::StdioFile::ModeRead);
    if (!file.IsOpen()) {
        levels.FillLevelTypes();
        return;
    }
    if (!Read(file))
        m_keepSuffix = ".bad";
    else if (m_readVersion > kVersion)
        m_keepSuffix = ".v" + std::to_string(m_readVersion);
}

bool Profile::KeepLoadedFile()
{
    if (m_keepSuffix.empty())
        return true;
    const vexo::filesystem::String path(m_filePath);
    const vexo::filesystem::String copy(path.str() + m_keepSuffix);
    std::string reason;
    if (!vexo::filesystem::CopyFileReplacing(path, copy, &reason)) {
        // A file gone since the load has nothing left to lose.
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::path(path.str()), error) && !error) {
            m_keepSuffix.clear();
            return true;
        }
        std::fprintf(stderr, "Profile not saved to %s: it was not read whole and cannot be kept as %s: %s\n",
                     path.c_str(), copy.c_str(), reason.c_str());
        return false;
    }
    std::fprintf(stderr, "Profile %s %s: kept as %s\n", path.c_str(),
                 m_keepSuffix == ".bad" ? "was damaged" : "is of a newer version", copy.c_str());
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

bool Profile::Save()
{
    if (m_filePath.empty())
        return false; // no place (said when the profile was made)
    const vexo::filesystem::String path(m_filePath);
    // One save at a time, among all the processes that save this profile:
    // the kept file and the stale temporaries are this save's alone.
    vexo::filesystem::CreateParentFolders(path);
    const platform::win32::FolderLock lock(std::filesystem::path(path.str()).parent_path().string(),
                                           kSaveLockWaitMilliseconds);
    if (!KeepLoadedFile())
        return false;
    if (lock.IsHeld())
        vexo::filesystem::RemoveStaleTemporaries(path);
    vexo::serialization::MemoryBinaryStream bytes;
    Write(bytes);
    std::string reason;
    if (vexo::filesystem::ReplaceFileContents(path, bytes.GetBytes().data(), bytes.GetBytes().size(), &reason))
        return true;
    std::fprintf(stderr, "Profile not saved to %s: %s\n", path.c_str(), reason.c_str());
    return false;
}

std::uint64_t Profile::TakePlayTime()
{
    // Whole seconds only; a pending time below 0 (or not a number) adds nothing.
    const float pending = pendingPlayTime;
    pendingPlayTime = 0.0f;
    if (pending >= 1.0f) {
        constexpr float kLimit = 18446744073709551615.0f; // 2^64
        playTime += pending >= kLimit ? UINT64_MAX : static_cast<std::uint64_t>(pending);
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
