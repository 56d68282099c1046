// Void: its scene-file attributes and bounds, its placement by layouters,
// copies and what it writes back to a scene file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/scene_test_support.h"
#include "vexo/lib3d/node/layout/layouter.h"
#include "vexo/lib3d/node/void.h"

namespace {

using vexo::Atom;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Void;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

// Each field is checked on its own with a non-fatal check, so one failure still reports the other
// three, and small float rounding passes.
void ExpectVoidRect(const Rect& got, const Rect& want)
{
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.width, want.width);
    EXPECT_FLOAT_EQ(got.height, want.height);
}

// Listener for a property's change signal: connected to Position below, it counts writes rather
// than comparing values.
struct WriteCounter {
    int count = 0;
    void hit() { ++count; }
};

struct VoidTest : ::testing::Test {
    scenetest::SceneFiles files;

    // The holder owns the loaded tree and the result points into it, so a second call with the
    // same holder destroys the scene behind the first pointer. Null means that the load gave
    // nothing, or that no node named v of type Void was found.
    Void* load_one(const std::string& attributes, std::unique_ptr<Node>& holder)
    {
        holder = files.Load("<Scene><Void Name=\"v\" " + attributes + "/></Scene>");
        if (!holder)
            return nullptr;
        return dynamic_cast<Void*>(holder->find_child(Atom("v"), false));
    }
};

TEST_F(VoidTest, AttributesGiveTheBoundsAroundTheAnchor)
{
    std::unique_ptr<Node> scene;
    Void* v = load_one(R"(Dimensions="100 50" Anchor="0.5 0.5")", scene);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->get_type(), Atom("Void"));
    // The origin sits at the anchor: x = -0.5 * 100 = -50, y = -0.5 * 50 = -25.
    ExpectVoidRect(v->GetBounds(), Rect(-50, -25, 100, 50));
    EXPECT_EQ(v->GetDesiredSize(), Vec2(100, 50));
    // Width and Height alone; the anchor defaults to the corner.
    Void* w = load_one(R"(Width="30" Height="20")", scene);
    ASSERT_NE(w, nullptr);
    ExpectVoidRect(w->GetBounds(), Rect(0, 0, 30, 20));
    // Plain members: animations cannot reach them by name.
    EXPECT_EQ(w->FindProperty(Atom("Width")), nullptr);
    EXPECT_EQ(w->FindProperty(Atom("Anchor")), nullptr);
}

TEST_F(VoidTest, ValuesThatDoNotParseFailTheLoad)
{
    // A word, an empty string and one number where a pair is needed all throw; Depth throws even
    // though its value is a plain number.
    for (const char* bad :
         {R"(Width="wide")", R"(Height="")", R"(Dimensions="100")", R"(Anchor="0.5")", R"(Depth="3")"})
        EXPECT_THROW(files.Load(std::string("<Scene><Void ") + bad + "/></Scene>"), vexo::GluckBadResource) << bad;
}

TEST_F(VoidTest, ALayouterSizesItAndPlacesItsAnchorEveryTime)
{
    Void centred(Atom("centred"), nullptr);
    centred.set_anchor(Vec2(0.5f, 0.5f));
    WriteCounter writes;
    // Connected before the first placement, so that both placements are counted.
    centred.Position.ConnectPlain(&writes, &WriteCounter::hit);
    vexo::lib3d::node::layout::PlaceChild(centred, Rect(10, 20, 100, 50));
    EXPECT_FLOAT_EQ(centred.get_width(), 100);
    EXPECT_FLOAT_EQ(centred.get_height(), 50);
    // The rectangle's corner plus anchor times size: 10 + 0.5 * 100 = 60, 20 + 0.5 * 50 = 45.
    EXPECT_EQ(centred.Position.Get(), Vec2(60, 45));
    ExpectVoidRect(centred.GetBounds(), Rect(-50, -25, 100, 50));
    // The same rectangle again: Position is written again.
    vexo::lib3d::node::layout::PlaceChild(centred, Rect(10, 20, 100, 50));
    // Skipping the write when the value is unchanged would leave the count at 1.
    EXPECT_EQ(writes.count, 2);

    Void corner(Atom("corner"), nullptr);
    vexo::lib3d::node::layout::PlaceChild(corner, Rect(10, 20, 100, 50));
    EXPECT_EQ(corner.Position.Get(), Vec2(10, 20));
    // The size given by the placement is what the next measuring returns.
    EXPECT_EQ(vexo::lib3d::node::layout::MeasureChild(corner), Vec2(100, 50));
}

TEST_F(VoidTest, ACopyKeepsSizeAndAnchor)
{
    Void v(Atom("v"), nullptr);
    v.set_size(8, 6);
    v.set_anchor(Vec2(1, 0.5f));
    // The clone is a raw pointer that the caller must own.
    std::unique_ptr<Node> copy(v.clone());
    auto* c = dynamic_cast<Void*>(copy.get());
    ASSERT_NE(c, nullptr);
    ExpectVoidRect(c->GetBounds(), Rect(-8, -3, 8, 6));
    EXPECT_EQ(c->get_type(), Atom("Void"));
}

TEST_F(VoidTest, SavingWritesDimensionsAndAnchorOnlyWhenNotZero)
{
    // One non-zero component is enough for the pair to be written, as "0.5 0" and "0 7" show;
    // Width and Height come back merged into Dimensions.
    auto scene = files.Load(R"(<Scene><Void Width="30" Height="20" Anchor="0.5 0"/><Void Width="0" Height="0"/>)"
                            R"(<Void Dimensions="0 7" Anchor="0 0"/></Scene>)");
    EXPECT_EQ(scenetest::SaveScene(*scene),
              R"(<Scene><Void Dimensions="30 20" Anchor="0.5 0"/><Void/><Void Dimensions="0 7"/></Scene>)");
}

} // namespace
