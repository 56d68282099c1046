#pragma once
// The settings of one level: its custom properties and the field rectangle,
// filled by the level file reader and copied into the level. The heads-up
// display and every shape keep a pointer to the live level's copy.
#include "sources/Game/Services/LevelKinds.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

struct LevelSettings {
    int maxShapeCount = 0;    // spawning stops while this many shapes are in play
    int linearDumping = 0;    // read from the level file only
    int initialDropCount = 0; // read from the level file only
    int starCountGoal = 0;    // monsters to collect to win; 0: no monster goal
    float starTime = 10.0f;   // seconds for the time star
    int starScore = 1000;     // points for the score star
    bool disableLightning = false;
    bool disableAchievements = false;        // read from the level file only
    vexo::math::Vector2<float> gravityPoint; // pixels, field coordinates
    float pointGravity = 0.0f;               // 0: plain downward gravity
    LevelType levelType = LevelType::Day;
    float gravity = 10.0f;                   // strength of plain gravity
    vexo::math::Rect<float> fieldRect;       // the playing field in screen pixels
    int minGroup = 2;                        // smallest group a tap removes
    int birthSize = 5;                       // candies a group needs to give birth to a monster
};
