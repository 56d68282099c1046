// The level file reader: values, layers, coordinate conversion and the
// making of the level.
#include "sources/Game/Level/LevelLoader.h"

#include <cmath>

#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"

namespace {

// A Night level's groups never grow this large: no monster is born there.
constexpr int kNightBirthSize = 100;

using Node = vexo::xml::parser::Node;

// Coordinates and sizes of a level file stay within this many file units:
// far beyond any level, and small enough that the field mapping stays finite.
constexpr float kCoordinateBound = 1e6f;

float ParseFloat(const std::string& text, const std::string& name)
{
    float value = 0.0f;
    if (!vexo::converter::ParseFloat(text, value) || !std::isfinite(value))
        throw vexo::Gluck("ValueReader::ReadNumber", "Bad number in " + name);
    return value;
}

int ParseInt(const std::string& text, const std::string& name)
{
    int value = 0;
    if (!vexo::converter::ParseInt(text, value))
        throw vexo::Gluck("ValueReader::ReadNumber", "Bad number in " + name);
    return value;
}

float Bounded(float value, const std::string& name)
{
    if (!(std::fabs(value) <= kCoordinateBound))
        throw vexo::Gluck("ValueReader::ReadNumber", "Number out of range in " + name);
    return value;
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
    return ParseFloat(ReadText(element, child), child);
}

vexo::math::Vector2<float> ReadPosition(const Element& element, const std::string& child)
{
    const Element node = element.FindChild(child);
    CheckNodeForNull(node, child);
    return {ReadElementFloat(node, "X"), ReadElementFloat(node, "Y")};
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
    return PropertyText(element, name, text) ? ParseInt(text, name) : defaultValue;
}

float ReadFloat(const Element& element, const std::string& name, float defaultValue)
{
    std::string text;
    return PropertyText(element, name, text) ? ParseFloat(text, name) : defaultValue;
}

LevelType ReadLevelType(const Element& element, const std::string& name, LevelType defaultValue)
{
    return ParseLevelType(ReadCustomProperty(element, name, "")).value_or(defaultValue);
}

} // namespace ValueReader

LevelLoader::LevelLoader(const vexo::filesystem::String& path) : m_info(std::make_unique<LevelInfo>())
{
    const vexo::xml::parser::SimpleParser parser(path);
    Read(parser);
}

LevelLoader::LevelLoader(const char* bytes, int length) : m_info(std::make_unique<LevelInfo>())
{
    const vexo::xml::parser::SimpleParser parser(bytes, length);
    Read(parser);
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
    m_settings.maxShapeCount = ReadInt(root, "maxShapeCount", 0);
    m_settings.linearDumping = ReadInt(root, "linearDumping", 0);
    m_settings.initialDropCount = ReadInt(root, "initialDropCount", 0);
    m_settings.starCountGoal = ReadInt(root, "starCountGoal", 0);
    m_settings.gravity = static_cast<float>(ReadInt(root, "gravity", 10));
    m_settings.disableLightning = ReadInt(root, "disableLightning", 0) != 0;
    m_settings.disableAchievements = ReadInt(root, "disableAchievements", 0) != 0;
    m_settings.starTime = ReadFloat(root, "starTime", 10.0f);
    m_settings.starScore = ReadInt(root, "starScore", 1000);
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
    const Vector2 position = ValueReader::ReadPosition(item, "Position");
    const Rect rect{Bounded(position.x, "Position"), Bounded(position.y, "Position"),
                    Bounded(ValueReader::ReadElementFloat(item, "Width"), "Width"),
                    Bounded(ValueReader::ReadElementFloat(item, "Height"), "Height")};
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
        const Vector2 point = ValueReader::ReadPosition(gravity, "Position");
        m_settings.gravityPoint = ConvertPoint({Bounded(point.x, "Position"), Bounded(point.y, "Position")});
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
    for (const Node& item : items) {
        const Vector2 point = ValueReader::ReadPosition(item, "Position");
        ShapeRecord record;
        record.position = ConvertPoint({Bounded(point.x, "Position"), Bounded(point.y, "Position")});
        record.assetName = ValueReader::ReadText(item, "asset_name");
        ValueReader::ReadCustomProperty(item, "tag", "");
        record.name = vexo::Atom(item.GetAttribute("Name"));
        m_shapes.push_back(std::move(record));
    }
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
        const Vector2 point = ValueReader::ReadPosition(item, "Position");
        decoration.position = ConvertPoint({Bounded(point.x, "Position"), Bounded(point.y, "Position")});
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
