// Alpha buttons: the hit test over the transparent pixels of a picture made
// by ImageMagick (tests/data/game/make_fixtures.sh), whose only opaque part
// is one 4 x 4 cell of the engine's alpha map at columns and rows 48..51.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls_support.h"
#include "game/src/controls/alpha_button.h"
#include "tests/support/sprite_test_support.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/bounds.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using game::controls::AlphaButton;
using vexo::Atom;
using Vec2 = vexo::math::Vector2<float>;

class AlphaButtons : public sprite_test::SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        memory.files["sprites/alpha_cell.png"] = xmltest::ReadTestData("game/alpha_cell.png");
        // The 100 x 100 sprite centred at (200, 200): picture column c lies
        // at x = 150 + c, row r (from the bottom) at y = 150 + r.
        memory.files["alpha.scene"] =
            "<Scene><Sprite Name=\"Shape\" Src=\"sprites/alpha_cell\" StoreAlpha=\"true\" Position=\"200 200\"/>"
            "<Node Name=\"Plain\"/></Scene>";
        root = std::make_unique<vexo::lib3d::node::Bounds>(Atom("root"), nullptr);
        root->set_visibility_root(true);
        ASSERT_TRUE(vexo::lib3d::node::ReadScene(*root, vexo::filesystem::String("alpha.scene")));
        precache_all();
    }

    vexo::lib3d::node::Node* Find(const char* name) { return root->find_child(Atom(name), true); }

    std::unique_ptr<vexo::lib3d::node::Bounds> root;
};

TEST_F(AlphaButtons, AnOpaqueCellHitsFromThirtyPixelsAndMissesFromThirtyOne)
{
    AlphaButton button(Atom("a"), Find("Shape"));
    button.SetMinSize(Vec2(0.0f, 0.0f));
    // Points at pixel centres, by picture column and row.
    const auto at = [](int column, int row) { return Vec2(150.5f + column, 150.5f + row); };
    struct Case {
        int column, row;
        bool hit;
    };
    const Case cases[] = {
        {50, 50, true}, {18, 50, true},  {17, 50, false}, {81, 50, true},  {82, 50, false},
        {50, 18, true}, {50, 17, false}, {50, 81, true},  {50, 82, false}, {18, 18, true},
        {81, 81, true}, {17, 18, false}, {82, 81, false}, // a square, not a circle
        {0, 0, false},  {99, 99, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(button.HitTest(at(c.column, c.row)), c.hit) << c.column << ", " << c.row;
    // Outside the sprite's rectangle nothing is tested.
    EXPECT_FALSE(button.HitTest(Vec2(149.0f, 200.0f)));
    // Hidden: never hit.
    Find("Shape")->Visibility.Set(false);
    EXPECT_FALSE(button.HitTest(at(50, 50)));
}

TEST_F(AlphaButtons, RefuseNodesThatAreNoSprites)
{
    for (auto* node : {Find("Plain"), static_cast<vexo::lib3d::node::Node*>(nullptr)}) {
        try {
            AlphaButton button(Atom("a"), node);
            ADD_FAILURE() << "no error";
        } catch (const vexo::Gluck& error) {
            EXPECT_EQ(error.place, "game/src/controls/alpha_button.cpp");
            EXPECT_EQ(error.description, node ? "Node \"Plain\" should be a Sprite" : "Node \"\" should be a Sprite");
        }
    }
    // Through a controls file.
    game::controls::ControlFactory factory;
    game::controls::ControlCollectionLoader loader;
    memory.files["a.controls"] = "<Controls><AlphaButton Name=\"a\" Node=\"Plain\"/></Controls>";
    EXPECT_THROW(game::controls::LoadControlsFile(vexo::filesystem::String("a.controls"), {root.get()}, factory),
                 vexo::Gluck);
    memory.files["b.controls"] = "<Controls><AlphaButton Name=\"a\" Node=\"Shape\"/></Controls>";
    auto collection = game::controls::LoadControlsFile(vexo::filesystem::String("b.controls"), {root.get()}, factory);
    ASSERT_NE(collection, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<AlphaButton>(collection->FindButton(Atom("a"))), nullptr);
}

} // namespace
