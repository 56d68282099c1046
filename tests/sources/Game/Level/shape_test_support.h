#pragma once
// The stage of the shape tests: the scene service over the build's data
// package (the game's real atlases, animations and world) under files in
// memory (the design sizes: a 1024 x 768 camera over a 960-pixel-wide
// field), a physics world, the node that holds the shapes, the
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
#include "tests/support/data_package.h"
#include "tests/support/xml_test_support.h"
#include "vexo/atom.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/physics/world.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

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

class Stage {
public:
    Stage()
        : resources([this] {
              auto memory = std::make_unique<xmltest::MemoryProvider>();
              this->memory = memory.get();
              // The design sizes of the game's content (content/data/sizes.xml
              // and default.camera): radius 35, a 768-pixel-high camera.
              memory->files["data/sizes.xml"] = R"(<Sizes><GameField Width="960" Height="720"/></Sizes>)";
              memory->files["data/default.camera"] = R"(<Camera><CameraParallel Width="1024" Height="768"/></Camera>)";
              auto package = test_support::DataPackage();
              return std::unique_ptr<vexo::resource::ResourceProvider>(
                  vexo::resource::PriorityProvider::Create(std::move(memory), std::move(package)));
          }),
          root(vexo::Atom("GameField"), nullptr)
    {}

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

    vexo::lib3d::Creator scene;
    xmltest::MemoryProvider* memory = nullptr;
    vexo::resource::Manager::Creator resources;
    FakeLevel level;
    LinkRegistry links;
    physics::World world;
    vexo::lib3d::node::Node root;
    // Deleted before the world and the root.
    std::vector<std::unique_ptr<Shape>> shapes;
};

} // namespace shapetest
