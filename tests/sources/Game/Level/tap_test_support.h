#pragma once
// Scripted fields for the tap and lightning tests: a level without gravity,
// attached to the stage while empty (so the field camera maps screen points
// to field points one to one) and started, into which shapes are put at
// given field points, 100 pixels or more apart (beyond the link length, so
// the link pass adds nothing), and linked by hand.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/src/input/touch_event.h"
#include "level_test_support.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/CreateShape.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/Obstacles.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/physics/world.h"
#include "vexo/random.h"

namespace taptest {

using Vector2 = vexo::math::Vector2<float>;

// Asset names of the level files' shapes.
inline std::string CandyAsset(int colour)
{
    return "level/items/candy/Normal/" + std::to_string(colour);
}
inline std::string MonsterAsset(int colour)
{
    return "level/items/candy/Starred/" + std::to_string(colour);
}
inline std::string BombAsset(int colour)
{
    return "level/items/candy/LightningPowerup/" + std::to_string(colour);
}
inline std::string FrozenAsset(int colour)
{
    return "level/items/candy/IceCubePowerup/" + std::to_string(colour);
}
const char* const kRockAsset = "level/items/obstacle/Gray/0/rock";
const char* const kStoneAsset = "level/items/obstacle/Land/3/land";
const char* const kIndestructibleAsset = "level/items/obstacle/Box/0/indestructible";

class Field {
public:
    // The level file's custom properties (leveltest::Prop); gravity is 0.
    explicit Field(const std::string& properties = "", unsigned seed = 1)
    {
        vexo::SeedRand(seed);
        const std::string text =
            leveltest::LevelFile(leveltest::Boundaries(), leveltest::Prop("gravity", "0") + properties);
        level = leveltest::PlaceLevel(text, stage.site, &stage.screen);
        leveltest::StartLevel(*level, stage.site);
    }
    ~Field()
    {
        level.reset();
        vexo::animation::AnimationManager::Instance().Clear();
    }

    // A shape of the asset at the field point, bound under the field root
    // and appended to the level's shapes.
    Shape& Put(const std::string& asset, float x, float y)
    {
        std::unique_ptr<Shape> shape =
            CreateShape({asset, vexo::Atom("s" + std::to_string(m_count++)), {x, y}}, level->GetWorld());
        shape->SetRootNode(level->GetField()->GetRoot());
        Shape& put = *shape;
        level->AddShape(std::move(shape));
        return put;
    }
    // count candies of the colour on a row from (x, y), 100 pixels apart,
    // each linked to the one before.
    std::vector<Shape*> Row(int count, int colour, float x, float y)
    {
        std::vector<Shape*> row;
        for (int i = 0; i < count; ++i) {
            row.push_back(&Put(CandyAsset(colour), x + 100.0f * static_cast<float>(i), y));
            if (i > 0)
                Link(*row[i - 1], *row[i]);
        }
        return row;
    }
    void Link(Shape& a, Shape& b) { a.LinkTo(b); }

    // A tap at the field point, through the display layer.
    void TapAt(const Vector2& point)
    {
        game::input::TouchEvent touch;
        touch.position = level->GetField()->FieldToScreen(point);
        touch.localPosition = touch.position;
        level->OnTouch(touch);
    }
    void Tap(Shape& shape) { TapAt(shape.GetPosition()); }

    // One frame: the animations, then the level.
    void Frame(float dt)
    {
        vexo::animation::AnimationManager::Instance().Update(dt);
        level->Update(dt);
    }
    // Frames of dt for the given seconds.
    void Run(float seconds, float dt = 0.01f)
    {
        for (float t = 0.0f; t < seconds; t += dt)
            Frame(dt);
    }

    std::vector<std::string> HudCalls() const { return leveltest::HudCalls(*level); }
    const ActionRecord& LastAction() const { return level->GetStatistics().GetHistory().front(); }
    std::size_t Actions() const { return level->GetStatistics().GetHistory().size(); }

    leveltest::Stage stage;
    std::unique_ptr<Level> level;

private:
    int m_count = 0;
};

} // namespace taptest
