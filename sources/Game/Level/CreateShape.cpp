// The factory of shapes from level file items.
#include "sources/Game/Level/CreateShape.h"

#include <charconv>
#include <vector>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/Obstacles.h"
#include "vexo/split.h"

namespace {

// The whole text as a decimal int32 with an optional sign; false for
// anything else (blanks, fractions, trailing text, overflow).
bool ReadInt32(const std::string& text, int& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first == last || *first < '0' || *first > '9')
            return false;
    }
    const auto [end, error] = std::from_chars(first, last, out);
    return error == std::errc() && end == last;
}

} // namespace

std::unique_ptr<Shape> CreateShape(const ShapeRecord& record, physics::World& world)
{
    std::vector<std::string> fields;
    vexo::SplitAnyOf(fields, record.assetName, "/-\\", true);
    int number = 0;
    if (fields.size() < 5 || !ReadInt32(fields[4], number))
        return nullptr;
    const std::string& kind = fields[3];
    const std::string special = fields.size() == 6 ? fields[5] : std::string();

    std::unique_ptr<Shape> shape;
    if (!special.empty()) {
        if (special == "land")
            shape = std::make_unique<Stone>(world, number, record.name);
        else if (special == "indestructible")
            shape = std::make_unique<IndestructibleShape>(world, record.name);
        else if (special == "rock")
            shape = std::make_unique<RockShape>(world, record.name);
    } else if (kind == "Normal") {
        shape = std::make_unique<Character>(world, number, record.name);
    } else if (kind == "Starred") {
        shape = std::make_unique<Monster>(world, number, record.name);
    } else if (kind == "IceCubePowerup") {
        shape = std::make_unique<FreezeCharacter>(world, number, record.name);
    } else if (kind == "SoapBubblePowerup") {
        shape = std::make_unique<BubbledCharacter>(world, number, record.name, 1.0f);
    } else if (kind == "DoubleSoapBubblePowerup") {
        shape = std::make_unique<BubbledCharacter>(world, number, record.name, 2.0f);
    } else if (kind == "LightningPowerup") {
        shape = std::make_unique<Bomb>(world, number, record.name);
    }
    if (shape)
        shape->SetPosition(record.position);
    return shape;
}

const char* GetShapeClassName(const Shape& shape)
{
    if (dynamic_cast<const Monster*>(&shape))
        return "Monster";
    if (dynamic_cast<const FreezeCharacter*>(&shape))
        return "FreezeCharacter";
    if (dynamic_cast<const BubbledCharacter*>(&shape))
        return "BubbledCharacter";
    if (dynamic_cast<const Bomb*>(&shape))
        return "Bomb";
    if (dynamic_cast<const Character*>(&shape))
        return "Character";
    if (dynamic_cast<const Stone*>(&shape))
        return "Stone";
    if (dynamic_cast<const IndestructibleShape*>(&shape))
        return "IndestructibleShape";
    if (dynamic_cast<const RockShape*>(&shape))
        return "RockShape";
    return "Shape";
}
