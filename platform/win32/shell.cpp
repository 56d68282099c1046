#include "platform/win32/shell.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || !IsAbsolute(found->pw_dir))
        return std::string();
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

// UTF-8 to code points; a malformed sequence gives U+FFFD for its first byte.
std::wstring Widen(const std::string& text)
{
    std::wstring out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            out.push_back(L'\xFFFD');
            ++i;
            continue;
        }
        std::uint32_t code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            code = (code << 6) | (d & 0x3F);
        }
        if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(L'\xFFFD');
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace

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
    const std::wstring wide = Widen(list->path);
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
