#pragma once
// The stage of the shape tests: the package's resources
// (tests/support/level_stage.h: the scene service over the build's data
// package, the game's real atlases, animations and world, under the design
// sizes pinned in memory, a 1024 x 768 camera over a 960-pixel-wide field),
// a physics world, the node that holds the shapes, the
// live link registry, and a stand-in level that records what shapes ask of
// it.
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/LevelContext.h"
#include "sources/Game/Level/LevelSettings.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/Obstacles.h"
#include "sources/Game/Services/SizeManager.h"
#include "tests/support/level_stage.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/physics/world.h"

namespace shapetest {

class FakeLevel : public LevelContext {
public:
    const LevelSettings& GetSettings() const override { return settings; }
    vexo::math::Rect<float> GetVisibleRect() const override { return visible; }
    float GetFieldZoom() const override { return zoom; }
    void Lose(LossReason reason) override { losses.push_back(reason); }
    void PlaySound(const vexo::Atom& name) override { sounds.push_back(name.GetName()); }
    bool IsWon() const override { return won; }
    bool IsMonstersBarEnabled() const override { return barEnabled; }
    void FlyCollectedMonster(Monster& monster) override { flown.push_back(&monster); }

    LevelSettings settings;
    vexo::math::Rect<float> visible{0, 0, 960, 640};
    float zoom = 1.0f;
    bool won = false;
    bool barEnabled = true;
    std::vector<LossReason> losses;
    std::vector<std::string> sounds;
    std::vector<Monster*> flown;
};

class FakeStatistics : public CollectStatistics {
public:
    void AddRemovedShape(Shape& shape) override { removed.push_back(&shape); }
    void AddCollectedMonster(Monster& monster) override { monsters.push_back(&monster); }

    std::vector<Shape*> removed;
    std::vector<Monster*> monsters;
};

// The package's resources with the design sizes pinned (content/data/sizes.xml
// and default.camera: radius 35, a 768-pixel-high camera).
class Stage : public leveltest::PackageResources {
public:
    Stage() : PackageResources(true), root(vexo::Atom("GameField"), nullptr) {}

    float Radius() const { return SizeManager::Instance().GetShapeRadius(); }

    // A shape made now (so it keeps the stage's level), placed and bound.
    template <class T, class... Args>
    T& Add(float x, float y, Args&&... args)
    {
        auto shape = std::make_unique<T>(world, std::forward<Args>(args)...);
        shape->SetPosition({x, y});
        shape->SetRootNode(&root);
        shape->SetLinks(&links);
        T& result = *shape;
        shapes.push_back(std::move(shape));
        return result;
    }

    FakeLevel level;
    LinkRegistry links;
    physics::World world;
    vexo::lib3d::node::Node root;
    // Deleted before the world and the root.
    std::vector<std::unique_ptr<Shape>> shapes;
};

} // namespace shapetest
