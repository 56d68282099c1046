/*
 * Turns special-folder numbers into Linux paths and hands them out as item lists.
 * SHGetSpecialFolderLocation asks FolderPath for the text, which builds on DataHome or HomeFolder
 * or is a fixed system path, and stores it in a new ITEMIDLIST. The SHGetPathFromIDList calls copy
 * that text into the caller's buffer, narrow or wide, and ILFree ends the list. An empty string
 * means "not known" all the way up, and turns into E_FAIL at the outer call.
 */
#include "platform/win32/shell.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "unicode/utf8.h"

struct ITEMIDLIST {
    std::string path;
};

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// The user's home folder: $HOME when it is an absolute path, else the home
// the password database gives the user; empty when neither is known.
std::string HomeFolder()
{
    const std::string home = Environment("HOME");
    if (IsAbsolute(home))
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the entry did not fit, so the buffer doubles and the call is repeated, until a
    // buffer of 1 MiB or more has failed too. With no entry for the user, found stays null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || !IsAbsolute(found->pw_dir))
        return std::string();
    // pw_dir points into buffer, so the text must be copied into the returned string before the
    // buffer goes.
    return found->pw_dir;
}

// $XDG_DATA_HOME when it is an absolute path, else the home folder's
// .local/share; empty when neither is known.
std::string DataHome()
{
    std::string xdg = Environment("XDG_DATA_HOME");
    if (IsAbsolute(xdg))
        return xdg;
    const std::string home = HomeFolder();
    if (home.empty())
        return std::string();
    return home + "/.local/share";
}

std::string StripTrailingSlashes(std::string path)
{
    // The size check keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string FolderPath(int folder)
{
    switch (folder) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        return DataHome();
    case CSIDL_STARTMENU:
    case CSIDL_PROGRAMS: {
        const std::string data = DataHome();
        return data.empty() ? data : StripTrailingSlashes(data) + "/applications";
    }
    case CSIDL_DESKTOPDIRECTORY: {
        const std::string home = HomeFolder();
        return home.empty() ? home : StripTrailingSlashes(home) + "/Desktop";
    }
    case CSIDL_FONTS:
        return "/usr/share/fonts";
    case CSIDL_COMMON_STARTMENU:
    case CSIDL_COMMON_PROGRAMS:
        return "/usr/share/applications";
    default:
        return std::string();
    }
}

} // namespace

std::string WhyNoDataFolder()
{
    if (!DataHome().empty())
        return std::string();
    // Each variable as it stands: unset (or empty), or not an absolute path.
    std::vector<std::string> unset;
    std::vector<std::string> relative;
    // DataHome came back empty, so neither variable holds an absolute path: a value that is not
    // empty must be a relative one.
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
        const std::string value = Environment(name);
        if (value.empty())
            unset.push_back(name);
        else
            relative.push_back(std::string(name) + "=\"" + value + "\" is not an absolute path");
    }
    std::string why;
    if (unset.size() == 2)
        why = "XDG_DATA_HOME and HOME unset";
    else if (unset.size() == 1)
        why = unset[0] + " unset";
    for (const std::string& text : relative)
        why += (why.empty() ? "" : ", ") + text;
    return why + ", and no home in the password database";
}

HRESULT SHGetSpecialFolderLocation(void*, int folder, LPITEMIDLIST* list)
{
    if (!list)
        return E_FAIL;
    *list = nullptr;
    std::string path = FolderPath(folder);
    if (path.empty())
        return E_FAIL;
    *list = new ITEMIDLIST{StripTrailingSlashes(std::move(path))};
    return S_OK;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, char* path)
{
    if (!path)
        return FALSE;
    // Emptied before the checks, so the buffer holds a terminated text on failure too.
    path[0] = '\0';
    if (!list || list->path.size() + 1 > MAX_PATH)
        return FALSE;
    std::memcpy(path, list->path.c_str(), list->path.size() + 1);
    return TRUE;
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, wchar_t* path)
{
    return SHGetPathFromIDListEx(list, path, MAX_PATH, 0);
}

BOOL SHGetPathFromIDListEx(LPCITEMIDLIST list, wchar_t* path, DWORD size, int)
{
    if (!path || size == 0)
        return FALSE;
    path[0] = L'\0';
    if (!list)
        return FALSE;
    const std::wstring wide = unicode::Utf8ToWide(list->path);
    // The room is measured after conversion: size counts wide characters, while list->path counts
    // UTF-8 bytes. The copy below needs bytes again, hence sizeof(wchar_t).
    if (wide.size() + 1 > size)
        return FALSE;
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    return TRUE;
}

BOOL SHGetPathFromIDListExA(LPCITEMIDLIST list, char* path, DWORD size, int)
{
    if (!path || size == 0)
        return FALSE;
    path[0] = '\0';
    if (!list || list->path.size() + 1 > size)
        return FALSE;
    std::memcpy(path, list->path.c_str(), list->path.size() + 1);
    return TRUE;
}

void ILFree(LPITEMIDLIST list)
{
    delete list;
}
