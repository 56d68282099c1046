#pragma once
// A cannon of a level: where new candies appear and where they are thrown,
// as the level file gives it (field pixels; rectangles by their lower left
// corner), and its weight in the choice between cannons.
#include "vexo/atom.h"
#include "vexo/math/rect.h"

namespace physics {
class World;
}

struct CannonDef {
    vexo::Atom name;
    float weight = 0.0f;
    vexo::math::Rect<float> rect;
    vexo::math::Rect<float> destination;
};

class Cannon {
public:
    Cannon(const CannonDef& def, physics::World& world) : m_def(def), m_world(&world) {}

    const vexo::Atom& GetName() const { return m_def.name; }
    float GetWeight() const { return m_def.weight; }
    const vexo::math::Rect<float>& GetRect() const { return m_def.rect; }
    const vexo::math::Rect<float>& GetDestination() const { return m_def.destination; }
    physics::World& GetWorld() const { return *m_world; }

private:
    CannonDef m_def;
    physics::World* m_world;
};
