#pragma once
// The record of one finished player action (one tap, or one lightning
// strike) and of every shape it removed, in removal order. The level's
// statistics keep the current record and the history; the tutorials and the
// sound manager read the current one after an action.
#include <cstdint>
#include <vector>

#include "vexo/math/vector.h"

// One removed shape. Colour, frozen and bubbled are filled only for
// candy-kind shapes (candies, monsters, lightning power-ups); other shapes
// give -1, false, false.
struct RemovedShapeRecord {
    std::int32_t type = 0;               // the shape's type code
    std::int32_t colour = -1;            // its colour, -1 for others
    vexo::math::Vector2<float> position; // physics position in pixels at removal
    bool frozen = false;
    bool bubbled = false;
};

struct ActionRecord {
    std::int32_t monstersCollected = 0;
    std::int32_t monstersBorn = 0;
    std::int32_t powerUpCount = 0;         // no gameplay step raises it yet
    std::int32_t strikes = 0;              // lightning power-ups set off
    vexo::math::Vector2<float> touchPoint; // physics position of the tapped shape
    std::vector<RemovedShapeRecord> removed;
};
