#pragma once
// What shapes and the particle spawner need of the live level, as an
// interface the level implements: its settings, the rectangle its field
// camera shows, the field zoom, the loss trigger, the sounds, and the
// heads-up display's monster goal and the flight of a collected monster.
//
// One level lives at a time. Constructing a context makes it the live one
// (replacing any earlier); its destructor clears the entry while it is still
// itself, so nothing reaches a destroyed level. Without a live context shapes
// use default settings, are never in danger and trigger nothing.
//
// Main thread only.
#include "sources/Game/Services/LevelKinds.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo {
class Atom;
}

struct LevelSettings;
class Monster;
class Shape;

class LevelContext {
public:
    LevelContext();
    virtual ~LevelContext();
    LevelContext(const LevelContext&) = delete;
    LevelContext& operator=(const LevelContext&) = delete;

    // The live level, or null.
    static LevelContext* Get();

    // The level's own settings record, alive as long as the level.
    virtual const LevelSettings& GetSettings() const = 0;
    // The rectangle the field camera shows, in field pixels (see
    // VisibleFieldRect).
    virtual vexo::math::Rect<float> GetVisibleRect() const = 0;
    // The field camera's zoom (1 at start; larger shows more).
    virtual float GetFieldZoom() const = 0;
    // Ends the level as lost for the reason given; nothing once the level
    // has ended.
    virtual void Lose(LossReason reason) = 0;
    // Plays a sound of the game's sound list by name.
    virtual void PlaySound(const vexo::Atom& name) = 0;
    // The heads-up display: the level's monster goal is reached; the level
    // has a monster goal at all; a collected monster flies to the monsters
    // bar (which may take its sprite with Shape::DetachSprite).
    virtual bool IsWon() const = 0;
    virtual bool IsMonstersBarEnabled() const = 0;
    virtual void FlyCollectedMonster(Monster& monster) = 0;
};

// The rectangle an orthographic field camera shows: centred on the camera's
// position, zoom times the design camera size (the camera's Scale is
// (zoom, zoom)).
vexo::math::Rect<float> VisibleFieldRect(const vexo::math::Vector2<float>& position, float zoom,
                                         const vexo::math::Vector2<float>& cameraSize);

// What a removed group's members are recorded in (the level's action
// statistics implement it).
class CollectStatistics {
public:
    virtual ~CollectStatistics() = default;
    virtual void AddRemovedShape(Shape& shape) = 0;
    virtual void AddCollectedMonster(Monster& monster) = 0;
};
