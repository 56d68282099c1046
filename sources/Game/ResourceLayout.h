#pragma once
// The game's resource layout: where a resource name is looked up. From the
// outside in: "<name>.alias" redirects a name; then the first of these that
// opens it wins:
//   win32/<aspect>/, win32/<language>/, win32/, win32/common/<language>/,
//   win32/common/, common/<language>/, common/  (members of the data package)
//   the name as a plain file of the program's folder, where the package lies
//   (relative to it, or an absolute "%app_path%/..." path inside it; never
//   with a ".." step).
// The seven package folders read one ZIP package ("%app_path%/data.pak");
// a package that does not open leaves only the plain files. No file outside
// the program's folder is ever opened: the working folder (a shared folder,
// /tmp, where anyone may leave a data/music/main_theme.wav or a picture's
// alpha companion) neither adds nor replaces anything the game shows or
// plays. The alias file is looked for through the same entries, and the
// alias's target is then looked up as any name is.
//
// A member of the package that does not read whole (its checksum fails, its
// bytes are cut) is named on stderr as damage to the package, in one line
// per file, once: "data.pak is damaged (FILE): reinstall the game". It is
// found when the file is read, and by a check of the whole package that
// CreateRootProvider starts on a thread of its own (a few hundredths of a
// second for the whole package, beside the start-up), so that a file read
// only late in a game, or never, is named all the same.
#include <memory>
#include <string>
#include <vector>

namespace vexo::resource {
class ResourceProvider;
}

namespace vexo::filesystem {
class String;
}

class ResourceLayout {
public:
    // The data package's file name, in the program's folder.
    static constexpr const char* kPackageName = "data.pak";

    // The package at "%app_path%/data.pak" (opened once) in the layout for the
    // current desktop and the installed environment's language.
    static std::unique_ptr<vexo::resource::ResourceProvider> CreateRootProvider();
    // The same over the package at the path given.
    static std::unique_ptr<vexo::resource::ResourceProvider> CreateRootProvider(
        const vexo::filesystem::String& packagePath);
    // What was wrong with the package the last CreateRootProvider opened:
    // false when it opened with members in it. Otherwise its path (expanded)
    // and the reason ("The game's data package is missing: no data.pak in
    // the program's folder", "Not a readable ZIP: " and libzip's reason, or
    // "Not a readable ZIP: no file in it", each of the last two followed by
    // ": reinstall the game"). A missing package is no fault by
    // itself (the names are then looked for as plain files), but a start
    // that fails names the package and where it was looked for first
    // (game_entry::RunGame).
    static bool GetPackageFault(std::string& path, std::string& reason);
    // The line that names a damaged file of the package ("data.pak is damaged
    // (data/fonts/x.ttf): reinstall the game"), without a newline.
    static std::string DamageLine(const std::string& package, const std::string& file);
    // The files of the package the last CreateRootProvider opened that were
    // found damaged so far, by their names in the layout (the member's name
    // without its package folder), first found first; each one's line has
    // gone to stderr when it was found.
    static std::vector<std::string> GetDamagedFiles();
    // The layout over the package, which the "common/" entry owns (null: plain
    // files only).
    static std::unique_ptr<vexo::resource::ResourceProvider> Build(
        std::unique_ptr<vexo::resource::ResourceProvider> package);
    // The same with the plain files in the folder given (an absolute path
    // ending in "/") in place of the program's.
    static std::unique_ptr<vexo::resource::ResourceProvider> Build(
        std::unique_ptr<vexo::resource::ResourceProvider> package, const std::string& programFolder);

    // The language folder of a language code: "zh-Hans" and "zh-Hant" give
    // "cn/", "pt" gives "br/", any other its first two characters + "/" (the
    // code itself + "/" when it is shorter).
    static std::string LanguageFolder(const std::string& languageCode);
    // The aspect folder nearest to right / bottom of the desktop rectangle
    // (32-bit floats): "4x3/", "16x9/", "16x10/" or "5x4/", the earlier on a
    // tie; empty when the ratio is not a finite number.
    static std::string AspectFolder(int right, int bottom);
    // The aspect folder of the current desktop.
    static std::string GetAspectFolder();
};
