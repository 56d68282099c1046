// The level file reader: values, layers, coordinate conversion and the
// making of the level.
#include "sources/Game/Level/LevelLoader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/GameDocument.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"

namespace {

// A Night level's groups never grow this large: no monster is born there.
constexpr int kNightBirthSize = 100;

using Node = vexo::xml::parser::Node;

// Coordinates and sizes of a level file stay within this many file units:
// far beyond any level, and small enough that the field mapping stays finite.
constexpr float kCoordinateBound = 1e6f;

// A value quoted in an error text is cut after this many characters.
constexpr std::size_t kQuotedLength = 40;

std::string Quoted(const std::string& text)
{
    if (text.size() <= kQuotedLength)
        return "\"" + text + "\"";
    return "\"" + text.substr(0, kQuotedLength) + "...\"";
}

// The name of a value in error texts: the property or child name, and the
// item it belongs to when the element is an item.
std::string Label(const Node& element, const std::string& name)
{
    if (element.GetName() != "Item")
        return name;
    return name + " of item " + Quoted(element.GetAttribute("Name"));
}

[[noreturn]] void BadNumber(const char* what, const std::string& label, const std::string& text)
{
    throw vexo::Gluck("ValueReader::ReadNumber", std::string(what) + " in " + label + ": " + Quoted(text));
}

// The text without the white space XML formatting leaves around it.
std::string_view Trimmed(const std::string& text)
{
    const char* const space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    return std::string_view(text).substr(first, text.find_last_not_of(space) + 1 - first);
}

// The whole text (white space around it aside) as a number with an optional
// sign; anything after the number refuses it.
template <typename T>
std::from_chars_result ParseWhole(std::string_view text, T& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    std::from_chars_result result = std::from_chars(first, last, value);
    if (result.ec == std::errc() && result.ptr != last)
        result.ec = std::errc::invalid_argument;
    return result;
}

float ParseFloat(const std::string& text, const std::string& label)
{
    float value = 0.0f;
    const std::errc error = ParseWhole(Trimmed(text), value).ec;
    if (error == std::errc::result_out_of_range)
        BadNumber("Number out of range", label, text);
    if (error != std::errc() || !std::isfinite(value))
        BadNumber("Bad number", label, text);
    return value;
}

// A decimal integer: no fraction, no exponent, within 32 bits.
int ParseInt(const std::string& text, const std::string& label)
{
    std::int64_t value = 0;
    const std::errc error = ParseWhole(Trimmed(text), value).ec;
    if (error == std::errc::result_out_of_range || (error == std::errc() && (value < INT32_MIN || value > INT32_MAX)))
        BadNumber("Number out of range", label, text);
    if (error != std::errc())
        BadNumber("Bad number", label, text);
    return static_cast<int>(value);
}

float Bounded(float value, const std::string& label)
{
    if (!(std::fabs(value) <= kCoordinateBound)) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        BadNumber("Number out of range", label, text);
    }
    return value;
}

// The item's point child ("Position"), each coordinate within the bound.
vexo::math::Vector2<float> ReadPoint(const Node& item, const std::string& child)
{
    const vexo::math::Vector2<float> point = ValueReader::ReadPosition(item, child);
    return {Bounded(point.x, Label(item, child + " X")), Bounded(point.y, Label(item, child + " Y"))};
}

// Runs the reading; an error it raises names the file, when there is a name.
template <typename Reading>
void ReadNamed(const vexo::filesystem::String& name, Reading reading)
{
    if (name.empty()) {
        reading();
        return;
    }
    try {
        reading();
    } catch (const vexo::GluckBadResource&) {
        throw;
    } catch (const vexo::Gluck& error) {
        throw vexo::GluckBadResource(error.place, error.description, name);
    }
}

Node FindProperty(const Node& element, const std::string& name, const char* place)
{
    const Node properties = element.FindChild("CustomProperties");
    if (!properties || properties.GetName() != "CustomProperties")
        throw vexo::Gluck(place, "Unable to find CustomProperties");
    for (const Node& property : properties.GetChildren("Property"))
        if (property.GetAttribute("Name") == name)
            return property;
    return Node();
}

// The first item of the list with that Name, or none.
Node FindItem(const LevelLoader::Items& items, const std::string& name)
{
    for (const Node& item : items)
        if (item.GetAttribute("Name") == name)
            return item;
    return Node();
}

} // namespace

namespace ValueReader {

void CheckNodeForNull(const Element& element, const std::string& name)
{
    if (!element)
        throw vexo::Gluck("ValueReader::CheckNodeForNull", "Unable to find node " + name);
}

std::string ReadText(const Element& element, const std::string& child)
{
    const Element node = element.FindChild(child);
    CheckNodeForNull(node, child);
    return node.GetValue();
}

float ReadElementFloat(const Element& element, const std::string& child)
{
    return ParseFloat(ReadText(element, child), Label(element, child));
}

vexo::math::Vector2<float> ReadPosition(const Element& element, const std::string& child)
{
    const Element node = element.FindChild(child);
    CheckNodeForNull(node, child);
    return {ParseFloat(ReadText(node, "X"), Label(element, child + " X")),
            ParseFloat(ReadText(node, "Y"), Label(element, child + " Y"))};
}

// The property's value text; false when the element has no such property.
bool PropertyText(const Element& element, const std::string& name, std::string& value)
{
    const Element property = FindProperty(element, name, "ValueReader::ReadCustomProperty");
    if (!property)
        return false;
    const Element text = property.FindChild("string");
    value = text ? text.GetValue() : property.GetValue();
    return true;
}

std::string ReadCustomProperty(const Element& element, const std::string& name, const std::string& defaultValue)
{
    std::string value;
    return PropertyText(element, name, value) ? value : defaultValue;
}

bool IsCustomPropertyExist(const Element& element, const std::string& name)
{
    return static_cast<bool>(FindProperty(element, name, "ValueReader::IsCustomPropertyExist"));
}

int ReadInt(const Element& element, const std::string& name, int defaultValue)
{
    std::string text;
    return PropertyText(element, name, text) ? ParseInt(text, Label(element, name)) : defaultValue;
}

float ReadFloat(const Element& element, const std::string& name, float defaultValue)
{
    std::string text;
    return PropertyText(element, name, text) ? ParseFloat(text, Label(element, name)) : defaultValue;
}

int ReadCount(const Element& element, const std::string& name, int defaultValue)
{
    std::string text;
    if (!PropertyText(element, name, text))
        return defaultValue;
    const int value = ParseInt(text, Label(element, name));
    if (value < 0)
        BadNumber("Negative number", Label(element, name), text);
    return value;
}

LevelType ReadLevelType(const Element& element, const std::string& name, LevelType defaultValue)
{
    return ParseLevelType(ReadCustomProperty(element, name, "")).value_or(defaultValue);
}

} // namespace ValueReader

LevelLoader::LevelLoader(const vexo::filesystem::String& path) : m_info(std::make_unique<LevelInfo>())
{
    ReadNamed(path, [&] { Read(*GameDocument::Parse(path)); });
}

LevelLoader::LevelLoader(const char* bytes, int length, const vexo::filesystem::String& name)
    : m_info(std::make_unique<LevelInfo>())
{
    ReadNamed(name, [&] {
        const vexo::xml::parser::SimpleParser parser(bytes, length);
        Read(parser);
    });
}

LevelLoader::~LevelLoader() = default;

void LevelLoader::Read(const vexo::xml::parser::SimpleParser& parser)
{
    const Node root = parser.GetRoot();
    if (!root)
        throw vexo::Gluck("LevelLoader::LevelLoader", "Unable to read level file");
    const Node layers = root.FindChild("Layers");
    if (!layers || layers.GetName() != "Layers")
        throw vexo::Gluck("LevelLoader::LevelLoader", "Layers not found");
    const std::vector<Node> layerList = layers.GetChildren("Layer");
    for (const Node& layer : layerList) {
        if (layer.GetAttribute("Name") != "Boundaries")
            continue;
        const Node items = layer.FindChild("Items");
        if (!items || items.GetName() != "Items")
            throw vexo::Gluck("LevelLoader::ReadBoundaries", "Level hasn't the boundaries");
        ReadBoundaries(items.GetChildren("Item"));
    }
    for (const Node& layer : layerList) {
        const Node items = layer.FindChild("Items");
        if (!items || items.GetName() != "Items")
            continue;
        const std::string name = layer.GetAttribute("Name");
        if (name == "Shapes")
            ReadShapes(items.GetChildren("Item"));
        else if (name == "Cannons")
            ReadCannons(items.GetChildren("Item"));
        else if (name == "LandDecorations" || name == "SkyDecorations")
            ReadItem(items.GetChildren("Item"));
    }
    using namespace ValueReader;
    m_settings.maxShapeCount = ReadCount(root, "maxShapeCount", 0);
    m_settings.linearDumping = ReadInt(root, "linearDumping", 0);
    m_settings.initialDropCount = ReadCount(root, "initialDropCount", 0);
    m_settings.starCountGoal = ReadCount(root, "starCountGoal", 0);
    m_settings.gravity = static_cast<float>(ReadInt(root, "gravity", 10));
    m_settings.disableLightning = ReadInt(root, "disableLightning", 0) != 0;
    m_settings.disableAchievements = ReadInt(root, "disableAchievements", 0) != 0;
    m_settings.starTime = ReadFloat(root, "starTime", 10.0f);
    if (m_settings.starTime < 0.0f)
        throw vexo::Gluck("ValueReader::ReadNumber",
                          "Negative number in starTime: " + Quoted(ReadCustomProperty(root, "starTime", "")));
    m_settings.starScore = ReadCount(root, "starScore", 1000);
    if (IsCustomPropertyExist(root, "levelType")) {
        m_settings.levelType = ReadLevelType(root, "levelType", LevelType::Day);
        if (m_settings.levelType == LevelType::Night)
            m_settings.birthSize = kNightBirthSize;
    }
    m_info->levelType = m_settings.levelType;
    m_info->fieldRect = m_settings.fieldRect;
}

LevelLoader::Rect LevelLoader::ReadRect(const Node& item)
{
    const Vector2 position = ReadPoint(item, "Position");
    const Rect rect{position.x, position.y, Bounded(ValueReader::ReadElementFloat(item, "Width"), Label(item, "Width")),
                    Bounded(ValueReader::ReadElementFloat(item, "Height"), Label(item, "Height"))};
    return rect;
}

void LevelLoader::ReadBoundaries(const Items& items)
{
    const Node rectangle = FindItem(items, "BoundariesRectangle");
    if (!rectangle)
        throw vexo::Gluck("LevelLoader::ReadBoundaries", "Level hasn't the boundaries");
    m_boundaries = ReadRect(rectangle);
    if (!(m_boundaries.width > 0.0f))
        throw vexo::Gluck("LevelLoader::ReadBoundaries", "Boundaries width must be positive");
    const SizeManager& sizes = SizeManager::Instance();
    Rect& field = m_settings.fieldRect;
    field.width = sizes.fieldWidth;
    field.height = m_boundaries.height / m_boundaries.width * field.width;
    field.x = (sizes.cameraWidth - field.width) / 2;
    field.y = (sizes.fieldHeight - field.height) / 2;
    if (const Node gravity = FindItem(items, "GravityPoint")) {
        m_settings.gravityPoint = ConvertPoint(ReadPoint(gravity, "Position"));
        m_settings.pointGravity = ValueReader::ReadFloat(gravity, "gravity", 0.0f);
    }
}

void LevelLoader::RequireBoundaries() const
{
    // Without a boundaries rectangle there is no mapping onto the field.
    if (!(m_boundaries.width > 0.0f))
        throw vexo::Gluck("LevelLoader::ReadBoundaries", "Level hasn't the boundaries");
}

LevelLoader::Vector2 LevelLoader::ConvertPoint(const Vector2& point) const
{
    RequireBoundaries();
    const Rect& b = m_boundaries;
    const Rect& f = m_settings.fieldRect;
    const float s = b.width / f.width;
    return {(point.x - b.x) / s + f.x, (b.height - (point.y - b.y)) / s + f.y};
}

LevelLoader::Rect LevelLoader::ConvertRect(const Rect& rect) const
{
    RequireBoundaries();
    const Rect& b = m_boundaries;
    const Rect& f = m_settings.fieldRect;
    const float s = b.width / f.width;
    return {(rect.x - b.x) / s + f.x, (b.height - (rect.y + rect.height - b.y)) / s + f.y, rect.width / s,
            rect.height / s};
}

void LevelLoader::ReadShapes(const Items& items)
{
    // Counted before anything is read: the items of every Shapes layer.
    const std::size_t count = m_shapes.size() + items.size();
    if (count > kMaxShapes)
        throw vexo::Gluck("LevelLoader::ReadShapes", "Too many shapes: " + std::to_string(count) + " (at most " +
                                                         std::to_string(kMaxShapes) + ")");
    for (const Node& item : items) {
        ShapeRecord record;
        record.position = ConvertPoint(ReadPoint(item, "Position"));
        record.assetName = ValueReader::ReadText(item, "asset_name");
        ValueReader::ReadCustomProperty(item, "tag", "");
        CheckAsset(item, record.assetName);
        record.name = vexo::Atom(item.GetAttribute("Name"));
        m_shapes.push_back(std::move(record));
    }
}

void LevelLoader::CheckAsset(const Node& item, const std::string& assetName)
{
    // An unknown kind or special word makes no shape and is skipped; a name
    // the factory cannot read, or a colour without a picture, is refused
    // here rather than becoming a shape no one could see.
    const ShapeAsset asset = ReadShapeAsset(assetName);
    std::string colour;
    if (asset.kind == ShapeAsset::Kind::Unreadable)
        throw vexo::Gluck("LevelLoader::ReadShapes",
                          "Bad asset_name of item " + Quoted(item.GetAttribute("Name")) + ": " + Quoted(assetName));
    if (asset.kind == ShapeAsset::Kind::Coloured && !GetColorName(asset.number, colour))
        throw vexo::Gluck("LevelLoader::ReadShapes", "Unknown colour " + std::to_string(asset.number) +
                                                         " of item " + Quoted(item.GetAttribute("Name")) + ": " +
                                                         Quoted(assetName));
}

void LevelLoader::ReadCannons(const Items& items)
{
    if (const Node target = FindItem(items, "DefaultDestination"))
        m_defaultDestination = ConvertRect(ReadRect(target));
    for (const Node& item : items) {
        const std::string name = item.GetAttribute("Name");
        if (name.find("Cannon") == std::string::npos)
            continue;
        CannonDef cannon;
        cannon.weight = ValueReader::ReadFloat(item, "weight", 0.0f);
        if (!(cannon.weight > 0.0f))
            throw vexo::Gluck("LevelLoader::ReadCannons", "Weight is not defined for cannon " + name);
        cannon.rect = ConvertRect(ReadRect(item));
        const Node target = FindItem(items, ValueReader::ReadCustomProperty(item, "destination", ""));
        cannon.destination = target ? ConvertRect(ReadRect(target)) : m_defaultDestination;
        cannon.name = vexo::Atom(name);
        m_cannons.push_back(std::move(cannon));
    }
}

void LevelLoader::ReadItem(const Items& items)
{
    for (const Node& item : items) {
        DecorationItem decoration;
        decoration.position = ConvertPoint(ReadPoint(item, "Position"));
        if (item.FindChild("Rotation").GetName() == "Rotation")
            decoration.rotation = -ValueReader::ReadElementFloat(item, "Rotation");
        if (item.FindChild("Scale").GetName() == "Scale")
            decoration.scale = ValueReader::ReadPosition(item, "Scale");
        decoration.assetName = ValueReader::ReadText(item, "asset_name");
        m_info->decorations.push_back(std::move(decoration));
    }
}

std::unique_ptr<Level> LevelLoader::CreateLevel()
{
    std::unique_ptr<Level> level =
        m_settings.levelType == LevelType::Underwater ? std::make_unique<UnderwaterLevel>() : std::make_unique<Level>();
    level->GetDecorations().SetLevelInfo(std::move(m_info));
    m_info = std::make_unique<LevelInfo>();
    level->GetMutableSettings() = m_settings;
    for (const ShapeRecord& record : m_shapes)
        if (std::unique_ptr<Shape> shape = CreateShape(record, level->GetWorld()))
            level->AddShape(std::move(shape));
    for (const CannonDef& cannon : m_cannons)
        level->AddCannon(cannon);
    level->ApplyGravity();
    return level;
}
