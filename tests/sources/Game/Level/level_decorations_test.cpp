// The level's decorations: which pieces each environment gets, the clouds'
// random placement and drift, the water's slide, and their start and hide.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "level_test_support.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/animate/soul.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/mp/node/emitter.h"
#include "vexo/random.h"

namespace {

using Vector2 = vexo::math::Vector2<float>;
using leveltest::Stage;

// Design sizes of the stage: a 1024 x 768 camera over a 960 x 720 field.
constexpr float kW = 1024.0f;
constexpr float kFW = 960.0f;
constexpr float kFH = 720.0f;

// Builds a level from a one-candy file whose levelType is the given word and places it on the
// stage without starting it, so a test sees the decorations as they are before Start.
std::unique_ptr<Level> Attached(Stage& stage, const char* environment)
{
    const std::string text =
        leveltest::LevelFile(leveltest::Boundaries() + leveltest::Layer("Shapes", leveltest::Candy("a", 300, 200)),
                             leveltest::Prop("levelType", environment));
    auto level = leveltest::PlaceLevel(text, stage.site, &stage.screen);
    return level;
}

// The lookup gives an empty result outside 0 to 3, on both sides, rather than falling back to some
// environment, so callers have to test it before use.
TEST(LevelDecorations, NamesTheEnvironmentOfALevelType)
{
    EXPECT_EQ(FindEnvironmentIndex(0), "Day");
    EXPECT_EQ(FindEnvironmentIndex(1), "Night");
    EXPECT_EQ(FindEnvironmentIndex(2), "Underwater");
    EXPECT_EQ(FindEnvironmentIndex(3), "Air");
    EXPECT_FALSE(FindEnvironmentIndex(4));
    EXPECT_FALSE(FindEnvironmentIndex(-1));
}

TEST(LevelDecorations, EachEnvironmentGetsItsPieces)
{
    // Clouds and water are chosen separately: Day has both, Night only water, Air only clouds,
    // Underwater neither. ambientGreen is compared only where there is water, so the 0.0f of the
    // last two rows is a filler.
    const struct {
        const char* environment;
        bool clouds, water;
        const char* picture;
        const char* particles;
        float ambientGreen;
    } cases[] = {
        {"Day", true, true, "data/decorations/day_bg", "fx_main_bg", 1.0f},
        {"Night", false, true, "data/decorations/night_bg", "fx_night_bg", 0.6f},
        {"Underwater", false, false, "data/decorations/underwater_bg", "fx_underwater_bg", 0.0f},
        {"Air", true, false, "data/decorations/air_bg", "fx_air_bg", 0.0f},
    };
    for (const auto& c : cases) {
        // Each case gets a stage of its own, so the site's layers hold no nodes of the environment
        // before. The level is declared after the stage and is therefore destroyed first.
        Stage stage;
        auto level = Attached(stage, c.environment);
        const LevelDecorations& decorations = level->GetDecorations();
        SCOPED_TRACE(c.environment);
        ASSERT_NE(decorations.GetPicture(), nullptr);
        EXPECT_EQ(decorations.GetPicture()->Z.Get(), 50.0f);
        EXPECT_EQ(decorations.GetPicture()->get_top(), stage.site.Layer("Background"));
        // The picture fills the screen, its aspect kept (the drawing tests
        // show it).
        ASSERT_NE(decorations.GetPicture()->get_layout_properties(), nullptr);
        EXPECT_EQ(decorations.GetPicture()->get_layout_properties()->FillMode, 3);
        EXPECT_EQ(decorations.GetPicture()->get_image().str(), c.picture);
        mp::node::Emitter* particles = decorations.GetParticles();
        ASSERT_NE(particles, nullptr);
        EXPECT_EQ(particles->get_emitter_name(), c.particles);
        EXPECT_EQ(particles->Name.Get(), vexo::Atom("Particles"));
        EXPECT_EQ(particles->Z.Get(), 45.0f);
        // This is the middle of the 1024 x 768 camera, not of the 960 x 720 field, whose middle
        // would be (480, 360).
        EXPECT_EQ(particles->Position.Get(), (Vector2{512, 384}));
        EXPECT_EQ(decorations.GetClouds() != nullptr, c.clouds);
        EXPECT_EQ(decorations.GetWater() != nullptr, c.water);
        if (c.clouds) {
            EXPECT_EQ(decorations.GetClouds()->GetClouds().size(), 4u);
            EXPECT_EQ(decorations.GetClouds()->GetNode()->get_parent(), stage.site.Layer("Background"));
        }
        if (c.water) {
            const Water& water = *decorations.GetWater();
            EXPECT_EQ(water.GetNode()->Name.Get(), vexo::Atom("WaterNode"));
            EXPECT_EQ(water.GetNode()->get_parent(), stage.site.Layer("GameField"));
            ASSERT_EQ(water.GetLayers().size(), 4u);
            EXPECT_EQ(water.GetLayers()[2]->Name.Get(), vexo::Atom("Water3"));
            EXPECT_FLOAT_EQ(water.GetLayers()[0]->get_material_color().g, c.ambientGreen);
            // The field camera's visible rectangle, raised by a fifteenth of
            // the field's height.
            EXPECT_FLOAT_EQ(water.GetNode()->Position.Get().y, level->GetVisibleRect().y + kFH / 15.0f);
        }
    }
}

TEST(LevelDecorations, CloudsLieWithinTheSkyAtWholeHeights)
{
    Stage stage;
    vexo::lib3d::node::Root parent(vexo::Atom("sky"));
    const float bottom = 60.0f;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        // The seed is set twice. The first time the test draws the numbers itself, and a braced
        // list is evaluated left to right, so r[0] really is the first draw.
        vexo::SeedRand(seed);
        // The draws of the first cloud, in their order: y, x, speed, Z.
        const double r[] = {vexo::Rand() / 32767.0, vexo::Rand() / 32767.0, vexo::Rand() / 32767.0,
                            vexo::Rand() / 32767.0};
        // Rewinds the generator so that the constructor below draws the same four numbers first. A
        // further draw in Clouds before the first cloud's height would shift them all and fail the
        // checks.
        vexo::SeedRand(seed);
        Clouds clouds(&parent, bottom);
        // The node waits one camera width to the right; the start animation brings it to 0.
        EXPECT_EQ(clouds.GetNode()->Position.Get(), (Vector2{kW, 0}));
        ASSERT_EQ(clouds.GetClouds().size(), 4u);
        const auto& [first, firstSpeed] = clouds.GetClouds()[0];
        // With bottom at 60 the lowest height is 108 + 60 = 168 and the highest 612. A draw of 0.5
        // gives 168 + 444 x 0.5 = 390, and the fraction is cut off, not rounded.
        const double low = kFH * 0.15 + bottom;
        EXPECT_EQ(first->Position.Get().y, static_cast<float>(std::trunc(low + (kFH * 0.85 - low) * r[0])));
        EXPECT_FLOAT_EQ(first->Position.Get().x, static_cast<float>(kW * r[1]));
        // Speeds run from 0.016 to 0.032 field widths a second, that is 15.36 to 30.72 units; a
        // draw of 0.5 gives 23.04.
        EXPECT_FLOAT_EQ(firstSpeed, static_cast<float>((r[2] * 0.016 + 0.016) * kFW));
        // Z falls between 47 and 49, which keeps a cloud between the particles at 45 and the
        // picture at 50.
        EXPECT_FLOAT_EQ(first->Z.Get(), static_cast<float>(r[3] * 2 + 47));
        for (const auto& [sprite, speed] : clouds.GetClouds()) {
            const float y = sprite->Position.Get().y;
            EXPECT_EQ(y, std::trunc(y));
            EXPECT_GE(y, std::floor(kFH * 0.15f + bottom));
            EXPECT_LE(y, kFH * 0.85f);
            EXPECT_GE(sprite->Position.Get().x, 0.0f);
            EXPECT_LE(sprite->Position.Get().x, kW);
            EXPECT_GE(speed, 0.016f * kFW - 1e-3f);
            EXPECT_LE(speed, 0.032f * kFW + 1e-3f);
        }
        // Empties the shared parent, or the nodes of all 200 rounds would pile up under it.
        parent.clear_children();
    }
}

TEST(LevelDecorations, ACloudOutOnTheLeftJumpsRightBeforeItMoves)
{
    Stage stage;
    vexo::lib3d::node::Root parent(vexo::Atom("sky"));
    Clouds clouds(&parent, 0.0f);
    const auto& entries = clouds.GetClouds();
    // A fixed width of 200 makes the left limit known: a cloud is out once its x is below -200.
    for (const auto& [sprite, speed] : entries)
        sprite->Size = vexo::math::Vector2<int>{200, 80};
    entries[0].first->Position = Vector2{-201, 300};
    entries[1].first->Position = Vector2{-200, 310};
    const float dt = 0.5f;
    clouds.Update(dt);
    // The cloud at -201 is put at 1024 + 200 = 1224 and then takes its step in the same update.
    // Had the step come first, it would stand at exactly 1224.
    EXPECT_FLOAT_EQ(entries[0].first->Position.Get().x, 1224.0f - entries[0].second * dt);
    EXPECT_EQ(entries[0].first->Position.Get().y, 300.0f);
    // Exactly -200 is not yet out, so this cloud just moves on; its jump would come with the next
    // update.
    EXPECT_FLOAT_EQ(entries[1].first->Position.Get().x, -200.0f - entries[1].second * dt);
}

TEST(LevelDecorations, AWaterLayerMovesThenWrapsByAQuarter)
{
    Stage stage;
    vexo::lib3d::node::Root field(vexo::Atom("GameField"));
    Water water(&field, 40.0f, {1, 1, 1, 1});
    ASSERT_EQ(water.GetLayers().size(), 4u);
    EXPECT_EQ(water.GetNode()->Position.Get(), (Vector2{0, 40}));
    vexo::lib3d::node::Sprite& first = *water.GetLayers()[0];
    vexo::lib3d::node::Sprite& second = *water.GetLayers()[1];
    first.Size = vexo::math::Vector2<int>{400, 96};
    second.Size = vexo::math::Vector2<int>{400, 96};
    // Speeds: 0.031 and 0.054 times the field width a second.
    const float dt = 0.25f;
    const float move0 = 0.031f * kFW * dt;
    const float move1 = (0.023f + 0.031f) * kFW * dt;
    // The water works the other way round from the clouds: step first, then test. Both starts are
    // set back by one step (7.44 and 12.96 units), so the layers land on -101 and -100.
    first.Position = Vector2{-101.0f + move0, 5};
    second.Position = Vector2{-100.0f + move1, 5};
    water.Update(dt);
    // A quarter of the 400 wide layer is 100. Having passed -100, the first layer is shifted by
    // that quarter, from -101 to -1, while the second, on the limit itself, stays.
    EXPECT_NEAR(first.Position.Get().x, -1.0f, 1e-3f);
    EXPECT_NEAR(second.Position.Get().x, -100.0f, 1e-3f);
    EXPECT_EQ(first.Position.Get().y, 5.0f);
}

TEST(LevelDecorations, StartsAndHidesByAnimations)
{
    Stage stage;
    auto level = Attached(stage, "Day");
    LevelDecorations& decorations = level->GetDecorations();
    vexo::lib3d::node::Node* clouds = decorations.GetClouds()->GetNode();
    vexo::lib3d::node::Sprite* water = decorations.GetWater()->GetLayers()[0];
    level->Start();
    EXPECT_TRUE(water->get_animations().is_playing(vexo::Atom("Rise")));
    // The animations advance through this global update, not through the level. 70 frames are
    // about 1.17 s, enough for the clouds to arrive at 0.
    for (int i = 0; i < 70; ++i)
        vexo::animate::Soul::Creator::Update(1.0f / 60);
    EXPECT_EQ(clouds->Position.Get(), (Vector2{0, 0}));
    EXPECT_GT(water->Opacity.Get(), 0.5f);
    level->Stop();
    EXPECT_TRUE(water->get_animations().is_playing(vexo::Atom("Sink")));
    // 40 frames are about 0.67 s, by which time the clouds have left to the other side, at -1.5 x
    // 1024 = -1536.
    for (int i = 0; i < 40; ++i)
        vexo::animate::Soul::Creator::Update(1.0f / 60);
    EXPECT_FLOAT_EQ(clouds->Position.Get().x, -1.5f * kW);
    EXPECT_FALSE(decorations.GetParticles()->Visibility.Get());
}

} // namespace
