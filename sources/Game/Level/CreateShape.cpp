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
    // std::from_chars accepts a minus but no plus, so the plus is skipped by hand. A digit must
    // follow, or "+-5" would be read as -5.
    if (first != last && *first == '+') {
        ++first;
        if (first == last || *first < '0' || *first > '9')
            return false;
    }
    const auto [end, error] = std::from_chars(first, last, out);
    // For "12x" the result is false although out already holds 12, so callers must go by the
    // result and not by out.
    return error == std::errc() && end == last;
}

} // namespace

// Counting from 0, field 4 is the number, field 3 the kind and field 5 an optional word that
// overrides the kind: "a/b/c/Normal/2" is a coloured shape with number 2, "a/b/c/d/3/land" a stone
// with number 3. With too few fields or a bad number the kind keeps its initial value.
ShapeAsset ReadShapeAsset(const std::string& assetName)
{
    ShapeAsset asset;
    std::vector<std::string> fields;
    vexo::SplitAnyOf(fields, assetName, "/-\\", true);
    if (fields.size() < 5 || !ReadInt32(fields[4], asset.number))
        return asset;
    // Only exactly six fields let the last one decide; with seven or more, field 3 does.
    if (fields.size() == 6 && !fields[5].empty()) {
        asset.word = fields[5];
        if (asset.word == "land")
            asset.kind = ShapeAsset::Kind::Stone;
        else if (asset.word == "indestructible" || asset.word == "rock")
            asset.kind = ShapeAsset::Kind::Obstacle;
        else
            asset.kind = ShapeAsset::Kind::Unknown;
        return asset;
    }
    asset.word = fields[3];
    // Keep this list in step with the chain in CreateShape: a word added only here would come out
    // as a Bomb, since the final else there takes whatever is left.
    static const char* const kColoured[] = {"Normal",           "Starred",           "IceCubePowerup",
                                            "SoapBubblePowerup", "DoubleSoapBubblePowerup", "LightningPowerup"};
    asset.kind = ShapeAsset::Kind::Unknown;
    for (const char* kind : kColoured)
        if (asset.word == kind)
            asset.kind = ShapeAsset::Kind::Coloured;
    return asset;
}

// Returns null for an asset it cannot read or does not know, so callers must check. The shape
// comes back placed but without a root node, which the caller has to set.
std::unique_ptr<Shape> CreateShape(const ShapeRecord& record, physics::World& world)
{
    const ShapeAsset asset = ReadShapeAsset(record.assetName);
    const int number = asset.number;
    const std::string& word = asset.word;
    std::unique_ptr<Shape> shape;
    switch (asset.kind) {
    case ShapeAsset::Kind::Unreadable:
    case ShapeAsset::Kind::Unknown:
        return nullptr;
    case ShapeAsset::Kind::Stone:
        shape = std::make_unique<Stone>(world, number, record.name);
        break;
    case ShapeAsset::Kind::Obstacle:
        if (word == "indestructible")
            shape = std::make_unique<IndestructibleShape>(world, record.name);
        else
            shape = std::make_unique<RockShape>(world, record.name);
        break;
    case ShapeAsset::Kind::Coloured:
        if (word == "Normal")
            shape = std::make_unique<Character>(world, number, record.name);
        else if (word == "Starred")
            shape = std::make_unique<Monster>(world, number, record.name);
        else if (word == "IceCubePowerup")
            shape = std::make_unique<FreezeCharacter>(world, number, record.name);
        else if (word == "SoapBubblePowerup")
            shape = std::make_unique<BubbledCharacter>(world, number, record.name, 1.0f);
        else if (word == "DoubleSoapBubblePowerup")
            shape = std::make_unique<BubbledCharacter>(world, number, record.name, 2.0f);
        else
            shape = std::make_unique<Bomb>(world, number, record.name);
        break;
    }
    shape->SetPosition(record.position);
    return shape;
}

const char* GetShapeClassName(const Shape& shape)
{
    // The classes derived from Character are tested before it, because a cast to Character
    // succeeds for them too and would hide their names. The results are string literals, so the
    // pointers stay valid.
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
