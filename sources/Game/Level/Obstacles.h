#pragma once
// The obstacles: shapes without a colour that never join a group.
//
//   Stone                frame "stone<frameIndex>" of "data/monsters/
//                        normal.atlas", no texture filtering, placed on whole
//                        pixels; static; never links another stone; never in
//                        danger and never dies of anything (Kill only marks
//                        it dead)
//   IndestructibleShape  frame "indestructible" of "data/shapes/shapes.atlas";
//                        dynamic, mass 0.1; never in danger, never dies
//   RockShape            frame "gray" of "data/shapes/shapes.atlas"; dynamic,
//                        mass 0.1; dies out of the field like a candy
// All at Z 10.
#include "sources/Game/Level/Shape.h"

class Stone : public Shape {
public:
    Stone(physics::World& world, int frameIndex, const vexo::Atom& name);

    bool OnRootNode(SceneNode* root) override;
    // The sprite stays on the whole pixels it was placed on.
    void SyncSceneNode() override;
    // Nothing: a stone neither shakes nor ages.
    void PreStep(float dt) override;
    bool CanLink(const Shape& other) const override;
    int GetType() const override;
    // Dark for a frame index above 10, else light.
    vexo::Color GetLinkColor() const override;
    void SetDanger(bool danger) override;
    bool IsInDanger() const override;
    void OnKilled() override;
    void Die() override;

    int GetFrameIndex() const { return m_frameIndex; }

private:
    int m_frameIndex;
};

class IndestructibleShape : public Shape {
public:
    IndestructibleShape(physics::World& world, const vexo::Atom& name);

    bool OnRootNode(SceneNode* root) override;
    int GetType() const override;
    vexo::Color GetLinkColor() const override;
    void SetDanger(bool danger) override;
    bool IsInDanger() const override;
    void OnKilled() override;
    void Die() override;
};

class RockShape : public Shape {
public:
    RockShape(physics::World& world, const vexo::Atom& name);

    bool OnRootNode(SceneNode* root) override;
    int GetType() const override;
    vexo::Color GetLinkColor() const override;
};
