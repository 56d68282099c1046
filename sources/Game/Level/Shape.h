#pragma once
// A shape: one circular thing in the playing field, a physics circle bound to
// one sprite that follows the body. The level holds its shapes in a list and
// calls their operations; the class decides the look, how the body moves,
// whom the shape may link with, how it dies and what its death triggers.
//
// Type codes (GetType): 0 candy (Character, FreezeCharacter,
// BubbledCharacter), 1 monster, 2 stone, 3 indestructible obstacle, 4 rock,
// 5 lightning power-up (Bomb). Monsters and power-ups count as candies too
// (IsType (0)).
//
// Sprites: SetRootNode makes the shape's sprite under the root (the node that
// holds the level's shapes) and binds it to the body. The shape holds its
// sprites weakly: it deletes one in its destructor only while it still
// exists and was not handed away (DetachSprite) or released to its dying
// animation (Die), so a sprite its parent already deleted is never deleted
// twice.
//
// Danger: a shape is in danger when it is not young (kYouthSeconds after
// its construction, Shape.cpp) and its centre lies on or outside the rectangle that the
// live level's field camera shows (LevelContext::GetVisibleRect); more than
// the lethal time in danger kills it (MortalObject).
//
// Main thread only; shapes are created, stepped and deleted by the level.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Level/MortalObject.h"
#include "vexo/atom.h"
#include "vexo/color.h"
#include "vexo/physics/node.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Node;
class Sprite;
} // namespace vexo::lib3d::node

struct LevelSettings;
class LinkRegistry;
class ShakeAnimation;

// Type codes of shapes.
enum ShapeType : int {
    kShapeCandy = 0,
    kShapeMonster = 1,
    kShapeStone = 2,
    kShapeIndestructible = 3,
    kShapeRock = 4,
    kShapeBomb = 5,
};

// Writes the colour's name ("red", "yellow", "blue", "purple", "orange" for
// 0 to 4) into text; false (text untouched) for any other index.
bool GetColorName(int color, std::string& text);
// The link colour of a candy of that colour index (white for an index
// without a name).
vexo::Color GetCandyLinkColor(int color);

class Shape : public physics::Circle, public MortalObject {
public:
    using SceneNode = vexo::lib3d::node::Node;
    using Sprite = vexo::lib3d::node::Sprite;

    // The body: a circle of the design shape radius, centre (0, 0), friction
    // kShapeFriction (Shape.cpp), density 1, restitution 0, static, gravity scale 1, its rotation
    // fixed, its user data this shape. Keeps the live level's settings.
    Shape(physics::World& world, const vexo::Atom& name);
    // Deletes the shake and the sprite while still held; the body leaves the
    // world; last the destroyed signal is emitted.
    ~Shape() override;

    // ---- Physics node hooks ----
    // Makes the shape's sprites under the root (see each class); answers
    // whether the shape bound its sprite itself.
    bool OnRootNode(SceneNode* root) override;
    // Skipped while a shake places the sprite.
    void SyncSceneNode() override;
    // The shake, the danger timer, then the age.
    void PreStep(float dt) override;

    // ---- Shape operations ----
    virtual void RefreshGroup();
    virtual bool CanLink(const Shape& other) const;
    virtual int GetType() const = 0;
    virtual bool IsType(int type) const;
    virtual int GetGroupSize() const;
    virtual vexo::Color GetLinkColor() const = 0;
    // A shake of kShakeSeconds fading linearly from kShakeAmplitude pixels
    // (Shape.cpp); nothing while a shake runs or without a sprite.
    virtual void Shake();
    // Load "data/shapes/start_shape.anim" / "data/shapes/finish_shape.anim"
    // into the sprite's animations.
    virtual void PlayStart();
    virtual void PlayFinish();

    // ---- Mortal object ----
    // Starts an endless shake of kShakeAmplitude pixels (true; only without one and with a
    // sprite) or deletes the shake (false).
    void SetDanger(bool danger) override;
    // The field test (see above).
    bool IsInDanger() const override;
    // Breaks every link of the shape.
    void OnKilled() override;
    // The dying animation: the shake goes, the body is unbound and the
    // sprite released; it flies into the rebirth target ("data/monsters/
    // reborn.anim" with the link "Target") or plays "data/monsters/
    // dying.anim".
    void Die() override;

    // ---- Queries and actions ----
    // Links the two shapes in this shape's link registry (nothing without
    // one), then refreshes this shape's group.
    void LinkTo(Shape& other);
    // This shape's same-colour group: CollectLinked (true).
    std::vector<Shape*> GetGroup();
    // The shape itself, then depth first along its registry's neighbour
    // lists in link order, taking each neighbour that counts as a candy, is
    // not in the result yet and (with sameColorOnly) has the colour of the
    // shape being expanded; each taken shape is expanded before the next
    // neighbour.
    std::vector<Shape*> CollectLinked(bool sameColorOnly);
    // GetType is 0 or 5.
    bool IsCandyOrBomb() const;
    // The sprite's Position and Z; zeros without a sprite.
    void GetSpritePosition(float& x, float& y, float& z) const;
    // Deletes the shake, unbinds the sprite and hands it to the caller (who
    // owns it from then on), or null.
    Sprite* DetachSprite();
    void SetRebirthTarget(SceneNode* node);
    // The registry of the shape's links: its level's, handed over when the
    // level takes the shape (Level::AddShape); a power-up made of a candy
    // takes the candy's. Null until then: the shape has no neighbours and
    // links nothing.
    void SetLinks(LinkRegistry* links) { m_links = links; }
    LinkRegistry* GetLinks() const { return m_links; }

    const vexo::Atom& GetShapeName() const { return m_name; }
    Sprite* GetSprite() const;
    ShakeAnimation* GetShake() const { return m_shake.get(); }
    float GetAge() const { return m_age; }
    bool IsYoung() const { return m_young; }
    // The colour index of a candy, monster or power-up; -1 for the others.
    int GetColor() const { return m_color; }
    // The settings in force: the live level's when there was one at
    // construction, else the defaults.
    const LevelSettings& GetLevelSettings() const;

protected:
    // A new sprite named by the shape under the root at the body's position,
    // texture filtering on, held as the shape's sprite.
    Sprite* MakeSprite(SceneNode* root);
    // A second sprite of the same name under the root (an overlay), frame of
    // "data/shapes/shapes.atlas", at the shape sprite's position.
    Sprite* MakeOverlay(SceneNode* root, const char* frame, float z);
    void StartShake(float amplitude, bool endless, float duration, bool linear);
    void DeleteShake();
    // The dying animation of the released sprite (see Die).
    void ReleaseSprite(bool animate);
    // A candy, monster or power-up keeps its colour index here (Character).
    void SetColorIndex(int color) { m_color = color; }

private:
    vexo::Atom m_name;
    LinkRegistry* m_links = nullptr;
    std::unique_ptr<ShakeAnimation> m_shake;
    float m_age = 0.0f; // seconds
    bool m_young = true;
    vexo::WowPtr<SceneNode> m_rebirthTarget;
    vexo::WowPtr<Sprite> m_sprite;
    const LevelSettings* m_levelSettings = nullptr;
    int m_color = -1;
    // The walk of CollectLinked that last took this shape, and the group
    // refresh (RefreshGroups) that last covered it: marks in place of sets.
    std::uint64_t m_walkMark = 0;
    std::uint64_t m_refreshMark = 0;

    friend void RefreshGroups(const std::vector<Shape*>& shapes);
};
