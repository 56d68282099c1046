#pragma once
// Representations shared by name. A handle class derives from Shared<Name, Rep>:
// making a handle from a name finds the representation of that name in a
// process-wide registry (one per Name, Rep pair), or constructs it from the
// name, and counts the handle as a user; the last user's release deletes the
// representation, and the registry goes with its last representation.
// Registries take no lock: handles of one kind live on one thread.
#include <iterator>
#include <map>
#include <memory>

namespace vexo {

template <class Name, class Rep>
class Shared {
public:
    // A registered representation and its use count (the number of bound handles).
    struct Entry {
        std::unique_ptr<Rep> rep;
        int useCount = 0;
    };
    using Registry = std::map<Name, Entry>; // ordered by the Name type's ordering

    virtual ~Shared()
    {
        if (m_bound)
            Release(m_entry);
    }

    bool IsBound() const { return m_bound; }
    // Only for bound handles.
    Rep& GetRep() const { return *m_entry->second.rep; }
    const Name& GetName() const { return m_entry->first; }

    // The registry of this kind, or null when no representation exists.
    static Registry* GetRegistry() { return s_registry; }
    // The use count of the representation of the name; 0 when there is none.
    static int UseCount(const Name& name)
    {
        if (!s_registry)
            return 0;
        auto it = s_registry->find(name);
        return it == s_registry->end() ? 0 : it->second.useCount;
    }

protected:
    // An unbound handle: it releases nothing when destroyed.
    Shared() = default;
    explicit Shared(const Name& name)
    {
        m_entry = Acquire(name);
        m_bound = true;
    }
    Shared(const Shared& other) : m_entry(other.m_entry), m_bound(other.m_bound)
    {
        if (m_bound)
            ++m_entry->second.useCount;
    }
    Shared& operator=(const Shared& other)
    {
        if (this == &other)
            return *this;
        if (other.m_bound)
            ++other.m_entry->second.useCount;
        Unbind();
        m_entry = other.m_entry;
        m_bound = other.m_bound;
        return *this;
    }

    // Releases the current representation, then binds to the one of the name.
    void Rebind(const Name& name)
    {
        Unbind();
        m_entry = Acquire(name);
        m_bound = true;
    }

    void Unbind()
    {
        if (m_bound) {
            m_bound = false;
            Release(m_entry);
        }
    }

    using Iterator = typename Registry::iterator;

    static Iterator Acquire(const Name& name)
    {
        Iterator it;
        if (s_registry) {
            it = s_registry->lower_bound(name);
            if (it != s_registry->end() && !(name < it->first)) {
                ++it->second.useCount;
                return it;
            }
        }
        // The representation is made (and may start work) before it is
        // inserted and counted; a failing constructor leaves no trace.
        auto rep = std::make_unique<Rep>(name);
        if (!s_registry)
            s_registry = new Registry;
        it = s_registry->lower_bound(name);
        if (it == s_registry->end() || name < it->first)
            it = s_registry->emplace_hint(it, name, Entry{std::move(rep), 0});
        ++it->second.useCount;
        return it;
    }

    static void Release(Iterator it)
    {
        if (--it->second.useCount > 0)
            return;
        // Unhook the entry (and the registry when it empties) before the
        // representation is destroyed, so a destructor that uses handles of
        // the same kind finds a consistent registry.
        std::unique_ptr<Rep> rep = std::move(it->second.rep);
        s_registry->erase(it);
        if (s_registry->empty()) {
            delete s_registry;
            s_registry = nullptr;
        }
        rep.reset();
    }

private:
    Iterator m_entry{};
    bool m_bound = false;

    static inline Registry* s_registry = nullptr;
};

// The field every precached representation carries: false while it still
// has to be loaded (pending).
class SharedPrecachedRepBase {
public:
    bool loaded = false;
};

// Shared representations that can be created first and loaded later in
// time-budgeted steps; Rep derives SharedPrecachedRepBase.
template <class Name, class Rep>
class SharedPrecached : public Shared<Name, Rep> {
    using Base = Shared<Name, Rep>;

public:
    // Registry entries whose representation is not loaded (0 without a registry).
    static int CountPending()
    {
        int count = 0;
        if (auto* registry = Base::GetRegistry())
            for (auto& [name, entry] : *registry)
                if (!entry.rep->loaded)
                    ++count;
        return count;
    }

    // Calls visit(name, rep) for each pending representation in key order
    // until it answers false. The entry being visited is kept alive during the
    // call, so the visitor may release handles; entries added meanwhile after
    // the current one are visited too.
    template <class Visit>
    static void ForEachPending(Visit&& visit)
    {
        auto* registry = Base::GetRegistry();
        if (!registry)
            return;
        auto it = registry->begin();
        while (it != registry->end()) {
            if (it->second.rep->loaded) {
                ++it;
                continue;
            }
            ++it->second.useCount; // pin
            bool more = false;
            try {
                more = visit(it->first, static_cast<Rep&>(*it->second.rep));
            } catch (...) {
                Base::Release(it);
                throw;
            }
            auto next = std::next(it);
            const bool last = next == registry->end();
            Base::Release(it); // may erase it, or the whole registry when it was the last entry
            if (!more || last || Base::GetRegistry() != registry)
                return;
            it = next;
        }
    }

protected:
    using Base::Base;
    SharedPrecached() = default;
};

} // namespace vexo
