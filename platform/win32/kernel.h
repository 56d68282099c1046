#pragma once
// The subset of the Windows kernel interface the engine is written against,
// implemented over POSIX and the C++ standard library.
#include <cstdint>
#include <cstdio>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
using BOOL = int;
using LONGLONG = std::int64_t;
using HANDLE = void*;
using LPVOID = void*;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

// Critical sections: recursive for the owning thread.
struct CRITICAL_SECTION {
    void* impl = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// Interlocked counters: return the new value.
LONG InterlockedIncrement(volatile LONG* target);
LONG InterlockedDecrement(volatile LONG* target);
LONG InterlockedExchange(volatile LONG* target, LONG value);

// Threads. A thread handle is waited for with WaitForSingleObject and released
// with CloseHandle (closing without waiting lets the thread run on detached).
using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
HANDLE CreateThread(void* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* threadId);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);
DWORD GetCurrentThreadId();

// The user's locale identifier, from the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty: "language[_TERRITORY][.codeset][@modifier]"
// mapped to the Windows identifier of that language and territory; a
// territory the table does not know gives the language's primary identifier
// (for instance "de_AT" 0x0C07, "de_XX" 0x0407), an unknown language, "C",
// "POSIX" or no setting 0x0409 (English, United States).
using LCID = DWORD;
LCID GetUserDefaultLCID();

// Time.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD GetTickCount();
// Suspends the calling thread for that many milliseconds; INFINITE: for
// good (it never returns).
void Sleep(DWORD milliseconds);

// ---------------------------------------------------------------------------
// Module, folders and files (narrow texts are UTF-8; names are case-sensitive).

using HMODULE = void*;
using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

constexpr DWORD MAX_PATH = 260;
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Libraries. The platform has no loadable modules of its own; LoadLibraryA
// knows the built-in ones ("DSOUND.DLL": DirectSoundCreate8), case-insensitive
// and with or without ".DLL". Any other name answers null.
// A generic function pointer; callers cast it to the export's own type.
using FARPROC = void (*)();
HMODULE LoadLibraryA(const char* name);
// The export of a module from LoadLibraryA, or null.
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);

namespace platform::kernel_test {
// Makes a built-in module unknown to LoadLibraryA (or known again).
void SetBuiltinModuleAvailable(const char* name, bool available);
} // namespace platform::kernel_test

// Full name of the running program (module null; other modules are not
// supported and fail). When the buffer is too small the name is cut to
// size - 1 characters, terminated, and size is returned.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);
// The system and the Windows folders ("/usr/lib" and "/usr" here): the length
// without the terminator, or the size needed with it when the buffer is too small.
UINT GetSystemDirectoryA(char* buffer, UINT size);
UINT GetWindowsDirectoryA(char* buffer, UINT size);
// The temporary folder ($TMPDIR or "/tmp/") with a trailing "/"; same result
// convention as above.
DWORD GetTempPathA(DWORD size, char* buffer);

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};

// Directory enumeration. The pattern is a folder path and a last component
// with the wildcards "*" and "?" ("data/*"); without a folder the current
// folder is searched. "." and ".." are reported like any entry.
// INVALID_HANDLE_VALUE when nothing matches or the folder cannot be read.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE find);

// One folder (its parent must exist); FALSE when it exists already or cannot be made.
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
// Deletes a file (never a folder).
BOOL DeleteFileA(const char* path);

// Moves a file. With MOVEFILE_REPLACE_EXISTING an existing target is replaced
// in one step: a reader sees the old file or the new one, never a mix. With
// MOVEFILE_WRITE_THROUGH the call returns once the move is on disk. FALSE on
// failure, errno telling why.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;
BOOL MoveFileExA(const char* existing, const char* newName, DWORD flags);

// The attributes of what a path names (links followed):
// INVALID_FILE_ATTRIBUTES when it names nothing (errno telling why),
// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY for a file
// that its owner may not write (no owner write permission), else
// FILE_ATTRIBUTE_NORMAL.
DWORD GetFileAttributesA(const char* path);

// Replaces the file `replaced` by the file `replacement` in one step (a
// reader sees the old file or the new one, never a mix), the replacement
// taking the replaced file's permissions, and its owner and group where
// the process may set them, as Windows keeps the replaced file's attributes
// and access rights. FALSE, errno telling why and nothing changed, when
// the replaced file does not exist (ENOENT), is not a file, or is read-only
// (EACCES); no backup is made (`backup` must be null). With
// REPLACEFILE_WRITE_THROUGH the call returns once the replacement is on
// disk. `exclude` and `reserved` are not used.
constexpr DWORD REPLACEFILE_WRITE_THROUGH = 0x00000001;
BOOL ReplaceFileA(const char* replaced, const char* replacement, const char* backup, DWORD flags, void* exclude,
                  void* reserved);

// The C runtime's file commit: the descriptor of a stdio stream, and the
// writing of a descriptor's data to disk (0, or -1 with errno set). Flush
// the stream first.
int _fileno(std::FILE* stream);
int _commit(int descriptor);

// The C runtime's low-level files: _open answers a descriptor (or -1 with
// errno set); with _O_CREAT a new file gets the permission `pmode` gives,
// where _S_IREAD and _S_IWRITE are the owner's reading and writing only (no
// one else's: _S_IREAD | _S_IWRITE makes a file private to its owner).
// As on Windows, only files open: a folder fails with EISDIR, and whatever
// else a path may name here (a FIFO, a device, a socket) with ENODEV, at
// once: _open never waits for a FIFO's other end.
// _fdopen makes a stdio stream of a descriptor (closed with the stream);
// _close closes a descriptor that has none.
constexpr int _O_RDONLY = 0x0000;
constexpr int _O_WRONLY = 0x0001;
constexpr int _O_RDWR = 0x0002;
constexpr int _O_APPEND = 0x0008;
constexpr int _O_CREAT = 0x0100;
constexpr int _O_TRUNC = 0x0200;
constexpr int _O_EXCL = 0x0400;
constexpr int _O_BINARY = 0x8000;
constexpr int _S_IREAD = 0x0100;
constexpr int _S_IWRITE = 0x0080;
int _open(const char* path, int flags, int pmode = 0);
std::FILE* _fdopen(int descriptor, const char* mode);
int _close(int descriptor);

// Code pages. The system ANSI code page (CP_ACP) is UTF-8 here, and wide
// characters hold one code point. Without MB_ERR_INVALID_CHARS /
// WC_ERR_INVALID_CHARS an ill-formed sequence or an invalid character becomes
// U+FFFD. A source length of -1 means a null-terminated source (the terminator
// is converted too); a target size of 0 asks for the size needed. Both return
// the number of units written (or needed), 0 on failure (including a target
// too small for the whole result).
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int sourceLength,
                        wchar_t* target, int targetLength);
// The default character is never needed: every valid character has a UTF-8 form.
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* source, int sourceLength,
                        char* target, int targetLength, const char* defaultChar,
                        BOOL* usedDefaultChar);
