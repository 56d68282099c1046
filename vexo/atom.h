#pragma once
// Interned names.
//
// An atom is an id into the process-wide name table. Ids are handed out in
// the order in which names are first interned (the empty name is 0), and
// atoms compare and order by id, so a map keyed by atoms iterates in
// first-interning order, not alphabetically.
//
// The table lives while any atom object lives: the first atom creates it, the
// destruction of the last one forgets every name (a later table counts from 1
// again). Creating and dropping the table is not locked, so an atom must exist
// before several threads start using atoms (static atoms made during start-up
// keep the table for the whole run). Interning and name lookup are
// thread-safe.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string> // also declares std::hash

namespace vexo {

class Atom {
public:
    class Table;

    // The empty name, id 0.
    Atom();
    Atom(const std::string& text);
    // Explicit, so that overloads taking a text or an atom stay unambiguous
    // for string literals.
    explicit Atom(const char* text);
    Atom(const Atom& other);
    Atom& operator=(const Atom& other);
    ~Atom();

    std::int32_t GetId() const { return m_id; }
    bool IsEmpty() const { return m_id == 0; }

    // The text of the name. The reference stays valid while the table lives,
    // also while other threads intern new names.
    const std::string& GetName() const;

    friend bool operator==(const Atom& a, const Atom& b) { return a.m_id == b.m_id; }
    friend auto operator<=>(const Atom& a, const Atom& b) { return a.m_id <=> b.m_id; }

    // Number of live atom objects (the table exists while it is not 0).
    static std::int32_t GetLiveCount();

private:
    std::int32_t m_id;
};

} // namespace vexo

template <>
struct std::hash<vexo::Atom> {
    std::size_t operator()(const vexo::Atom& atom) const noexcept
    {
        return std::hash<std::int32_t>()(atom.GetId());
    }
};
