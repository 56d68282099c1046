// The game's resource layout: an alias adapter over the package folders of
// platform, aspect and language, then the plain files of the program's
// folder.
#include "sources/Game/ResourceLayout.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win32/file_sharing.h"
#include "platform/win32/user.h"
#include "vexo/environment.h"
#include "vexo/filesystem/string.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/provider_zip.h"

namespace {

// The platform's folder in the package (the platform has no sub-folder of
// its own here).
constexpr const char* kPlatformFolder = "win32/";

struct Aspect {
    const char* folder;
    float ratio;
};
// Tried in this order; an earlier one keeps a tie.
constexpr Aspect kAspects[] = {
    {"4x3/", 1.3333334f},
    {"16x9/", 1.7777778f},
    {"16x10/", 1.6f},
    {"5x4/", 1.25f},
};

} // namespace

std::string ResourceLayout::LanguageFolder(const std::string& languageCode)
{
    std::string code = languageCode;
    if (code == "zh-Hans" || code == "zh-Hant")
        code = "cn";
    else if (code == "pt")
        code = "br";
    return code.substr(0, 2) + "/";
}

std::string ResourceLayout::AspectFolder(int right, int bottom)
{
    const float ratio = static_cast<float>(right) / static_cast<float>(bottom);
    float best = 99999.0f;
    std::string folder;
    for (const Aspect& aspect : kAspects) {
        const float distance = std::fabs(ratio - aspect.ratio);
        if (best > distance) {
            folder = aspect.folder;
            best = distance;
        }
    }
    return folder;
}

std::string ResourceLayout::GetAspectFolder()
{
    RECT desktop{0, 0, 0, 0};
    GetWindowRect(GetDesktopWindow(), &desktop);
    return AspectFolder(desktop.right, desktop.bottom);
}

namespace {

// The plain files: files of the program's folder (where the package lies),
// named relative to it (data/x.txt, or rooted: /data/x.txt) or by their
// absolute path inside it ("%app_path%/logo/1.jpg" expanded: the splash
// pictures, the publisher's logo). A name with a ".." step, and any other
// absolute path, opens nothing: no file outside the program's folder, the
// working folder least of all (a shared folder, /tmp, where anyone may have
// left files named like the game's), stands in for a file of the game's.
class ProgramFolderFiles : public vexo::resource::ResourceProvider {
public:
    // The program's folder, "%app_path%/" as it is at each lookup, unless a
    // folder (ending in "/") is given.
    explicit ProgramFolderFiles(std::string folder = "") : m_folder(std::move(folder)) {}

    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        const std::string path = PathOf(name);
        return path.empty() ? nullptr : m_files.Open(vexo::filesystem::String(path));
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override
    {
        const std::string path = PathOf(name);
        return path.empty() ? vexo::filesystem::String() : m_files.Resolve(vexo::filesystem::String(path));
    }

private:
    // The file's path, or empty for a name that names none of the folder.
    std::string PathOf(const vexo::filesystem::String& name) const
    {
        const std::string folder = m_folder.empty() ? vexo::filesystem::String("%app_path%/").str() : m_folder;
        const std::string& text = name.str();
        if (folder.empty() || folder[0] != '/' || text.empty())
            return "";
        std::string inside;
        if (text.size() > folder.size() && text.compare(0, folder.size(), folder) == 0)
            inside = text.substr(folder.size());
        else
            inside = text[0] == '/' ? text.substr(1) : text;
        if (inside.empty() || inside[0] == '/' || HasParentStep(inside))
            return "";
        return folder + inside;
    }
    static bool HasParentStep(const std::string& path)
    {
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            if (path.compare(start, end - start, "..") == 0 && end - start == 2)
                return true;
            start = end + 1;
        }
        return false;
    }

    std::string m_folder;
    vexo::resource::ProviderFile m_files;
};

} // namespace

namespace {

// The seven package folders in lookup order, for the current desktop and
// language.
std::vector<std::string> PackageFolders()
{
    const std::string language = ResourceLayout::LanguageFolder(EnvironmentImpl::Instance().GetLanguage());
    const std::string platform = kPlatformFolder;
    const std::string aspect = ResourceLayout::GetAspectFolder();
    return {
        platform + aspect,    platform + language,  platform, platform + "common/" + language,
        platform + "common/", "common/" + language, "common/",
    };
}

// The name a member of the package is read by: its name without the
// longest of the package folders it lies in.
std::string FileOfMember(const std::string& member, const std::vector<std::string>& folders)
{
    std::size_t longest = 0;
    for (const std::string& folder : folders)
        if (folder.size() > longest && member.compare(0, folder.size(), folder) == 0)
            longest = folder.size();
    return member.substr(longest);
}

} // namespace

std::unique_ptr<vexo::resource::ResourceProvider> ResourceLayout::Build(
    std::unique_ptr<vexo::resource::ResourceProvider> package)
{
    return Build(std::move(package), "");
}

std::unique_ptr<vexo::resource::ResourceProvider> ResourceLayout::Build(
    std::unique_ptr<vexo::resource::ResourceProvider> package, const std::string& programFolder)
{
    using vexo::resource::StrictPrefixAdapter;
    const std::vector<std::string> folders = PackageFolders();

    auto list = std::make_unique<vexo::resource::PriorityProvider>();
    if (package) {
        // Strict: a member is looked up under its folder only, never as the
        // bare name (that is the plain files' entry). Doubled slashes of an
        // empty folder collapse in the interned path.
        for (std::size_t i = 0; i + 1 < folders.size(); ++i) {
            auto adapter = std::make_unique<StrictPrefixAdapter>(vexo::filesystem::String(folders[i]));
            adapter->AdaptUnowned(*package);
            list->Add(std::move(adapter));
        }
        // The last package entry owns the package (the adapters before it
        // only refer to it and never touch it when they are deleted).
        list->Add(StrictPrefixAdapter::Create(vexo::filesystem::String(folders.back()), std::move(package)));
    }
    // Without a package the plain files are all the game has.
    list->Add(std::make_unique<ProgramFolderFiles>(programFolder));
    return vexo::resource::AliasAdapter::Create(std::move(list));
}

namespace {

// What mends a package that does not read, whole or in part.
constexpr const char* kReinstall = ": reinstall the game";

struct PackageFault {
    std::string path;
    std::string reason; // empty: no fault
};

PackageFault& LastPackageFault()
{
    static PackageFault fault;
    return fault;
}

// The damaged files of the last package, filled by its readers' threads and
// its check's.
struct DamagedFiles {
    std::mutex lock;
    std::vector<std::string> files;
};

DamagedFiles& LastDamagedFiles()
{
    static DamagedFiles damaged;
    return damaged;
}

} // namespace

std::string ResourceLayout::DamageLine(const std::string& package, const std::string& file)
{
    return package + " is damaged (" + file + ")" + kReinstall;
}

std::vector<std::string> ResourceLayout::GetDamagedFiles()
{
    DamagedFiles& damaged = LastDamagedFiles();
    std::lock_guard<std::mutex> guard(damaged.lock);
    return damaged.files;
}

std::unique_ptr<vexo::resource::ResourceProvider> ResourceLayout::CreateRootProvider()
{
    return CreateRootProvider(vexo::filesystem::String(std::string("%app_path%/") + kPackageName));
}

std::unique_ptr<vexo::resource::ResourceProvider> ResourceLayout::CreateRootProvider(
    const vexo::filesystem::String& path)
{
    std::unique_ptr<vexo::resource::ProviderZip> package = vexo::resource::ProviderZip::Create(path);
    PackageFault& fault = LastPackageFault();
    fault = {path.str(), ""};
    if (package->IsMissing() && vexo::filesystem::String("%app_path%").str().empty()) {
        // The system could not name the program's own file: a path longer
        // than it handles (PATH_MAX), or no /proc.
        fault.path = kPackageName;
        fault.reason = std::string("The program's folder is not known, so its ") + kPackageName +
                       " cannot be found: the system does not give the program's path (longer than it "
                       "allows, or /proc missing); start the game from a shorter path";
    } else if (package->IsMissing())
        fault.reason = std::string("The game's data package is missing: no ") + kPackageName +
                       " in the program's folder";
    else if (!package->IsOpen() && (package->GetOpenError().ends_with(std::strerror(EMFILE)) ||
                                    package->GetOpenError().ends_with(std::strerror(ENFILE))))
        // A limit of open files, not the package: nothing to reinstall.
        fault.reason = "The game's data package could not be opened: " + package->GetOpenError() + ": " +
                       platform::win32::OpenFilesLimitText(
                           package->GetOpenError().ends_with(std::strerror(ENFILE)) ? ENFILE : EMFILE);
    else if (!package->IsOpen())
        fault.reason = "Not a readable ZIP: " + package->GetOpenError() + kReinstall;
    else if (package->IsOpen() && package->GetMemberCount() == 0)
        fault.reason = std::string("Not a readable ZIP: no file in it") + kReinstall;
    {
        DamagedFiles& damaged = LastDamagedFiles();
        std::lock_guard<std::mutex> guard(damaged.lock);
        damaged.files.clear();
    }
    // The provider hands over each damaged member once, whoever finds it.
    const std::string packageName = std::filesystem::path(path.str()).filename().string();
    package->SetDamageHandler([packageName, folders = PackageFolders()](
                                  const vexo::resource::ProviderZip::Damage& damage) {
        const std::string file = FileOfMember(damage.member, folders);
        const std::string line = DamageLine(packageName, file);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        DamagedFiles& damaged = LastDamagedFiles();
        std::lock_guard<std::mutex> guard(damaged.lock);
        damaged.files.push_back(file);
    });
    package->StartCheck();
    return Build(std::move(package));
}

bool ResourceLayout::GetPackageFault(std::string& path, std::string& reason)
{
    const PackageFault& fault = LastPackageFault();
    if (fault.reason.empty())
        return false;
    path = fault.path;
    reason = fault.reason;
    return true;
}
