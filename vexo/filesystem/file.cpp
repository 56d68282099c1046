#include "vexo/filesystem/file.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/win32/file_sharing.h"
#include "platform/win32/kernel.h"

namespace vexo::filesystem {

namespace {

std::int32_t ClampToInt32(long value)
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

} // namespace

bool StdioFile::Open(const String& path, int mode)
{
    Close();
    m_openError = 0;
    if (mode == ModeRead) {
        // Files only, as on the platform the game was made for: the layer's
        // open never waits on a FIFO, and refuses folders and devices.
        const int descriptor = _open(path.c_str(), _O_RDONLY | _O_BINARY);
        if (descriptor < 0) {
            m_openError = errno;
            return false;
        }
        m_file = _fdopen(descriptor, "rb");
        if (!m_file) {
            m_openError = errno;
            _close(descriptor);
        }
        return m_file != nullptr;
    }
    const char* how = "ab";
    if (mode == ModeWrite) {
        CreateParentFolders(path);
        how = "wb";
    }
    m_file = std::fopen(path.c_str(), how);
    if (!m_file)
        m_openError = errno;
    return m_file != nullptr;
}

void StdioFile::Close()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

std::int32_t StdioFile::Read(void* buffer, std::int32_t count)
{
    if (!m_file || !buffer || count <= 0)
        return 0;
    return static_cast<std::int32_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), m_file));
}

std::int32_t StdioFile::Write(const void* buffer, std::int32_t count)
{
    if (!m_file || !buffer || count <= 0)
        return 0;
    return static_cast<std::int32_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), m_file));
}

std::int32_t StdioFile::Skip(std::int32_t count)
{
    if (!m_file)
        return 0;
    const long before = std::ftell(m_file);
    if (before < 0 || std::fseek(m_file, count, SEEK_CUR) != 0)
        return 0;
    return ClampToInt32(std::ftell(m_file) - before);
}

void StdioFile::Seek(std::int32_t position)
{
    if (m_file)
        std::fseek(m_file, position, SEEK_SET);
}

std::int32_t StdioFile::Tell() const
{
    if (!m_file)
        return 0;
    const long position = std::ftell(m_file);
    return position < 0 ? 0 : ClampToInt32(position);
}

std::int32_t StdioFile::GetSize()
{
    if (!m_file)
        return 0;
    const long position = std::ftell(m_file);
    if (position < 0 || std::fseek(m_file, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(m_file);
    std::fseek(m_file, position, SEEK_SET);
    return size < 0 ? 0 : ClampToInt32(size);
}

namespace {

// Makes every folder of the path but the last segment, outermost first; the
// first folder that could not be made and why (its errno) go to `failed` and
// `error`, when one could not (an existing folder is no failure).
void MakeParentFolders(const std::string& text, std::string& failed, int& error)
{
    failed.clear();
    error = 0;
    SegmentIterator segments(text);
    if (!segments.Next())
        return;
    // An absolute path keeps its root: "/home/u/x" makes "/home" and "/home/u".
    std::string folder = (text[0] == '/' ? "/" : "") + segments.Segment();
    while (segments.Next()) {
        if (!CreateDirectoryA(folder.c_str(), nullptr) && errno != EEXIST && error == 0) {
            error = errno;
            failed = folder;
        }
        folder += '/';
        folder += segments.Segment();
    }
}

} // namespace

bool CreateParentFolders(const String& path)
{
    std::string failed;
    int error = 0;
    MakeParentFolders(path.str(), failed, error); // existing folders are harmless
    return true;
}

bool DeleteFile(const String& path)
{
    return DeleteFileA(path.c_str()) != FALSE;
}

namespace {

constexpr const char* kTemporaryInfix = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

// path + ".tmp." + eight hexadecimal digits.
std::string TemporaryName(const std::string& path)
{
    std::random_device random;
    char digits[kTemporaryDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
    return path + kTemporaryInfix + "." + digits;
}

// A name ReplaceFileContents gives its temporaries for the file of that name.
bool IsTemporaryName(const std::string& name, const std::string& fileName)
{
    const std::string stem = fileName + kTemporaryInfix;
    if (name == stem)
        return true;
    if (name.size() != stem.size() + 1 + kTemporaryDigits || name.compare(0, stem.size(), stem) != 0 ||
        name[stem.size()] != '.')
        return false;
    return name.find_first_not_of("0123456789abcdef", stem.size() + 1) == std::string::npos;
}

// The step that failed when the temporary file could not be made, naming
// the folder at fault where a folder is (no permission, a read-only or full
// file system): the first folder on the way that may not be entered, else
// the file's own.
std::string TemporaryFault(const std::string& path, int error)
{
    if (error != EACCES && error != EPERM && error != EROFS && error != ENOSPC && error != EDQUOT)
        return "cannot create the temporary file";
    if (error == EACCES || error == EPERM) {
        const std::string closed = platform::win32::FirstFolderNotEntered(path);
        if (!closed.empty())
            return "cannot enter the folder " + closed;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return "cannot create the temporary file in " + folder;
}

// Writes through `write` into a temporary file of a name of its own beside
// the file, flushes it to disk and renames it over the file; the temporary
// goes on failure.
template <class Writer>
bool WriteReplacing(const String& path, std::string* reason, const Writer& write)
{
    std::string temporary;
    const auto fail = [&](const std::string& step, int error) {
        if (reason)
            *reason = step + ": " + std::strerror(error);
        if (!temporary.empty())
            DeleteFileA(temporary.c_str());
        return false;
    };
    // A link is replaced, not followed: what it leads to lends the new file
    // nothing.
    std::error_code linkError;
    const bool link = std::filesystem::is_symlink(std::filesystem::symlink_status(path.str(), linkError));
    // A read-only file is the user's word that it stays as it is.
    const DWORD attributes = link ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        if (reason)
            *reason = kReadOnlyFileReason;
        return false;
    }
    std::string folderFailed;
    int folderError = 0;
    MakeParentFolders(path.str(), folderFailed, folderError);
    // Made anew under a name no other save uses (another process may be
    // replacing the same file now), private to its owner, as the file stays
    // when it is new; an existing file passes its own permissions on when
    // it is replaced.
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        const std::string name = TemporaryName(path.str());
        descriptor = _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (descriptor >= 0)
            temporary = name;
        else if (errno != EEXIST)
            break;
    }
    if (descriptor < 0) {
        const int error = errno;
        // No folder to make it in: why the folder could not be made is the
        // cause (a read-only file system, no room, no permission).
        if (error == ENOENT && folderError != 0)
            return fail("cannot create the folder " + folderFailed, folderError);
        return fail(TemporaryFault(path.str(), error), error);
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (!file) {
        const int error = errno;
        _close(descriptor);
        return fail("cannot create the temporary file", error);
    }
    std::string step;
    const bool written = write(file, step);
    int error = errno;
    bool committed = written && std::fflush(file) == 0;
    if (written && !committed)
        error = errno;
    if (committed && _commit(_fileno(file)) != 0) {
        error = errno;
        committed = false;
    }
    if (std::fclose(file) != 0 && committed) {
        error = errno;
        committed = false;
    }
    if (!written)
        return fail(step, error);
    if (!committed)
        return fail("cannot flush the temporary file to disk", error);
    // Over an existing file, the new one keeps its permissions (and owner);
    // a file gone meanwhile is made anew.
    bool renamed = false;
    if (exists) {
        renamed = ReplaceFileA(path.c_str(), temporary.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr);
        if (!renamed && errno != ENOENT)
            return fail("cannot rename the temporary file over the file", errno);
    }
    if (!renamed && !MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail("cannot rename the temporary file over the file", errno);
    return true;
}

} // namespace

bool ReplaceFileContents(const String& path, const void* data, std::size_t size, std::string* reason)
{
    return WriteReplacing(path, reason, [&](std::FILE* file, std::string& step) {
        step = "cannot write the temporary file";
        return size == 0 || std::fwrite(data, 1, size, file) == size;
    });
}

void RemoveStaleTemporaries(const String& path)
{
    const std::filesystem::path file(path.str());
    const std::string fileName = file.filename().string();
    if (fileName.empty())
        return;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = entries->path().filename().string();
        if (IsTemporaryName(name, fileName))
            DeleteFileA(entries->path().c_str()); // never a folder
    }
}

} // namespace vexo::filesystem
