#include "vexo/atom.h"

#include <atomic>
#include <deque>
#include <map>
#include <string_view>

#include "vexo/threads/lock.h"
#include "vexo/threads/thread.h"

namespace vexo {

// The process-wide name table. Names live in a deque, which never moves its
// elements when it grows, so references handed out by GetName stay valid; the
// map's keys view those same strings.
class Atom::Table {
public:
    Table()
    {
        m_names.emplace_back();
        m_ids.emplace(std::string_view(m_names.back()), 0);
    }

    // Looks the text up and adds it under the next id when absent, all under
    // one holding of the lock. Reports the stored text when asked.
    std::int32_t FindOrAdd(std::string_view text, const std::string** stored = nullptr)
    {
        threads::ScopedLock lock(m_lock);
        auto it = m_ids.find(text);
        if (it == m_ids.end()) {
            m_names.emplace_back(text);
            it = m_ids.emplace(std::string_view(m_names.back()), m_nextId++).first;
        }
        if (stored)
            *stored = &m_names[static_cast<std::size_t>(it->second)];
        return it->second;
    }

    const std::string& GetName(std::int32_t id)
    {
        threads::ScopedLock lock(m_lock);
        return m_names[static_cast<std::size_t>(id)];
    }

private:
    threads::Mutex m_lock;
    std::map<std::string_view, std::int32_t, std::less<>> m_ids;
    std::deque<std::string> m_names; // index = id
    std::int32_t m_nextId = 1;
};

namespace {

volatile std::int32_t g_liveAtoms = 0;
std::atomic<Atom::Table*> g_table{nullptr};

Atom::Table& AcquireTable()
{
    if (threads::AtomicIncrement(&g_liveAtoms) == 1)
        g_table.store(new Atom::Table);
    return *g_table.load();
}

void ReleaseTable()
{
    if (threads::AtomicDecrement(&g_liveAtoms) == 0)
        delete g_table.exchange(nullptr);
}

} // namespace

Atom::Atom() : m_id(0)
{
    AcquireTable();
}

Atom::Atom(const std::string& text) : m_id(0)
{
    m_id = AcquireTable().FindOrAdd(text);
}

Atom::Atom(const char* text) : m_id(0)
{
    m_id = AcquireTable().FindOrAdd(text ? std::string_view(text) : std::string_view());
}

Atom::Atom(const Atom& other) : m_id(other.m_id)
{
    AcquireTable();
}

Atom& Atom::operator=(const Atom& other)
{
    m_id = other.m_id;
    return *this;
}

Atom::~Atom()
{
    ReleaseTable();
}

const std::string& Atom::GetName() const
{
    return g_table.load()->GetName(m_id);
}

std::int32_t Atom::GetLiveCount()
{
    return __atomic_load_n(&g_liveAtoms, __ATOMIC_SEQ_CST);
}

} // namespace vexo
