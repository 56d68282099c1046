#pragma once
// The level catalogue: the levels "data/levels/levels.list" names, numbered
// from 1 in file order, each with the player's progress (LevelProfile). It
// belongs to the profile and is stored in "profile.dat" as a count and one
// 9-byte record per level (level type, lock byte, flags).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sources/Game/Services/LevelProfile.h"

namespace vexo::serialization {
class BinaryStream;
}

class LevelManager {
public:
    // The process-wide profile's catalogue (creates the profile on first use;
    // defined with the profile, Profile.cpp).
    static LevelManager& Instance();

    // The catalogue of "data/levels/levels.list": every element child of its
    // root is one level, its "FileName" attribute naming the file. Level 1 is
    // unlocked, the others locked; no level type is read yet. A list that is
    // missing, does not parse or names no level throws
    // vexo::GluckBadResource ("LevelManager::LevelManager").
    LevelManager();
    // A catalogue of the given file names in that order, built the same way
    // (tools and tests; no list file is read). An empty list gives no level.
    explicit LevelManager(const std::vector<std::string>& fileNames);

    std::int32_t Count() const { return static_cast<std::int32_t>(m_levels.size()); }
    bool Exists(std::int32_t number) const { return number >= 1 && number <= Count(); }
    // Throws vexo::Gluck ("LevelManager::GetLevelProfile") for a number no
    // level has.
    LevelProfile& GetLevelProfile(std::int32_t number);
    const LevelProfile& GetLevelProfile(std::int32_t number) const;
    // The level numbered one higher, or null after the last one.
    LevelProfile* GetNext(const LevelProfile& level);
    // Levels with the completed bit.
    std::int32_t CountCompleted() const;
    // Number of the highest completed level, 0 when none is.
    std::int32_t GetLastCompleted() const;
    // Opens levels after the first win of `finished` (called before its
    // completed bit is set): the next locked level, and after the tutorial
    // levels (1 to 3) the two after it as well, sending "Tutorial_Complete".
    void OnLevelFinished(const LevelProfile& finished);
    // The locked levels a first win of level `number` opens as the catalogue
    // stands (OnLevelFinished's rule; none for a level won before).
    std::vector<std::int32_t> LevelsOpenedBy(std::int32_t number) const;

    // The level block of the profile file: count and records. A negative
    // count reads as 0; records beyond the catalogue are read and dropped.
    // Records are read one at a time and nothing is allocated from the
    // count. False when the stream did not hold the block in full (what was
    // read in full is kept; the caller stops reading).
    bool Read(vexo::serialization::BinaryStream& stream);
    bool Write(vexo::serialization::BinaryStream& stream) const;
    // Reads the level type of every level that has none yet, in order.
    void FillLevelTypes();
    // The level type of "data/levels/" + fileName + ".xml": the code of its
    // "levelType" property's word, 0 when it has none or an unknown word, -1
    // when the file does not open or parse. A name holding "/", "\", ".." or
    // starting with "%" is not a level's name: -1, and no file is opened.
    static std::int32_t ReadLevelType(const std::string& fileName);
    // Whether a catalogue file name may be made into a path.
    static bool IsSafeFileName(const std::string& fileName);

    // One entry of "data/levels/levels.list" as the catalogue reads it: its
    // "FileName" (empty when absent), the element's name and line, and the
    // attributes the catalogue does not read ("Filename" misspelt leaves the
    // level of that number without a file).
    struct ListEntry {
        std::string fileName;
        bool named = false; // it has a "FileName"
        std::string element;
        int line = 0;
        std::vector<std::pair<std::string, std::string>> unread;
    };
    // The list's entries in document order, as the catalogue numbers them
    // (entry k is level k); false when the list is missing, does not parse
    // or names no level.
    static bool ReadList(std::vector<ListEntry>& entries);

    const std::vector<LevelProfile>& GetLevels() const { return m_levels; }

private:
    void Build(const std::vector<std::string>& fileNames);

    std::vector<LevelProfile> m_levels;
};
