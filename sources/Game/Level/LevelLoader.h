#pragma once
// The level file reader. A level file is an XML document of layers of named
// items (positions, sizes, custom properties) and the level's own custom
// properties; the reader maps its coordinates (y downward, any scale) onto
// the game field (y upward, the field's design width) and makes the level.
//
// Layers by Name: "Boundaries" (read before every other layer: the item
// "BoundariesRectangle" maps onto the field; "GravityPoint" with its
// "gravity"), "Shapes" (every item, by asset_name), "Cannons" (items whose
// Name contains "Cannon", with "weight" and "destination"; the item
// "DefaultDestination"), "LandDecorations" and "SkyDecorations"; others are
// ignored.
//
// Errors are vexo::Gluck with the places and texts of the functions below;
// a loader over a named file raises them as vexo::GluckBadResource with the
// same place and text and the file's name as the resource. Beyond those, a
// file is refused when it does not open or parse (place
// "LevelLoader::LevelLoader", "Unable to read level file"), when a Boundaries
// layer has no Items, or when an item's position must be converted and the
// file has no boundaries rectangle (both as without a rectangle: place
// "LevelLoader::ReadBoundaries", "Level hasn't the boundaries"; a file with
// nothing to place loads without one), when the boundaries' width is
// not above 0 (place "LevelLoader::ReadBoundaries", "Boundaries width must
// be positive"), and when it places more than kMaxShapes shapes
// ("LevelLoader::ReadShapes", "Too many shapes: N (at most 400)").
// Numbers ("ValueReader::ReadNumber"): a value that is not a finite number
// as a whole (an integer property takes decimal digits only, with an
// optional sign) is "Bad number in " + its name; an integer beyond 32 bits,
// or a coordinate or size beyond +-1e6 file units, "Number out of range in "
// + its name; a negative count (maxShapeCount, initialDropCount,
// starCountGoal, starScore) or star time "Negative number in " + its name.
// The name is the property's or child's, followed by " of item " and the
// item's quoted Name inside an item, then ": " and the quoted value. A cannon
// without a weight, or with a weight of 0, is "Weight is not defined for
// cannon " + its Name; a weight above 1000 is out of range, a negative one
// negative. A shape item
// whose asset_name the factory cannot read (fewer than five fields, a fifth
// that is not a decimal int32), or whose candy, monster or power-up colour
// has no name (outside 0..4), is refused ("LevelLoader::ReadShapes", "Bad
// asset_name of item ..." or "Unknown colour N of item ..."); one of an
// unknown kind or special word is read and skipped by CreateLevel.
//
// What the game could not play is refused too, by the tables of
// LevelRules.h that the content check shares: a layer, an item element or
// a level or item property the reader does not read ("Unknown layer ...",
// "Unknown element ...", "Unknown property ..."); a value outside its
// rule's range ("Number out of range in " + its name + ": " + the quoted
// value + " (allowed: ...)"); a levelType word outside the environment
// table ("ValueReader::ReadLevelType", "Unknown levelType: ..."); a
// rectangle (the boundaries, a cannon, a destination) of a size not above
// 0; a shape or decoration beside or below the BoundariesRectangle (above
// it a shape falls in; "LevelLoader::RequireInside"); two items of one Name; an item of the
// Cannons layer that is neither a cannon nor a cannon's destination; an
// empty property value ("Bad number in ...: \"\""). A loader over a named
// file begins every such text with the file and the line at fault
// ("data/levels/level3.xml:42: "), as the content check prints it.
// CheckGoal refuses a goal the level cannot give.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Level/Cannon.h"
#include "sources/Game/Level/CreateShape.h"
#include "sources/Game/Level/LevelInfo.h"
#include "sources/Game/Level/LevelSettings.h"
#include "vexo/filesystem/string.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"
#include "vexo/xml/parser/simple_parser.h"

class Level;

// Typed reads of a level file's elements and custom properties.
namespace ValueReader {
using Element = vexo::xml::parser::Node;

// The child's "X" and "Y".
vexo::math::Vector2<float> ReadPosition(const Element& element, const std::string& child);
// The value text of the element's property, or the default when absent.
// Throws "ValueReader::ReadCustomProperty" "Unable to find CustomProperties".
std::string ReadCustomProperty(const Element& element, const std::string& name, const std::string& defaultValue);
bool IsCustomPropertyExist(const Element& element, const std::string& name);
// Throws "ValueReader::CheckNodeForNull" "Unable to find node " + name.
void CheckNodeForNull(const Element& element, const std::string& name);
std::string ReadText(const Element& element, const std::string& child);
int ReadInt(const Element& element, const std::string& name, int defaultValue);
// ReadInt, refusing a negative value.
int ReadCount(const Element& element, const std::string& name, int defaultValue);
float ReadFloat(const Element& element, const std::string& name, float defaultValue);
// The level type the property's word names (ParseLevelType); an unknown
// word keeps the default.
LevelType ReadLevelType(const Element& element, const std::string& name, LevelType defaultValue);
// The decimal text of the element's child (which must exist).
float ReadElementFloat(const Element& element, const std::string& child);
} // namespace ValueReader

class LevelLoader {
public:
    using Rect = vexo::math::Rect<float>;
    using Vector2 = vexo::math::Vector2<float>;
    using Items = std::vector<vexo::xml::parser::Node>;

    // The most shape items a level file may hold. The field holds about 120
    // candies; beyond a few hundred shapes piled up, the physics step's
    // time-of-impact solving makes a frame take seconds.
    static constexpr std::size_t kMaxShapes = 400;

    explicit LevelLoader(const vexo::filesystem::String& path);
    // The same over a document in memory (tools and tests); errors name the
    // file when a name is given.
    LevelLoader(const char* bytes, int length, const vexo::filesystem::String& name = vexo::filesystem::String());
    ~LevelLoader();

    // A new Level (UnderwaterLevel for levelType 2) with the settings, the
    // shapes the factory makes (refused items skipped), the cannons and the
    // gravity applied; the decorations take the LevelInfo.
    std::unique_ptr<Level> CreateLevel();

    const LevelSettings& GetSettings() const { return m_settings; }
    const Rect& GetBoundaries() const { return m_boundaries; }
    const Rect& GetDefaultDestination() const { return m_defaultDestination; }
    const LevelInfo& GetInfo() const { return *m_info; }
    const std::vector<ShapeRecord>& GetShapes() const { return m_shapes; }
    const std::vector<CannonDef>& GetCannons() const { return m_cannons; }

    // The most monsters the level can give when no candy comes (no cannon,
    // or maxShapeCount 0): its monsters and what its candies can give birth
    // to, by IdleHandler::MostMonsters; -1 while candies come.
    int GetMostMonsters() const;
    // Refuses a starCountGoal of 0 (or none), and one above GetMostMonsters
    // ("LevelLoader::CheckGoal"; a bad resource naming the file and the
    // property's line for a named file): the level could never be won. The content check refuses every
    // listed level so; the game itself loses such a level once it is out of
    // reach (IdleHandler::IsGoalOutOfReach), as test fields without a goal
    // to reach are played on purpose.
    void CheckGoal() const;

    // Throw without a boundaries rectangle (see above).
    Vector2 ConvertPoint(const Vector2& point) const;
    Rect ConvertRect(const Rect& rect) const;
    static Rect ReadRect(const vexo::xml::parser::Node& item);

private:
    void Read(const vexo::xml::parser::SimpleParser& parser);
    void ReadBoundaries(const Items& items);
    void ReadShapes(const Items& items);
    void ReadCannons(const Items& items);
    void ReadItem(const Items& items);
    // Throws for an asset name the factory cannot read or a colour without a
    // name.
    static void CheckAsset(const vexo::xml::parser::Node& item, const std::string& assetName);
    // Throws unless a boundaries rectangle was read.
    void RequireBoundaries() const;
    // Throws unless the file rectangle (a point when empty) lies inside the
    // boundaries rectangle.
    void RequireInside(const vexo::xml::parser::Node& item, const Rect& rect) const;

    vexo::filesystem::String m_name; // empty for a document in memory without a name
    int m_goalLine = 0;              // starCountGoal's line, 0 when absent
    LevelSettings m_settings;
    Rect m_boundaries;
    Rect m_defaultDestination;
    std::unique_ptr<LevelInfo> m_info;
    std::vector<ShapeRecord> m_shapes;
    std::vector<CannonDef> m_cannons;
};
