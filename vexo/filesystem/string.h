#pragma once
// Interned, reference-counted paths. Every file and resource name is one of
// these: equal texts share one pooled entry, so copies are cheap (an atomic
// counter) and equality is a pointer comparison.
#include <cstddef>
#include <iosfwd>
#include <string>

namespace vexo::filesystem {

class String {
public:
    struct Entry;
    class Pool;

    // The empty path.
    String();
    // Interns the text and normalises it: "\" becomes "/", the first
    // occurrence of each path macro is replaced by its value, doubled slashes
    // are collapsed (a leading "//" of the text is kept). Macros are replaced
    // in one pass over the text as given: what a value puts in (a folder of
    // the machine) is taken as it stands, never read as a macro, and its
    // backslashes stay: on Linux a backslash is a character of a name.
    String(const char* text);
    String(const std::string& text);
    String(const String& other);
    ~String();

    String& operator=(const String& other);
    // Interns the text as given, without normalisation.
    String& operator=(const std::string& text);
    // Deliberately not provided: write String("...") (normalised) or
    // FromRaw("...") so that the intent is visible.
    String& operator=(const char* text) = delete;

    static String FromRaw(const std::string& text);
    void SetRaw(const char* text);
    void SetRaw(const std::string& text);

    // Replaces the path by the normalisation of its own text.
    void ExpandMacros();
    // Appends the text directly (no separator inserted) and normalises it;
    // the path's own text is not expanded again, nor its backslashes turned.
    String& operator/=(const std::string& text);
    String& operator/=(const char* text);
    // The path of the text before the last "." (not expanded again); empty
    // when there is none.
    String WithoutExtension() const;

    const std::string& str() const;
    const char* c_str() const { return str().c_str(); }
    std::size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }

    // Equal texts share one entry.
    friend bool operator==(const String& a, const String& b) { return a.m_entry == b.m_entry; }
    friend bool operator==(const String& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const String& a, const char* b) { return a.str() == b; }
    // Byte-wise order of the texts.
    friend bool operator<(const String& a, const String& b);

    // The use count of the entry with this exact text, or -1 when the pool
    // holds no such entry (for tests and diagnostics).
    static long PoolUseCount(const std::string& text);

private:
    friend struct PathKeeper;

    Entry* m_entry;
};

String operator/(const String& path, const std::string& text);
String operator/(const String& path, const char* text);
String operator/(const String& path, const String& text);

std::ostream& operator<<(std::ostream& out, const String& path);

// The normalisation of a text, as the path constructors apply it.
std::string Normalize(const std::string& text);

// Text helpers on plain narrow text.
// The part after the last "/"; the whole text without "/"; empty when it ends with "/".
std::string GetFileName(const std::string& text);
// The text up to and including the last "/"; empty without "/".
std::string GetDirectory(const std::string& text);
// The text before the last "." anywhere in the text; empty without ".".
std::string StripExtension(const std::string& text);

// Walks the segments of a path: "/a/b/" gives "a" and "b", "c:/x" gives "c:" and "x".
class SegmentIterator {
public:
    explicit SegmentIterator(const std::string& text);
    // Moves to the next segment; false when there is none.
    bool Next();
    std::size_t Begin() const { return m_begin; }
    std::size_t End() const { return m_end; }
    std::string Segment() const;

private:
    std::string m_text;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    bool m_started = false;
};

// The path-macro table: macro name (stored as written) -> value (doubled
// slashes collapsed; a value is a path as it stands, never expanded itself),
// walked in byte-wise order of the names. Written on the main thread during
// start-up only; read by every normalisation. It lives while any path object
// lives (a static empty path keeps it for the whole run).
class MacroTable {
public:
    // Inserts the name when absent and sets its value: doubled slashes
    // collapsed (a leading pair too), any "%name%" or "\" in it kept as it
    // is.
    void Set(const std::string& name, const std::string& value);
    // The stored value; empty when the name is absent.
    std::string Get(const std::string& name) const;
    bool Has(const std::string& name) const;
    void Clear();

};
MacroTable& GetMacroTable();

// Registers the thirteen macros from the machine's folders (the table is not
// cleared first).
void RegisterPathMacros();
// Points "%local_appdata%" at its current expansion plus "/" plus the name.
// The folder itself is not created. When the macro is empty (the machine
// names no folder for the user's data) it stays empty: users of the macro
// then know that there is no such folder.
void SetLocalAppData(const std::string& applicationName);
// The folder that "%local_appdata%" names once the machine's macros are
// registered and SetLocalAppData has run with the name, as the same text,
// found without the macro table (before the path-macro service exists): ""
// when the machine names no folder for the user's data.
std::string ApplicationDataFolder(const std::string& applicationName);

} // namespace vexo::filesystem

namespace vexo::converter {
// Text to path (interned and normalised); succeed for every text.
bool ParsePath(const char* begin, const char* end, vexo::filesystem::String& out);
bool ParsePathString(const std::string& text, vexo::filesystem::String& out);
} // namespace vexo::converter

template <>
struct std::hash<vexo::filesystem::String> {
    std::size_t operator()(const vexo::filesystem::String& s) const noexcept
    {
        return std::hash<const void*>()(&s.str());
    }
};
