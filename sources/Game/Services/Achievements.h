#pragma once
// The profile's achievements table: records by key, listed in key order.
// Nothing in this game adds a record; the achievements screen lists them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct Achievement {
    std::uint8_t achieved = 0;
    std::wstring title;
    std::wstring description;
    // Relative to "data/achievements/screen/".
    std::string picture;
};

class Achievements {
public:
    // Replaces a record of the same key.
    void Add(const std::string& key, std::unique_ptr<Achievement> record);
    std::size_t Count() const { return m_records.size(); }
    // The index-th record in key order; index must be below Count().
    const Achievement& GetByIndex(std::size_t index) const;

private:
    std::map<std::string, std::unique_ptr<Achievement>> m_records;
};
