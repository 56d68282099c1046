#pragma once
// The game's resource layout: where a resource name is looked up. From the
// outside in: "<name>.alias" redirects a name; then the first of these that
// opens it wins:
//   win32/<aspect>/, win32/<language>/, win32/, win32/common/<language>/,
//   win32/common/, common/<language>/, common/  (members of the data package)
//   the name as a plain file (relative to the working folder);
//   a name inside the program's folder ("%app_path%/..." expanded, no ".."
//   step) as that file.
// The seven package folders read one ZIP package ("%app_path%/data.pak");
// a package that does not open leaves only the plain files.
#include <memory>
#include <string>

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
    // "Not a readable ZIP: no file in it"). A missing package is no fault by
    // itself (the names are then looked for as plain files), but a start
    // that fails names the package and where it was looked for first
    // (game_entry::RunGame).
    static bool GetPackageFault(std::string& path, std::string& reason);
    // The layout over the package, which the "common/" entry owns (null: plain
    // files only).
    static std::unique_ptr<vexo::resource::ResourceProvider> Build(
        std::unique_ptr<vexo::resource::ResourceProvider> package);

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
