// Sprite nodes on the memory test hardware: defaults, named properties and
// their text forms, layers and the per-layer operations that frame
// animations, texture switchers and buttons use, the material step, the
// hand-over to the sprite batch, layout and copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/scene_test_support.h"
#include "tests/support/sprite_test_support.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/fragment_sprite.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/nine_patch_sprite.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/lib3d/node/pie.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/simple_sprite.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/tiled_sprite.h"

namespace {

using vexo::Atom;
using vexo::filesystem::String;
using vexo::lib3d::node::Bounds;
using vexo::lib3d::node::CreateByName;
using vexo::lib3d::node::FragmentSprite;
using vexo::lib3d::node::NinePatchSprite;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::NodeVisitor;
using vexo::lib3d::node::Pie;
using vexo::lib3d::node::SimpleSprite;
using vexo::lib3d::node::Sprite;
using vexo::lib3d::node::TiledSprite;
namespace layout = vexo::lib3d::node::layout;
using vexo::lib3d::hard::SpriteBatchRenderer;
using Vec2 = vexo::math::Vector2<float>;
using Vec2i = vexo::math::Vector2<int>;
using Rect = vexo::math::Rect<float>;

// Draws a sprite through the inherited walk and then looks up how many sprites the batch of its
// first texture received. The tests set up a node through setters, property texts or layout, call
// draw or walk, and then read the sprite model, the material and the list entries that the walk
// left. The pointer last links the two steps: draw sets it itself, while a test that walks a
// larger tree has to set it before it calls batched.
class SpriteNode : public sprite_test::SpriteTest {
protected:
    // How many sprites the last walk handed to the batch of the last
    // sprite's first texture.
    std::size_t batched()
    {
        // Needs last to be set, so a draw or an assignment has to come first. A sprite with no
        // texture slots, or with an empty first slot, counts as 0 before any lookup, and so does a
        // texture for which find_batch returns null.
        const vexo::lib3d::hard::SpriteModel& model = last->get_sprite_model();
        if (model.textures.empty() || !model.textures[0].texture)
            return 0;
        const auto* batch = list->get_renderer<SpriteBatchRenderer>()->find_batch(model.textures[0].texture);
        return batch ? batch->get_sprite_count() : 0;
    }
    std::size_t draw(Sprite& sprite)
    {
        // Set before the walk, so that batched reads the model which this walk has filled.
        last = &sprite;
        walk(sprite);
        return batched();
    }

    // Not owned. The sprite has to outlive the batched call that reads it.
    Sprite* last = nullptr;
};

TEST_F(SpriteNode, NewSpriteHasNoPictureNoSizeAndOneEmptyLayer)
{
    Sprite sprite(Atom("s"), nullptr);
    EXPECT_EQ(sprite.get_type(), Atom("Sprite"));
    EXPECT_FALSE(sprite.has_content());
    EXPECT_EQ(sprite.get_width(), 0);
    EXPECT_EQ(sprite.get_height(), 0);
    EXPECT_EQ(sprite.GetBounds(), Rect(0, 0, 0, 0));
    // The list starts with one layer, not none, so the getters without an index have a layer 0 to
    // read on a new sprite.
    EXPECT_EQ(sprite.get_layer_count(), 1u);
    EXPECT_EQ(sprite.get_texture_frame(), nullptr);
    EXPECT_EQ(sprite.Anchor.Get(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(sprite.get_auto_filtration());
    EXPECT_FALSE(sprite.get_filter_texture());
    EXPECT_FALSE(sprite.get_store_alpha());
    // With no texture in the model there is no batch to look up, hence 0. The empty list adds that
    // the sprite did not draw through an entry of its own instead.
    EXPECT_EQ(draw(sprite), 0u);
    EXPECT_TRUE(list->entries.empty());

    // The ten names, with their type codes; "Atlas" is not reachable by name.
    const std::pair<const char*, int> named[] = {
        {"FrameIndex", 0}, {"Src", 0},  {"Frame", 0},      {"Specular", 1},       {"Size", 0},
        {"Anchor", 3},     {"Tile", 3}, {"TileOffset", 3}, {"HorizontalFlip", 7}, {"VerticalFlip", 7}};
    for (const auto& [name, type] : named) {
        auto* property = sprite.FindProperty(Atom(name));
        // Stops the test at a missing name, since the next line would dereference null. The
        // streamed name tells which row failed.
        ASSERT_NE(property, nullptr) << name;
        EXPECT_EQ(property->GetType(), type) << name;
    }
    EXPECT_EQ(sprite.FindProperty(Atom("Atlas")), nullptr);
}

TEST_F(SpriteNode, PropertyTextFormsAndPerLayerTexts)
{
    Sprite sprite(Atom(), nullptr);
    struct Case {
        const char* name;
        const char* text;
        const char* written;
    };
    // clang-format off
    const Case cases[] = {
        {"Size", "64 32", "64 32"},
        {"Anchor", "0.25 1", "0.25 1"},
        {"Specular", "0.5", "0.5"},
        {"HorizontalFlip", "1", "true"},
        // Two pairs: layers 0 and 1.
        {"Tile", "2 2;0.5 3", "2 2;0.5 3"},
        {"TileOffset", "0.25 0", "0.25 0;0 0"},
        {"FrameIndex", "0", "-1;-1"}, // no texture frame: nothing selected
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sprite.SetPropertyFromString(c.name, c.text));
        // The rows share one sprite, so their order matters. The Tile row makes a second layer,
        // and from then on the per-layer texts have two parts: TileOffset is given "0.25 0" for
        // layer 0 and reads back as "0.25 0;0 0". The written form can also differ from the text
        // given, as "1" comes back as "true".
        EXPECT_EQ(sprite.FindProperty(Atom(c.name))->GetAsString(), c.written);
    }
    EXPECT_EQ(sprite.get_layer_count(), 2u);
    EXPECT_EQ(sprite.get_tile(1), Vec2(0.5f, 3));
    // Refused texts: a single number for Size, a bad second part.
    EXPECT_FALSE(sprite.SetPropertyFromString("Size", "64"));
    // Layer 0 held 2 2 from the table. The text writes 1 1 to it and only then fails at x, so a
    // false result does not mean that nothing has changed.
    EXPECT_FALSE(sprite.SetPropertyFromString("Tile", "1 1;x"));
    EXPECT_EQ(sprite.get_tile(0), Vec2(1, 1)); // parts before the bad one stay set
    // "Src" as a property loads the picture at once.
    EXPECT_TRUE(sprite.SetPropertyFromString("Src", "sprites/marks"));
    EXPECT_TRUE(sprite.has_content());
    // One part for each layer: layer 1 has no picture, so its part after the semicolon is empty.
    EXPECT_EQ(sprite.FindProperty(Atom("Src"))->GetAsString(), "sprites/marks;");
}

TEST_F(SpriteNode, ReadingALayerGrowsTheListAndEditsGoThroughACopyWrittenBack)
{
    Sprite sprite(Atom(), nullptr);
    sprite.set_image(String("sprites/marks"));
    sprite.rebuild_geometry(&hardware);
    // Holding the shared pointer keeps the old frame alive, so a later frame cannot reuse its
    // address and the pointer comparison at the end stays meaningful.
    const std::shared_ptr<vexo::lib3d::material::TextureFrame> before = sprite.get_texture_frame(0);
    // A getter with an index past the end is not a pure read: asking for layer 1 raises the count
    // from 1 to 2, although that layer has no frame and answers with the empty name.
    EXPECT_EQ(sprite.get_frame(1), Atom()); // a read of layer 1
    EXPECT_EQ(sprite.get_layer_count(), 2u);

    // No layer has index 99, so the value shows that the signal has not fired yet. The callback
    // replaces it with the index of the changed layer.
    std::size_t written = 99;
    sprite.Layers.GetChangedSignal().Connect([&](std::size_t index) { written = index; });
    {
        // The inner block bounds the life of the handle, and it is the end of the handle that
        // writes the edit back. Until then get() refers to the stored element while edit() works
        // on a copy, so the tile still reads 1 1 and no listener is told. After the block the tile
        // is 3 3 and the listener has received index 0.
        Sprite::LayerHandle handle = sprite.layer(0);
        EXPECT_EQ(&handle.get(), &sprite.Layers.GetElement(0));
        handle.edit().set_tile(Vec2(3, 3));
        EXPECT_EQ(sprite.get_tile(0), Vec2(1, 1)); // the stored layer is untouched until the end
        EXPECT_EQ(written, 99u);
    }
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(sprite.get_tile(0), Vec2(3, 3));
    // The layer written back has another frame object for the same picture, so a frame pointer
    // taken before an edit no longer stands for the layer's frame.
    EXPECT_NE(sprite.get_texture_frame(0), before); // the copy's own frame
    EXPECT_EQ(sprite.get_image(0).str(), "sprites/marks");
    EXPECT_TRUE(sprite.is_geometry_dirty());
}

TEST_F(SpriteNode, FrameSwitchingAsFrameAnimationsAndTextureSwitchersDoIt)
{
    Sprite sprite(Atom(), nullptr);
    // Without a texture frame set_frame does nothing, not even a rebuild.
    sprite.rebuild_geometry(&hardware);
    sprite.set_frame(Atom("plain"));
    EXPECT_EQ(sprite.get_texture_frame(), nullptr);

    sprite.set_atlas_frame(String("sprites/trim.atlas"), Atom("arrow"));
    EXPECT_EQ(sprite.get_atlas().str(), "sprites/trim.atlas");
    EXPECT_EQ(sprite.get_frame(), Atom("arrow"));
    EXPECT_EQ(sprite.get_width(), 32);
    // Name and index are two views of one selection, and setting either moves both. In this atlas
    // arrow is 0 and plain is 1, and the width follows the chosen frame, from 32 to 20.
    sprite.set_frame(Atom("plain"));
    EXPECT_EQ(sprite.get_frame(), Atom("plain"));
    EXPECT_EQ(sprite.get_frame_index(), 1);
    EXPECT_EQ(sprite.get_width(), 20);
    sprite.set_frame_index(0);
    EXPECT_EQ(sprite.get_frame(), Atom("arrow"));
    // By name, as animations address properties.
    EXPECT_TRUE(sprite.SetPropertyFromString("Frame", "plain"));
    EXPECT_EQ(sprite.FindProperty(Atom("FrameIndex"))->GetAsString(), "1");
    EXPECT_TRUE(sprite.SetPropertyFromString("FrameIndex", "0"));
    EXPECT_EQ(sprite.FindProperty(Atom("Frame"))->GetAsString(), "arrow");

    // A frame the atlas lacks: the error reaches the caller, the layer stays.
    const auto frame = sprite.get_texture_frame();
    EXPECT_THROW(sprite.set_frame(Atom("nothing")), vexo::lib3d::material::TextureAtlasFrameException);
    EXPECT_THROW(sprite.set_frame_index(7), vexo::lib3d::material::TextureAtlasFrameException);
    EXPECT_EQ(sprite.get_texture_frame(), frame);
    EXPECT_EQ(sprite.get_frame(), Atom("arrow"));

    // Another atlas, by index; then a picture.
    sprite.set_atlas_frame_index(String("sprites/patch.atlas"), 7);
    EXPECT_EQ(sprite.get_frame(), Atom("bottom"));
    // A new atlas without a frame does not keep the old index 7 but starts at frame 0.
    sprite.set_atlas(String("sprites/trim.atlas"));
    EXPECT_EQ(sprite.get_frame_index(), 0);
    // A picture replaces the atlas as the source of the layer: the atlas path becomes empty and
    // the index -1, the value for no frame selected.
    sprite.set_image(String("sprites/marks100"));
    EXPECT_EQ(sprite.get_atlas().str(), "");
    EXPECT_EQ(sprite.get_frame_index(), -1);
    EXPECT_EQ(sprite.get_width(), 100);
}

// A frame switch tells the layer list's listeners once (the sprite
// rebuilds its quad at the next draw) and changes the layer asked only: a
// frame another layer shares is left to it.
TEST_F(SpriteNode, FrameSwitchTellsTheLayersListenersAndLeavesASharedFrameAlone)
{
    Sprite sprite(Atom(), nullptr);
    sprite.set_atlas_frame(String("sprites/trim.atlas"), Atom("arrow"));
    // Collects each index in the order told, so a second notification for one switch would show up
    // as an extra element.
    std::vector<std::size_t> told;
    sprite.Layers.GetChangedSignal().Connect([&told](std::size_t i) { told.push_back(i); });
    sprite.rebuild_geometry(&hardware);
    sprite.set_frame(Atom("plain"));
    EXPECT_EQ(told, (std::vector<std::size_t>{0}));
    EXPECT_EQ(sprite.get_frame(), Atom("plain"));
    EXPECT_EQ(sprite.get_width(), 20);
    sprite.set_frame_index(0);
    EXPECT_EQ(told, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(sprite.get_frame(), Atom("arrow"));
    EXPECT_EQ(sprite.get_width(), 32);
    // A failed switch is silent too: told keeps the two entries of the switches that worked, so no
    // listener reacts to a change that did not happen.
    EXPECT_THROW(sprite.set_frame(Atom("nothing")), vexo::lib3d::material::TextureAtlasFrameException);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(sprite.get_frame(), Atom("arrow"));

    // Layer 1 shares layer 0's frame; switching either leaves the other.
    sprite.Layers.SetElement(1, sprite.Layers.GetElement(0));
    ASSERT_EQ(sprite.get_texture_frame(1), sprite.get_texture_frame(0));
    told.clear();
    sprite.set_frame(Atom("plain"), 1);
    EXPECT_EQ(told, (std::vector<std::size_t>{1}));
    EXPECT_EQ(sprite.get_frame(1), Atom("plain"));
    EXPECT_EQ(sprite.get_frame(0), Atom("arrow"));
    // Shares the frame again, because the switch above has parted the two layers.
    sprite.Layers.SetElement(1, sprite.Layers.GetElement(0));
    // The frame index comes first and the layer second. Layer 0 gets frame 1, plain, and layer 1
    // keeps arrow; swapped arguments would still compile and change the wrong layer.
    sprite.set_frame_index(1, 0);
    EXPECT_EQ(sprite.get_frame(0), Atom("plain"));
    EXPECT_EQ(sprite.get_frame(1), Atom("arrow"));
}

TEST_F(SpriteNode, AlphaCompanionDrawsWithANewTexColAlphaMaterialEachTime)
{
    Sprite sprite(Atom(), nullptr);
    sprite.set_image(String("sprites/alpha"));
    sprite.Color.Set(vexo::Color(1, 0, 0, 1));
    sprite.Opacity.Set(0.5f);
    sprite.set_visibility_root(true);
    EXPECT_EQ(draw(sprite), 1u);
    // Keeps the old material alive, so that the material of the second draw cannot have the same
    // address by chance.
    const auto first = sprite.get_material();
    EXPECT_EQ(first->get_shader_name(), Atom("texcolalpha"));
    // Of the two values set on the sprite, the opacity reaches this material while the red does
    // not.
    EXPECT_FLOAT_EQ(first->get_opacity(), 0.5f);
    EXPECT_EQ(first->get_color(), vexo::Color(1, 1, 1, 1)); // the default white
    // One layer fills two slots here, with two different textures, so the number of slots is not
    // always the number of layers.
    const auto& slots = sprite.get_sprite_model().textures;
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_NE(slots[0].texture, nullptr);
    EXPECT_NE(slots[1].texture, nullptr);
    EXPECT_NE(slots[0].texture, slots[1].texture);
    EXPECT_FALSE(slots[0].wrap || slots[1].wrap);
    EXPECT_EQ(sprite.get_sprite_model().material, first);
    // Copied out as a plain pointer because slots refers into the model, which later draws fill
    // again.
    const vexo::lib3d::hard::TextureBase* colour = slots[0].texture;
    draw(sprite);
    EXPECT_NE(sprite.get_material(), first);

    // With a second layer the picture's alpha is not used: the slots are
    // the layers' textures (the material last made stays the node's).
    sprite.set_image(String("sprites/marks"), false, 1);
    const auto kept = sprite.get_material();
    draw(sprite);
    EXPECT_EQ(sprite.get_material(), kept);
    ASSERT_EQ(sprite.get_sprite_model().textures.size(), 2u);
    EXPECT_EQ(sprite.get_sprite_model().textures[0].texture, colour);
    EXPECT_NE(sprite.get_sprite_model().textures[1].texture, nullptr);
    EXPECT_NE(sprite.get_sprite_model().textures[1].texture, sprite.get_sprite_model().textures[0].texture);
}

TEST_F(SpriteNode, SpecularSwitchesToASpecularMaterialThatStays)
{
    Sprite sprite(Atom(), nullptr);
    sprite.set_image(String("sprites/marks"));
    sprite.Color.Set(vexo::Color(0, 1, 0, 1));
    draw(sprite);
    EXPECT_EQ(sprite.get_material()->get_shader_name(), Atom("texcol"));
    sprite.Specular.Set(0.3f);
    EXPECT_FALSE(sprite.is_geometry_dirty()); // no rebuild for a material value
    draw(sprite);
    // Read after the draw, since the draw is the step that brings Specular and Color into the
    // material. The raw pointer stays usable below because the sprite keeps this very material.
    auto* specular = dynamic_cast<vexo::lib3d::material::SpecularMaterial*>(sprite.get_material().get());
    ASSERT_NE(specular, nullptr);
    EXPECT_EQ(specular->get_shader_name(), Atom("texcolspecular"));
    EXPECT_FLOAT_EQ(specular->get_specular(), 0.3f);
    EXPECT_EQ(specular->get_color(), vexo::Color(0, 1, 0, 1));
    // Going back to 0 does not bring the texcol material back. The same specular object stays and
    // takes the value 0.
    sprite.Specular.Set(0.0f);
    draw(sprite);
    EXPECT_EQ(sprite.get_material().get(), specular);
    EXPECT_FLOAT_EQ(specular->get_specular(), 0.0f);
}

TEST_F(SpriteNode, FilteringFollowsTheWorldTransformUnlessSetByHand)
{
    // The sprites have no parent, so their own Scale and Rotation make up the whole world
    // transform. In the second row the scale is off by 0.009 and 0.005 and the angle by 0.005, all
    // under 0.01, so the sprite still counts as neither scaled nor turned.
    struct Case {
        const char* what;
        Vec2 scale;
        float rotation;
        int fixed; // -1 automatic, else set_texture_filter(fixed)
        bool filtered;
    };
    // clang-format off
    const Case cases[] = {
        {"identity", {1, 1}, 0, -1, false},
        {"within 0.01", {1.009f, 0.995f}, 0.005f, -1, false},
        {"scaled", {2, 2}, 0, -1, true},
        {"turned", {1, 1}, 0.3f, -1, true},
        {"by hand on", {1, 1}, 0, 1, true},
        {"by hand off", {2, 2}, 0.3f, 0, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sprite for each row, since set_texture_filter ends the automatic mode and would
        // carry over into the rows after it.
        Sprite sprite(Atom(), nullptr);
        sprite.set_image(String("sprites/marks"));
        sprite.Position.Set(Vec2(40, 7)); // translation does not count
        sprite.Scale.Set(c.scale);
        sprite.Rotation.Set(c.rotation);
        if (c.fixed >= 0)
            sprite.set_texture_filter(c.fixed == 1);
        // The filtering flag is read from the model, so the draw that fills the model has to come
        // first.
        EXPECT_EQ(draw(sprite), 1u);
        EXPECT_EQ(sprite.get_sprite_model().filtering, c.filtered);
    }
}

TEST_F(SpriteNode, BatchedOnceEveryLayerHasItsTexture)
{
    Bounds root(Atom(), nullptr);
    root.set_visibility_root(true);
    root.Z.Set(2);
    auto* sprite = new Sprite(Atom(), &root);
    sprite->set_image(String("sprites/marks"));
    sprite->Position.Set(Vec2(10, 20));
    sprite->Z.Set(1);
    // The walk starts at the root and not at the sprite, so draw cannot be used and last is set by
    // hand.
    last = sprite;
    walk(root);
    EXPECT_EQ(batched(), 1u);
    EXPECT_TRUE(list->entries.empty()); // nothing of its own before the flush
    // A reference, so the checks after the later walks see the new contents without fetching the
    // model again.
    const auto& model = sprite->get_sprite_model();
    // Depth adds up along the tree: 2 from the root and 1 from the sprite.
    EXPECT_FLOAT_EQ(model.depth, 3.0f);
    // Elements 2 and 5 hold the x and y translation. They equal Position exactly, so the centred
    // Anchor does not enter the transform.
    EXPECT_FLOAT_EQ(model.transform.m[2], 10.0f);
    EXPECT_FLOAT_EQ(model.transform.m[5], 20.0f);
    EXPECT_EQ(model.material, sprite->get_material());

    // Sprites sample clamped, also a picture loaded for wrapping.
    sprite->set_image(String("sprites/marks100"), true);
    walk(root);
    EXPECT_EQ(batched(), 1u);
    ASSERT_EQ(model.textures.size(), 1u);
    EXPECT_FALSE(model.textures[0].wrap);

    // A second layer with only a Tile (no texture frame) draws nothing.
    sprite->set_tile(Vec2(2, 2), 1);
    walk(root);
    EXPECT_EQ(batched(), 0u);
    // Its own buffers do not draw it either.
    auto* simple = new SimpleSprite(Atom(), &root);
    simple->set_image(String("sprites/marks"));
    simple->set_tile(Vec2(2, 2), 1);
    auto* pie = new Pie(Atom(), &root);
    pie->set_image(String("sprites/marks"));
    pie->set_tile_offset(Vec2(1, 0), 1);
    EXPECT_TRUE(walk(root).entries.empty());
    simple->set_image(String("sprites/marks100"), false, 1);
    pie->set_image(String("sprites/marks100"), false, 1);
    // One entry each for the simple sprite and the pie, now that both their layers have textures.
    // The plain sprite still lacks its second one and adds nothing.
    EXPECT_EQ(walk(root).entries.size(), 2u);
}

TEST_F(SpriteNode, LayoutFitsBySpriteRulesAndTheResizingSpritesTakeTheRectangle)
{
    // For a size of 100 by 100 in an area of 50 by 200 the ratios are 0.5 and 2. ScaleAspectFit
    // takes the smaller, 0.5; ScaleToFill takes one for each axis; ShrinkAspectFit takes the
    // larger and caps it at 1. Position is the area's origin plus its size times Anchor, which is
    // 0.5 by default: 10 + 50 * 0.5 = 35 in the ScaleToFill row.
    struct Case {
        const char* what;
        int mode;
        Vec2i size;
        Rect area;
        Vec2 scale;
        Vec2 position;
    };
    // clang-format off
    const Case cases[] = {
        // The larger ratio (4) capped at 1, not the smaller one.
        {"ShrinkAspectFit", 4, {100, 100}, {0, 0, 50, 200}, {1, 1}, {25, 100}},
        {"ScaleAspectFit", 2, {100, 100}, {0, 0, 50, 200}, {0.5f, 0.5f}, {25, 100}},
        {"ScaleToFill", 1, {100, 100}, {10, 0, 50, 200}, {0.5f, 2}, {35, 100}},
        {"ScaleFixed", 0, {100, 100}, {0, 0, 300, 200}, {1, 1}, {150, 100}},
        // No initial width: fitted as ScaleFixed, Scale left alone.
        {"zero width", 2, {0, 100}, {0, 0, 50, 200}, {1, 1}, {25, 100}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite sprite(Atom(), nullptr);
        sprite.Size.Set(c.size);
        auto properties = std::make_unique<layout::Properties>();
        properties->FillMode = c.mode;
        // The properties move into the sprite, so FillMode is set before this. They also have to
        // be in place before SetBounds, which leaves a plain sprite without them where it is.
        sprite.set_layout_properties(std::move(properties));
        sprite.SetBounds(c.area);
        EXPECT_EQ(sprite.Scale.Get(), c.scale);
        EXPECT_EQ(sprite.Position.Get(), c.position);
    }
    Sprite free(Atom(), nullptr);
    free.Size.Set(Vec2i(10, 10));
    free.SetBounds(Rect(0, 0, 50, 50)); // no layout properties: nothing
    EXPECT_EQ(free.Position.Get(), Vec2(0, 0));
    free.Scale.Set(Vec2(2, 3));
    // The desired size includes the scale: 10 * 2 by 10 * 3.
    EXPECT_EQ(free.GetDesiredSize(), Vec2(20, 30));

    TiledSprite tiled(Atom(), nullptr);
    NinePatchSprite patch(Atom(), nullptr);
    // These two types take the rectangle without any layout properties, and they change Size where
    // the plain sprite changes Scale.
    for (Sprite* s : {static_cast<Sprite*>(&tiled), static_cast<Sprite*>(&patch)}) {
        s->set_image(String("sprites/marks"));
        s->Anchor.Set(Vec2(0.25f, 0.5f));
        s->SetBounds(Rect(10, 20, 250.7f, 100));
        // The position uses the uncut width: 10 + 250.7 * 0.25 = 72.675, and 20 + 100 * 0.5 = 70.
        // Size holds integers, and 250.7 is cut to 250, not rounded to 251.
        EXPECT_EQ(s->Position.Get(), Vec2(10 + 250.7f * 0.25f, 70));
        EXPECT_EQ(s->Size.Get(), Vec2i(250, 100));
        // The walk rebuilds the geometry and clears the flag. Without it the check after the
        // second SetBounds could not tell a new rebuild request from the old one.
        walk(*s);
        EXPECT_FALSE(s->is_geometry_dirty());
        s->SetBounds(Rect(10, 20, 250.7f, 100)); // the same again: Size is still set
        EXPECT_TRUE(s->is_geometry_dirty());
    }
}

TEST_F(SpriteNode, CopiesKeepValuesWithFramesOfTheirOwn)
{
    Bounds root(Atom(), nullptr);
    auto* patch = new NinePatchSprite(Atom("patch"), &root);
    scenetest::NoProvider provider;
    ASSERT_TRUE(patch->OnAttribute(provider, "Info", "sprites/patch.xml"));
    patch->Size.Set(Vec2i(132, 48));
    patch->Anchor.Set(Vec2(0, 0));
    patch->set_texture_filter(true);
    // Creates layer 1, which then gets a picture, so the copy has both an atlas layer and a
    // picture layer to carry over.
    patch->set_tile(Vec2(1, 1), 1);
    patch->set_image(String("sprites/marks"), false, 1);
    auto* pie = new Pie(Atom("pie"), &root);
    pie->FinalAngle.Set(1.5f);
    auto* fragment = new FragmentSprite(Atom("fragment"), &root);
    fragment->set_fragment(Rect(0, 0, 0.5f, 1));
    fragment->AbsoluteFragment.Set(true);

    // Owns the whole cloned tree; the nodes found in it below are valid only as long as it lives.
    std::unique_ptr<Node> copy(root.clone());
    auto* patch2 = dynamic_cast<NinePatchSprite*>(copy->find_child(Atom("patch"), true));
    ASSERT_NE(patch2, nullptr);
    EXPECT_EQ(patch2->Size.Get(), Vec2i(132, 48));
    EXPECT_TRUE(patch2->get_filter_texture());
    EXPECT_FALSE(patch2->get_auto_filtration());
    ASSERT_EQ(patch2->get_layer_count(), 2u);
    // The same source but another frame object, so the copy and the original do not share what a
    // frame switch changes.
    EXPECT_NE(patch2->get_texture_frame(0), patch->get_texture_frame(0));
    EXPECT_EQ(patch2->get_atlas(0).str(), "sprites/patch.atlas");
    EXPECT_EQ(patch2->get_image(1).str(), "sprites/marks");
    // The layout came along and works for the copy.
    ASSERT_NE(patch2->get_impl(), nullptr);
    walk(*patch2);
    // Only the copy was walked, so it has 12 quads while the original still reports 0. The quads
    // come from a node's own walk.
    EXPECT_EQ(patch2->get_quad_count(), 12);
    EXPECT_EQ(patch->get_quad_count(), 0);
    auto* pie2 = dynamic_cast<Pie*>(copy->find_child(Atom("pie"), true));
    ASSERT_NE(pie2, nullptr);
    EXPECT_EQ(pie2->FinalAngle.Get(), 1.5f);
    // FinalAngle is copied as a value, but the index buffer is not shared: each pie hands out its
    // own.
    EXPECT_NE(pie2->index_buffer(&hardware), pie->index_buffer(&hardware));
    auto* fragment2 = dynamic_cast<FragmentSprite*>(copy->find_child(Atom("fragment"), true));
    ASSERT_NE(fragment2, nullptr);
    EXPECT_EQ(fragment2->Fragment.Get(), Rect(0, 0, 0.5f, 1));
    EXPECT_TRUE(fragment2->AbsoluteFragment.Get());
}

TEST_F(SpriteNode, EveryTypeIsRegisteredAndVisitedByItsOperation)
{
    // SimpleSprite and NinePatchSprite end up in visit(Sprite&), which gives the second and fifth
    // letters of "SSTFSP". An N would mean that a sprite type had fallen through to the general
    // Node operation.
    struct Visitor : NodeVisitor {
        std::string seen;
        void visit(Sprite&) override { seen += "S"; }
        void visit(FragmentSprite&) override { seen += "F"; }
        void visit(TiledSprite&) override { seen += "T"; }
        void visit(Pie&) override { seen += "P"; }
        void visit(Node&) override { seen += "N"; }
    } visitor;
    Bounds root(Atom(), nullptr);
    for (const char* type : {"Sprite", "SimpleSprite", "TiledSprite", "FragmentSprite", "NinePatchSprite", "Pie"}) {
        // The new node becomes a child of root, which the second loop relies on to reach all six.
        Node* node = CreateByName(&root, Atom(type), Atom());
        ASSERT_NE(node, nullptr) << type;
        EXPECT_EQ(node->get_type(), Atom(type));
        ASSERT_NE(dynamic_cast<Sprite*>(node), nullptr) << type;
        node->accept(visitor);
    }
    EXPECT_EQ(visitor.seen, "SSTFSP");
    // Overrides the Sprite operation alone and still receives all six nodes, so a visitor that
    // does not know the derived types gets them as sprites.
    struct Fallback : NodeVisitor {
        int sprites = 0;
        void visit(Sprite&) override { ++sprites; }
    } fallback;
    for (Node* child : root.get_children())
        child->accept(fallback);
    EXPECT_EQ(fallback.sprites, 6);
}

} // namespace
