#pragma once
// Resource providers: trees that map resource names to files on disk, to
// members of a ZIP package, or to other names. A receiver of an opened
// resource or of a provider takes it over.
#include <memory>
#include <vector>

#include "vexo/filesystem/string.h"
#include "vexo/nocopy.h"
#include "vexo/resource/resource.h"

namespace vexo::resource {

// Receives the entries of a folder listing; false stops the listing.
class ListVisitor {
public:
    virtual ~ListVisitor() = default;
    virtual bool OnFile(const filesystem::String& path) = 0;
    virtual bool OnFolder(const filesystem::String& path) = 0;
};

class ResourceProvider : private Nocopy {
public:
    virtual ~ResourceProvider() = default;
    // True when the folder could be listed; providers that cannot list answer false.
    virtual bool List(ListVisitor& lister, const filesystem::String& folder);
    // An owned resource, or none.
    virtual std::unique_ptr<Resource> Open(const filesystem::String& name) = 0;
    // The file path behind the name, or the empty path.
    virtual filesystem::String Resolve(const filesystem::String& name) = 0;

protected:
    ResourceProvider() = default;
};

// Plain files: the name's text is the file path; only a regular file (or a
// link to one) opens, never a FIFO, a device or a socket. With game names one
// leading "/" is dropped first, as the ZIP provider does, so that a rooted
// resource name ("/data/x.scene") is found inside the game's folder, never
// taken as an absolute path; tools that open files by their absolute path
// use the plain form.
class ProviderFile : public ResourceProvider {
public:
    explicit ProviderFile(bool gameNames = false) : m_gameNames(gameNames) {}
    static std::unique_ptr<ProviderFile> Create(bool gameNames = false);

    // One level of the folder ("*" when the folder is the empty path).
    bool List(ListVisitor& lister, const filesystem::String& folder) override;
    std::unique_ptr<Resource> Open(const filesystem::String& name) override;
    filesystem::String Resolve(const filesystem::String& name) override;

private:
    filesystem::String PathOf(const filesystem::String& name) const;

    bool m_gameNames;
};

// Base of the adapters: one adapted provider, owned or not.
class ProviderAdapter : public ResourceProvider {
public:
    // Takes the provider over and adapts it (a provider owned before is deleted).
    ProviderAdapter& Adapt(std::unique_ptr<ResourceProvider> provider);
    // Adapts the provider without owning it (a provider owned before is deleted).
    ProviderAdapter& AdaptUnowned(ResourceProvider& provider);
    ResourceProvider* GetAdapted() const { return m_adapted; }

private:
    ResourceProvider* m_adapted = nullptr;
    std::unique_ptr<ResourceProvider> m_owned;
};

// Looks a name up under a prefix first (the prefix text followed directly by
// the name, normalised; so prefixes end with "/"), then, unless strict, as given.
class PrefixAdapter : public ProviderAdapter {
public:
    explicit PrefixAdapter(const filesystem::String& prefix, bool strict = false);
    static std::unique_ptr<PrefixAdapter> Create(const filesystem::String& prefix,
                                                 std::unique_ptr<ResourceProvider> adapted = nullptr);

    std::unique_ptr<Resource> Open(const filesystem::String& name) override;
    filesystem::String Resolve(const filesystem::String& name) override;

    const filesystem::String& GetPrefix() const { return m_prefix; }
    bool IsStrict() const { return m_strict; }

private:
    filesystem::String m_prefix;
    bool m_strict;
};

// Looks a name up only under its prefix.
class StrictPrefixAdapter : public PrefixAdapter {
public:
    explicit StrictPrefixAdapter(const filesystem::String& prefix) : PrefixAdapter(prefix, true) {}
    static std::unique_ptr<StrictPrefixAdapter> Create(const filesystem::String& prefix,
                                                       std::unique_ptr<ResourceProvider> adapted = nullptr);
};

// "<name>.alias", when it exists, holds the name to open instead (the whole
// content up to a first zero byte, nothing trimmed). Aliases do not chain.
// Alias files are looked for through the adapted provider, or only through
// the alias source when one is set: a tree whose entries do not all deserve
// the same trust (a package beside the working folder's files) lets only the
// trusted ones redirect a name. Names and targets always go through the
// adapted provider.
class AliasAdapter : public ProviderAdapter {
public:
    static std::unique_ptr<AliasAdapter> Create(std::unique_ptr<ResourceProvider> adapted = nullptr);

    std::unique_ptr<Resource> Open(const filesystem::String& name) override;
    filesystem::String Resolve(const filesystem::String& name) override;

    // Takes the provider over as the only place alias files are looked for
    // (null: the adapted provider again). It may refer to entries of the
    // adapted provider without owning them: it goes before the adapted one.
    AliasAdapter& SetAliasSource(std::unique_ptr<ResourceProvider> source);

private:
    // The alias target, or false when there is no alias file.
    bool FindAlias(const filesystem::String& name, filesystem::String& target);

    std::unique_ptr<ResourceProvider> m_aliasSource;
};

// Entries tried strictly in insertion order; the first answer wins.
class PriorityProvider : public ResourceProvider {
public:
    PriorityProvider() = default;
    ~PriorityProvider() override;

    template <class... P>
    static std::unique_ptr<PriorityProvider> Create(std::unique_ptr<P>... entries)
    {
        auto list = std::make_unique<PriorityProvider>();
        (list->Add(std::move(entries)), ...);
        return list;
    }

    // Appends an owned entry (null is ignored).
    PriorityProvider& Add(std::unique_ptr<ResourceProvider> provider);
    // Appends an entry that is not deleted with the list.
    PriorityProvider& AddUnowned(ResourceProvider& provider);

    std::unique_ptr<Resource> Open(const filesystem::String& name) override;
    filesystem::String Resolve(const filesystem::String& name) override;

private:
    struct Entry {
        ResourceProvider* provider;
        bool owned;
    };
    std::vector<Entry> m_entries;
};

} // namespace vexo::resource
