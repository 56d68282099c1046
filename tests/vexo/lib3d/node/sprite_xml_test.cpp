// Sprites in scene files: the attribute table, the texture source applied at
// the end of the element (loaded later by precaching), and saving with
// defaults left out, up to a save that reads back into the same save.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scene_test_support.h"
#include "tests/support/sprite_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/xml/element_writer.h"

namespace {

using vexo::Atom;
using vexo::filesystem::String;
using vexo::lib3d::node::Bounds;
using vexo::lib3d::node::CreateFromResource;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Sprite;
using Vec2 = vexo::math::Vector2<float>;
using Vec2i = vexo::math::Vector2<int>;
using Attributes = std::vector<std::pair<std::string, std::string>>;

// Reads scene texts from files held in memory and checks what the sprite attributes leave behind,
// before and after the pictures are loaded. A text goes into memory.files, ReadScene fills a root
// from it, first_sprite picks the node under test, and Saved or SaveScene turns the result back
// into attributes or text. Reading leaves the texture frames unloaded, so a test that needs pixels
// or a draw has to call precache_all in between.
class SpriteXml : public sprite_test::SpriteTest {
protected:
    // The scene text read into a new root (a free Bounds).
    std::unique_ptr<Bounds> read(const std::string& text, const std::string& name = "test.scene")
    {
        // The text has to be in place before ReadScene asks for this name. A second read under the
        // same name replaces the first text.
        memory.files[name] = text;
        auto root = std::make_unique<Bounds>(Atom("root"), nullptr);
        // A root that was filled only in part is released here with its children, so a caller gets
        // either a complete scene or null.
        if (!ReadScene(*root, String(name)))
            return nullptr;
        return root;
    }
    // The first child of the root has to be a Sprite or a type derived from it; for another node
    // type the cast gives null.
    Sprite* first_sprite(Node& root) { return dynamic_cast<Sprite*>(root.get_children().at(0)); }
};

Attributes Saved(Sprite& sprite)
{
    // Takes only the sprite's own attributes, without children, in the order they are written.
    // Comparing the result with a list therefore checks the order as well.
    vexo::xml::ElementWriter writer(sprite.get_type().GetName());
    sprite.save_attributes(writer);
    return writer.GetAttributes();
}

TEST_F(SpriteXml, AttributeTable)
{
    // A refused row stops before OnEndNode, so its check would not run and is left null.
    struct Case {
        const char* what;
        Attributes attributes;
        bool accepted; // every attribute; else the last one is refused
        std::function<void(Sprite&)> check;
    };
    // The checks capture this by reference, so it is declared before the table and lives as long
    // as the loop that calls them.
    const auto frame = [](Sprite& s) { return s.get_texture_frame(0); };
    // clang-format off
    const Case cases[] = {
        {"Width", {{"Width", "12"}}, true, [](Sprite& s) { EXPECT_EQ(s.Size.Get(), Vec2i(12, 0)); }},
        {"Height keeps the width", {{"Size", "3 4"}, {"Height", "-7"}}, true,
         [](Sprite& s) { EXPECT_EQ(s.Size.Get(), Vec2i(3, -7)); }},
        {"Width with a sign", {{"Width", "+5"}}, true, [](Sprite& s) { EXPECT_EQ(s.Size.Get(), Vec2i(5, 0)); }},
        {"Width with a fraction", {{"Width", "12.5"}}, false, nullptr},
        {"Width with an exponent", {{"Width", "1e2"}}, false, nullptr},
        {"Width with a unit", {{"Width", "12px"}}, false, nullptr},
        {"Width past the int range", {{"Width", "3000000000"}}, false, nullptr},
        {"Height empty", {{"Height", ""}}, false, nullptr},
        {"names are case-sensitive", {{"width", "12"}}, false, nullptr},
        {"Src, not loaded at once", {{"Src", "sprites/marks"}}, true,
         [&](Sprite& s) {
             // The frame exists once the element has ended and already knows its path, but there
             // is no content until precaching loads the picture.
             ASSERT_NE(frame(s), nullptr);
             EXPECT_EQ(s.get_image().str(), "sprites/marks");
             EXPECT_FALSE(s.has_content());
         }},
        {"Source", {{"Source", "sprites/marks"}}, true,
         [](Sprite& s) { EXPECT_EQ(s.get_image().str(), "sprites/marks"); }},
        {"Wrap alone: a picture with an empty path", {{"Wrap", "true"}}, true,
         [&](Sprite& s) {
             // Wrap by itself is enough to create a frame, so a frame that is not null does not
             // prove that a path was given.
             ASSERT_NE(frame(s), nullptr);
             EXPECT_EQ(s.get_image().str(), "");
             EXPECT_EQ(s.get_atlas().str(), "");
         }},
        {"Wrap not a boolean", {{"Src", "sprites/marks"}, {"Wrap", "yes"}}, false, nullptr},
        {"Atlas and Frame", {{"Atlas", "sprites/trim.atlas"}, {"Frame", "arrow"}}, true,
         [&](Sprite& s) {
             EXPECT_EQ(s.get_atlas().str(), "sprites/trim.atlas");
             EXPECT_EQ(frame(s)->get_requested_frame_name(), Atom("arrow"));
             EXPECT_FALSE(frame(s)->is_loaded());
         }},
        {"FrameIndex over Frame", {{"Frame", "arrow"}, {"FrameIndex", "1"}, {"Atlas", "sprites/trim.atlas"}}, true,
         [&](Sprite& s) {
             // Atlas comes last in this row and still receives the index given before it. The
             // attributes are gathered first and combined at the end of the element, where the
             // index wins and the requested name stays empty.
             EXPECT_EQ(s.get_frame_index(), 1);
             EXPECT_EQ(frame(s)->get_requested_frame_name(), Atom());
         }},
        {"Atlas alone: the empty frame name", {{"Atlas", "sprites/trim.atlas"}}, true,
         [&](Sprite& s) {
             EXPECT_EQ(frame(s)->get_requested_frame_name(), Atom());
             EXPECT_EQ(s.get_frame_index(), 0);
         }},
        {"atlas over picture", {{"Src", "sprites/marks"}, {"Atlas", "sprites/trim.atlas"}}, true,
         [](Sprite& s) {
             // Both sources were given. The atlas is the one applied, and the picture request is
             // dropped rather than left pending.
             EXPECT_EQ(s.get_atlas().str(), "sprites/trim.atlas");
             EXPECT_EQ(s.get_image().str(), "");
             EXPECT_EQ(s.get_pending_image_source(), nullptr);
         }},
        {"FrameIndex not an integer", {{"Atlas", "a"}, {"FrameIndex", "1.5"}}, false, nullptr},
        {"FilterTexture", {{"FilterTexture", "true"}}, true,
         [](Sprite& s) {
             // Giving the filter a value also ends automatic filtering, even when the value is
             // false and so equal to the default. A later AutoFiltration turns it on again, so for
             // these two attributes the last one read decides.
             EXPECT_TRUE(s.get_filter_texture());
             EXPECT_FALSE(s.get_auto_filtration());
         }},
        {"TextureFilter false", {{"TextureFilter", "false"}}, true,
         [](Sprite& s) {
             EXPECT_FALSE(s.get_filter_texture());
             EXPECT_FALSE(s.get_auto_filtration());
         }},
        {"AutoFilter", {{"AutoFilter", "0"}}, true, [](Sprite& s) { EXPECT_FALSE(s.get_auto_filtration()); }},
        {"AutoFiltration back on", {{"FilterTexture", "1"}, {"AutoFiltration", "TRUE"}}, true,
         [](Sprite& s) { EXPECT_TRUE(s.get_auto_filtration()); }},
        {"StoreAlpha", {{"StoreAlpha", "True"}}, true, [](Sprite& s) { EXPECT_TRUE(s.get_store_alpha()); }},
        {"StoreAlpha not a boolean", {{"StoreAlpha", "on"}}, false, nullptr},
        {"properties by name",
         {{"Anchor", "0 1"}, {"HorizontalFlip", "true"}, {"Specular", "0.5"}, {"Tile", "2 2;3 3"}, {"Src", "sprites/marks"}},
         true,
         [](Sprite& s) {
             EXPECT_EQ(s.Anchor.Get(), Vec2(0, 1));
             EXPECT_TRUE(s.HorizontalFlip.Get());
             EXPECT_EQ(s.Specular.Get(), 0.5f);
             // The count is checked before layer 1 is read, because reading a missing layer would
             // create it and hide the fault.
             ASSERT_EQ(s.get_layer_count(), 2u);
             EXPECT_EQ(s.get_tile(1), Vec2(3, 3));
             EXPECT_EQ(s.get_texture_frame(1), nullptr); // Src sets layer 0 only
         }},
        {"Size with one number", {{"Size", "64"}}, false, nullptr},
        {"an unknown name", {{"Fragment", "0 0 1 1"}}, false, nullptr},
    };
    // clang-format on
    scenetest::NoProvider provider;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bounds parent(Atom(), nullptr);
        // Each row has its own sprite, as the attributes of one row would otherwise stay set for
        // the next.
        auto* sprite = new Sprite(Atom(), &parent);
        bool all = true;
        for (std::size_t i = 0; i < c.attributes.size(); ++i) {
            const bool accepted = sprite->OnAttribute(provider, c.attributes[i].first, c.attributes[i].second);
            // The attributes before the last have to be taken even in a refused row, so that the
            // refusal can only come from the last one.
            if (i + 1 < c.attributes.size()) {
                EXPECT_TRUE(accepted) << c.attributes[i].first;
            }
            all = all && accepted;
        }
        EXPECT_EQ(all, c.accepted);
        if (!c.accepted)
            continue;
        // The end of the element turns the pending source into the texture frame of layer 0, so
        // the checks on pictures and atlases make sense only after it. The pending atlas is then
        // null, whether or not the row had one.
        ASSERT_TRUE(sprite->OnEndNode(provider));
        EXPECT_EQ(sprite->get_pending_atlas_source(), nullptr);
        if (c.check)
            c.check(*sprite);
    }
}

TEST_F(SpriteXml, ValuesReadBeforeARefusalStayAndTheFilterGoesManualAnyway)
{
    Sprite sprite(Atom(), nullptr);
    scenetest::NoProvider provider;
    ASSERT_TRUE(sprite.OnAttribute(provider, "Atlas", "sprites/trim.atlas"));
    ASSERT_TRUE(sprite.OnAttribute(provider, "FrameIndex", "1"));
    // The refused text leaves the index 1 read before it in the pending source, as the next checks
    // show.
    EXPECT_FALSE(sprite.OnAttribute(provider, "FrameIndex", "x"));
    ASSERT_NE(sprite.get_pending_atlas_source(), nullptr);
    EXPECT_EQ(sprite.get_pending_atlas_source()->index, 1);
    // The text is refused, yet automatic filtering is already off by then, while the filter itself
    // keeps its default of false. A caller that carried on after the refusal would have a sprite
    // in manual mode.
    EXPECT_FALSE(sprite.OnAttribute(provider, "FilterTexture", "maybe"));
    EXPECT_FALSE(sprite.get_auto_filtration());
    EXPECT_FALSE(sprite.get_filter_texture());
    // A refused attribute fails the scene.
    memory.files["refused.scene"] = "<Scene><Sprite Src=\"sprites/marks\" Width=\"1.5\"/></Scene>";
    try {
        // The load is expected to throw, so neither the delete nor FAIL runs; the delete only
        // keeps a tree that did load from leaking. Src was acceptable, so one refused attribute is
        // enough to lose the whole scene.
        delete CreateFromResource(Atom(), nullptr, String("refused.scene"));
        FAIL() << "the scene loaded";
    } catch (const vexo::GluckBadResource& error) {
        EXPECT_EQ(error.description, "error parsing resource");
    }
}

TEST_F(SpriteXml, SavingLeavesDefaultsOutAndTheTextureInOneForm)
{
    // The lists are compared whole, so a missing, extra or moved attribute fails the row. Other
    // spellings come back under one name: Source as Src, AutoFilter as AutoFiltration,
    // TextureFilter as FilterTexture, and Width 12 as Size "12 0".
    struct Case {
        const char* element;
        Attributes saved;
    };
    // clang-format off
    const Case cases[] = {
        {"<Sprite/>", {}},
        {"<Sprite Name=\"a\" Source=\"sprites/marks\"/>", {{"Src", "sprites/marks"}, {"Name", "a"}}},
        {"<Sprite Atlas=\"sprites/trim.atlas\" Frame=\"arrow\" Anchor=\"0 1\" Size=\"64 32\" HorizontalFlip=\"true\" "
         "VerticalFlip=\"1\" AutoFilter=\"true\" TextureFilter=\"true\"/>",
         {{"Anchor", "0 1"},
          {"Size", "64 32"},
          {"HorizontalFlip", "true"},
          {"VerticalFlip", "true"},
          {"AutoFiltration", "false"},
          {"FilterTexture", "true"},
          {"Atlas", "sprites/trim.atlas"},
          {"Frame", "arrow"}}},
        {"<Sprite Atlas=\"sprites/trim.atlas\" FrameIndex=\"1\" Src=\"sprites/marks\"/>",
         {{"Atlas", "sprites/trim.atlas"}, {"FrameIndex", "1"}}},
        // Two layers: no texture at all; Tile, Wrap, StoreAlpha, Specular and
        // Width stand for nothing saved of their own.
        {"<Sprite Src=\"sprites/marks\" Tile=\"1 1;2 2\" StoreAlpha=\"true\" Specular=\"0.5\" Width=\"12\"/>",
         {{"Size", "12 0"}}},
        {"<Sprite Wrap=\"true\"/>", {}},
        {"<Sprite Src=\"sprites/marks\" Color=\"1 0 0 1\" Opacity=\"0.5\" FilterTexture=\"false\"/>",
         {{"AutoFiltration", "false"}, {"Src", "sprites/marks"}, {"Color", "1 0 0 1"}, {"Opacity", "0.5"}}},
        {"<NinePatchSprite Margins=\"1 2 3 4\" Src=\"sprites/nine\" Size=\"30 20\"/>", {{"Size", "30 20"}}},
        {"<NinePatchSprite Info=\"sprites/patch.xml\"/>", {}},
        {"<Pie Src=\"sprites/marks\" StartAngle=\"1\" FinalAngle=\"2\"/>", {{"Src", "sprites/marks"}}},
        {"<FragmentSprite Src=\"sprites/marks\" Fragment=\"0 0 0.5 1\" AbsoluteFragment=\"true\"/>",
         {{"Src", "sprites/marks"}}},
        {"<TiledSprite Src=\"sprites/marks\" Size=\"250 100\"/>", {{"Size", "250 100"}, {"Src", "sprites/marks"}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        std::unique_ptr<Bounds> root = read(std::string("<Scene>") + c.element + "</Scene>");
        ASSERT_NE(root, nullptr);
        // Nothing has been precached here, so the texture attributes are written from the
        // requested source and not from a loaded picture.
        EXPECT_EQ(Saved(*first_sprite(*root)), c.saved);
    }
}

TEST_F(SpriteXml, SaveReloadSaveIsTheSameBeforeAndAfterLoading)
{
    // Holds all six sprite types, a sprite inside another one, one frame chosen by name and one by
    // index, so the round trip covers nesting and both ways to choose a frame.
    const std::string scene = R"(<Scene>
  <Sprite Name="plain" Atlas="sprites/trim.atlas" Frame="plain" Anchor="0 0" Position="10 20" Z="1"/>
  <SimpleSprite Name="simple" Src="sprites/marks" Size="40 0" VerticalFlip="true" Rotation="0.5">
    <Sprite Name="child" Atlas="sprites/patch.atlas" FrameIndex="3" Color="0 1 0 0.5"/>
  </SimpleSprite>
  <TiledSprite Name="tiled" Src="sprites/marks100" Size="250 100" AutoFiltration="false"/>
  <FragmentSprite Name="fragment" Src="sprites/marks100" Fragment="0 0 0.5 1" Scale="2 2"/>
  <NinePatchSprite Name="patch" Info="sprites/patch.xml" Size="132 48" FilterTexture="true"/>
  <Pie Name="pie" Src="sprites/marks" FinalAngle="3" Visibility="false"/>
</Scene>)";
    std::unique_ptr<Bounds> root = read(scene);
    ASSERT_NE(root, nullptr);
    const std::string saved = scenetest::SaveScene(*root);
    EXPECT_NE(saved.find("Frame=\"plain\""), std::string::npos) << saved;
    std::unique_ptr<Bounds> again = read(saved, "saved.scene");
    ASSERT_NE(again, nullptr);
    // Compares the second save with the first and not with the scene above. Some values, such as
    // Fragment and FinalAngle, are not written, so the source text cannot come back in full; what
    // is written, however, has to survive another reading unchanged.
    EXPECT_EQ(scenetest::SaveScene(*again), saved);
    // Loaded, the frame chosen by name saves the same (index-chosen frames
    // save their name once it is known).
    precache_all();
    // The root read first is saved again. Its child was given FrameIndex 3 and now saves Frame
    // "left", so this text differs from the earlier save and gets a reload check of its own.
    const std::string loaded = scenetest::SaveScene(*root);
    EXPECT_NE(loaded.find("Frame=\"plain\""), std::string::npos) << loaded;
    EXPECT_NE(loaded.find("Frame=\"left\""), std::string::npos) << loaded; // frame 3 of the patch atlas
    std::unique_ptr<Bounds> third = read(loaded, "loaded.scene");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(scenetest::SaveScene(*third), loaded);
}

TEST_F(SpriteXml, StoreAlphaSpritesAnswerPixelHitTests)
{
    std::unique_ptr<Bounds> root =
        read("<Scene><Sprite Src=\"sprites/trim\" StoreAlpha=\"true\"/></Scene>"); // 32 x 16, content top left
    ASSERT_NE(root, nullptr);
    Sprite& sprite = *first_sprite(*root);
    EXPECT_TRUE(sprite.get_store_alpha());
    // StoreAlpha has been read from the scene by now, so it is already set when the picture is
    // loaded.
    precache_all();
    vexo::lib3d::material::TextureFrame& frame = *sprite.get_texture_frame(0);
    // The y coordinate counts upwards. The content fills the top 10 of 16 rows, which are y 6 to
    // 15, and the left 20 columns. So (4, 12) lies inside, (25, 12) lies to the right of it and
    // (4, 2) below it.
    EXPECT_FALSE(frame.is_transparent_at(4, 12)); // inside the 20 x 10 content
    EXPECT_TRUE(frame.is_transparent_at(25, 12));
    EXPECT_TRUE(frame.is_transparent_at(4, 2));
}

TEST_F(SpriteXml, ALoadingPictureDrawsOncePrecached)
{
    std::unique_ptr<Bounds> root = read("<Scene><Sprite Name=\"s\" Src=\"sprites/marks\"/>"
                                        "<TiledSprite Src=\"sprites/marks100\" Size=\"150 100\"/></Scene>");
    ASSERT_NE(root, nullptr);
    root->set_visibility_root(true);
    auto* sprite = first_sprite(*root);
    ASSERT_NE(sprite->get_texture_frame(0), nullptr);
    EXPECT_FALSE(sprite->has_content());
    walk(*root);
    EXPECT_EQ(list->get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>()->get_batch_count(), 0u);
    EXPECT_TRUE(list->entries.empty());
    // The walk without a picture does not clear the flag. That matters, because the sprite still
    // has to build its quad in a later walk, once the picture is there.
    EXPECT_TRUE(sprite->is_geometry_dirty());
    precache_all();
    EXPECT_TRUE(sprite->has_content());
    walk(*root);
    // The plain sprite goes into the one batch, while the tiled sprite adds an entry of its own to
    // the list, so the two counts tell them apart.
    EXPECT_EQ(list->get_renderer<vexo::lib3d::hard::SpriteBatchRenderer>()->get_batch_count(), 1u);
    ASSERT_EQ(list->entries.size(), 1u); // the tiled sprite, all tiles at once
    // A width of 150 over a picture 100 wide takes two tiles, the second one cut to 50. Each tile
    // is a quad of two triangles, which makes 4 primitives in a single entry.
    EXPECT_EQ(list->entries[0]->primitive_count, 4);
    // The scene gives this sprite no Size, so its width is that of the loaded picture.
    EXPECT_EQ(sprite->get_width(), 32);
}

} // namespace
