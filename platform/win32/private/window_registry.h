#pragma once
// Platform-internal: the user's published top-level windows, shared between
// the user's processes (FindWindowA and SetForegroundWindow across
// processes). Not for code outside platform/win32/.
//
// Each process that publishes a window binds one datagram socket in a folder
// private to the user ("$XDG_RUNTIME_DIR/vexo-windows/", else
// "/tmp/vexo-windows-<uid>/"; mode 0700, owned by the user, else nothing is
// published or found), named "<pid>-<nonce>.sock"; each window is a file
// "<pid>-<nonce>-<id>.win" holding its class and title, each ended by a zero
// byte. A window counts while its process's socket accepts a connection: the
// kernel drops the socket when the process ends, however it ends, so a
// crashed process's windows never count (and are swept by the next reader).
// A raise request is the datagram "raise <id>".
#include <cstdint>
#include <string>
#include <vector>

namespace platform::win32::registry {

// Publishes the window, or its new title (nothing happens when the folder is
// not usable).
void Publish(std::uintptr_t id, const std::string& className, const std::string& title);
// Takes the window's entry away.
void Withdraw(std::uintptr_t id);

// The folder private to the user, with a trailing "/" ("" when it is not
// usable); made on first use. Other files of the user's processes may lie
// there beside the entries and sockets (the instance locks).
std::string Folder();

// A window of another process: the handle's id (at or above kRemoteBase).
constexpr std::uintptr_t kRemoteBase = std::uintptr_t(1) << 30;
// The first live window of another process whose class and title match
// (null pointers match anything), as a remote id; 0 when none.
std::uintptr_t FindRemote(const char* className, const char* title);
// Whether the remote window's process still runs.
bool IsRemoteAlive(std::uintptr_t remoteId);
// Sends the raise request; false when the window's process is gone.
bool RaiseRemote(std::uintptr_t remoteId);

// The ids of this process's windows that other processes asked to raise
// since the last call (never blocks).
std::vector<std::uintptr_t> TakeRaiseRequests();
// How many raise requests have arrived so far.
int RaiseRequestCount();

} // namespace platform::win32::registry
