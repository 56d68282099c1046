#pragma once
// The subset of the Windows shell interface the engine is written against:
// special-folder paths and opening files. On Linux the folders map to the XDG locations:
//   CSIDL_APPDATA, CSIDL_LOCAL_APPDATA   $XDG_DATA_HOME, or HOME/.local/share
//   CSIDL_DESKTOPDIRECTORY               HOME/Desktop
//   CSIDL_FONTS                          /usr/share/fonts
//   CSIDL_STARTMENU, CSIDL_PROGRAMS      $XDG_DATA_HOME/applications (same fallback)
//   CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS   /usr/share/applications
// Any other folder (CSIDL_COMMON_DESKTOPDIRECTORY included) is not reported.
// HOME is $HOME, or when that is unset (or not an absolute path) the user's
// home in the password database; a relative $XDG_DATA_HOME is ignored, as
// the XDG rules say. A folder built on a home that neither gives is not
// reported either (never a path relative to the working folder).
// Paths carry no trailing "/"; narrow paths are UTF-8.
#include "platform/win32/kernel.h"
#include <functional>
#include <string>

constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_STARTMENU = 0x000b;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;

// An item list names one folder; release it with ILFree.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// S_OK and a new item list, or E_FAIL and null when the folder is not reported.
// The owner window is not used.
HRESULT SHGetSpecialFolderLocation(void* ownerWindow, int folder, LPITEMIDLIST* list);
// Writes the folder path into a buffer of MAX_PATH characters; FALSE (and an
// empty text) when it does not fit or the list is null.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, char* path);
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, wchar_t* path);
// The same into a buffer of `size` characters: FALSE (and an empty text)
// when the path and its terminating zero do not fit, or the list is null.
// Folders deeper than MAX_PATH are ordinary on Linux; the buffer may grow.
// The flags (GPFIDL_DEFAULT, 0) are not used.
BOOL SHGetPathFromIDListEx(LPCITEMIDLIST list, wchar_t* path, DWORD size, int flags);
// Ours, beside it: the narrow (UTF-8) form, which Windows lacks.
BOOL SHGetPathFromIDListExA(LPCITEMIDLIST list, char* path, DWORD size, int flags);
void ILFree(LPITEMIDLIST list);
// Ours, beside it: why CSIDL_APPDATA is not reported, as its variables
// stand: "XDG_DATA_HOME and HOME unset, and no home in the password
// database", a variable set to a path that is not absolute named with its
// value ("HOME=\"games\" is not an absolute path"); "" while it is reported.
std::string WhyNoDataFolder();

// Opening a file with the shell. Only the verb "open" (or none) of an
// Internet shortcut is carried out here: a ".url" file (name compared without
// case) whose first "URL=" line (in any section, key without case) holds an
// http:// or https:// address runs `xdg-open ADDRESS` from the PATH, the
// address as one argument, no shell in between; the program is not waited
// for. Nothing else runs: programs (".exe" included), other files, other
// schemes (file:, javascript:, ...), addresses with control characters.
// The result is greater than 32 when xdg-open was started; otherwise
// SE_ERR_FNF (2) for a file that does not open, SE_ERR_NOASSOC (31) for
// anything refused. parameters, directory and show command are not used.
// Where no opener can be started (no xdg-open on the PATH) the result is
// SE_ERR_NOASSOC, and one stderr line says that the address is not opened.
struct HWND__;
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;
HMODULE ShellExecuteA(HWND__* window, const char* operation, const char* file, const char* parameters,
                      const char* directory, int showCommand);
// Ours, beside it: the opener ends after ShellExecuteA has returned. Where it
// ends with a failure (xdg-open found no program for web addresses, or that
// program failed), one stderr line says so, with its status, and the handler
// set here (if any) is called with the address, on a thread of the shell's
// own. An empty handler sets none.
void SetShellOpenFailureHandler(std::function<void(const std::string& address)> handler);
