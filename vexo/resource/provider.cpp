/*
 * Turns a resource name into an open resource or a file path by passing it down a tree of
 * providers. Adapters rewrite the name, by prefix or by alias file, and hand it to the provider
 * they adapt; a priority list offers it to its entries in turn; the plain-file provider reaches
 * the disk. Open and Resolve search in the same order, and a miss travels back up as null or as
 * the empty path. An adapter must have been given its adapted provider before Open is called on
 * it.
 */
#include "vexo/resource/provider.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/win32/kernel.h"
#include "vexo/gluck.h"

namespace vexo::resource {

namespace {

// The places error reports know the adapters' assertions by.
constexpr const char* kPrefixAdapterPlace = "vexo\\resource\\PrefixAdapter";
constexpr const char* kAliasAdapterPlace = "vexo\\resource\\AliasAdapter";

} // namespace

bool ResourceProvider::List(ListVisitor&, const filesystem::String&)
{
    return false;
}

// ---------------------------------------------------------------------------

std::unique_ptr<ProviderFile> ProviderFile::Create(bool gameNames)
{
    return std::make_unique<ProviderFile>(gameNames);
}

filesystem::String ProviderFile::PathOf(const filesystem::String& name) const
{
    const std::string& text = name.str();
    // Drops one slash only: "/data/x.scene" becomes "data/x.scene", while "//x" becomes "/x".
    if (m_gameNames && !text.empty() && text[0] == '/')
        return filesystem::String(text.substr(1));
    return name;
}

bool ProviderFile::List(ListVisitor& lister, const filesystem::String& folder)
{
    const std::string pattern = folder.empty() ? std::string("*") : (folder / "/*").str();
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    do {
        const char* entry = data.cFileName;
        // The continue still runs FindNextFileA in the loop condition, so skipping an entry moves
        // on to the next one.
        if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
            continue;
        // Visitors get the path with its folder in front, such as "data/x.scene", not the bare
        // entry name.
        const filesystem::String path = folder.empty() ? filesystem::String(entry) : folder / ("/" + std::string(entry));
        const bool more = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? lister.OnFolder(path)
                                                                              : lister.OnFile(path);
        // A visitor's stop leaves by break, not return, so the search handle is still closed; the
        // listing then counts as a success.
        if (!more)
            break;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return true;
}

namespace {

// Only a regular file (or a link to one) is a resource on disk: a FIFO would
// hold the open until some writer came (a FIFO named like a picture in the
// working folder held the start), and a device or a socket is no file of
// the game's either. Anything else counts as a name that does not open.
bool IsPlainFileOrAbsent(const filesystem::String& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path.str(), error);
    // A failed status query passes as true and leaves the verdict to the open that follows it.
    return error || status.type() == std::filesystem::file_type::regular;
}

} // namespace

std::unique_ptr<Resource> ProviderFile::Open(const filesystem::String& name)
{
    // Has to come before File is constructed, since the construction itself opens the path and
    // could block on a FIFO.
    if (!IsPlainFileOrAbsent(PathOf(name)))
        return nullptr;
    auto file = std::make_unique<File>(PathOf(name));
    if (!file->IsOk())
        return nullptr;
    return file;
}

filesystem::String ProviderFile::Resolve(const filesystem::String& name)
{
    const filesystem::String path = PathOf(name);
    if (!IsPlainFileOrAbsent(path))
        return filesystem::String();
    // Opened only as a probe: a path is returned only when it can be opened for reading, not
    // merely because it exists.
    filesystem::StdioFile file(path, filesystem::StdioFile::ModeRead);
    return file.IsOpen() ? path : filesystem::String();
}

// ---------------------------------------------------------------------------

ProviderAdapter& ProviderAdapter::Adapt(std::unique_ptr<ResourceProvider> provider)
{
    m_owned = std::move(provider);
    // Taken from m_owned because the parameter is empty after the move. Adapting null leaves the
    // adapter with no provider.
    m_adapted = m_owned.get();
    return *this;
}

ProviderAdapter& ProviderAdapter::AdaptUnowned(ResourceProvider& provider)
{
    if (m_owned.get() != &provider) // never delete the provider that is being adapted
        m_owned.reset();
    m_adapted = &provider;
    return *this;
}

// ---------------------------------------------------------------------------

PrefixAdapter::PrefixAdapter(const filesystem::String& prefix, bool strict) : m_prefix(prefix), m_strict(strict) {}

std::unique_ptr<PrefixAdapter> PrefixAdapter::Create(const filesystem::String& prefix,
                                                     std::unique_ptr<ResourceProvider> adapted)
{
    // Without a provider the adapter is still returned, and Adapt or AdaptUnowned must follow
    // before it can open anything.
    auto adapter = std::make_unique<PrefixAdapter>(prefix);
    if (adapted)
        adapter->Adapt(std::move(adapted));
    return adapter;
}

std::unique_ptr<StrictPrefixAdapter> StrictPrefixAdapter::Create(const filesystem::String& prefix,
                                                                 std::unique_ptr<ResourceProvider> adapted)
{
    // This constructor sets the strict flag, so the inherited Open and Resolve stop after the
    // prefixed lookup.
    auto adapter = std::make_unique<StrictPrefixAdapter>(prefix);
    if (adapted)
        adapter->Adapt(std::move(adapted));
    return adapter;
}

std::unique_ptr<Resource> PrefixAdapter::Open(const filesystem::String& name)
{
    VEXO_ASSERT_AT(GetAdapted(), kPrefixAdapterPlace);
    // With prefix "%app_path%/" the name "data/x.scene" is tried as "%app_path%/data/x.scene",
    // then, unless strict, as "data/x.scene".
    if (auto resource = GetAdapted()->Open(m_prefix / name))
        return resource;
    if (m_strict)
        return nullptr;
    return GetAdapted()->Open(name);
}

filesystem::String PrefixAdapter::Resolve(const filesystem::String& name)
{
    // Unlike Open, this answers with the empty path instead of asserting when nothing is adapted.
    if (!GetAdapted())
        return filesystem::String();
    filesystem::String path = GetAdapted()->Resolve(m_prefix / name);
    if (!path.empty() || m_strict)
        return path;
    return GetAdapted()->Resolve(name);
}

// ---------------------------------------------------------------------------

std::unique_ptr<AliasAdapter> AliasAdapter::Create(std::unique_ptr<ResourceProvider> adapted)
{
    auto adapter = std::make_unique<AliasAdapter>();
    if (adapted)
        adapter->Adapt(std::move(adapted));
    return adapter;
}

AliasAdapter& AliasAdapter::SetAliasSource(std::unique_ptr<ResourceProvider> source)
{
    m_aliasSource = std::move(source);
    return *this;
}

bool AliasAdapter::FindAlias(const filesystem::String& name, filesystem::String& target)
{
    // Dereferences the adapted provider when no alias source is set, so callers assert that it
    // exists first.
    ResourceProvider& source = m_aliasSource ? *m_aliasSource : *GetAdapted();
    std::unique_ptr<Resource> alias = source.Open(name / ".alias");
    if (!alias)
        return false;
    const std::int32_t size = alias->GetSize();
    // A negative size is clamped to 0 before the cast, which would otherwise turn it into a huge
    // length.
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    const std::int32_t got = size > 0 ? alias->Read(text.data(), size) : 0;
    // Cuts the buffer to what was really read, then to the first zero byte: size 8, 5 bytes read
    // and a zero at index 3 leave 3 characters.
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    target = filesystem::String(text);
    return true;
}

std::unique_ptr<Resource> AliasAdapter::Open(const filesystem::String& name)
{
    VEXO_ASSERT_AT(GetAdapted(), kAliasAdapterPlace);
    filesystem::String target;
    if (FindAlias(name, target))
        return GetAdapted()->Open(target);
    return GetAdapted()->Open(name);
}

filesystem::String AliasAdapter::Resolve(const filesystem::String& name)
{
    VEXO_ASSERT_AT(GetAdapted(), kAliasAdapterPlace);
    filesystem::String target;
    if (FindAlias(name, target))
        return GetAdapted()->Resolve(target);
    return GetAdapted()->Resolve(name);
}

// ---------------------------------------------------------------------------

PriorityProvider::~PriorityProvider()
{
    // The entries hold raw pointers so that owned and unowned ones can share one ordered list; the
    // flag decides which are deleted here.
    for (Entry& entry : m_entries)
        if (entry.owned)
            delete entry.provider;
}

PriorityProvider& PriorityProvider::Add(std::unique_ptr<ResourceProvider> provider)
{
    if (provider) {
        // The pointer is released only after push_back succeeds; if the vector fails to grow, the
        // unique_ptr still owns the provider and deletes it.
        m_entries.push_back(Entry{provider.get(), true});
        provider.release();
    }
    return *this;
}

PriorityProvider& PriorityProvider::AddUnowned(ResourceProvider& provider)
{
    m_entries.push_back(Entry{&provider, false});
    return *this;
}

std::unique_ptr<Resource> PriorityProvider::Open(const filesystem::String& name)
{
    // An earlier entry hides the same name in later ones, so the order of the Add calls sets
    // precedence. An empty list opens nothing.
    for (const Entry& entry : m_entries)
        if (auto resource = entry.provider->Open(name))
            return resource;
    return nullptr;
}

filesystem::String PriorityProvider::Resolve(const filesystem::String& name)
{
    for (const Entry& entry : m_entries) {
        filesystem::String path = entry.provider->Resolve(name);
        if (!path.empty())
            return path;
    }
    return filesystem::String();
}

} // namespace vexo::resource
