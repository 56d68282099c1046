// Module name, system folders, directory enumeration and file deletion of the
// kernel stand-in, over POSIX.
#include "platform/win32/kernel.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win32/file_sharing.h"

namespace {

// Copies a text with the Win32 convention: the length without the terminator
// when it fits, else the size needed with the terminator (buffer untouched).
DWORD CopyOut(const std::string& text, char* buffer, DWORD size)
{
    const DWORD needed = static_cast<DWORD>(text.size()) + 1;
    if (!buffer || size < needed)
        return needed;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

std::string ProgramFileName()
{
    std::string name(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", name.data(), name.size());
        if (n < 0)
            return std::string();
        if (static_cast<std::size_t>(n) < name.size()) {
            name.resize(static_cast<std::size_t>(n));
            return name;
        }
        name.resize(name.size() * 2);
    }
}

struct FindState {
    DIR* dir = nullptr;
    std::string folder;  // with a trailing "/" unless empty
    std::string pattern; // last component
};

bool FillNext(FindState* state, WIN32_FIND_DATAA* data)
{
    while (dirent* entry = readdir(state->dir)) {
        if (fnmatch(state->pattern.c_str(), entry->d_name, 0) != 0)
            continue;
        const std::size_t length = std::strlen(entry->d_name);
        if (length >= MAX_PATH)
            continue; // not representable in the record
        std::memset(data, 0, sizeof(*data));
        std::memcpy(data->cFileName, entry->d_name, length + 1);
        struct stat info {};
        const std::string full = state->folder + entry->d_name;
        if (stat(full.c_str(), &info) == 0) {
            data->dwFileAttributes = S_ISDIR(info.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
            const auto size = static_cast<std::uint64_t>(info.st_size);
            data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        } else {
            data->dwFileAttributes =
                entry->d_type == DT_DIR ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        }
        return true;
    }
    return false;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    if (module != nullptr || !buffer || size == 0)
        return 0;
    const std::string name = ProgramFileName();
    if (name.size() + 1 > size) {
        std::memcpy(buffer, name.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return static_cast<DWORD>(name.size());
}

UINT GetSystemDirectoryA(char* buffer, UINT size)
{
    return CopyOut("/usr/lib", buffer, size);
}

UINT GetWindowsDirectoryA(char* buffer, UINT size)
{
    return CopyOut("/usr", buffer, size);
}

DWORD GetTempPathA(DWORD size, char* buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = (tmp && *tmp) ? tmp : "/tmp/";
    if (path.back() != '/')
        path += '/';
    return CopyOut(path, buffer, size);
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data)
        return INVALID_HANDLE_VALUE;
    const std::string text(pattern);
    auto* state = new FindState;
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        state->pattern = text;
    } else {
        state->folder = text.substr(0, slash + 1);
        state->pattern = text.substr(slash + 1);
    }
    state->dir = opendir(state->folder.empty() ? "." : state->folder.c_str());
    if (!state->dir || !FillNext(state, data)) {
        if (state->dir)
            closedir(state->dir);
        delete state;
        return INVALID_HANDLE_VALUE;
    }
    return state;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data)
        return FALSE;
    return FillNext(static_cast<FindState*>(find), data) ? TRUE : FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    auto* state = static_cast<FindState*>(find);
    closedir(state->dir);
    delete state;
    return TRUE;
}

BOOL CreateDirectoryA(const char* path, void*)
{
    if (!path || !*path)
        return FALSE;
    if (mkdir(path, 0777) != 0)
        return FALSE;
    // The umask takes what it takes from others, never what the owner needs
    // of a folder made to be used (`umask 0277` would make it 0500: nothing
    // could be made in it, by this start or any later one).
    const int error = errno;
    platform::win32::GiveOwnerItsFolder(path);
    errno = error;
    return TRUE;
}

BOOL DeleteFileA(const char* path)
{
    if (!path || !*path)
        return FALSE;
    struct stat info {};
    if (lstat(path, &info) != 0 || S_ISDIR(info.st_mode))
        return FALSE;
    return unlink(path) == 0 ? TRUE : FALSE;
}

BOOL MoveFileExA(const char* existing, const char* newName, DWORD flags)
{
    if (!existing || !*existing || !newName || !*newName) {
        errno = EINVAL;
        return FALSE;
    }
    struct stat info {};
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && lstat(newName, &info) == 0) {
        errno = EEXIST;
        return FALSE;
    }
    if (rename(existing, newName) != 0)
        return FALSE;
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // The new name lives in its folder's entries: sync the folder too.
        const char* slash = std::strrchr(newName, '/');
        const std::string folder = !slash             ? std::string(".")
                                   : slash == newName ? std::string("/")
                                                      : std::string(newName, slash);
        const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0) {
            fsync(descriptor); // some file systems refuse folder syncs; the rename stands
            close(descriptor);
        }
    }
    return TRUE;
}

DWORD GetFileAttributesA(const char* path)
{
    struct stat info {};
    if (!path || !*path) {
        errno = ENOENT;
        return INVALID_FILE_ATTRIBUTES;
    }
    if (stat(path, &info) != 0)
        return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY | ((info.st_mode & S_IWUSR) ? 0 : FILE_ATTRIBUTE_READONLY);
    return (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

BOOL ReplaceFileA(const char* replaced, const char* replacement, const char* backup, DWORD flags, void*, void*)
{
    if (!replaced || !*replaced || !replacement || !*replacement || backup) {
        errno = EINVAL;
        return FALSE;
    }
    struct stat target {};
    if (stat(replaced, &target) != 0)
        return FALSE;
    if (!S_ISREG(target.st_mode)) {
        errno = S_ISDIR(target.st_mode) ? EISDIR : EINVAL;
        return FALSE;
    }
    if (!(target.st_mode & S_IWUSR)) {
        errno = EACCES;
        return FALSE;
    }
    const int descriptor = open(replacement, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return FALSE;
    // Owner and group first (only a privileged process may give a file away:
    // otherwise the replacement stays the process's own), then the
    // permissions, which a change of owner may have cut.
    if (fchown(descriptor, target.st_uid, target.st_gid) != 0) {
        // not permitted: kept as it is
    }
    const bool permitted = fchmod(descriptor, target.st_mode & 0777) == 0;
    const int error = errno;
    close(descriptor);
    if (!permitted) {
        errno = error;
        return FALSE;
    }
    return MoveFileExA(replacement, replaced,
                       MOVEFILE_REPLACE_EXISTING | ((flags & REPLACEFILE_WRITE_THROUGH) ? MOVEFILE_WRITE_THROUGH : 0));
}

int _open(const char* path, int flags, int pmode)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    int posix = O_CLOEXEC;
    switch (flags & (_O_WRONLY | _O_RDWR)) {
    case _O_WRONLY:
        posix |= O_WRONLY;
        break;
    case _O_RDWR:
        posix |= O_RDWR;
        break;
    default:
        posix |= O_RDONLY;
        break;
    }
    if (flags & _O_APPEND)
        posix |= O_APPEND;
    if (flags & _O_CREAT)
        posix |= O_CREAT;
    if (flags & _O_TRUNC)
        posix |= O_TRUNC;
    if (flags & _O_EXCL)
        posix |= O_EXCL;
    const mode_t mode = ((pmode & _S_IREAD) ? S_IRUSR : 0) | ((pmode & _S_IWRITE) ? S_IWUSR : 0);
    // Opened without waiting (a FIFO would wait for its other end), its
    // type checked, then made blocking again.
    const int descriptor = open(path, posix | O_NONBLOCK, mode);
    if (descriptor < 0) {
        if (errno == ENXIO)
            errno = ENODEV; // a FIFO no one reads, a socket, a device without one
        return -1;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
        close(descriptor);
        errno = error;
        return -1;
    }
    // A file made here has the permissions asked for, whatever the umask
    // (which would leave a file of `umask 0777` unreadable to its owner).
    if ((flags & _O_CREAT) && (flags & _O_EXCL) && (info.st_mode & 0777) != mode && fchmod(descriptor, mode) != 0) {
        const int error = errno;
        close(descriptor);
        unlink(path);
        errno = error;
        return -1;
    }
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

std::FILE* _fdopen(int descriptor, const char* mode)
{
    if (!mode) {
        errno = EINVAL;
        return nullptr;
    }
    return fdopen(descriptor, mode);
}

int _close(int descriptor)
{
    return close(descriptor);
}

int _fileno(std::FILE* stream)
{
    if (!stream) {
        errno = EINVAL;
        return -1;
    }
    return fileno(stream);
}

int _commit(int descriptor)
{
    return fsync(descriptor) == 0 ? 0 : -1;
}
