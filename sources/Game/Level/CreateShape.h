#pragma once
// The factory that turns a level file's item into a shape.
//
// The item's asset name is cut into fields at every "/", "-" and "\" (empty
// fields kept, no empty last field after a final separator). Field 5 is a
// decimal int32 (the colour, or a stone's frame index), field 4 the kind and
// field 6, only when there are exactly six fields, a special word:
//   special "land" Stone, "indestructible" IndestructibleShape, "rock"
//   RockShape; any other special word: no shape;
//   else by kind (exact words): "Normal" Character, "Starred" Monster,
//   "IceCubePowerup" FreezeCharacter, "SoapBubblePowerup" BubbledCharacter
//   with one bubble, "DoubleSoapBubblePowerup" with two, "LightningPowerup"
//   Bomb; any other kind: no shape.
// An asset name with fewer than five fields, or whose fifth field is not a
// decimal int32, gives no shape either, like an unknown kind. A made shape's
// body is moved to the item's position; the caller adds it to the level.
#include <memory>
#include <string>

#include "vexo/atom.h"
#include "vexo/math/vector.h"

namespace physics {
class World;
}

class Shape;

struct ShapeRecord {
    std::string assetName;
    vexo::Atom name;
    vexo::math::Vector2<float> position; // pixels
};

std::unique_ptr<Shape> CreateShape(const ShapeRecord& record, physics::World& world);

// An asset name cut into fields as the factory cuts it.
struct ShapeAsset {
    // What the factory makes of the name.
    enum class Kind {
        Unreadable, // fewer than five fields, or a fifth that is not a decimal int32
        Unknown,    // an unknown kind or special word: no shape
        Coloured,   // a candy, monster or power-up: the number is its colour
        Stone,      // the number is the stone's frame index
        Obstacle,   // an indestructible obstacle or a rock: the number is unused
    };
    Kind kind = Kind::Unreadable;
    int number = 0;       // field 5
    std::string word;     // field 4, or field 6 when there is a special word
};
ShapeAsset ReadShapeAsset(const std::string& assetName);

// The name of a shape's most derived kind ("Character", "Monster",
// "FreezeCharacter", "BubbledCharacter", "Bomb", "Stone",
// "IndestructibleShape", "RockShape"; "Shape" for any other).
const char* GetShapeClassName(const Shape& shape);
