/*
 * Keeps the records in a map sorted by key and finds one by position by stepping from the start.
 */
#include "sources/Game/Services/Achievements.h"

#include <iterator>

#include "vexo/gluck.h"

void Achievements::Add(const std::string& key, std::unique_ptr<Achievement> record)
{
    m_records[key] = std::move(record);
}

const Achievement& Achievements::GetByIndex(std::size_t index) const
{
    VEXO_ASSERT(index < m_records.size());
    // Map iterators cannot jump, so the cost grows with the index.
    return *std::next(m_records.begin(), static_cast<std::ptrdiff_t>(index))->second;
}
