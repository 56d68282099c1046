// One-shot effects: where the emitter goes, what it plays and how it is
// scaled to the screen and the field's zoom.
#include <gtest/gtest.h>

#include "shape_test_support.h"
#include "sources/Game/Level/SpawnParticleEffect.h"
#include "vexo/mp/node/emitter.h"

namespace {

TEST(SpawnParticleEffect, ScalesToTheScreenAndTheFieldZoom)
{
    shapetest::Stage stage; // design camera 768 pixels high
    stage.level.zoom = 2.0f;
    struct Case {
        bool scaleToScreen, compensateZoom;
        float scale, expected;
    } cases[] = {
        {true, true, 1.0f, 0.5f}, // 768 / 768 / 2
        {true, true, 0.5f, 0.25f},
        {true, false, 0.5f, 0.5f}, // the zoom is left alone
        {false, true, 0.5f, 1.0f}, // the node's own scale
    };
    for (const Case& c : cases) {
        mp::node::Emitter* emitter =
            SpawnParticleEffect("fx_game_birth", c.scaleToScreen, c.compensateZoom, &stage.root, c.scale);
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->get_parent(), &stage.root);
        EXPECT_EQ(stage.root.get_children().back(), emitter);
        EXPECT_TRUE(emitter->Name.Get().IsEmpty());
        EXPECT_EQ(emitter->get_source().str(), "data/game/fx.ptc");
        EXPECT_EQ(emitter->get_emitter_name(), "fx_game_birth");
        EXPECT_TRUE(emitter->get_start_on_load());
        EXPECT_TRUE(emitter->get_delete_on_finish());
        EXPECT_FLOAT_EQ(emitter->Scale.Get().x, c.expected);
        EXPECT_FLOAT_EQ(emitter->Scale.Get().y, c.expected);
    }
}

TEST(SpawnParticleEffect, WithoutALevelNoZoomIsApplied)
{
    shapetest::Stage stage;
    stage.level.zoom = 4.0f;
    {
        // A second context that is gone leaves no live level behind.
        shapetest::FakeLevel other;
    }
    ASSERT_EQ(LevelContext::Get(), nullptr);
    EXPECT_FLOAT_EQ(SpawnParticleEffect("fx_game_trail", true, true, &stage.root, 1.0f)->Scale.Get().x, 1.0f);
}

} // namespace
