/*
 * Builds the numbered level catalogue from the list file, lays saved progress over it and decides
 * which levels a win unlocks. The constructors pass file names to Build, which fills m_levels; the
 * other methods work on that vector, where level n sits at index n - 1. Read matches saved records
 * to levels by position alone, so reordering the list would move progress to other levels.
 * FillLevelTypes belongs after Read, since it opens level files only for types still at -1 and
 * Read would overwrite what it found.
 */
#include "sources/Game/Services/LevelManager.h"

#include <boost/format.hpp>
#include <memory>

#include "sources/Game/Services/LevelKinds.h"
#include "sources/Game/Services/Analytics.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

constexpr const char* kLevelList = "data/levels/levels.list";

// One stored level record: int32 level type, uint8 lock, int32 flags.
constexpr std::int32_t kRecordSize = 9;

// Assembles a little-endian value whatever the machine's byte order: 2C 01 00 00 gives 300, FF FF
// FF FF gives -1. The bytes are widened to unsigned first because shifting a high byte into the
// sign bit of a signed int could overflow.
std::int32_t Int32At(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

} // namespace

LevelManager::LevelManager()
{
    std::vector<ListEntry> entries;
    // The game cannot run without a level.
    if (!ReadList(entries))
        throw vexo::GluckBadResource("LevelManager::LevelManager", "Failed to load level list",
                                     vexo::filesystem::String(kLevelList));
    std::vector<std::string> fileNames;
    fileNames.reserve(entries.size());
    for (const ListEntry& entry : entries)
        fileNames.push_back(entry.fileName);
    Build(fileNames);
}

bool LevelManager::ReadList(std::vector<ListEntry>& entries)
{
    // Cleared before anything can fail, so a false answer never leaves entries from an earlier
    // call.
    entries.clear();
    const std::unique_ptr<vexo::xml::parser::SimpleParser> parser = vexo::xml::parser::SimpleParser::Create(kLevelList);
    // A missing parser becomes an empty node, so one test covers both a list that does not open
    // and one without a root.
    const vexo::xml::parser::Node root = parser ? parser->GetRoot() : vexo::xml::parser::Node();
    if (!root)
        return false;
    for (const vexo::xml::parser::Node& child : root.GetChildren()) {
        // The entry is added before its attributes are looked at: an element without "FileName"
        // still takes up a number, and the levels after it keep theirs.
        ListEntry& entry = entries.emplace_back();
        entry.element = child.GetName();
        entry.line = child.GetLine();
        for (const std::string& name : child.GetAttributeNames()) {
            if (name == "FileName") {
                entry.fileName = child.GetAttribute(name);
                entry.named = true;
            } else {
                entry.unread.emplace_back(name, child.GetAttribute(name));
            }
        }
    }
    return !entries.empty();
}

LevelManager::LevelManager(const std::vector<std::string>& fileNames)
{
    Build(fileNames);
}

void LevelManager::Build(const std::vector<std::string>& fileNames)
{
    m_levels.clear();
    m_levels.reserve(fileNames.size());
    for (const std::string& fileName : fileNames) {
        LevelProfile level;
        // The size before the push gives the number: the first level sees 0 and becomes 1.
        level.number = static_cast<std::int32_t>(m_levels.size()) + 1;
        level.fileName = fileName;
        m_levels.push_back(level);
    }
    if (!m_levels.empty())
        m_levels.front().locked = 0;
}

LevelProfile& LevelManager::GetLevelProfile(std::int32_t number)
{
    // The cast is sound because this overload runs only on a non-const manager; the search and the
    // throw stay in one place.
    return const_cast<LevelProfile&>(static_cast<const LevelManager&>(*this).GetLevelProfile(number));
}

const LevelProfile& LevelManager::GetLevelProfile(std::int32_t number) const
{
    for (const LevelProfile& level : m_levels)
        if (level.number == number)
            return level;
    throw vexo::Gluck("LevelManager::GetLevelProfile",
                      (boost::format("Unable to find level with number = %1%") % number).str());
}

LevelProfile* LevelManager::GetNext(const LevelProfile& level)
{
    if (!Exists(level.number + 1))
        return nullptr;
    return &GetLevelProfile(level.number + 1);
}

std::int32_t LevelManager::CountCompleted() const
{
    std::int32_t count = 0;
    for (const LevelProfile& level : m_levels)
        if (level.HasFlag(LevelProfile::FlagCompleted))
            ++count;
    return count;
}

std::int32_t LevelManager::GetLastCompleted() const
{
    for (auto level = m_levels.rbegin(); level != m_levels.rend(); ++level)
        if (level->HasFlag(LevelProfile::FlagCompleted))
            return level->number;
    return 0;
}

// Skips levels already open to find the first locked one after `number`. With 1 to 4 open, winning
// 2 gives 5, 6 and 7, while winning 4 gives only 5. Winning 1 with 2 still locked gives just 2, as
// the extra pair needs a first opened level above 3.
std::vector<std::int32_t> LevelManager::LevelsOpenedBy(std::int32_t number) const
{
    std::vector<std::int32_t> opened;
    // Only a first win opens levels.
    if (!Exists(number) || GetLevelProfile(number).HasFlag(LevelProfile::FlagCompleted))
        return opened;
    std::int32_t next = number + 1;
    while (Exists(next) && !GetLevelProfile(next).locked)
        ++next;
    // Everything up to the end is open already, so there is nothing to unlock.
    if (!Exists(next))
        return opened;
    opened.push_back(next);
    // Levels 1 to 3 teach the game: leaving them opens two more levels.
    if (number <= 3 && next > 3)
        for (const std::int32_t extra : {next + 1, next + 2}) {
            if (!Exists(extra))
                break;
            opened.push_back(extra);
        }
    return opened;
}

void LevelManager::OnLevelFinished(const LevelProfile& finished)
{
    // Worked out in full before any lock changes, because the rule depends on the locks and on the
    // completed bit still being clear.
    const std::vector<std::int32_t> opened = LevelsOpenedBy(finished.number);
    if (opened.empty())
        return;
    for (const std::int32_t level : opened)
        GetLevelProfile(level).locked = 0;
    // The same condition that adds the extra levels, so the event goes out when a win in 1 to 3
    // opens a level past 3.
    if (finished.number <= 3 && opened.front() > 3)
        Analytics::Instance().OnTutorialComplete();
}

bool LevelManager::Read(vexo::serialization::BinaryStream& stream)
{
    std::int32_t count = 0;
    if (!vexo::serialization::Read(stream, count))
        return false;
    // One record at a time: a damaged count costs no memory, and the first
    // record the stream does not hold in full ends the block.
    for (std::int32_t k = 0; k < count; ++k) {
        // Bytes 0 to 3 hold the type, 4 the lock and 5 to 8 the flags; Write must keep this order
        // and these widths.
        std::uint8_t bytes[kRecordSize];
        if (stream.Read(bytes, kRecordSize) != kRecordSize)
            return false;
        if (k >= Count())
            continue; // beyond the catalogue: read so that the fields after the block stay in place
        LevelProfile& level = m_levels[static_cast<std::size_t>(k)];
        level.levelType = Int32At(bytes);
        level.locked = bytes[4];
        level.flags = Int32At(bytes + 5);
    }
    // Levels past the stored count keep the state they had, so a list that has grown still reads
    // an older block.
    return true;
}

bool LevelManager::Write(vexo::serialization::BinaryStream& stream) const
{
    // After the first failure `ok` short-circuits the later writes, so no field follows a gap.
    bool ok = vexo::serialization::Write(stream, Count());
    for (const LevelProfile& level : m_levels) {
        ok = ok && vexo::serialization::Write(stream, level.levelType);
        ok = ok && vexo::serialization::Write(stream, level.locked);
        ok = ok && vexo::serialization::Write(stream, level.flags);
    }
    return ok;
}

void LevelManager::FillLevelTypes()
{
    // A file that cannot be read leaves -1, so the next call tries it again; a type of 0 or more
    // is not read again.
    for (LevelProfile& level : m_levels)
        if (level.levelType == -1)
            level.levelType = ReadLevelType(level.fileName);
}

bool LevelManager::IsSafeFileName(const std::string& fileName)
{
    // A name is one file inside "data/levels/": no folder part, no way up, and
    // no path macro that could take the path elsewhere.
    return fileName.find('/') == std::string::npos && fileName.find('\\') == std::string::npos &&
           fileName.find("..") == std::string::npos && (fileName.empty() || fileName.front() != '%');
}

std::int32_t LevelManager::ReadLevelType(const std::string& fileName)
{
    // Checked before the name is joined into a path, so "../x" is refused without opening
    // anything.
    if (!IsSafeFileName(fileName))
        return -1;
    // Through the resources only: the level files live in the game's data.
    const std::unique_ptr<vexo::xml::parser::SimpleParser> parser =
        vexo::xml::parser::SimpleParser::Create("data/levels/" + fileName + ".xml");
    const vexo::xml::parser::Node root = parser ? parser->GetRoot() : vexo::xml::parser::Node();
    if (!root)
        return -1;
    const vexo::xml::parser::Node properties = root.FindChild("CustomProperties");
    // From here on the file did parse, so whatever is lacking gives 0 (Day) and not -1.
    if (!properties)
        return 0;
    for (const vexo::xml::parser::Node& property : properties.GetChildren("Property")) {
        // The first "levelType" property decides; later ones are not looked at.
        if (property.GetAttribute("Name") != "levelType")
            continue;
        const vexo::xml::parser::Node word = property.FindChild("string");
        if (!word || !word.FindChild("text"))
            return 0;
        const std::optional<LevelType> type = ParseLevelType(word.GetValue());
        return type ? static_cast<std::int32_t>(*type) : 0;
    }
    return 0;
}
