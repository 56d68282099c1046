#pragma once
// Candies, monsters and power-ups: the shapes with a colour (0 red,
// 1 yellow, 2 blue, 3 purple, 4 orange) that form same-colour groups.
//
//   Character         a plain candy: "data/monsters/normal.atlas", frame
//                     "_normal_<colour>_000", Z 10, "data/monsters/
//                     normal_<colour>.anim"; dynamic, mass 0.1
//   Monster           "data/monsters/monster_<colour>.atlas" frame 0, Z 9.5,
//                     "data/monsters/monster.anim" then "data/monsters/
//                     monster_born.anim"; dynamic, mass 0.1
//   FreezeCharacter   a candy in an ice cube (frame "ice_cube" of
//                     "data/shapes/shapes.atlas", Z 9.8, not following the
//                     body); static; never links another frozen candy
//   BubbledCharacter  a candy in one or two soap bubbles (frame "bubble" or
//                     "double_bubble", Z 9.5, following the candy); gravity
//                     scale -1 or -2, so it rises
//   Bomb              a lightning power-up: a candy with a child sprite
//                     "Bomb" (frame 0 of "data/shapes/shapes.atlas", Z -0.5,
//                     "data/shapes/bomb.anim") and an endless 5-pixel shake
//
// An unnamed colour leaves the shape with an empty sprite that does not
// follow its body. Every sprite is named by the shape's name; the last step
// of making them is SetRemovable (false).
#include <set>

#include "sources/Game/Level/Shape.h"

class CollectStatistics;
class Level;
class LevelStatistics;

class Character : public Shape {
public:
    Character(physics::World& world, int color, const vexo::Atom& name);
    ~Character() override;

    bool OnRootNode(SceneNode* root) override;

    // Sets the group size of this shape and of every member of its group to
    // the group's size, and lets each play its "Default" animation exactly
    // when that size reaches the level's minimum group.
    void RefreshGroup() override;
    int GetType() const override;
    int GetGroupSize() const override;
    vexo::Color GetLinkColor() const override;

    virtual bool CanBecomeBomb() const;
    // Starts (true) or stops (false) the sprite's animation "Default",
    // without restarting it; nothing without a sprite.
    virtual void SetRemovable(bool removable);
    // The level removes the candy's group: recorded as removed, then killed.
    virtual void Collect(CollectStatistics& statistics);
    virtual bool IsFrozen() const;
    virtual bool IsBubbled() const;

    int GetColorIndex() const { return GetColor(); }
    void SetGroupSize(int size) { m_groupSize = size; }

protected:
    // The candy sprite of the tables above, bound to the body; false (and an
    // empty, unbound sprite) for an unnamed colour. Does not end with
    // SetRemovable.
    bool MakeCandySprite(SceneNode* root, const std::string& atlas, const vexo::Atom& frame, int frameIndex, float z,
                         const std::vector<std::string>& animations);
    bool MakeNormalSprite(SceneNode* root);

private:
    int m_groupSize = 0;
};

class Monster : public Character {
public:
    Monster(physics::World& world, int color, const vexo::Atom& name);

    bool OnRootNode(SceneNode* root) override;
    int GetType() const override;
    bool IsType(int type) const override;
    void SetRemovable(bool removable) override;
    // Once only. When the level's monster goal is reached or the level has
    // none, the monster is recorded and killed as collected (so its death
    // plays no sound and loses no level); otherwise it is recorded, flies to
    // the monsters bar, is marked collected and killed.
    void Collect(CollectStatistics& statistics) override;
    // Unless collected: "MonsterDied" and, on a Night level, the loss with
    // reason 1. Then every link breaks.
    void OnKilled() override;
    // The dying animation, unless the monster flew to the monsters bar (its
    // sprite belongs to the bar then).
    void Die() override;

    bool IsCollected() const { return m_collected; }
    bool HasFlown() const { return m_flown; }

private:
    bool m_collected = false;
    bool m_flown = false;
};

class FreezeCharacter : public Character {
public:
    FreezeCharacter(physics::World& world, int color, const vexo::Atom& name);
    ~FreezeCharacter() override;

    bool OnRootNode(SceneNode* root) override;
    bool CanLink(const Shape& other) const override;
    void PlayStart() override;
    void PlayFinish() override;
    bool CanBecomeBomb() const override;
    bool IsFrozen() const override;
    // Never in danger (the body is static).
    bool IsInDanger() const override;
    // Breaks every link, spawns "fx_game_ice_cut" (scale 0.5) at the ice
    // cube and deletes the ice cube.
    void OnKilled() override;

    SceneNode* GetIceSprite() const { return m_iceSprite.get(); }

private:
    vexo::WowPtr<SceneNode> m_iceSprite;
};

class BubbledCharacter : public Character {
public:
    // bubbleCount 1.0 or 2.0.
    BubbledCharacter(physics::World& world, int color, const vexo::Atom& name, float bubbleCount);
    ~BubbledCharacter() override;

    bool OnRootNode(SceneNode* root) override;
    // The shape's step, then the bubble follows the candy sprite.
    void PreStep(float dt) override;
    void PlayStart() override;
    void PlayFinish() override;
    bool IsBubbled() const override;
    // Breaks every link and bursts the bubble ("data/shapes/
    // bubble_death.anim"); the bubble is left to that animation.
    void OnKilled() override;

    float GetBubbleCount() const { return m_bubbleCount; }
    SceneNode* GetBubbleSprite() const { return m_bubbleSprite.get(); }

private:
    vexo::WowPtr<SceneNode> m_bubbleSprite;
    float m_bubbleCount;
};

class Bomb : public Character {
public:
    Bomb(physics::World& world, int color, const vexo::Atom& name);
    // Turns a candy in play into a power-up of its colour: placed at the
    // candy, with the candy's links, the candy killed, the group refreshed.
    // The caller adds the bomb to the level and binds it; its sprite takes
    // the name.
    explicit Bomb(Character& candy, const vexo::Atom& name = vexo::Atom());

    bool OnRootNode(SceneNode* root) override;
    int GetType() const override;
    bool IsType(int type) const override;
    bool CanBecomeBomb() const override;
    // Nothing: the power-up shakes all the time and is never in danger's
    // shake.
    void Shake() override;
    void SetDanger(bool danger) override;

    // The tapped group held this power-up first: its hits are collected
    // and the level plays the lightning over them (sources/Game/Level/Lightning.h).
    void Explode(Level& level, LevelStatistics& statistics);
    // Marks the power-up exploded, counts the strike and adds to hits what
    // it reaches: its own group, every candy group linked to it whole, the
    // linked rocks that still live; then the hits of every power-up not yet
    // exploded among the groups taken.
    void CollectHits(LevelStatistics& statistics, std::set<Shape*>& hits);

    bool IsExploded() const { return m_exploded; }
    void SetExploded(bool exploded) { m_exploded = exploded; }

private:
    bool m_exploded = false;
};
