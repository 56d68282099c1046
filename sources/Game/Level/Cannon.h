#pragma once
// A cannon of a level: where new candies appear and where they are thrown,
// as the level file gives it (field pixels; rectangles by their lower left
// corner), and its weight in the choice between cannons.
#include <memory>

#include "vexo/atom.h"
#include "vexo/math/rect.h"

namespace physics {
class World;
}
namespace vexo::lib3d::node {
class Node;
}

class Character;

struct CannonDef {
    vexo::Atom name;
    float weight = 0.0f;
    vexo::math::Rect<float> rect;
    vexo::math::Rect<float> destination;
};

class Cannon {
public:
    // The share of the field's design width a new candy flies a second.
    static constexpr float kSpeedPerFieldWidth = 0.83f;
    // Cannons throw the first colours only (orange, the last, never comes
    // out).
    static constexpr int kCannonColours = 4;

    Cannon(const CannonDef& def, physics::World& world) : m_def(def), m_world(&world) {}

    const vexo::Atom& GetName() const { return m_def.name; }
    float GetWeight() const { return m_def.weight; }
    const vexo::math::Rect<float>& GetRect() const { return m_def.rect; }
    const vexo::math::Rect<float>& GetDestination() const { return m_def.destination; }
    physics::World& GetWorld() const { return *m_world; }

    // A plain candy thrown from a random point of the rect toward a random
    // point of the destination at kSpeedPerFieldWidth x the field's design
    // width pixels a second, its sprite made under the parent. Draws exactly
    // six values of vexo::Rand, in this order: start y, start x, target y,
    // target x, one unused, the colour (mod kCannonColours: red, yellow,
    // blue, purple; never orange).
    // A target equal to the start leaves the candy at rest.
    std::unique_ptr<Character> CreateShape(vexo::lib3d::node::Node* parent) const;

private:
    CannonDef m_def;
    physics::World* m_world;
};
