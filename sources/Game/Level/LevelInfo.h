#pragma once
// What a level file says about the level's look: its field rectangle, its
// environment and the decoration items of its land and sky layers. The
// level file reader fills it; the level's decorations keep it.
#include <string>
#include <vector>

#include "sources/Game/Services/LevelKinds.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

struct DecorationItem {
    vexo::math::Vector2<float> position;    // field pixels
    vexo::math::Vector2<float> scale{1, 1}; // as written in the file
    float rotation = 0.0f;                  // the file's value negated
    std::string assetName;
};

struct LevelInfo {
    vexo::math::Rect<float> fieldRect;
    LevelType levelType = LevelType::Day;
    std::vector<DecorationItem> decorations;
};
