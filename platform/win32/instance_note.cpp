// The note the holder of the instance lock keeps in its lock file, and what
// the registry of published windows tells the lock (private/instance_note.h).
#include "platform/win32/private/instance_note.h"

#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/win32/private/window_registry.h"
#include "platform/win32/process_start.h"

namespace platform::win32 {

namespace {

// A value of the note on one line: a line break as "\\n", a backslash as
// "\\\\" (a folder's name, a reason, may hold either).
std::string NoteValue(const std::string& value)
{
    std::string line;
    for (const char c : value) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\\')
            line += "\\\\";
        else
            line += c;
    }
    return line;
}

// The value NoteValue wrote.
std::string NoteValueRead(const std::string& line)
{
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'n' || line[i + 1] == '\\'))
            value += line[++i] == 'n' ? '\n' : '\\';
        else
            value += line[i];
    }
    return value;
}

} // namespace

namespace detail {

InstanceNotes& Notes()
{
    static auto* notes = new InstanceNotes; // used until the process ends
    return *notes;
}

void WriteNoteLocked(const InstanceNotes& notes)
{
    if (notes.descriptor < 0)
        return;
    std::string text = "process " + std::to_string(getpid()) + "\nwindows " + NoteValue(notes.windows) + "\n";
    if (notes.unpublished)
        text += "unpublished " + NoteValue(notes.why) + "\n";
    if (!notes.unseen.empty())
        text += "unseen " + NoteValue(notes.unseen) + "\n";
    text += "end\n";
    // A note that does not fit (a full disk) is no note: a reader then goes
    // by the holder's windows alone, as before there were notes.
    if (pwrite(notes.descriptor, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ftruncate(notes.descriptor, static_cast<off_t>(text.size())) != 0)
        (void)ftruncate(notes.descriptor, 0);
}

bool ReadNote(int descriptor, long process, std::string& windows, bool& unpublished, std::string& why,
              std::string& unseen)
{
    char buffer[8192];
    const ssize_t got = pread(descriptor, buffer, sizeof buffer - 1, 0);
    if (got <= 0)
        return false;
    const std::string text(buffer, static_cast<std::size_t>(got));
    const std::string start = "process " + std::to_string(process) + "\n";
    if (text.compare(0, start.size(), start) != 0 || text.size() < 4 || text.compare(text.size() - 4, 4, "end\n") != 0)
        return false;
    unpublished = false;
    std::size_t at = start.size();
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.compare(0, 8, "windows ") == 0) {
            windows = NoteValueRead(line.substr(8));
        } else if (line.compare(0, 12, "unpublished ") == 0) {
            unpublished = true;
            why = NoteValueRead(line.substr(12));
        } else if (line.compare(0, 7, "unseen ") == 0) {
            unseen = NoteValueRead(line.substr(7));
        }
    }
    return true;
}

} // namespace detail

namespace registry {

void NoteInstanceWindows(bool published, const std::string& why)
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    notes.unpublished = !published;
    notes.why = why;
    detail::WriteNoteLocked(notes);
}

void KeepInstanceNote()
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    if (notes.held)
        notes.held->Keep();
}

void NoteInstanceWindowsFolder(const std::string& folder)
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    notes.windows = folder;
    // A lock in the folder of the windows goes where they went.
    if (notes.held)
        notes.held->Keep();
    detail::WriteNoteLocked(notes);
}

void NoteInstanceUnseen(const std::string& driver)
{
    detail::InstanceNotes& notes = detail::Notes();
    std::lock_guard<std::recursive_mutex> guard(notes.lock);
    notes.unseen = driver;
    detail::WriteNoteLocked(notes);
}

} // namespace registry

} // namespace platform::win32
