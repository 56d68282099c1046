#pragma once
// Crash dumps of the windowed application: after a fatal signal or an
// exception that nothing catches, a small dump is written to
// "<user data folder>/<caption>/minidump-yymmdd-HHMMSS.dmp" (the time of
// installation, UTC); where a prompt is safe the user is asked whether a
// complete dump ("fulldump-...") is wanted too. The folder is not created:
// without it no dump is written.
#include <ctime>
#include <string>

namespace vexo::crashdump {

constexpr const char* kQuestion =
    "Whoops! There's been an error. Do you want to generate a complete memory dump?";
constexpr const char* kCaption = "Fatal Error";

// Installs the handler. False (nothing installed) when the user's data folder
// is unknown or the paths are too long.
bool Install(const std::string& caption);
// Uninstalls it; a later crash gets the system's default behaviour.
void Release();

// "-%y%m%d-%H%M%S.dmp" of a time, in UTC.
std::string FileSuffix(std::time_t time);
// The two dump paths an installation at that time would use ("" when the
// data folder is unknown).
std::string SmallDumpPath(const std::string& caption, std::time_t time);
std::string FullDumpPath(const std::string& caption, std::time_t time);

} // namespace vexo::crashdump
