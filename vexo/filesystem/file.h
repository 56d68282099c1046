#pragma once
// A thin wrapper over the C runtime's buffered files, and the folder helpers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vexo/filesystem/string.h"
#include "vexo/nocopy.h"

namespace vexo::filesystem {

class StdioFile : private Nocopy {
public:
    enum Mode { ModeRead = 0, ModeWrite = 1, ModeAppend = 2 };

    StdioFile() = default;
    StdioFile(const String& path, int mode) { Open(path, mode); }
    ~StdioFile() { Close(); }

    // Mode 0 opens "rb": only a file opens for reading, at once (as on the
    // platform the game was made for, a folder, a FIFO or a device is no
    // file; a FIFO is never waited for). Mode 1 creates the missing parent
    // folders and opens "wb"; any other mode opens "ab". A file held before
    // is closed first. The path's text is used as it is.
    bool Open(const String& path, int mode);
    bool IsOpen() const { return m_file != nullptr; }
    void Close();
    // Why the last Open failed: its errno value (ENOENT for nothing there,
    // EISDIR for a folder and ENODEV for anything else that is no file, in
    // mode 0), or 0 after an Open that succeeded.
    int GetOpenError() const { return m_openError; }

    // Every operation on a wrapper without a file returns 0 or does nothing.
    std::int32_t Read(void* buffer, std::int32_t count);
    std::int32_t Write(const void* buffer, std::int32_t count);
    // Seeks forward from the current position (a position may pass the end);
    // returns how far the position moved.
    std::int32_t Skip(std::int32_t count);
    void Seek(std::int32_t position);
    std::int32_t Tell() const;
    // The size in bytes; the position is kept.
    std::int32_t GetSize();

private:
    std::FILE* m_file = nullptr;
    int m_openError = 0;
};

// Creates every folder of the path except the last segment (the file name),
// outermost first; always true. An absolute path keeps its leading "/".
bool CreateParentFolders(const String& path);

// True when the file was deleted.
bool DeleteFile(const String& path);

// Replaces the file's content as one step: the bytes go to a temporary file
// beside it, named path + ".tmp." + eight hexadecimal digits chosen anew for
// each call (the missing parent folders are made first), which is flushed to
// disk and renamed over the file. A reader, or a crash at any moment, finds
// the old file or the new one whole, and two processes replacing the same
// file at the same moment never meet in a temporary: the last rename wins,
// whole. On failure the old file stays, the temporary is removed, `reason`
// (when given) tells why, and the result is false.
// A new file is private to its owner (read and write for the owner only);
// an existing file keeps its permissions (and its owner, where the process
// may keep it); a read-only file is not replaced (false, "the file is
// read-only"). A link at the path is replaced by the new file, which takes
// nothing of the file the link leads to (neither its owner nor its
// permissions): callers that mean to write the linked file pass its path.
// Each reason names the step and the cause as the system gives it ("cannot
// write the temporary file: No space left on device"), and the folder at
// fault where a folder is: where a folder of the path could not be made,
// that folder ("cannot create the folder /x/y: Read-only file system");
// where the temporary could not be made for want of permission or room, the
// first folder on the way that may not be entered ("cannot enter the folder
// /x: Permission denied"), else the file's own ("cannot create the
// temporary file in /x/y: Permission denied").
bool ReplaceFileContents(const String& path, const void* data, std::size_t size, std::string* reason);
// The reason of a file not replaced because it is read-only: the user's
// choice, not a failure of the disk.
constexpr const char* kReadOnlyFileReason = "the file is read-only";

// Removes the temporaries that ReplaceFileContents calls over the path left
// behind when they were killed before their rename (path + ".tmp" from older
// builds too), links among them, never a folder. Only for a caller that
// knows no other process replaces the file at the same moment (one holding
// a lock that every writer of the file takes).
void RemoveStaleTemporaries(const String& path);

} // namespace vexo::filesystem
