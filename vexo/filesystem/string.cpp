#include "vexo/filesystem/string.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/kernel.h"
#include "platform/win32/shell.h"
#include "vexo/threads/lock.h"

namespace vexo::filesystem {

struct String::Entry {
    std::string text;
    // Changed only atomically; copies touch nothing else.
    std::atomic<std::int32_t> use{0};
    // Changed only under the pool lock: rises from 0 to 1 minus processed drops to 0.
    std::int32_t live = 0;
};

class String::Pool {
public:
    static Pool& Instance()
    {
        // Lives until the process ends.
        static Pool* pool = new Pool;
        return *pool;
    }

    Entry* Intern(const std::string& text)
    {
        threads::ScopedLock guard(m_lock);
        Entry* entry;
        auto it = m_entries.find(std::string_view(text));
        if (it != m_entries.end()) {
            entry = it->second;
        } else {
            auto fresh = std::make_unique<Entry>();
            fresh->text = text;
            entry = fresh.get();
            m_entries.emplace(std::string_view(entry->text), entry);
            fresh.release();
        }
        if (entry->use.fetch_add(1, std::memory_order_relaxed) == 0)
            ++entry->live;
        return entry;
    }

    static void AddUse(Entry* entry) { entry->use.fetch_add(1, std::memory_order_relaxed); }

    void Release(Entry* entry)
    {
        if (entry->use.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        threads::ScopedLock guard(m_lock);
        // A concurrent intern may have revived the entry; it goes only when the
        // last revival has been released too.
        if (--entry->live == 0) {
            m_entries.erase(std::string_view(entry->text));
            delete entry;
        }
    }

    long UseCount(const std::string& text)
    {
        threads::ScopedLock guard(m_lock);
        auto it = m_entries.find(std::string_view(text));
        return it == m_entries.end() ? -1 : it->second->use.load();
    }

private:
    threads::Mutex m_lock;
    std::unordered_map<std::string_view, Entry*> m_entries; // keys view the entries' texts
};

namespace {

using MacroMap = std::map<std::string, std::string>;

// The macro table lives while any public path object lives.
std::atomic<std::int32_t> g_livePaths{0};
std::mutex g_tableLifetime;
MacroMap* g_table = nullptr;

void AddTableReference()
{
    if (g_livePaths.fetch_add(1, std::memory_order_acq_rel) == 0) {
        std::lock_guard<std::mutex> guard(g_tableLifetime);
        if (!g_table)
            g_table = new MacroMap;
    }
}

void DropTableReference()
{
    if (g_livePaths.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> guard(g_tableLifetime);
        if (g_livePaths.load(std::memory_order_acquire) == 0) {
            delete g_table;
            g_table = nullptr;
        }
    }
}

MacroMap& Table()
{
    std::lock_guard<std::mutex> guard(g_tableLifetime);
    if (!g_table)
        g_table = new MacroMap;
    return *g_table;
}

std::atomic<String::Entry*> g_emptyEntry{nullptr};

} // namespace

// One empty path that is never destroyed: it keeps the macro table for the
// whole run and gives default construction a lock-free empty entry.
struct PathKeeper {
    PathKeeper() : keeper(new String) { g_emptyEntry.store(keeper->m_entry, std::memory_order_release); }
    String* keeper; // deliberately never deleted
};
static PathKeeper g_pathKeeper;

namespace {

// Backslashes to slashes: the names the game gives (in its code and its
// data) may be written with either separator.
std::string ForwardSlashes(std::string text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

bool StartsWithPair(const std::string& text)
{
    return text.size() >= 2 && text[0] == '/' && text[1] == '/';
}

// Doubled slashes collapsed. With `keepLeadingPair` the first two characters
// are never merged, so a leading "//" (a network name the game wrote) stays.
std::string CollapseSlashes(const std::string& text, bool keepLeadingPair)
{
    const std::size_t kept = keepLeadingPair ? 2 : 1;
    if (text.size() <= kept)
        return text;
    std::string out = text.substr(0, kept);
    out.reserve(text.size());
    for (std::size_t i = kept; i < text.size(); ++i) {
        if (text[i] == '/' && out.back() == '/')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// A folder the machine names (from the environment, the program's own
// path) is a path as it stands: a backslash in it is a character of a
// folder's name, kept; only doubled slashes are collapsed, the leading pair
// too (on Linux "//x" is "/x").
std::string MachineFolder(const std::string& text)
{
    return CollapseSlashes(text, false);
}

// The application's folder in a folder: "/" and the name joined, as one
// path ("/" and "TibboLumo" give "/TibboLumo", never "//TibboLumo").
std::string JoinApplicationFolder(const std::string& folder, const std::string& applicationName)
{
    return MachineFolder(folder + "/" + ForwardSlashes(applicationName));
}

// The first occurrence of each macro's name in the text as given is
// replaced by the macro's value, in one pass: a value is a path as it
// stands (a folder from the environment may hold a "%" of its own), so the
// text a value puts in is never searched for macros, by its own or by any
// other. Where names overlap in the text, the one first in table order
// takes the bytes.
std::string ExpandMacrosOnce(const std::string& text, const MacroMap& table)
{
    struct Found {
        std::size_t at;
        std::size_t size;
        const std::string* value;
    };
    std::vector<Found> found;
    for (const auto& entry : table) {
        // Named references, not a structured binding: a lambda below
        // captures the name, which not every C++20 compiler allows of a
        // binding.
        const std::string& name = entry.first;
        const std::string& value = entry.second;
        if (name.empty())
            continue;
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
            const bool overlaps = std::any_of(found.begin(), found.end(), [&](const Found& f) {
                return at < f.at + f.size && f.at < at + name.size();
            });
            if (!overlaps) {
                found.push_back({at, name.size(), &value});
                break;
            }
        }
    }
    if (found.empty())
        return text;
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
    std::string out;
    std::size_t from = 0;
    for (const Found& f : found) {
        out.append(text, from, f.at - from);
        out += *f.value;
        from = f.at + f.size;
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace

std::string Normalize(const std::string& text)
{
    // The text as given is the game's name: its backslashes become slashes
    // (and its leading "//", a network name, stays). What a macro puts in is
    // a folder of the machine, taken as it stands.
    std::string t = ForwardSlashes(text);
    const bool leadingPair = StartsWithPair(t);
    if (const MacroMap* table = g_table)
        t = ExpandMacrosOnce(t, *table);
    return CollapseSlashes(t, leadingPair);
}

String::String()
{
    AddTableReference();
    if (Entry* empty = g_emptyEntry.load(std::memory_order_acquire)) {
        Pool::AddUse(empty);
        m_entry = empty;
    } else {
        m_entry = Pool::Instance().Intern(std::string());
    }
}

String::String(const char* text)
{
    AddTableReference();
    m_entry = Pool::Instance().Intern(Normalize(text ? std::string(text) : std::string()));
}

String::String(const std::string& text)
{
    AddTableReference();
    m_entry = Pool::Instance().Intern(Normalize(text));
}

String::String(const String& other)
{
    AddTableReference();
    Pool::AddUse(other.m_entry);
    m_entry = other.m_entry;
}

String::~String()
{
    Pool::Instance().Release(m_entry);
    DropTableReference();
}

String& String::operator=(const String& other)
{
    Pool::AddUse(other.m_entry);
    Entry* old = m_entry;
    m_entry = other.m_entry;
    Pool::Instance().Release(old);
    return *this;
}

String& String::operator=(const std::string& text)
{
    SetRaw(text);
    return *this;
}

String String::FromRaw(const std::string& text)
{
    String path;
    path.SetRaw(text);
    return path;
}

void String::SetRaw(const char* text)
{
    SetRaw(text ? std::string(text) : std::string());
}

void String::SetRaw(const std::string& text)
{
    Entry* fresh = Pool::Instance().Intern(text);
    Entry* old = m_entry;
    m_entry = fresh;
    Pool::Instance().Release(old);
}

void String::ExpandMacros()
{
    SetRaw(Normalize(str()));
}

String& String::operator/=(const std::string& text)
{
    // The path's own text was normalised when it was made: its macros are
    // expanded already, and what they put in is not read as macros again.
    // Joined as one path: the path's own leading pair stays, a pair made by
    // the join ("/" and "/x") does not.
    const std::string tail = Normalize(text);
    const bool leadingPair = str().size() >= 2 ? StartsWithPair(str()) : str().empty() && StartsWithPair(tail);
    SetRaw(CollapseSlashes(str() + tail, leadingPair));
    return *this;
}

String& String::operator/=(const char* text)
{
    return *this /= std::string(text ? text : "");
}

String String::WithoutExtension() const
{
    // Normalised already: not expanded again.
    return FromRaw(CollapseSlashes(StripExtension(str()), StartsWithPair(str())));
}

const std::string& String::str() const
{
    return m_entry->text;
}

bool operator<(const String& a, const String& b)
{
    return a.m_entry != b.m_entry && a.str() < b.str();
}

long String::PoolUseCount(const std::string& text)
{
    return Pool::Instance().UseCount(text);
}

String operator/(const String& path, const std::string& text)
{
    String joined(path);
    joined /= text;
    return joined;
}

String operator/(const String& path, const char* text)
{
    return path / std::string(text ? text : "");
}

String operator/(const String& path, const String& text)
{
    return path / text.str();
}

std::ostream& operator<<(std::ostream& out, const String& path)
{
    return out << path.str();
}

std::string GetFileName(const std::string& text)
{
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string GetDirectory(const std::string& text)
{
    const std::size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

std::string StripExtension(const std::string& text)
{
    const std::size_t dot = text.rfind('.');
    return dot == std::string::npos ? std::string() : text.substr(0, dot);
}

SegmentIterator::SegmentIterator(const std::string& text) : m_text(text) {}

bool SegmentIterator::Next()
{
    const std::size_t size = m_text.size();
    if (!m_started) {
        m_started = true;
        if (size == 0 || m_text == "/")
            return false;
        m_begin = m_text[0] == '/' ? 1 : 0;
    } else {
        if (size == 0 || m_end + 1 >= size) // the previous end is at or past the last character
            return false;
        m_begin = m_end + 1;
    }
    const std::size_t slash = m_text.find('/', m_begin + 1);
    if (slash != std::string::npos) {
        m_end = slash;
    } else {
        m_end = size;
        if (m_text.back() == '/' && m_end > m_begin)
            --m_end;
    }
    return true;
}

std::string SegmentIterator::Segment() const
{
    return m_text.substr(m_begin, m_end - m_begin);
}

void MacroTable::Set(const std::string& name, const std::string& value)
{
    // A value is a path as it stands (a folder of the machine, from the
    // environment): a "%name%" or a backslash in it is part of a folder's
    // name.
    Table()[name] = MachineFolder(value);
}

std::string MacroTable::Get(const std::string& name) const
{
    const MacroMap& table = Table();
    auto it = table.find(name);
    return it == table.end() ? std::string() : it->second;
}

bool MacroTable::Has(const std::string& name) const
{
    return Table().count(name) != 0;
}

void MacroTable::Clear()
{
    Table().clear();
}

MacroTable& GetMacroTable()
{
    static MacroTable table;
    return table;
}

namespace {

std::string ProgramFileName()
{
    std::vector<char> buffer(1024);
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size())
            return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::string SystemFolder()
{
    std::vector<char> buffer(1024);
    for (;;) {
        const UINT n = GetSystemDirectoryA(buffer.data(), static_cast<UINT>(buffer.size()));
        if (n == 0)
            return std::string();
        if (n < buffer.size())
            return std::string(buffer.data(), n);
        buffer.resize(n);
    }
}

std::string WindowsFolder()
{
    const UINT needed = GetWindowsDirectoryA(nullptr, 0);
    if (needed == 0)
        return std::string();
    std::vector<char> buffer(needed);
    const UINT n = GetWindowsDirectoryA(buffer.data(), needed);
    return n < needed ? std::string(buffer.data(), n) : std::string();
}

// The folder's path in a buffer that grows until it fits: the machine's
// folders may lie deeper than MAX_PATH (a user's data folder of 262
// characters was lost otherwise, as if the machine named none).
std::string ShellFolder(int folder)
{
    LPITEMIDLIST list = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, folder, &list) != S_OK || !list)
        return std::string();
    std::vector<char> path(MAX_PATH);
    BOOL ok = FALSE;
    // Linux paths stop at 4096 bytes; a few doublings past MAX_PATH reach it.
    while (!(ok = SHGetPathFromIDListExA(list, path.data(), static_cast<DWORD>(path.size()), 0)) &&
           path.size() < 65536)
        path.resize(path.size() * 2);
    ILFree(list);
    return ok ? std::string(path.data()) : std::string();
}

std::string TempFolder()
{
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetTempPathA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0)
            return std::string();
        if (n < buffer.size())
            return std::string(buffer.data(), n);
        buffer.resize(n);
    }
}

} // namespace

void RegisterPathMacros()
{
    MacroTable& table = GetMacroTable();
    const std::string program = MachineFolder(ProgramFileName());
    table.Set("%app_path%", GetDirectory(program));
    // A program file without an extension keeps its whole name.
    const std::string file = GetFileName(program);
    const std::size_t dot = file.rfind('.');
    table.Set("%app_name%", dot == std::string::npos ? file : file.substr(0, dot));
    table.Set("%system_path%", SystemFolder());
    table.Set("%windows_path%", WindowsFolder());
    table.Set("%desktop_path%", ShellFolder(CSIDL_DESKTOPDIRECTORY));
    table.Set("%fonts_path%", ShellFolder(CSIDL_FONTS));
    table.Set("%start_menu_path%", ShellFolder(CSIDL_STARTMENU));
    table.Set("%start_menu_programs_path%", ShellFolder(CSIDL_PROGRAMS));
    table.Set("%common_desktop_path%", ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY));
    table.Set("%common_start_menu_path%", ShellFolder(CSIDL_COMMON_STARTMENU));
    table.Set("%common_start_menu_programs_path%", ShellFolder(CSIDL_COMMON_PROGRAMS));
    table.Set("%local_appdata%", ShellFolder(CSIDL_APPDATA));
    table.Set("%temp_path%", TempFolder());
}

void SetLocalAppData(const std::string& applicationName)
{
    // An unknown folder stays unknown: the name alone would be a folder at
    // the root, or one below the working folder.
    const std::string folder = GetMacroTable().Get("%local_appdata%");
    if (folder.empty())
        return;
    GetMacroTable().Set("%local_appdata%", JoinApplicationFolder(folder, applicationName));
}

std::string ApplicationDataFolder(const std::string& applicationName)
{
    const std::string folder = MachineFolder(ShellFolder(CSIDL_APPDATA));
    return folder.empty() ? folder : JoinApplicationFolder(folder, applicationName);
}

} // namespace vexo::filesystem

namespace vexo::converter {

bool ParsePath(const char* begin, const char* end, vexo::filesystem::String& out)
{
    if (!begin || !end || end < begin)
        out = vexo::filesystem::String();
    else
        out = vexo::filesystem::String(std::string(begin, end));
    return true;
}

bool ParsePathString(const std::string& text, vexo::filesystem::String& out)
{
    out = vexo::filesystem::String(text);
    return true;
}

} // namespace vexo::converter
