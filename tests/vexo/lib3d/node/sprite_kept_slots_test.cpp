// Static sprites reuse the texture slots of their last frame; these tests
// change one thing of one sprite (or of what its textures depend on) while
// another sprite stays static, and check that the frame right after the
// change shows it: the right textures, geometry, placement and material.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/sprite_test_support.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using vexo::Atom;
using vexo::filesystem::String;
using vexo::lib3d::hard::SpriteBatchRenderer;
using vexo::lib3d::hard::TextureBase;
using vexo::lib3d::node::Bounds;
using vexo::lib3d::node::Sprite;
using Vec2 = vexo::math::Vector2<float>;

class SpriteKeptSlots : public sprite_test::SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        root.set_visibility_root(true);
        a = new Sprite(Atom(), &root);
        a->set_image(String("sprites/marks"));
        b = new Sprite(Atom(), &root);
        b->set_image(String("sprites/marks100"));
        b->Position.Set(Vec2(60, 60));
        frames(2); // the second frame reuses the first one's slots
        ASSERT_EQ(batched(current(*a)), 1u);
        ASSERT_EQ(batched(current(*b)), 1u);
    }

    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            walk(root);
    }
    // What a fresh lookup finds for the sprite's layer now.
    const TextureBase* current(Sprite& sprite, std::size_t layer = 0)
    {
        vexo::lib3d::hard::TextureSlot slot;
        if (const auto& frame = sprite.get_texture_frame(layer))
            frame->get_texture(&hardware, slot);
        return slot.texture;
    }
    // Sprites the last walk batched on the texture.
    std::size_t batched(const TextureBase* texture)
    {
        const auto* batch = list->get_renderer<SpriteBatchRenderer>()->find_batch(texture);
        return texture && batch ? batch->get_sprite_count() : 0;
    }
    std::size_t batch_count() { return list->get_renderer<SpriteBatchRenderer>()->get_batch_count(); }
    // The sprite's model names the textures a fresh lookup finds.
    void expect_current_slots(Sprite& sprite)
    {
        const auto& slots = sprite.get_sprite_model().textures;
        ASSERT_EQ(slots.size(), sprite.Layers.GetCount());
        for (std::size_t i = 0; i < slots.size(); ++i) {
            EXPECT_NE(slots[i].texture, nullptr);
            EXPECT_EQ(slots[i].texture, current(sprite, i)) << "layer " << i;
        }
    }

    Bounds root{Atom(), nullptr};
    Sprite* a = nullptr;
    Sprite* b = nullptr;
};

TEST_F(SpriteKeptSlots, DeviceResetDropsEveryTextureUntilTheLoaderThreadMakesThemAnew)
{
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
    const int made = hardware.created;
    walk(root);
    EXPECT_EQ(batch_count(), 0u); // no slot names a destroyed texture
    precache_all();               // pictures loaded on the loader thread
    walk(root);
    EXPECT_GT(hardware.created, made);
    expect_current_slots(*a);
    expect_current_slots(*b);
    EXPECT_EQ(batched(current(*a)), 1u);
    EXPECT_EQ(batched(current(*b)), 1u);
    frames(1);
    EXPECT_EQ(batched(current(*a)), 1u);
}

TEST_F(SpriteKeptSlots, DroppedDeviceDataIsNotDrawnFromKeptSlots)
{
    vexo::lib3d::hard::Manager::remove_hardware(&hardware);
    walk(root);
    EXPECT_EQ(batch_count(), 0u);
    walk(root);
    EXPECT_EQ(batch_count(), 0u);
    vexo::lib3d::hard::Manager::add_hardware(&hardware);
}

TEST_F(SpriteKeptSlots, ReloadedPictureIsShownAtOnce)
{
    a->set_image(String("sprites/marks100"));
    a->set_image(String("sprites/marks"));
    walk(root);
    expect_current_slots(*a);
    EXPECT_EQ(batched(current(*a)), 1u);
    a->set_image(String("sprites/alpha"));
    walk(root);
    EXPECT_EQ(a->get_material()->get_shader_name(), Atom("texcolalpha"));
    ASSERT_EQ(a->get_sprite_model().textures.size(), 2u);
    EXPECT_EQ(a->get_sprite_model().textures[0].texture, current(*a));
    EXPECT_EQ(batched(current(*b)), 1u);
}

TEST_F(SpriteKeptSlots, MovedAncestorOpacityAndVisibilityShowOnTheNextFrame)
{
    root.Position.Set(Vec2(5, 9));
    walk(root);
    EXPECT_FLOAT_EQ(a->get_sprite_model().transform.m[2], 5.0f);
    EXPECT_FLOAT_EQ(a->get_sprite_model().transform.m[5], 9.0f);
    EXPECT_FLOAT_EQ(b->get_sprite_model().transform.m[2], 65.0f);
    root.Scale.Set(Vec2(2, 2));
    walk(root);
    EXPECT_TRUE(a->get_sprite_model().filtering);
    EXPECT_FLOAT_EQ(b->get_sprite_model().transform.m[2], 125.0f);

    a->Opacity.Set(0.25f);
    walk(root);
    EXPECT_FLOAT_EQ(a->get_material()->get_opacity(), 0.25f);
    root.Opacity.Set(0.5f);
    walk(root);
    EXPECT_FLOAT_EQ(a->get_material()->get_opacity(), 0.125f);
    EXPECT_FLOAT_EQ(b->get_material()->get_opacity(), 0.5f);

    a->Visibility.Set(false);
    walk(root);
    EXPECT_EQ(batched(current(*a)), 0u);
    EXPECT_EQ(batched(current(*b)), 1u);
    a->Visibility.Set(true);
    walk(root);
    EXPECT_EQ(batched(current(*a)), 1u);
}

TEST_F(SpriteKeptSlots, ChangedFrameAddedLayerAndMaterialSwitchShowOnTheNextFrame)
{
    a->set_atlas_frame(String("sprites/trim.atlas"), Atom("arrow"));
    frames(2);
    const auto arrow = a->get_sprite_model().uvs.uv[0];
    a->set_frame(Atom("plain"));
    walk(root);
    Sprite plain(Atom(), nullptr);
    plain.set_atlas_frame(String("sprites/trim.atlas"), Atom("plain"));
    plain.set_visibility_root(true);
    walk(plain);
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(a->get_sprite_model().corners[corner], plain.get_sprite_model().corners[corner]);
        EXPECT_EQ(a->get_sprite_model().uvs.uv[corner], plain.get_sprite_model().uvs.uv[corner]);
    }
    ASSERT_TRUE(a->SetPropertyFromString("FrameIndex", "0"));
    walk(root);
    EXPECT_EQ(a->get_sprite_model().uvs.uv[0], arrow);
    expect_current_slots(*a);

    a->set_image(String("sprites/marks100"), false, 1);
    walk(root);
    expect_current_slots(*a);
    EXPECT_EQ(a->get_sprite_model().textures.size(), 2u);

    a->Specular.Set(0.3f);
    walk(root);
    auto* specular = dynamic_cast<vexo::lib3d::material::SpecularMaterial*>(a->get_material().get());
    ASSERT_NE(specular, nullptr);
    EXPECT_FLOAT_EQ(specular->get_specular(), 0.3f);
    EXPECT_EQ(a->get_sprite_model().material, a->get_material());
    a->Specular.Set(0.6f);
    walk(root);
    EXPECT_FLOAT_EQ(specular->get_specular(), 0.6f);
    a->Specular.Set(0.0f);
    walk(root);
    EXPECT_FLOAT_EQ(specular->get_specular(), 0.0f);
    auto replaced = std::make_shared<vexo::lib3d::material::DiffuseMaterial>();
    a->set_material(replaced);
    walk(root);
    EXPECT_EQ(a->get_sprite_model().material, replaced);
    EXPECT_EQ(batched(current(*b)), 1u);
}

// A frame animation starts each round by naming its atlas again: a frame of
// the atlas the sprite shows is on the texture its slots already name, so no
// texture counts as changed (the other sprites keep their slots), while the
// sprite shows the new frame at once, as a sprite given that frame afresh
// does. A frame of another atlas, or one the atlas lacks, still replaces the
// frame as before (a frame the atlas lacks is reported by the new frame's own
// lookup, as it always was).
TEST_F(SpriteKeptSlots, FrameOfTheShownAtlasShowsAtOnceWithoutATextureChange)
{
    struct Case {
        const char* name;
        const char* atlas;
        const char* frame; // by name, else by index
        int index;
        bool sameTexture;
    };
    const Case cases[] = {
        {"another frame by name", "sprites/trim.atlas", "plain", 0, true},
        {"another frame by index", "sprites/trim.atlas", nullptr, 2, true},
        {"the same frame by index", "sprites/trim.atlas", nullptr, 0, true},
        {"a frame of another atlas", "sprites/patch.atlas", nullptr, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a->set_atlas_frame(String("sprites/trim.atlas"), Atom("arrow"));
        frames(2);
        const std::uint64_t generation = vexo::lib3d::hard::texture_generation();
        const auto show = [&](Sprite& sprite) {
            if (c.frame)
                sprite.set_atlas_frame(String(c.atlas), Atom(c.frame));
            else
                sprite.set_atlas_frame_index(String(c.atlas), c.index);
        };
        show(*a);
        walk(root);
        if (c.sameTexture) {
            EXPECT_EQ(vexo::lib3d::hard::texture_generation(), generation);
            EXPECT_EQ(batched(current(*b)), 1u);
        } else {
            EXPECT_NE(vexo::lib3d::hard::texture_generation(), generation);
        }
        precache_all();
        walk(root);
        expect_current_slots(*a);
        EXPECT_EQ(batched(current(*a)), 1u);
        Sprite fresh(Atom(), nullptr);
        show(fresh);
        fresh.set_visibility_root(true);
        precache_all();
        walk(fresh);
        EXPECT_EQ(a->get_frame_index(0), fresh.get_frame_index(0));
        for (int corner = 0; corner < 4; ++corner) {
            EXPECT_EQ(a->get_sprite_model().corners[corner], fresh.get_sprite_model().corners[corner]);
            EXPECT_EQ(a->get_sprite_model().uvs.uv[corner], fresh.get_sprite_model().uvs.uv[corner]);
        }
    }
}

TEST_F(SpriteKeptSlots, SpriteMovingEveryFrameIsPlacedAnewAndStillShowsWhatChanged)
{
    for (int i = 1; i <= 3; ++i) {
        a->Position.Set(Vec2(10.0f * static_cast<float>(i), 2.0f));
        a->Rotation.Set(0.1f * static_cast<float>(i));
        walk(root);
        EXPECT_FLOAT_EQ(a->get_sprite_model().transform.m[2], 10.0f * static_cast<float>(i)) << "frame " << i;
        EXPECT_FLOAT_EQ(a->get_sprite_model().transform.m[5], 2.0f) << "frame " << i;
        EXPECT_TRUE(a->get_sprite_model().filtering) << "frame " << i; // turned
        EXPECT_EQ(batched(current(*a)), 1u) << "frame " << i;
        expect_current_slots(*a);
    }
    a->Rotation.Set(0.0f);
    walk(root);
    EXPECT_FALSE(a->get_sprite_model().filtering);

    // A change of picture, size or opacity in a frame that also moves it.
    a->Position.Set(Vec2(40, 2));
    a->set_image(String("sprites/marks100"));
    walk(root);
    expect_current_slots(*a);
    EXPECT_EQ(batched(current(*a)), 2u); // now on b's picture
    const auto corners = a->get_sprite_model().corners[2];
    a->Position.Set(Vec2(50, 2));
    a->Size.Set(vexo::math::Vector2<int>(7, 5));
    walk(root);
    EXPECT_NE(a->get_sprite_model().corners[2], corners);
    EXPECT_FLOAT_EQ(a->get_sprite_model().transform.m[2], 50.0f);
    a->Position.Set(Vec2(60, 2));
    a->Opacity.Set(0.5f);
    walk(root);
    EXPECT_FLOAT_EQ(a->get_material()->get_opacity(), 0.5f);
    EXPECT_FLOAT_EQ(a->get_sprite_model().transform.m[2], 60.0f);
}

} // namespace
