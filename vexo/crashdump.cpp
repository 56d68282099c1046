#include "vexo/crashdump.h"

#include "platform/dump/dump.h"
#include "vexo/filesystem/string.h"

namespace vexo::crashdump {

namespace {

// The caption's folder under the user's application-data folder, with a
// trailing "/", or "" when the shell cannot name that folder.
std::string Folder(const std::string& caption)
{
    const std::string folder = filesystem::ApplicationDataFolder(caption);
    return folder.empty() ? folder : folder + "/";
}

std::wstring Widen(const char* text)
{
    // The texts here are plain ASCII.
    std::wstring wide;
    for (; *text; ++text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*text));
    return wide;
}

} // namespace

std::string FileSuffix(std::time_t time)
{
    char buffer[64];
    const std::tm* utc = std::gmtime(&time);
    if (!utc || std::strftime(buffer, sizeof(buffer), "-%y%m%d-%H%M%S.dmp", utc) == 0)
        return ".dmp";
    return buffer;
}

std::string SmallDumpPath(const std::string& caption, std::time_t time)
{
    const std::string folder = Folder(caption);
    return folder.empty() ? folder : folder + "minidump" + FileSuffix(time);
}

std::string FullDumpPath(const std::string& caption, std::time_t time)
{
    const std::string folder = Folder(caption);
    return folder.empty() ? folder : folder + "fulldump" + FileSuffix(time);
}

bool Install(const std::string& caption)
{
    const std::time_t now = std::time(nullptr);
    platform::dump::Settings settings;
    settings.smallDumpPath = SmallDumpPath(caption, now);
    settings.fullDumpPath = FullDumpPath(caption, now);
    if (settings.smallDumpPath.empty())
        return false; // no folder to write to: no handler
    settings.question = Widen(kQuestion);
    settings.caption = Widen(kCaption);
    return platform::dump::Install(settings);
}

void Release()
{
    platform::dump::Release();
}

} // namespace vexo::crashdump
