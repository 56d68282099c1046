#pragma once
// The subset of the Windows shell interface the engine is written against:
// special-folder paths. On Linux the folders map to the XDG locations:
//   CSIDL_APPDATA, CSIDL_LOCAL_APPDATA   $XDG_DATA_HOME, or $HOME/.local/share
//   CSIDL_DESKTOPDIRECTORY               $HOME/Desktop
//   CSIDL_FONTS                          /usr/share/fonts
//   CSIDL_STARTMENU, CSIDL_PROGRAMS      $XDG_DATA_HOME/applications (same fallback)
//   CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS   /usr/share/applications
// Any other folder (CSIDL_COMMON_DESKTOPDIRECTORY included) is not reported.
// Paths carry no trailing "/"; narrow paths are UTF-8.
#include "platform/win32/kernel.h"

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
void ILFree(LPITEMIDLIST list);
